#pragma once
// The app's surroundings for a benchmark that runs its screens: a home and a keychain of its
// own under `root`, a network that is up, and a background queue that runs by itself.

#include <filesystem>

#include "foundation/Queues.h"
#include "foundation/test/AppHomeAccess.h"
#include "foundation/test/KeychainAccess.h"
#include "net/Reachability.h"
#include "net/test/ReachabilityAccess.h"

namespace bench {

inline void useAppHome(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "home");
    foundation::test::AppHomeAccess::setRoot(root / "home");
    foundation::test::KeychainAccess::setFile(root / "keychain.json");
    net::Reachability::Flags online;
    online.reachable = true;
    net::test::ReachabilityAccess::force(online);
    foundation::BackgroundQueue::setManual(false);
}

}  // namespace bench
