// The city chooser as a user meets it: the lettered list, the located city on top, the
// search, and what a choice tells the opener and the launch object.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "shell/CitiesHelper.h"
#include "shell/GGChooseCityViewController.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/TableViewCell.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

// Appends each name it is told, so a test can see a missing call, a repeated one and the order,
// not merely the latest choice.
class ChooseCityRecorder : public CityViewControllerDelegate {
  public:
    void didSelectedCityWithName(const std::string& name) override { names.push_back(name); }
    std::vector<std::string> names;
};

// Places the chooser above a plain root screen in a navigation stack. A finished choice can then
// be recognised by root being on top again.
class GGChooseCityViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGChooseCityViewControllerTest() {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
    }
    void open() {
        screen = ui::make<GGChooseCityViewController>();
        // Set before the push, so that a call made while the screen appears would be recorded. The
        // located-city test depends on this when it expects no names.
        screen->setDelegate(delegate);
        push(nav, screen);
    }
    // Has the launch object find a city before the screen opens.
    void locateBeforehand(const std::string& locality) {
        auto& launch = *ZJLaunchProgress::sharedInstance();
        services::Geocoder::scriptLocality(locality);
        launch_location::updateLocationOnCompletion(launch, nullptr);
        ASSERT_TRUE(launch_location::locationManager(launch)->deliverLocation({30.27, 120.15, 10, {}}));
        settle();
    }
    std::string storedCity() {
        return foundation::UserDefaults::standard().objectForKey("kSelectedCity").description();
    }
    std::string locationTitle() {
        // The button may have no attributed title, which is reported as an empty string.
        auto title = screen->locationButton()->attributedTitleForState(ui::ControlState::Normal);
        return title ? title->string() : "";
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGChooseCityViewController> screen;
    std::shared_ptr<ChooseCityRecorder> delegate = std::make_shared<ChooseCityRecorder>();
};

TEST_F(GGChooseCityViewControllerTest, ListsTheCitiesByLetterWithAnIndexOfTheSortedKeys) {
    open();
    EXPECT_EQ(screen->navigationItem()->title(), "选择城市");
    auto table = screen->tableView();
    const auto& cities = CitiesHelper::allCitiesDictionary();
    // Collected in the dictionary's own order, then used as the yardstick for the sections, the
    // index and the cities' positions: section s must hold the names under keys[s].
    std::vector<std::string> keys;
    for (const auto& [key, names] : *cities.asDictionary()) keys.push_back(key);
    EXPECT_EQ(screen->allCitiesKey(), keys);
    EXPECT_EQ(table->sectionIndexTitles(), keys);
    ASSERT_EQ(table->numberOfSections(), static_cast<int>(keys.size()));
    std::size_t total = 0;
    for (int s = 0; s < table->numberOfSections(); ++s) {
        const auto& names = cities[keys[static_cast<std::size_t>(s)]];
        ASSERT_EQ(table->numberOfRowsInSection(s), static_cast<int>(names.count()));
        total += names.count();
    }
    // The flat array must hold as many cities as all sections together, beginning with the first
    // city of the first letter.
    EXPECT_EQ(screen->allCitiesArray().size(), total);
    EXPECT_EQ(screen->allCitiesArray().front()->cityName, cities[keys.front()][std::size_t{0}].str());
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), cities[keys.front()][std::size_t{0}].str());
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 44);
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(0).height(), 22);
}

