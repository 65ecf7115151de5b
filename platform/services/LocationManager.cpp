/*
 * Simulates location services with device state shared by all managers and per-manager counters
 * and positions. A status change walks the list of living managers, and each one queues a callback
 * to its delegate on the main loop. Positions and failures take the direct way: the delegate is
 * called before the deliver method returns.
 */
#include "services/LocationManager.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/Device.h"

namespace services {

namespace {

struct DeviceState {
    bool enabled = true;
    LocationAuthorizationStatus status = LocationAuthorizationStatus::NotDetermined;
    // Weak, so the list does not keep a manager alive.
    std::vector<std::weak_ptr<LocationManager>> managers;
};

DeviceState& state() {
    static DeviceState s;
    static std::once_flag once;
    std::call_once(once, [] {
        foundation::registerTestReset([] {
            s.enabled = true;
            s.status = LocationAuthorizationStatus::NotDetermined;
            // A manager that outlives the reset is no longer in the list, so later status changes
            // are not announced to it.
            s.managers.clear();
        });
    });
    return s;
}

}  // namespace

std::shared_ptr<LocationManager> LocationManager::create() {
    std::shared_ptr<LocationManager> manager(new LocationManager());
    auto& managers = state().managers;
    // The destructor does not unregister, so expired entries are swept out whenever a manager is
    // made.
    std::erase_if(managers, [](const auto& w) { return w.expired(); });
    managers.push_back(manager);
    return manager;
}

LocationManager::~LocationManager() = default;

bool LocationManager::locationServicesEnabled() { return state().enabled; }

LocationAuthorizationStatus LocationManager::authorizationStatus() { return state().status; }

void LocationManager::setLocationServicesEnabled(bool enabled) { state().enabled = enabled; }

void LocationManager::setAuthorizationStatus(LocationAuthorizationStatus status) {
    auto& s = state();
    // Setting the same status again queues no callbacks.
    if (s.status == status) return;
    s.status = status;
    for (const auto& weak : s.managers)
        if (auto manager = weak.lock()) manager->tellAuthorization();
}

void LocationManager::tellAuthorization() {
    std::weak_ptr<LocationManager> weak = std::static_pointer_cast<LocationManager>(shared_from_this());
    foundation::dispatchAsyncMain([weak] {
        auto self = weak.lock();
        if (!self) return;
        // Delegate and status are read when the callback runs, not when it was queued. Going to
        // Denied and then AuthorizedAlways within one turn gives two callbacks, both with
        // AuthorizedAlways.
        if (auto d = self->delegate_.lock()) d->didChangeAuthorizationStatus(*self, authorizationStatus());
    });
}

void LocationManager::setDelegate(std::weak_ptr<LocationManagerDelegate> delegate) {
    delegate_ = std::move(delegate);
    if (!delegate_.expired()) tellAuthorization();
}

void LocationManager::startUpdatingLocation() {
    // Counts calls, not transitions: starting twice in a row adds two.
    ++startCount_;
    updating_ = true;
}

void LocationManager::stopUpdatingLocation() {
    ++stopCount_;
    updating_ = false;
}

bool LocationManager::respondsToRequestAlwaysAuthorization() {
    return ui::Device::current().systemVersionAtLeast("8.0");
}

void LocationManager::requestAlwaysAuthorization() { ++requestCount_; }

bool LocationManager::deliverLocation(const Location& location) {
    if (!updating_) return false;
    // Copied before last_ is overwritten. The delegate gets nullopt the first time, and location()
    // already returns the new position during the callback.
    const std::optional<Location> old = last_;
    last_ = location;
    if (auto d = delegate_.lock()) d->didUpdateToLocation(*this, location, old);
    return true;
}

void LocationManager::deliverFailure(const foundation::Error& error) {
    if (auto d = delegate_.lock()) d->didFailWithError(*this, error);
}

}  // namespace services
