/*
 * Checks how position updates, permission changes and reverse geocoding reach their listeners.
 * Positions and failures arrive within the deliver call itself, while status notices and geocoder
 * answers are queued and need a turn of the main loop. The device switch, the permission status
 * and the geocoder's script are set through static calls; the counts and the last position are
 * asked of one manager. Tests push positions in by hand and read back what a recording delegate or
 * a GeocodeOutcome took down.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "tests/support/TestFixture.h"
#include "ui/Device.h"

namespace {

using services::Location;
using services::LocationAuthorizationStatus;
using services::LocationManager;

class RecordingLocationDelegate : public services::LocationManagerDelegate {
  public:
    // Stopping happens inside the callback, while the manager is still in deliverLocation, so the
    // manager has to allow that call from its own delegate.
    void didUpdateToLocation(LocationManager& m, const Location& now, const std::optional<Location>& old) override {
        updates.push_back({now, old});
        if (stopOnUpdate) m.stopUpdatingLocation();
    }
    void didFailWithError(LocationManager&, const foundation::Error& e) override { failures.push_back(e); }
    void didChangeAuthorizationStatus(LocationManager&, LocationAuthorizationStatus s) override {
        statuses.push_back(s);
    }
    // The new position comes first and the one before it second; the second is empty for the first
    // update.
    std::vector<std::pair<Location, std::optional<Location>>> updates;
    std::vector<foundation::Error> failures;
    std::vector<LocationAuthorizationStatus> statuses;
    bool stopOnUpdate = false;
};

class LocationManagerTest : public tolvane::test::TolvaneTest {
  protected:
    void runLoop() { foundation::RunLoop::main().runUntilIdle(); }
    std::shared_ptr<LocationManager> manager = LocationManager::create();
    std::shared_ptr<RecordingLocationDelegate> delegate = std::make_shared<RecordingLocationDelegate>();
    const Location hangzhou{30.27, 120.15, 65, {1426644000.0}};
    const Location shanghai{31.23, 121.47, 65, {1426644060.0}};
};

TEST_F(LocationManagerTest, DeviceStateStartsEnabledAndUndetermined) {
    EXPECT_TRUE(LocationManager::locationServicesEnabled());
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::NotDetermined);
    EXPECT_EQ(static_cast<int>(LocationAuthorizationStatus::Denied), 2);
    LocationManager::setLocationServicesEnabled(false);
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
}

TEST_F(LocationManagerTest, ANewDelegateHearsTheCurrentStatusAndEveryChange) {
    manager->setDelegate(delegate);
    EXPECT_TRUE(delegate->statuses.empty()) << "told on a later turn";
    runLoop();
    EXPECT_EQ(delegate->statuses, std::vector{LocationAuthorizationStatus::NotDetermined});

    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::AuthorizedAlways);
    LocationManager::setAuthorizationStatus(LocationAuthorizationStatus::AuthorizedAlways);  // no change
    runLoop();
    EXPECT_EQ(delegate->statuses,
              (std::vector{LocationAuthorizationStatus::NotDetermined, LocationAuthorizationStatus::AuthorizedAlways}));
}

TEST_F(LocationManagerTest, AlwaysAuthorisationRequestExistsFromEightOnAndIsOnlyCounted) {
    // 8.0 is the turning point: 7.1 answers false and 8.0 true. The loop leaves the device at 9.3
    // for the request below, which raises the count and leaves the status undetermined.
    for (const auto& [version, expected] :
         std::vector<std::pair<std::string, bool>>{{"6.1", false}, {"7.1", false}, {"8.0", true}, {"9.3", true}}) {
        ui::Device::current().setSystemVersion(version);
        EXPECT_EQ(LocationManager::respondsToRequestAlwaysAuthorization(), expected) << version;
    }
    manager->requestAlwaysAuthorization();
    EXPECT_EQ(manager->authorizationRequestCount(), 1);
    EXPECT_EQ(LocationManager::authorizationStatus(), LocationAuthorizationStatus::NotDetermined);
}

TEST_F(LocationManagerTest, PositionsReachTheDelegateOnlyWhileUpdating) {
    manager->setDelegate(delegate);
    manager->setDistanceFilter(200);
    manager->setDesiredAccuracy(services::kLocationAccuracyBest);
    EXPECT_FALSE(manager->deliverLocation(hangzhou));

    manager->startUpdatingLocation();
    EXPECT_TRUE(manager->deliverLocation(hangzhou));
    EXPECT_TRUE(manager->deliverLocation(shanghai));
    ASSERT_EQ(delegate->updates.size(), 2u);
    EXPECT_EQ(delegate->updates[0].first, hangzhou);
    // The position refused before the start was not kept as a previous one, so the first accepted
    // update has none.
    EXPECT_FALSE(delegate->updates[0].second);
    EXPECT_EQ(delegate->updates[1].second, hangzhou);

    // One position per request: the delegate stops at once.
    delegate->stopOnUpdate = true;
    // This delivery still counts as accepted because updating was on when it came; the delegate
    // stops within it, so the next one is refused and location stays at hangzhou.
    EXPECT_TRUE(manager->deliverLocation(hangzhou));
    EXPECT_FALSE(manager->deliverLocation(shanghai));
    EXPECT_EQ(manager->startCount(), 1);
    EXPECT_EQ(manager->stopCount(), 1);
    EXPECT_EQ(manager->distanceFilter(), 200);
    EXPECT_EQ(manager->location(), hangzhou);
}

TEST_F(LocationManagerTest, FailuresReachTheDelegateAndAGoneDelegateIsNotCalled) {
    manager->setDelegate(delegate);
    // No start is needed for a failure to get through, unlike a position.
    manager->deliverFailure({"kCLErrorDomain", 0, "location unknown"});
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].code, 0);

    // Gives up the fixture's reference; the test relies on the manager not keeping the delegate
    // alive by itself.
    delegate.reset();
    manager->startUpdatingLocation();
    EXPECT_TRUE(manager->deliverLocation(hangzhou));  // nobody to tell, nothing breaks
    // The status notice queued by setDelegate is still waiting and gets its turn only now, with
    // its receiver gone.
    runLoop();
}

struct GeocodeOutcome {
    int calls = 0;
    std::vector<services::Placemark> placemarks;
    std::optional<foundation::Error> error;
};

TEST_F(LocationManagerTest, GeocoderAnswersTheScriptOnALaterTurn) {
    auto geocoder = services::Geocoder::create();
    // The queued completion writes through a reference, so the outcome passed in has to live until
    // the loop has run. Its counter tells no answer yet from an empty answer.
    auto ask = [&](GeocodeOutcome& out) {
        geocoder->reverseGeocodeLocation(hangzhou, [&out](const auto& placemarks, const auto& error) {
            ++out.calls;
            out.placemarks = placemarks;
            out.error = error;
        });
    };

    GeocodeOutcome unscripted;
    ask(unscripted);
    EXPECT_EQ(unscripted.calls, 0);
    runLoop();
    EXPECT_EQ(unscripted.calls, 1);
    EXPECT_TRUE(unscripted.placemarks.empty());
    EXPECT_FALSE(unscripted.error);

    services::Geocoder::scriptLocality("Hangzhou");
    GeocodeOutcome english;
    // The answer is fixed at the request: english gets Hangzhou although three more scripts are
    // set before the loop runs.
    ask(english);
    services::Geocoder::scriptLocality("杭州市");  // a later script does not change a queued answer
    GeocodeOutcome chinese;
    ask(chinese);
    // A script with no locality still gives one placemark, unlike the unscripted request, which
    // gives none.
    services::Geocoder::scriptLocality(std::nullopt);
    GeocodeOutcome noLocality;
    ask(noLocality);
    services::Geocoder::scriptFailure({"kCLErrorDomain", 8, "no result"});
    GeocodeOutcome failed;
    ask(failed);
    runLoop();

    ASSERT_EQ(english.placemarks.size(), 1u);
    EXPECT_EQ(english.placemarks[0].locality, "Hangzhou");
    EXPECT_EQ(chinese.placemarks[0].locality, "杭州市");
    ASSERT_EQ(noLocality.placemarks.size(), 1u);
    EXPECT_FALSE(noLocality.placemarks[0].locality);
    EXPECT_TRUE(failed.placemarks.empty());
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, 8);
    EXPECT_EQ(services::Geocoder::requests().size(), 5u);
}

TEST_F(LocationManagerTest, CancellingAGeocodeReportsACancellation) {
    auto geocoder = services::Geocoder::create();
    services::Geocoder::scriptLocality("杭州市");
    GeocodeOutcome out;
    geocoder->reverseGeocodeLocation(hangzhou, [&out](const auto& placemarks, const auto& error) {
        ++out.calls;
        out.placemarks = placemarks;
        out.error = error;
    });
    // Cancelling does not swallow the completion: it runs once, with an error in place of the
    // scripted placemark.
    geocoder->cancelGeocode();
    runLoop();
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.placemarks.empty());
    EXPECT_TRUE(out.error);
}

}  // namespace
