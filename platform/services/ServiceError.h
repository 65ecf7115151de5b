#pragma once
// Why a device service or outside SDK refused or failed. A value handed to a failure
// block or completion; nothing throws.

#include <string>

namespace services {

struct ServiceError {
    std::string domain;
    long code = 0;
    // The text the platform would put in the error's description.
    std::string description;

    bool operator==(const ServiceError&) const = default;
};

}  // namespace services
