#pragma once
// Test side: every shared instance made on first use registered how to start over
// (foundation::registerTestReset); reset() runs them all in registration order, so the
// next use makes a fresh one. Never keep a reference to a shared instance across it.

#include "foundation/RunLoop.h"

namespace foundation::test {

struct SharedInstances {
    static void reset() { RegisteredResets::runAll(); }
};

}  // namespace foundation::test
