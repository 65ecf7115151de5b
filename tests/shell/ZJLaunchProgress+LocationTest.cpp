// The launch object's city finding: what reaches the caller's block for each answer of the
// location services, and how the chosen city is stored.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/UserDefaults.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AlertView.h"
#include "ui/test/Driver.h"

namespace {

using services::LocationAuthorizationStatus;
using services::LocationManager;

class ZJLaunchProgressLocationTest : public tolvane::test::AppScreenTest {
  protected:
    // The shared launch object, so the kept block and the last city carry over from one request to
    // the next within a test.
    ZJLaunchProgress& launch = *ZJLaunchProgress::sharedInstance();
    std::vector<std::optional<std::string>> heard;
    // The block adds every answer to heard, so the tests can check how many came and in which
    // order, and not just the last one.
    launch_location::LocationBlock record() {
        return [this](const std::optional<std::string>& city) { heard.push_back(city); };
    }
    // Plays one position into the manager. The coordinates do not matter, since the locality comes
    // from what the test scripted in the geocoder. The ASSERTs leave only this helper, not the
    // test that calls it.
    void deliver() {
        auto manager = launch_location::locationManager(launch);
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->deliverLocation({30.27, 120.15, 10, {}}));
        settle();
    }
};

TEST_F(ZJLaunchProgressLocationTest, TheLocalityReachesTheBlockAnEnglishOneAsTheChineseName) {
    struct Case {
        std::optional<std::string> locality;
        std::optional<std::string> city;
    };
    // Only a whole name that is known gets translated: "Hangzhou" becomes "杭州", while "Hangzhou市"
    // and "Springfield" pass through unchanged, and no locality stays no city.
    for (const Case& k : {Case{"杭州市", "杭州市"}, Case{"Hangzhou", "杭州"}, Case{"Hangzhou市", "Hangzhou市"},
                          Case{"Springfield", "Springfield"}, Case{std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(k.locality.value_or("(none)"));
        heard.clear();
        services::Geocoder::scriptLocality(k.locality);
        launch_location::updateLocationOnCompletion(launch, record());
        auto manager = launch_location::locationManager(launch);
        EXPECT_DOUBLE_EQ(manager->distanceFilter(), 200);
        EXPECT_DOUBLE_EQ(manager->desiredAccuracy(), services::kLocationAccuracyBest);
        deliver();
        EXPECT_FALSE(manager->isUpdating()) << "one position per request";
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], k.city);
        EXPECT_EQ(launch_location::locationCity(launch), k.city);
    }
}

TEST_F(ZJLaunchProgressLocationTest, ALaterRequestWithoutABlockAnswersTheKeptOne) {
    services::Geocoder::scriptLocality("宁波市");
    launch_location::updateLocationOnCompletion(launch, record());
    deliver();
    services::Geocoder::scriptLocality("舟山市");
    // A null block does not clear the one kept from the first request, which therefore hears the
    // second city as well.
    launch_location::updateLocationOnCompletion(launch, nullptr);
    deliver();
    EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"宁波市", "舟山市"}));

    // The delivery before this ended the updating, so it is started again by hand before the
    // failure is played in.
    launch_location::locationManager(launch)->startUpdatingLocation();
    launch_location::locationManager(launch)->deliverFailure(foundation::Error("location", 1, "lost"));
    settle();
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_FALSE(heard[2]) << "a failure answers nil";
}

TEST_F(ZJLaunchProgressLocationTest, ServicesOffOrRefusedAnswerTheWarningAtOnceWithAnAlert) {
    struct Case {
        bool enabled;
        LocationAuthorizationStatus status;
    };
    // Each case has one obstacle only: services off although the app is authorized, then services
    // on but access denied. Either must be enough.
    for (const Case& k : {Case{false, LocationAuthorizationStatus::AuthorizedAlways},
                          Case{true, LocationAuthorizationStatus::Denied}}) {
        SCOPED_TRACE(static_cast<int>(k.status));
        heard.clear();
        LocationManager::setLocationServicesEnabled(k.enabled);
        LocationManager::setAuthorizationStatus(k.status);
        launch_location::updateLocationOnCompletion(launch, record());
        // Checked without settling first, so the block has to be called before
        // updateLocationOnCompletion returns.
        EXPECT_EQ(heard, (std::vector<std::optional<std::string>>{"WARNING-定位服务已经关闭!"}));
        EXPECT_FALSE(launch_location::locationManager(launch)->isUpdating());
        auto alert = ui::test::topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "定位服务已关闭");
        // Closed here so that the next case finds its own alert on top and not this one.
        ASSERT_TRUE(ui::test::pressAlertButton("OK"));
        settle();
    }
}

TEST_F(ZJLaunchProgressLocationTest, TheChosenCityIsStoredOnlyWhenItChanges) {
    auto& defaults = foundation::UserDefaults::standard();
    launch_location::setSelectedCity(launch, "杭州");
    EXPECT_TRUE(defaults.objectForKey("kSelectedCity").isEqualToString("杭州"));
    // A second choice of the same city writes nothing: a value put there meanwhile stays.
    defaults.setObject("kSelectedCity", foundation::Value("marker"));
    // The new choice is compared with the city the launch object holds, not with the stored value;
    // a comparison with "marker" would see a change and overwrite it.
    launch_location::setSelectedCity(launch, "杭州");
    EXPECT_TRUE(defaults.objectForKey("kSelectedCity").isEqualToString("marker"));
    launch_location::setSelectedCity(launch, "宁波");
    EXPECT_TRUE(defaults.objectForKey("kSelectedCity").isEqualToString("宁波"));
    // Choosing no city removes the stored entry as well, so the old city cannot come back from the
    // defaults.
    launch_location::setSelectedCity(launch, std::nullopt);
    EXPECT_TRUE(defaults.objectForKey("kSelectedCity").isNil());
    EXPECT_FALSE(launch_location::selectedCity(launch));
}

}  // namespace
