// The school chooser as a user meets it: which city it starts from, what it asks the
// server, how the search narrows the list and where a chosen school goes in each mode.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "services/AnalyticsReporter.h"
#include "services/Geocoder.h"
#include "services/LocationManager.h"
#include "shell/GGChooseCityViewController.h"
#include "shell/GGChooseClassViewController.h"
#include "shell/GGChooseSchoolViewController.h"
#include "shell/GGClassCell.h"
#include "shell/ZJLaunchProgress+Location.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Runs the school chooser against a stub server, with the starting city either stored in the
// signed-in user's record or found by locating the phone. Every test signs in before open(),
// because opening the screen at once starts the query or the locating. waitForRequests() then
// brings the screen to rest, and rows() and sentCities() read back the list and the queries. The
// tests go on to search, choose a school in both modes, change the city and leave the screen.
constexpr const char* kChooseSchoolPath = "/basic/school/query.do";

class ChooseSchoolRecorder : public GGChooseSchoolViewControllerDelegate {
  public:
    void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) override { chosen.push_back(school); }
    std::vector<std::shared_ptr<GGSchoolItem>> chosen;
};

const char* kHangzhouSchools = R"({"code":"00000","school":[
    {"id":1,"name":"杭州学军小学","type":"1"},
    {"id":2,"name":"杭州第二中学","type":"23"},
    {"id":3,"name":"Westlake École","type":"0"}]})";

class GGChooseSchoolViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGChooseSchoolViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
    }

    // A nil city leaves cityName out of the record altogether. The record is written under the
    // session's key in the user defaults, and it must be there before the screen is opened.
    void signInWithCity(const Value& city) {
        foundation::Dictionary user{{"userId", Value(7)}, {"role", Value(1)}};
        if (!city.isNil()) user["cityName"] = city;
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, Value(user));
    }
    std::shared_ptr<GGChooseSchoolViewController> open(long type = 0) {
        screen = ui::make<GGChooseSchoolViewController>();
        screen->setSchoolListType(type);
        screen->setDelegate(delegate);
        push(nav, screen);
        return screen;
    }
    // n is the total since the last clearRequests(). Needs a screen from open(), and watches the
    // spinner on that screen's own view, whichever screen is on top.
    void waitForRequests(std::size_t n) {
        ASSERT_TRUE(server.waitForRequests(n));
        pump([&] {
            auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
            return !(prompt && prompt->isVisible());
        });
        settle();
    }
    std::vector<std::string> rows(const std::shared_ptr<ui::TableView>& table) {
        std::vector<std::string> names;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<GGClassCell>(table->cellForRowAtIndexPath({0, row}));
            names.push_back(cell && cell->classNameLabel() ? cell->classNameLabel()->text() : "?");
        }
        return names;
    }
    std::vector<std::string> sentCities() {
        std::vector<std::string> cities;
        for (const auto& r : server.requests())
            if (r.path == kChooseSchoolPath) cities.push_back(r.queryValue("cityName").value_or("<none>"));
        return cities;
    }
    // The locality is scripted first because delivering the position starts the lookup that reads
    // it; nullopt stands for a lookup that finds no place. The manager comes from the shared
    // launch object and must already exist, so call this after open().
    void locateAt(std::optional<std::string> locality) {
        services::Geocoder::scriptLocality(std::move(locality));
        auto manager = launch_location::locationManager(*ZJLaunchProgress::sharedInstance());
        ASSERT_TRUE(manager);
        ASSERT_TRUE(manager->deliverLocation({30.27, 120.15, 10, {}}));
        settle();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGChooseSchoolViewController> screen;
    std::shared_ptr<ChooseSchoolRecorder> delegate = std::make_shared<ChooseSchoolRecorder>();
};

TEST_F(GGChooseSchoolViewControllerTest, AUserWithACitySeesItsSchoolsAtOnceWithoutLocating) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    signInWithCity(Value("杭州"));
    open();
    EXPECT_FALSE(screen->locationCityActivity()->isAnimating());
    waitForRequests(1);
    EXPECT_EQ(screen->navigationItem()->title(), "搜索学校");
    EXPECT_EQ(screen->cityLabel()->text(), "杭州");
    EXPECT_EQ(sentCities(), std::vector<std::string>{"杭州"});
    EXPECT_EQ(rows(screen->tableView()), (std::vector<std::string>{"杭州学军小学", "杭州第二中学", "Westlake École"}));
    EXPECT_DOUBLE_EQ(screen->tableView()->rectForRowAtIndexPath({0, 0}).height(), 50);
    EXPECT_FALSE(screen->locationCityActivity()->isAnimating());
    EXPECT_EQ(screen->searchDisplay()->searchBar()->placeholder(), std::optional<std::string>("输入学校名查找学校"));
    snapshot("shell_choose_school");
}

