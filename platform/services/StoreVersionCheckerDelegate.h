#pragma once
// What the store-version checker tells its delegate after a check. The base bodies do
// nothing.

#include <string>

#include "foundation/Error.h"

namespace services {

class StoreVersionCheckerDelegate {
  public:
    virtual ~StoreVersionCheckerDelegate() = default;
    virtual void versionCheckerDidNotFindNewVersion() {}
    virtual void versionCheckerDidFailCheckingVersion(const foundation::Error& /*error*/) {}
    virtual void versionCheckerDidFindNewVersion(const std::string& /*version*/, const std::string& /*releaseNotes*/) {}
};

}  // namespace services
