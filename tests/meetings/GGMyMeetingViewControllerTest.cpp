// A person's meetings: the request of each kind of page, the parent's two tabs and their
// counts, refreshing, and the pages of a teacher's list.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMyMeetingCell.h"
#include "meetings/GGMyMeetingViewController.h"
#include "net/NetworkActivity.h"
#include "services/AnalyticsReporter.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Ids run from `from` to `from + count - 1`, and each is a minute older than the one before, so a
// list is newest first. The time depends on the number alone: m10 is always 1426600000000 - 600000
// = 1426599400000, whichever call builds it. With `images`, every topic gets one picture.
std::string myMeetingTopics(int from, int count, bool images = false) {
    std::string out;
    for (int i = from; i < from + count; ++i)
        out += fmt::format(R"({}{{"id":"m{}","title":"家长会{}","time":{}{}}})", i > from ? "," : "", i, i,
                           1426600000000LL - i * 60000, images ? R"(,"image":[{"url":"img/a.jpg"}])" : "");
    return "[" + out + "]";
}

class GGMyMeetingViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    GGMyMeetingViewControllerTest() { signIn("p1", 0, "李妈妈"); }
    // Type and id are set before the push, since they decide the first request. The wait counts
    // from the last clearing of the server's requests, so a test that opens several screens this
    // way clears them before each.
    std::shared_ptr<GGMyMeetingViewController> open(int type, const std::string& id) {
        screen = ui::make<GGMyMeetingViewController>();
        screen->setUserType(type);
        screen->setUserId(id);
        push(nav, screen);
        waitForRequests(1);
        return screen;
    }
    // `n` is a total, not a number of further requests. Waiting for it first matters, as the
    // activity count is also zero before a request has begun. A failed assertion here leaves this
    // helper but not the calling test.
    void waitForRequests(std::size_t n) {
        EXPECT_TRUE(pump([&] { return server.requestCount() >= n; }));
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    int rows() { return screen->tableView()->numberOfRowsInSection(0); }

    std::shared_ptr<GGMyMeetingViewController> screen;
};

// The user type picks the address, the name of the id parameter, the title and whether the tabs
// show.
TEST_F(GGMyMeetingViewControllerTest, EachKindOfPageAsksForItsOwnList) {
    struct Case {
        int type;
        const char* path;
        const char* idKey;
        const char* title;
        bool tabs;
    };
    // Types 0 and 1 share an address but send the id under different keys; types 2 and 3 send the
    // same request and differ in the title.
    const Case cases[] = {{0, "/pm/p/list.do", "uId", "我的家长会", true},
                          {1, "/pm/p/list.do", "sId", "参加的家长会", false},
                          {2, "/status/listByUId.do", "uId", "我的家长会", false},
                          {3, "/status/listByUId.do", "uId", "发布的家长会", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Makes the first recorded request the one of this case.
        server.clearRequests();
        server.on("GET", c.path, StubReply::json(parseJson(R"({"code":"00000"})")));
        open(c.type, "x9");
        const auto request = server.requests()[0];
        EXPECT_EQ(request.path, c.path);
        EXPECT_EQ(request.queryValue(c.idKey), "x9");
        // The first page sends the timestamp as an empty value; it is not left out.
        EXPECT_EQ(request.queryValue("timestamp"), "");
        EXPECT_EQ(request.queryValue("size"), "10");
        // Types 0 and 1 must not send `type` at all, which is why the expectation is an empty
        // optional and not an empty string.
        EXPECT_EQ(request.queryValue("type"), c.type >= 2 ? std::optional<std::string>("1") : std::nullopt);
        EXPECT_EQ(screen->navigationItem()->title(), c.title);
        EXPECT_EQ(screen->outlets().myMeetingButtonView.lock()->isHidden(), !c.tabs);
        nav->popViewController(false);
        settle();
    }
}

// The reply carries both lists, so their counts can be shown before the second tab is ever opened.
TEST_F(GGMyMeetingViewControllerTest, AParentsTwoTabsShareOneLoadWithTheirCounts) {
    server.on("GET", "/pm/p/list.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","signInPM":{},"unSignInPM":{}}})",
                                                    myMeetingTopics(1, 3, true), myMeetingTopics(10, 1)))));
    open(0, "p1");
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(screen->outlets().joinMeetingCountLable.lock()->text(), "3");
    EXPECT_EQ(screen->outlets().unJoinMeetingCountLable.lock()->text(), "1");
    auto cell = std::dynamic_pointer_cast<GGMyMeetingCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->myMeetingTitleLabel()->text(), "家长会1");
    EXPECT_FALSE(cell->iconImageView()->isHidden());
    snapshot("my_meetings");

    ui::test::tap(screen->myMeetingButton()[1]);
    settle();
    EXPECT_EQ(screen->MyJoinMeetingType(), 1);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "待参加的家长会");
    EXPECT_EQ(rows(), 1);
    // Still the one request from opening: the second tab is filled from what was already loaded.
    EXPECT_EQ(server.requestCount(), 1u);
    // Fetched again because the tab change put another meeting in this row. m10 was built without
    // a picture, so the icon has to be hidden.
    cell = std::dynamic_pointer_cast<GGMyMeetingCell>(screen->tableView()->cellForRowAtIndexPath({0, 0}));
    EXPECT_TRUE(cell->iconImageView()->isHidden());
    ui::test::tap(cell);
    settle();
    auto detail = std::dynamic_pointer_cast<GGMeetingDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    // The same row of the first tab would be m1, so m10 shows that the tap reads the list of the
    // selected tab.
    EXPECT_EQ(detail->topic()->topicId.description(), "m10");
}