TEST_F(GGChooseSchoolViewControllerTest, WithoutACityThePhoneIsLocatedAndAFailureSendsNothing) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    struct Case {
        const char* name;
        Value city;
        std::optional<std::string> locality;
        const char* label;
        std::vector<std::string> sent;
    };
    // A city that is missing, blank or null counts as none. A Chinese locality is used as it
    // stands ("杭州市" keeps its last character), while "Hangzhou" becomes "杭州" in both the label and
    // the query.
    const std::vector<Case> cases{
        {"no city, a Chinese locality", Value(), "杭州市", "杭州市", {"杭州市"}},
        {"blank city, an English locality", Value("  "), "Hangzhou", "杭州", {"杭州"}},
        {"null city, no locality", Value::null(), std::nullopt, "定位失败", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.clearRequests();
        signInWithCity(k.city);
        open();
        EXPECT_TRUE(screen->locationCityActivity()->isAnimating());
        locateAt(k.locality);
        // With no locality there is no query to wait for, and locateAt() has already let the
        // screen settle.
        if (!k.sent.empty()) waitForRequests(k.sent.size());
        EXPECT_FALSE(screen->locationCityActivity()->isAnimating());
        EXPECT_EQ(screen->cityLabel()->text(), k.label);
        EXPECT_EQ(sentCities(), k.sent);
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGChooseSchoolViewControllerTest, LocationServicesOffIsAFailureNeverACity) {
    // Set before open(), which starts locating because the user has no city. The outcome is an
    // alert and the failure label, with no query sent.
    services::LocationManager::setLocationServicesEnabled(false);
    signInWithCity(Value());
    open();
    settle();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "定位服务已关闭");
    EXPECT_EQ(screen->cityLabel()->text(), "定位失败");
    EXPECT_FALSE(screen->locationCityActivity()->isAnimating());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGChooseSchoolViewControllerTest, ANewCityReplacesTheListAndARefusalKeepsIt) {
    signInWithCity(Value("杭州"));
    // Answers by the city asked for, and refuses any city it does not know. That lets one open
    // screen go through success, refusal and an empty answer in turn.
    server.on("GET", kChooseSchoolPath, [](const tolvane::test::RecordedRequest& r) {
        const std::string city = r.queryValue("cityName").value_or("");
        if (city == "杭州") return StubReply::json(parseJson(kHangzhouSchools));
        if (city == "宁波") return StubReply::json(parseJson(R"({"code":"00000","school":[{"name":"宁波中学"}]})"));
        if (city == "舟山") return StubReply::json(parseJson(R"({"code":"00000","school":[]})"));
        return StubReply::json(parseJson(R"({"code":"20001","desc":"城市不存在"})"));
    });
    open();
    waitForRequests(1);
    struct Step {
        const char* city;
        std::vector<std::string> rows;
    };
    // The order matters, since each step starts from the list the one before it left: 宁波中学 is
    // still there after 火星 only because 宁波 came first.
    const std::vector<Step> steps{
        {"宁波", {"宁波中学"}},
        {"火星", {"宁波中学"}},  // refused: the list stays
        {"舟山", {}},            // answered without schools: the city has none
    };
    // The first load was request 1 and the record is never cleared in this test, so the steps wait
    // for totals of 2, 3 and 4.
    std::size_t sent = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.city);
        screen->didSelectedCityWithName(s.city);
        waitForRequests(++sent);
        // The label and currentCity() follow the new city even when the server refuses it; only
        // the rows stay.
        EXPECT_EQ(screen->cityLabel()->text(), s.city);
        EXPECT_EQ(rows(screen->tableView()), s.rows);
        EXPECT_EQ(screen->currentCity(), std::optional<std::string>(s.city));
    }
}

