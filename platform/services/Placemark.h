#pragma once
// One answer of the reverse geocoder.

#include <optional>
#include <string>

namespace services {

struct Placemark {
    std::optional<std::string> locality;  // the city; nil when the place has none
    std::optional<std::string> administrativeArea;
    std::optional<std::string> country;
    bool operator==(const Placemark&) const = default;
};

}  // namespace services