// A refresh stands for the whole list, an empty one too; pages follow the last row's time
// and end after a short page.
TEST_F(GGMyMeetingViewControllerTest, RefreshReplacesAndPagesFollowTheLastRow) {
    server.on("GET", "/status/listByUId.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","status":{}}})", myMeetingTopics(1, 10)))));
    open(2, "u9");
    EXPECT_EQ(rows(), 10);

    server.on("GET", "/status/listByUId.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","status":{}}})", myMeetingTopics(11, 2)))));
    // The table's callbacks are called directly, without a gesture; the reply for each step is set
    // beforehand.
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitForRequests(2);
    // The last row is m10, so the next page asks from 1426599400000. Its two meetings are added to
    // the ten shown, making 12.
    EXPECT_EQ(server.requests()[1].queryValue("timestamp"), std::to_string(1426600000000LL - 10 * 60000));
    EXPECT_EQ(rows(), 12);

    server.on("GET", "/status/listByUId.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","status":{}}})", myMeetingTopics(20, 1)))));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitForRequests(3);
    // A refresh asks from the top with an empty timestamp, and its single meeting takes the place
    // of all 12.
    EXPECT_EQ(server.requests()[2].queryValue("timestamp"), "");
    EXPECT_EQ(rows(), 1);

    // A successful but empty answer counts as the new list and clears the row that was there.
    server.on("GET", "/status/listByUId.do", StubReply::json(parseJson(R"({"code":"00000","status":[]})")));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitForRequests(4);
    EXPECT_EQ(rows(), 0);

    server.on("GET", "/status/listByUId.do", StubReply::json(parseJson(R"({"code":"30001","desc":"无权查看"})")));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitForRequests(5);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "无权查看");
}