TEST_F(GGChooseSchoolViewControllerTest, TheSearchNarrowsByNameIgnoringCaseAndAccents) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    signInWithCity(Value("杭州"));
    open();
    waitForRequests(1);
    auto field = screen->searchTextField();
    ASSERT_TRUE(ui::test::beginEditing(*field));
    struct Case {
        const char* text;
        std::vector<std::string> rows;
    };
    auto results = screen->searchDisplay()->searchResultsTableView();
    // "ecole" finds "École" and "WEST" finds "Westlake", while "北京" is in no name and gives an
    // empty table.
    for (const Case& k : {Case{"杭州", {"杭州学军小学", "杭州第二中学"}}, Case{"中学", {"杭州第二中学"}},
                          Case{"ecole", {"Westlake École"}}, Case{"WEST", {"Westlake École"}}, Case{"北京", {}}}) {
        SCOPED_TRACE(k.text);
        // Thirty deletions are more than any text typed here, so each case starts from an empty
        // field.
        ui::test::deleteBackward(*field, 30);
        ASSERT_TRUE(ui::test::typeText(*field, k.text));
        settle();
        EXPECT_EQ(rows(results), k.rows);
    }
    // "二中" sits inside 杭州第二中学 alone, so row 0 of the results is the second school of the full
    // list. Reporting 杭州第二中学 shows that the row is looked up among the matches and not in the
    // whole list.
    ui::test::deleteBackward(*field, 30);
    ASSERT_TRUE(ui::test::typeText(*field, "二中"));
    settle();
    ASSERT_TRUE(ui::test::selectRow(*results, {0, 0}));
    settle();
    ASSERT_EQ(delegate->chosen.size(), 1u);
    EXPECT_EQ(delegate->chosen[0]->schoolName.str(), "杭州第二中学");
    EXPECT_EQ(nav->topViewController(), root) << "choose mode pops";
}

TEST_F(GGChooseSchoolViewControllerTest, BrowseModeOpensTheClassesOfTheSchoolAndNeverTellsTheDelegate) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    server.on("GET", "/basic/class/query.do", StubReply::json(parseJson(R"({"code":"00000","classObj":[]})")));
    signInWithCity(Value("杭州"));
    open(GGChooseSchoolViewController::kBrowseType);
    waitForRequests(1);
    EXPECT_EQ(screen->searchDisplay()->searchBar()->placeholder(),
              std::optional<std::string>("输入学校名查看学校班级话题"));
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 1}));
    settle();
    auto classes = std::dynamic_pointer_cast<GGChooseClassViewController>(nav->topViewController());
    ASSERT_TRUE(classes);
    // Row 1 is the school with id 2, and no grade is passed on with it.
    EXPECT_EQ(classes->school()->schoolId.integerValue(), 2);
    EXPECT_FALSE(classes->gradeIndex());
    EXPECT_TRUE(delegate->chosen.empty());
    auto stack = nav->viewControllers();
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_EQ(stack[1], screen);
    // The school list was request 1, so the class query is the second and stands last in the
    // record.
    ASSERT_TRUE(server.waitForRequests(2));
    EXPECT_EQ(server.requests().back().queryValue("schoolId"), std::optional<std::string>("2"));
}

TEST_F(GGChooseSchoolViewControllerTest, ChangeCityOpensTheCityChooserWhoseAnswerReloads) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    signInWithCity(Value("杭州"));
    open();
    waitForRequests(1);
    ASSERT_TRUE(ui::test::tapReaches(screen->changeCityButton()));
    settle();
    auto cities = std::dynamic_pointer_cast<GGChooseCityViewController>(nav->topViewController());
    ASSERT_TRUE(cities);
    // The city chooser answers through its delegate, so being that delegate is what connects this
    // screen to the choice. What an answer does is tested further up, by calling
    // didSelectedCityWithName() directly.
    EXPECT_EQ(cities->delegate(), screen);
}

TEST_F(GGChooseSchoolViewControllerTest, ThePageViewIsReportedWhileShown) {
    server.on("GET", kChooseSchoolPath, StubReply::json(parseJson(kHangzhouSchools)));
    signInWithCity(Value("杭州"));
    open();
    waitForRequests(1);
    nav->popViewController(false);
    settle();
    using Kind = services::AnalyticsReporter::Entry::Kind;
    std::vector<Kind> kinds;
    // Entries of other pages are left out; what remains must be one begin, from opening the
    // screen, followed by one end, from the pop.
    for (const auto& e : services::AnalyticsReporter::shared().entries())
        if (e.id == "school_search_page") kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::PageBegin, Kind::PageEnd}));
}

}  // namespace
