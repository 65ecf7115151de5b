#pragma once
// Test side of the main run loop.

#include <filesystem>
#include <utility>

#include "foundation/RunLoop.h"

namespace foundation::test {

struct RunLoopAccess {
    // Drops every task and timer, back to a steady clock with real wall time.
    static void reset() { RunLoop::reset(); }
    // Reads the desktop's zone from `path` instead of /etc/localtime, until the next reset.
    static void setDesktopZoneFile(std::filesystem::path path) { RunLoop::setDesktopZoneFile(std::move(path)); }
};

}  // namespace foundation::test
