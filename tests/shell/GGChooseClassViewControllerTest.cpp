// The class chooser as a user meets it: what it asks the server for, which classes it
// lists, and that a refusal or a lost network leaves it quiet and empty.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campus/GGCircleViewController.h"
#include "contacts/GGMemberListViewController.h"
#include "core/GGSchoolItem.h"
#include "foundation/Json.h"
#include "shell/GGChooseClassViewController.h"
#include "shell/GGClassCell.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Opens the class chooser in a navigation stack against a stub server and checks both what was
// sent and what the screen shows. open() hands over school and grade, shows the screen and keeps
// the stack in nav; waitForReply() then blocks until the request has arrived and the spinner has
// gone, after which rows() reads the names off the cells. A reply has to be registered before the
// screen is shown, because showing it sends the query. The last tests pick and press rows of the
// loaded list.
constexpr const char* kChooseClassPath = "/basic/class/query.do";

class GGChooseClassViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGChooseClassViewControllerTest() { tolvane::test::useServerBase(server.baseUrl()); }

    // Both inputs are set before the screen is shown, since the query goes out with no further
    // call. Leaving grade out passes nullopt, which the screen sends as an empty text.
    std::shared_ptr<GGChooseClassViewController> open(std::shared_ptr<GGSchoolItem> school,
                                                      std::optional<std::string> grade = std::nullopt) {
        auto screen = ui::make<GGChooseClassViewController>();
        screen->setSchool(std::move(school));
        screen->setGradeIndex(std::move(grade));
        nav = showInNavigation(screen);
        return screen;
    }
    // requests is a total counted since the last clearRequests(), not a number of new ones.
    // Arrival at the server comes first and the spinner's end second, because a spinner that has
    // not appeared yet looks the same as one that has finished.
    void waitForReply(std::size_t requests = 1) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !promptShows(); });
        settle();
    }
    bool promptShows() const {
        auto top = nav ? nav->topViewController() : nullptr;
        auto prompt = top ? widgets::ProgressPrompt::promptForView(*top->view()) : nullptr;
        return prompt && prompt->isVisible();
    }
    // Goes through the table's cells, not the model, so a wrong label shows up. A cell of another
    // type or without a label gives "?", which makes the comparison fail instead of dereferencing
    // null.
    static std::vector<std::string> rows(GGChooseClassViewController& screen) {
        std::vector<std::string> names;
        auto table = screen.tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<GGClassCell>(table->cellForRowAtIndexPath({0, row}));
            names.push_back(cell && cell->classNameLabel() ? cell->classNameLabel()->text() : "?");
        }
        return names;
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

std::shared_ptr<GGSchoolItem> school(const char* json) { return GGSchoolItem::createByParamters(parseJson(json)); }

// Two grades in one reply: row 1 is id 32 and row 2 is id 40, which the tests below rely on.
const char* kThreeClasses = R"({"code":"00000","desc":"ok","classObj":[
    {"id":31,"name":"初一(1)班","grade":7},
    {"id":32,"name":"初一(2)班","grade":7},
    {"id":40,"name":"初二(51)班","grade":8}]})";

TEST_F(GGChooseClassViewControllerTest, AsksForTheSchoolAndGradeWithEmptyTextsForWhatIsMissing) {
    struct Case {
        const char* name;
        std::shared_ptr<GGSchoolItem> school;
        std::optional<std::string> grade;
        const char* schoolId;
        const char* gradeSent;
    };
    // The school id may be a number or a text and is sent as text either way: 1207 becomes "1207"
    // and "s-88" stays. A missing id, a null one and no school at all are sent as an empty
    // schoolId.
    const std::vector<Case> cases{
        {"numeric id and a grade", school(R"({"id":1207,"name":"实验小学"})"), "3", "1207", "3"},
        {"text id, all grades", school(R"({"id":"s-88"})"), std::nullopt, "s-88", ""},
        {"kindergarten grade", school(R"({"id":5})"), "-7", "5", "-7"},
        {"no id, no grade", school(R"({"name":"无编号学校"})"), std::nullopt, "", ""},
        {"a null id", school(R"({"id":null})"), std::nullopt, "", ""},
        {"no school at all", nullptr, std::nullopt, "", ""},
    };
    server.on("GET", kChooseClassPath, StubReply::json(parseJson(R"({"code":"00000","classObj":[]})")));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // One handler serves all the cases, but the recorded requests are dropped each time, so
        // that waiting for one request and finding exactly one both concern the current case.
        server.clearRequests();
        open(k.school, k.grade);
        waitForReply();
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const auto& sent = requests[0];
        EXPECT_EQ(sent.method, "GET");
        EXPECT_EQ(sent.path, kChooseClassPath);
        // Tells a parameter that was left out (nullopt) from one sent empty (""). The cases
        // expecting "" therefore fail if the screen omits the parameter.
        auto valueOf = [&](const std::string& name) -> std::optional<std::string> {
            for (const auto& [key, value] : sent.query)
                if (key == name) return value.value_or("");
            return std::nullopt;
        };
        EXPECT_EQ(valueOf("schoolId"), std::optional<std::string>(k.schoolId));
        EXPECT_EQ(valueOf("grade"), std::optional<std::string>(k.gradeSent));
    }
}

