#pragma once
// Test side of the user defaults.

#include "foundation/UserDefaults.h"

namespace foundation::test {

struct UserDefaultsAccess {
    // Forgets the shared instance, so the next standard() re-reads the file (a restart).
    static void resetStandard() { UserDefaults::resetStandard(); }
};

}  // namespace foundation::test
