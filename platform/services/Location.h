#pragma once
// A position as the location manager reports it.

#include "foundation/ValueDecl.h"

namespace services {

struct Location {
    double latitude = 0;
    double longitude = 0;
    double horizontalAccuracy = 0;  // metres
    foundation::Date timestamp;
    bool operator==(const Location&) const = default;
};

// The platform's authorisation states, with its raw values.
enum class LocationAuthorizationStatus {
    NotDetermined = 0,
    Restricted = 1,
    Denied = 2,
    AuthorizedAlways = 3,
    AuthorizedWhenInUse = 4,
};

}  // namespace services