TEST_F(GGChooseCityViewControllerTest, ALocatedCityIsSelectedAtOnceButTheDelegateWaitsForATap) {
    // Must precede open(), so that the screen finds a located city when it appears.
    locateBeforehand("杭州市");
    open();
    EXPECT_EQ(screen->selectedCity(), "杭州市");
    EXPECT_EQ(storedCity(), "杭州市");
    EXPECT_EQ(locationTitle(), "杭州市");
    EXPECT_EQ(screen->locationView()->backgroundColor(), ui::Color::white());
    // The city is already selected and stored at this point, but the opener has not been told. The
    // tap below is what reports it and pops the screen.
    EXPECT_TRUE(delegate->names.empty());
    snapshot("shell_choose_city");

    ASSERT_TRUE(ui::test::tapReaches(screen->locationButton()));
    settle();
    EXPECT_EQ(delegate->names, std::vector<std::string>{"杭州市"});
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGChooseCityViewControllerTest, WithoutALocatedCityTheRowOffersARetry) {
    // Scripts a lookup without a result: a position will arrive, but no city can be named for it.
    services::Geocoder::scriptLocality(std::nullopt);
    open();
    auto manager = launch_location::locationManager(*ZJLaunchProgress::sharedInstance());
    // The screen itself started the location update by opening, which is why a manager exists
    // without locateBeforehand().
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->deliverLocation({30.27, 120.15, 10, {}}));
    settle();
    EXPECT_EQ(locationTitle(), "定位失败,请点击重试");
    EXPECT_EQ(screen->locationView()->backgroundColor(), ui::Color::rgb255(243, 241, 241));

    services::Geocoder::scriptLocality("Ningbo");
    ASSERT_TRUE(ui::test::tapReaches(screen->locationButton()));
    // Fetched again because the retry may have put another manager in place of the one held from
    // before.
    manager = launch_location::locationManager(*ZJLaunchProgress::sharedInstance());
    ASSERT_TRUE(manager->deliverLocation({29.87, 121.55, 10, {}}));
    settle();
    // The Latin locality "Ningbo" is shown under its listed Chinese name.
    EXPECT_EQ(locationTitle(), "宁波");
    EXPECT_TRUE(delegate->names.empty()) << "a retry chooses nothing";
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(GGChooseCityViewControllerTest, LocationServicesOffShowsTheAlertOnATap) {
    // Switched off before the screen opens, so that its appearance is covered as well as the tap.
    services::LocationManager::setLocationServicesEnabled(false);
    open();
    EXPECT_FALSE(ui::test::topAlert()) << "appearing does not ask while services are off";
    ASSERT_TRUE(ui::test::tapReaches(screen->locationButton()));
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "定位服务已关闭");
    EXPECT_EQ(alert->message(), "请在系统设置中开启定位服务(设置>隐私>定位服务>开启Tolvane)");
    // Closes the alert, so that it is not left on top when the test ends.
    ASSERT_TRUE(ui::test::pressAlertButton("知道了"));
}

TEST_F(GGChooseCityViewControllerTest, ARowChoiceTellsTheDelegateStoresTheCityAndPops) {
    open();
    auto table = screen->tableView();
    // Takes the first city of the second letter. Section 1 is used because a choice that ignored
    // the section would return a city from section 0 and be noticed.
    const std::string first = CitiesHelper::allCitiesDictionary()[screen->allCitiesKey()[1]][std::size_t{0}].str();
    ASSERT_TRUE(ui::test::selectRow(*table, {1, 0}));
    settle();
    EXPECT_EQ(delegate->names, std::vector<std::string>{first});
    EXPECT_EQ(storedCity(), first);
    EXPECT_EQ(nav->topViewController(), root);

    // Without a delegate the screen still pops.
    screen = ui::make<GGChooseCityViewController>();
    push(nav, screen);
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 0}));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGChooseCityViewControllerTest, TheSearchFindsCitiesContainingTheTextAndChoosesFromThem) {
    open();
    auto field = screen->searchTextField();
    ASSERT_TRUE(ui::test::beginEditing(*field));
    auto results = screen->searchDisplay()->searchResultsTableView();
    // A text that matches no city comes first, so the rows found later must come from a new
    // search.
    ASSERT_TRUE(ui::test::typeText(*field, "火星"));
    settle();
    EXPECT_EQ(results->numberOfRowsInSection(0), 0);
    // Thirty deletions are far more than the two characters typed; the surplus has nothing left to
    // delete, and the field ends up empty.
    ui::test::deleteBackward(*field, 30);
    ASSERT_TRUE(ui::test::typeText(*field, "州"));
    settle();
    const auto& found = screen->filteredCitiesArray();
    ASSERT_FALSE(found.empty());
    // The text may stand anywhere in the name, not just at its start.
    for (const auto& city : found) EXPECT_NE(city->cityName.find("州"), std::string::npos) << city->cityName;
    // Results form one plain section without the letter index of the full list.
    EXPECT_EQ(results->numberOfSections(), 1);
    EXPECT_TRUE(results->sectionIndexTitles().empty());

    // Copied before the row is selected, since `found` refers to the screen's own array, which may
    // change once the choice closes the search.
    const std::string chosen = found.front()->cityName;
    ASSERT_TRUE(ui::test::selectRow(*results, {0, 0}));
    settle();
    EXPECT_EQ(delegate->names, std::vector<std::string>{chosen});
    EXPECT_EQ(storedCity(), chosen);
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
