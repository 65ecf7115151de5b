#pragma once
// Test side of the main run loop.

#include "foundation/RunLoop.h"

namespace foundation::test {

struct RunLoopAccess {
    // Drops every task and timer, back to a steady clock with real wall time.
    static void reset() { RunLoop::reset(); }
};

}  // namespace foundation::test
