/*
 * Answers reverse geocoding from one scripted answer that every geocoder shares. A request records
 * its location, copies the answer current at that moment and queues the completion on the main
 * loop. Each queued delivery shares a bool flag with its geocoder, which is how cancelling reaches
 * work already in the queue.
 */
#include "services/Geocoder.h"

#include <mutex>
#include <variant>

#include "foundation/RunLoop.h"

namespace services {

namespace {

struct Script {
    std::variant<std::vector<Placemark>, foundation::Error> answer = std::vector<Placemark>{};
    std::vector<Location> requests;
};

Script& script() {
    static Script s;
    static std::once_flag once;
    // Registered on first use only, so repeated calls do not pile up handlers.
    std::call_once(once, [] { foundation::registerTestReset([] { s = Script{}; }); });
    return s;
}

const foundation::Error kCancelled{"kCLErrorDomain", 10, "The operation was cancelled."};

}  // namespace

std::shared_ptr<Geocoder> Geocoder::create() { return std::shared_ptr<Geocoder>(new Geocoder()); }

void Geocoder::reverseGeocodeLocation(const Location& location, Completion completion) {
    auto& s = script();
    s.requests.push_back(location);
    auto live = std::make_shared<bool>(true);
    // A delivered answer has cleared its flag, so dropping cleared flags here keeps the list from
    // growing with each request.
    std::erase_if(pending_, [](const auto& p) { return !*p; });
    pending_.push_back(live);
    // The lambda owns its copies: scripting a new answer does not change one already queued, and
    // the delivery does not need the geocoder to be alive.
    foundation::dispatchAsyncMain([live, answer = s.answer, completion = std::move(completion)] {
        if (!completion) return;
        if (!*live) {
            completion({}, kCancelled);
            return;
        }
        *live = false;
        if (const auto* error = std::get_if<foundation::Error>(&answer)) completion({}, *error);
        else completion(std::get<std::vector<Placemark>>(answer), std::nullopt);
    });
}

void Geocoder::cancelGeocode() {
    // The queued answers see the flag and report the cancellation instead.
    for (auto& p : pending_) *p = false;
    pending_.clear();
}

void Geocoder::scriptLocality(std::optional<std::string> locality) {
    Placemark p;
    p.locality = std::move(locality);
    script().answer = std::vector<Placemark>{p};
}

void Geocoder::scriptPlacemarks(std::vector<Placemark> placemarks) { script().answer = std::move(placemarks); }

void Geocoder::scriptFailure(foundation::Error error) { script().answer = std::move(error); }

const std::vector<Location>& Geocoder::requests() { return script().requests; }

}  // namespace services
