#pragma once
// Callbacks of the location manager, on the main loop.

#include <optional>

#include "foundation/Error.h"
#include "services/Location.h"

namespace services {

class LocationManager;

class LocationManagerDelegate {
  public:
    virtual ~LocationManagerDelegate() = default;
    // `oldLocation` is the previous position of this manager, if any.
    virtual void didUpdateToLocation(LocationManager& /*manager*/, const Location& /*newLocation*/,
                                     const std::optional<Location>& /*oldLocation*/) {}
    virtual void didFailWithError(LocationManager& /*manager*/, const foundation::Error& /*error*/) {}
    virtual void didChangeAuthorizationStatus(LocationManager& /*manager*/, LocationAuthorizationStatus /*status*/) {}
};

}  // namespace services
