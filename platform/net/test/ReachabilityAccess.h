#pragma once
// Test side of reachability: the answer every caller of Reachability::internet() sees.

#include <optional>

#include "net/Reachability.h"

namespace net::test {

struct ReachabilityAccess {
    // Lasts until cleared or until the shared reset; nullopt: the state cannot be read.
    static void force(std::optional<Reachability::Flags> flags) { Reachability::force(flags); }
    // Back to what the machine says.
    static void clearForced() { Reachability::clearForced(); }
};

}  // namespace net::test
