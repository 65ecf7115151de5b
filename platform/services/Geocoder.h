#pragma once
// The reverse geocoder. What it answers is scripted (for every geocoder at once): the
// placemarks of the next answers, or a failure. Unscripted, it finds no placemark. The
// completion runs on the main loop, on a later turn than the request.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/Location.h"
#include "services/Placemark.h"

namespace services {

class Geocoder : public foundation::Object {
  public:
    using Completion =
        std::function<void(const std::vector<Placemark>& placemarks, const std::optional<foundation::Error>& error)>;

    static std::shared_ptr<Geocoder> create();

    void reverseGeocodeLocation(const Location& location, Completion completion);
    // Cancels the answers not yet delivered: their completions get a cancelled error.
    void cancelGeocode();

    // --- Test side (shared by every geocoder) ---
    // The answer of every later request: one placemark with this locality (nil: a
    // placemark without locality).
    static void scriptLocality(std::optional<std::string> locality);
    static void scriptPlacemarks(std::vector<Placemark> placemarks);
    static void scriptFailure(foundation::Error error);
    // Every location asked for, by any geocoder, in order.
    static const std::vector<Location>& requests();

  private:
    Geocoder() = default;
    std::vector<std::shared_ptr<bool>> pending_;
};

}  // namespace services
