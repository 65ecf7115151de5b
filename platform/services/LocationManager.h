#pragma once
// The location manager. Whether location services are on and this app's authorisation
// are device state (class operations, set by tests); each manager counts what it was
// asked and hands positions and failures to its delegate when a test delivers them.
//
// As on the platform, a manager tells a newly set delegate the current authorisation
// on the next turn of the main loop, and tells every manager's delegate when the
// authorisation changes. Positions reach the delegate only while updating.

#include <memory>
#include <optional>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/Location.h"
#include "services/LocationManagerDelegate.h"

namespace services {

// The platform's accuracy constants (metres; "best" is -1).
inline constexpr double kLocationAccuracyBest = -1;
inline constexpr double kDistanceFilterNone = -1;

class LocationManager : public foundation::Object {
  public:
    static std::shared_ptr<LocationManager> create();
    ~LocationManager() override;

    // --- Device state ---
    static bool locationServicesEnabled();
    static LocationAuthorizationStatus authorizationStatus();
    // Tests (and the user's answer to a request): changes are told to every manager's
    // delegate on the next turn of the main loop.
    static void setLocationServicesEnabled(bool enabled);
    static void setAuthorizationStatus(LocationAuthorizationStatus status);

    // --- What the client calls ---
    void setDelegate(std::weak_ptr<LocationManagerDelegate> delegate);
    std::shared_ptr<LocationManagerDelegate> delegate() const { return delegate_.lock(); }
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }
    // The request exists from system 8.0 on.
    static bool respondsToRequestAlwaysAuthorization();
    // Asks the user; the status stays as it is until a test answers with
    // setAuthorizationStatus().
    void requestAlwaysAuthorization();
    std::optional<Location> location() const { return last_; }

    // --- Test side ---
    int startCount() const { return startCount_; }
    int stopCount() const { return stopCount_; }
    int authorizationRequestCount() const { return requestCount_; }
    // Hands a position to the delegate now. False (nothing delivered) while not updating.
    bool deliverLocation(const Location& location);
    // Hands a failure to the delegate now (also while not updating).
    void deliverFailure(const foundation::Error& error);

  private:
    LocationManager() = default;
    void tellAuthorization();
    std::weak_ptr<LocationManagerDelegate> delegate_;
    double distanceFilter_ = kDistanceFilterNone;
    double desiredAccuracy_ = kLocationAccuracyBest;
    bool updating_ = false;
    int startCount_ = 0;
    int stopCount_ = 0;
    int requestCount_ = 0;
    std::optional<Location> last_;
};

}  // namespace services
