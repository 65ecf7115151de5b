#pragma once
// Test side of the configuration.

#include "foundation/Config.h"

namespace foundation::test {

struct ConfigAccess {
    // Forgets what was read, so the next call reads environment and file again.
    static void reset() { Config::reset(); }
};

}  // namespace foundation::test
