#include <algorithm>
#include <memory>

#include "foundation/UserDefaults.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "shell/CitiesHelper.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "widgets/BlockAlertView.h"

namespace launch_location {
namespace {

bool launchProgressLocationIsPlainAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

class LocationState : public services::LocationManagerDelegate, public std::enable_shared_from_this<LocationState> {
  public:
    void didUpdateToLocation(services::LocationManager& manager, const services::Location& newLocation,
                             const std::optional<services::Location>&) override {
        std::weak_ptr<LocationState> weak = weak_from_this();
        if (geocoder) {
            geocoder->reverseGeocodeLocation(newLocation, [weak](const std::vector<services::Placemark>& placemarks,
                                                                 const std::optional<foundation::Error>&) {
                if (auto self = weak.lock()) self->geocoded(placemarks);
            });
        }
        // One position per request.
        manager.stopUpdatingLocation();
    }

    void didFailWithError(services::LocationManager& manager, const foundation::Error&) override {
        manager.stopUpdatingLocation();
        if (LocationBlock block = resultBlock) block(std::nullopt);
    }

    void didChangeAuthorizationStatus(services::LocationManager& manager,
                                      services::LocationAuthorizationStatus status) override {
        if (status == services::LocationAuthorizationStatus::NotDetermined &&
            services::LocationManager::respondsToRequestAlwaysAuthorization())
            manager.requestAlwaysAuthorization();
    }

    void geocoded(const std::vector<services::Placemark>& placemarks) {
        locationCity.reset();
        if (!placemarks.empty() && placemarks.front().locality) locationCity = placemarks.front().locality;
        // The geocoder answers in the phone's language; an English locality is turned into
        // the Chinese name the server files schools under.
        if (locationCity && locationCity->find("市") == std::string::npos &&
            launchProgressLocationIsPlainAscii(*locationCity))
            locationCity = CitiesHelper::convertToChineseFromEnglishName(*locationCity);
        if (LocationBlock block = resultBlock) block(locationCity);
    }

    std::weak_ptr<ZJLaunchProgress> owner;
    std::shared_ptr<services::LocationManager> manager;
    std::shared_ptr<services::Geocoder> geocoder;
    LocationBlock resultBlock;
    std::optional<std::string> locationCity;
    std::optional<std::string> selectedCity;
};

// The state of the given launch object; a new launch object starts with a fresh one.
LocationState& stateOf(const ZJLaunchProgress& launch) {
    static std::shared_ptr<LocationState> state;
    const auto current = std::const_pointer_cast<ZJLaunchProgress>(
        std::static_pointer_cast<const ZJLaunchProgress>(launch.shared_from_this()));
    if (!state || state->owner.lock() != current) {
        state = std::make_shared<LocationState>();
        state->owner = current;
    }
    return *state;
}

}  // namespace

bool locationAllowed() {
    return services::LocationManager::locationServicesEnabled() &&
           services::LocationManager::authorizationStatus() != services::LocationAuthorizationStatus::Denied;
}

void setUpLocation(ZJLaunchProgress& launch) {
    LocationState& state = stateOf(launch);
    state.manager = services::LocationManager::create();
    state.geocoder = services::Geocoder::create();
}

void updateLocationOnCompletion(ZJLaunchProgress& launch, LocationBlock block) {
    LocationState& state = stateOf(launch);
    if (!state.manager) setUpLocation(launch);
    if (locationAllowed()) {
        state.manager->setDelegate(state.weak_from_this());
        state.manager->setDistanceFilter(kDistanceFilter);
        state.manager->setDesiredAccuracy(services::kLocationAccuracyBest);
        state.manager->startUpdatingLocation();
        if (block) state.resultBlock = std::move(block);
        return;
    }
    widgets::BlockAlertView::show(kServicesOffTitle, kServicesOffMessage, std::nullopt, {"OK"}, nullptr, nullptr);
    if (block) block(std::string(kServicesOffWarning));
}

std::shared_ptr<services::LocationManager> locationManager(const ZJLaunchProgress& launch) {
    return stateOf(launch).manager;
}

std::optional<std::string> locationCity(const ZJLaunchProgress& launch) { return stateOf(launch).locationCity; }

std::optional<std::string> selectedCity(const ZJLaunchProgress& launch) { return stateOf(launch).selectedCity; }

void setSelectedCity(ZJLaunchProgress& launch, std::optional<std::string> city) {
    LocationState& state = stateOf(launch);
    if (!(city && state.selectedCity == city)) {
        auto& defaults = foundation::UserDefaults::standard();
        if (city) defaults.setObject(kSelectedCityKey, foundation::Value(*city));
        else defaults.removeObject(kSelectedCityKey);
        defaults.synchronize();
    }
    state.selectedCity = std::move(city);
}

}  // namespace launch_location
