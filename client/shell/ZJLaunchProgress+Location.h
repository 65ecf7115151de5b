#pragma once
// The launch object's location service for the city and school choosers: it finds the
// phone's position once per request, turns it into a city name (a Latin locality becomes
// the listed Chinese name) and hands it to the caller's block; it also keeps the city the
// user chose, stored in the user defaults under "kSelectedCity".
//
// The state lives beside the shared launch object, not in it, and starts afresh when the
// shared launch object is replaced.

#include <functional>
#include <memory>
#include <optional>
#include <string>

class ZJLaunchProgress;
namespace services {
class LocationManager;
}

namespace launch_location {

inline constexpr const char* kSelectedCityKey = "kSelectedCity";
inline constexpr const char* kServicesOffTitle = "定位服务已关闭";
inline constexpr const char* kServicesOffMessage = "请在系统设置中开启定位服务(设置>隐私>定位服务>开启Tolvane)";
inline constexpr const char* kServicesOffWarning = "WARNING-定位服务已经关闭!";
inline constexpr double kDistanceFilter = 200;

// A found city, or nullopt when none was found.
using LocationBlock = std::function<void(const std::optional<std::string>& city)>;

// A new location manager and geocoder.
void setUpLocation(ZJLaunchProgress& launch);
// Starts finding the city. With services off or refused: the alert, and the block (when
// given) gets the warning text at once. An empty block keeps the one given before.
void updateLocationOnCompletion(ZJLaunchProgress& launch, LocationBlock block);
// Whether location services are on and this app's authorisation is not refused.
bool locationAllowed();

// The manager of the last set-up (nullptr before one).
std::shared_ptr<services::LocationManager> locationManager(const ZJLaunchProgress& launch);
std::optional<std::string> locationCity(const ZJLaunchProgress& launch);
std::optional<std::string> selectedCity(const ZJLaunchProgress& launch);
// Stores the city (nullopt removes it) unless it is the one already chosen.
void setSelectedCity(ZJLaunchProgress& launch, std::optional<std::string> city);

}  // namespace launch_location