// A next page that lists meetings already shown (meetings came in meanwhile) shows each once; the
// page after it follows the last meeting shown, and a full page does not end the list.
TEST_F(GGMyMeetingViewControllerTest, AMeetingListedAgainOnALaterPageShowsOnce) {
    const auto status = [](const std::string& rows) {
        return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","status":{}}})", rows)));
    };
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        // The waits for one and two requests below count from zero in every case.
        server.clearRequests();
        server.on("GET", "/status/listByUId.do", status(myMeetingTopics(1, 10)));
        open(2, "u9");
        server.on("GET", "/status/listByUId.do",
                  status(tolvane::test::jsonRows(c.listed, [](int n) { return myMeetingTopics(n, 1); })));
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitForRequests(2);
        std::vector<std::string> titles;
        // Asks the screen for each cell instead of the table, so the rows need not be visible to
        // be read.
        for (int row = 0; row < rows(); ++row) {
            auto cell = std::dynamic_pointer_cast<GGMyMeetingCell>(
                screen->cellForRowAtIndexPath(*screen->tableView(), {0, row}));
            ASSERT_TRUE(cell);
            titles.push_back(cell->myMeetingTitleLabel()->text());
        }
        EXPECT_EQ(titles, tolvane::test::idsOf(c.shown, "家长会"));
        // The end is judged by how many meetings the page listed, not by how many were new. A page
        // of ten that repeats some shown ones adds fewer than ten rows, yet more may follow.
        EXPECT_EQ(screen->tableView()->reachedTheEnd(), c.listed.size() < 10);
        nav->popViewController(false);
        settle();
    }
}

// A list that could not be had (offline, the server failing) is not a blank page: the
// placeholder says so over the empty table, and a pull that reaches the server shows the rows.
TEST_F(GGMyMeetingViewControllerTest, AListThatCouldNotBeHadSaysSoUntilAPullBringsIt) {
    // Offline, or whatever came instead of the list.
    auto cases = tolvane::test::hostileReplies();
    // The 502 is never fetched while the network is unreachable; the entry only gives the offline
    // case a place in the loop.
    cases.insert(cases.begin(), {"offline", StubReply::text("", 502)});
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        const bool offline = std::string(name) == "offline";
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", "/status/listByUId.do", reply);
        setNetworkReachable(!offline);
        // Requests are not cleared between cases, so the expected counts are relative to this one.
        const auto before = server.requestCount();
        // Built by hand because `open` waits for a request, and offline none is sent.
        screen = ui::make<GGMyMeetingViewController>();
        screen->setUserType(3);
        screen->setUserId("u9");
        push(nav, screen);
        auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(screen->tableView()); };
        // Waits for the placeholder to appear and for the loading prompt to go, since both are
        // checked or photographed next.
        ASSERT_TRUE(pump([&] {
            settle();
            return !placeholders().empty() && !widgets::ProgressPrompt::promptForView(*screen->view());
        }));
        EXPECT_EQ(server.requestCount(), before + (offline ? 0 : 1));
        EXPECT_EQ(rows(), 0);
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        if (std::string(name) == "a 500") snapshot("GGMyMeetingViewController_list_failed");

        setNetworkReachable(true);
        server.on("GET", "/status/listByUId.do",
                  StubReply::json(parseJson(fmt::format(R"({{"code":"00000","status":{}}})", myMeetingTopics(1, 3)))));
        // A real drag past the top of the table, so the empty table must still be scrollable under
        // the placeholder.
        ASSERT_TRUE(ui::test::dragScroll(*screen->tableView(), {{0, -30}, {0, -70}}));
        // Offline, this is the first request of the case; otherwise it is the second, after the
        // one that failed.
        waitForRequests(before + (offline ? 1 : 2));
        // The rows may appear later than the reply, so the count is polled instead of read once.
        ASSERT_TRUE(pump([&] {
            settle();
            return rows() == 3;
        }));
        EXPECT_TRUE(placeholders().empty());
        nav->popViewController(false);
        settle();
    }
}

// Ten rows are a full page, which for a teacher's list would mean that more can follow. A parent's
// list must still send nothing when a further page is asked for.
TEST_F(GGMyMeetingViewControllerTest, AParentsListHasNoNextPage) {
    server.on("GET", "/pm/p/list.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","signInPM":{}}})", myMeetingTopics(1, 10)))));
    open(1, "s3");
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    // The condition is never true, so this simply lets the loop run for its time limit, giving an
    // unwanted request the chance to show up. The result is ignored for that reason.
    pump([] { return false; }, 0.3);
    EXPECT_EQ(server.requestCount(), 1u);
}

}  // namespace