TEST_F(GGChooseClassViewControllerTest, ListsTheClassesInReplyOrderUnderItsTitle) {
    // The reply is held until the spinner has been looked at: on a busy machine an immediate
    // one can arrive while the screen is still being shown.
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kChooseClassPath, [gate](const tolvane::test::RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(kThreeClasses));
    });
    auto screen = open(school(R"({"id":1207})"));
    // Once the request has arrived while the gate is still closed, the load is certainly in
    // progress, so the spinner check does not depend on timing.
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1; }));
    EXPECT_TRUE(promptShows()) << "a spinner while the list loads";
    gate->release();
    waitForReply();
    EXPECT_EQ(screen->navigationItem()->title(), "选择班级");
    EXPECT_EQ(rows(*screen), (std::vector<std::string>{"初一(1)班", "初一(2)班", "初二(51)班"}));
    auto table = screen->tableView();
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 50);
    ASSERT_EQ(screen->schoolClasses()->size(), 3u);
    EXPECT_EQ((*screen->schoolClasses())[2]->classId.integerValue(), 40);
    snapshot("shell_choose_class");
}

TEST_F(GGChooseClassViewControllerTest, ARefusalAnOddReplyOrAFailureLeavesAnEmptyQuietList) {
    struct Case {
        const char* name;
        StubReply reply;
    };
    // Each reply yields no classes for a different reason: a refusing code, a classObj that is
    // text instead of a list, a list with nothing in it, an array where an object is expected, a
    // body that does not parse, and a 500 status.
    const std::vector<Case> cases{
        {"refused", StubReply::json(parseJson(R"({"code":"10001","desc":"学校不存在"})"))},
        {"refused despite classes", StubReply::json(parseJson(R"({"code":"10001","classObj":"none"})"))},
        {"empty list", StubReply::json(parseJson(R"({"code":"00000","classObj":[]})"))},
        {"not a dictionary", StubReply::json(parseJson(R"([{"name":"初一(1)班"}])"))},
        {"not JSON", StubReply::text("<html>")},
        {"server error", StubReply::json(parseJson(R"({"code":"99999"})"), 500)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.on("GET", kChooseClassPath, k.reply);
        server.clearRequests();
        auto screen = open(school(R"({"id":1})"));
        waitForReply();
        EXPECT_TRUE(rows(*screen).empty());
        EXPECT_FALSE(promptShows());
        EXPECT_FALSE(ui::test::topAlert());
        // The desc of the first case must not reach the user, neither in an alert nor as text on
        // the screen.
        EXPECT_FALSE(ui::test::isTextShown("学校不存在"));
    }
}

TEST_F(GGChooseClassViewControllerTest, OfflineNothingIsSentAndTheSpinnerGoes) {
    setNetworkReachable(false);
    auto screen = open(school(R"({"id":1})"));
    // waitForReply() would wait for a request that is never sent, so the screen is only left to
    // settle here.
    settle();
    EXPECT_FALSE(promptShows());
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(rows(*screen).empty());
}

TEST_F(GGChooseClassViewControllerTest, AChosenClassOpensItsFeedOverTheChooserAndItsList) {
    server.on("GET", kChooseClassPath, StubReply::json(parseJson(kThreeClasses)));
    for (bool contacts : {true, false}) {
        SCOPED_TRACE(contacts ? "contacts mode" : "feed mode");
        auto screen = ui::make<GGChooseClassViewController>();
        screen->setSchool(school(R"({"id":1207})"));
        screen->setShowContacts(contacts);
        // Counts requests to every path, including any made by screens opened in the previous
        // round, so waiting for before + 1 waits for one new request whatever came earlier.
        const std::size_t before = server.requestCount();
        nav = showInNavigation(screen);
        waitForReply(before + 1);
        auto table = screen->tableView();
        ASSERT_TRUE(ui::test::selectRow(*table, {0, 1}));
        settle();
        EXPECT_FALSE(table->indexPathForSelectedRow());
        auto feed = std::dynamic_pointer_cast<GGCircleViewController>(nav->topViewController());
        if (contacts) {
            // The class's member list.
            EXPECT_TRUE(std::dynamic_pointer_cast<GGMemberListViewController>(nav->topViewController()));
        } else {
            ASSERT_NE(feed, nullptr);
            ASSERT_NE(feed->seletedClassItem(), nullptr);
            EXPECT_EQ(feed->seletedClassItem()->className.description(), rows(*screen)[1]);
            EXPECT_EQ(nav->viewControllers().front(), screen);
        }
        EXPECT_EQ(rows(*screen).size(), 3u);
        // Both rounds share the server, so the class query has been made once after the first
        // round and twice after the second.
        EXPECT_EQ(server.requestCount(kChooseClassPath), contacts ? 1u : 2u) << "the list is not fetched again";
        settle();
    }
}

TEST_F(GGChooseClassViewControllerTest, ARowDarkensWhileTouchedAndReturnsToItsGreyOnRelease) {
    server.on("GET", kChooseClassPath, StubReply::json(parseJson(kThreeClasses)));
    auto screen = open(school(R"({"id":1207})"));
    waitForReply();
    auto table = screen->tableView();
    auto cell = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    const ui::Color resting = ui::Color::rgb255(242, 242, 242);
    const ui::Color touched = ui::Color::rgb255(231, 231, 231);
    EXPECT_EQ(cell->backgroundColor(), resting);
    ASSERT_TRUE(ui::test::pressRow(*table, {0, 0}));
    EXPECT_EQ(cell->backgroundColor(), touched);
    ui::test::releaseRow(*table, {0, 0}, false);
    EXPECT_EQ(cell->backgroundColor(), resting);

    // Selection uses the same two colours as touch; here it is set directly on the cell, without
    // the table.
    cell->setSelected(true);
    EXPECT_EQ(cell->backgroundColor(), touched);
    cell->setSelected(false);
    EXPECT_EQ(cell->backgroundColor(), resting);
}

}  // namespace
