// The shares list: whose topics it asks for, paging backwards by the last topic's time, a
// refresh that finds nothing, and the picture mark of its rows.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "kit/GGLoadingView.h"
#include "me/GGMyShareCell.h"
#include "me/GGMyShareViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/test/InputDriver.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace me_test;

// Builds a good reply with n topics numbered from first. Each higher id is one minute older, so a
// list in id order runs newest to oldest, and odd ids carry a picture. topics(1, 2) gives topic 1
// at 1426639940000 with an image and topic 2 at 1426639880000 without one. With n = 0 the reply is
// still good, but its list is empty.
std::string topics(int first, int n) {
    std::string out = R"({"code":"00000","status":[)";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        const int id = first + i;
        out += R"({"id":")" + std::to_string(id) + R"(","title":"分享)" + std::to_string(id) + R"(","time":)" +
               std::to_string(1426640000000LL - id * 60000LL) + (id % 2 ? R"(,"image":[{"url":"a.jpg"}]})" : "}");
    }
    return out + "]}";
}

class GGMyShareViewControllerTest : public MeScreenTest {
  protected:
    GGMyShareViewControllerTest() { signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})"); }
    // Serves the replies in order, one for each request, and repeats the last once they run out:
    // with two replies a third request gets min(2, 1) = 1, the second again. replies must hold at
    // least one entry, or there is no index to clamp to. The handler outlives this call, so it
    // owns copies of the replies and of the shared counter.
    void open(int type, const char* userId, const std::vector<std::string>& replies) {
        auto index = std::make_shared<std::size_t>(0);
        server.on("GET", "/status/listByUId.do", [replies, index](const tolvane::test::RecordedRequest&) {
            const auto i = std::min(*index, replies.size() - 1);
            ++*index;
            return StubReply::json(parseJson(replies[i]));
        });
        show(type, userId);
    }
    void show(int type, const char* userId) {
        auto root = ui::make<ui::ViewController>();
        auto nav = showInNavigation(root);
        // The list is pushed above a plain root, so a test can pop it again. Type and user id are
        // set before the push because the first request already has to carry the id.
        list = ui::make<GGMyShareViewController>();
        list->setUserType(type);
        list->setUserId(Value(userId));
        push(nav, list);
    }
    // Asks the controller for the cell instead of the table, so the row need not be on screen. The
    // result is null if the cell is of another class.
    std::shared_ptr<GGMyShareCell> row(int i) {
        return std::dynamic_pointer_cast<GGMyShareCell>(
            list->cellForRowAtIndexPath(*list->shareListTableView(), {0, i}));
    }
    int rows() { return list->shareListTableView()->numberOfRowsInSection(0); }
    std::vector<std::shared_ptr<GGLoadingView>> placeholders() {
        return GGLoadingView::allLoadingViewForView(list->shareListTableView());
    }
    // Waits until no spinner shows over the list and `done` holds.
    bool shown(const std::function<bool()>& done) {
        // The spinner is looked for first, so done is not called while one is up. Each turn
        // settles before it looks, which lets replies that have arrived reach the list.
        return pump([&] {
            settle();
            return !widgets::ProgressPrompt::promptForView(*list->view()) && done();
        });
    }
    // A failed ASSERT here leaves this helper, not the test that called it; the test runs on with
    // the failure recorded.
    void pullToRefresh() { ASSERT_TRUE(ui::test::dragScroll(*list->shareListTableView(), {{0, -30}, {0, -70}})); }
    std::shared_ptr<GGMyShareViewController> list;
};

TEST_F(GGMyShareViewControllerTest, AnotherTeachersSharesPageBackwardsByTheLastTopicsTime) {
    open(3, "12", {topics(1, 10), topics(11, 3)});
    awaitRequests(1, list->view());
    EXPECT_EQ(list->navigationItem()->title(), "发布的分享");
    ASSERT_EQ(list->teacherShare().size(), 10u);
    // Asks for the next page through the table's delegate call, without having to scroll to the
    // end of the list.
    list->pullingTableViewDidStartLoading(*list->shareListTableView());
    awaitRequests(2, list->view());
    const auto asked = server.requestsTo("/status/listByUId.do");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].queryValue("uId"), "12");
    EXPECT_EQ(asked[0].queryValue("timestamp"), "");
    EXPECT_EQ(asked[0].queryValue("type"), "0");
    // The tenth topic is the last of the first page, so the second request carries 1426640000000 -
    // 600000 = 1426639400000.
    EXPECT_EQ(asked[1].queryValue("timestamp"), std::to_string(1426640000000LL - 10 * 60000LL));
    // The older page is appended to the first: 10 + 3.
    EXPECT_EQ(list->teacherShare().size(), 13u);
    snapshot("me_shares");
}

// A next page that lists shares already shown (shares came in meanwhile) shows each once, and the
// page after it asks from the last one shown.
TEST_F(GGMyShareViewControllerTest, AShareListedAgainOnALaterPageShowsOnce) {
    // Makes a page from any list of ids, repeats and gaps included. Each row is cut from a
    // one-topic reply, so a repeated id comes with the same title and time it had on the first
    // page.
    const auto pageOf = [](const std::vector<int>& numbers) {
        foundation::Array rows;
        for (int n : numbers) rows.push_back(parseJson(topics(n, 1))["status"][std::size_t{0}]);
        return *foundation::toJson(Value{{"code", "00000"}, {"status", Value(std::move(rows))}});
    };
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        // The request counts below start at 1 again in every pass, so what earlier passes asked
        // has to go first.
        server.clearRequests();
        // The third reply is an empty page: with n = 0 the 900 is not used. It lets the third
        // request be checked without adding rows.
        open(3, "12", {topics(1, 10), pageOf(c.listed), topics(900, 0)});
        awaitRequests(1, list->view());
        list->pullingTableViewDidStartLoading(*list->shareListTableView());
        awaitRequests(2, list->view());
        std::vector<std::string> ids;
        for (const auto& share : list->teacherShare()) ids.push_back(share->topicId.description());
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown));
        EXPECT_EQ(rows(), static_cast<int>(c.shown.size()));
        list->pullingTableViewDidStartLoading(*list->shareListTableView());
        awaitRequests(3, list->view());
        // The time must come from the last row shown, which need not be the last row the server
        // listed. If that row were topic 13, the request would carry 1426640000000 - 780000 =
        // 1426639220000.
        EXPECT_EQ(server.requestsTo("/status/listByUId.do").back().queryValue("timestamp"),
                  std::to_string(1426640000000LL - c.shown.back() * 60000LL));
    }
}

TEST_F(GGMyShareViewControllerTest, AnEmptyRefreshKeepsTheRowsAndTheMarkFollowsEachTopic) {
    open(2, "7", {topics(1, 2), R"({"code":"00000","status":[]})"});
    awaitRequests(1, list->view());
    EXPECT_EQ(list->navigationItem()->title(), "我的分享");
    list->pullingTableViewDidStartRefreshing(*list->shareListTableView());
    awaitRequests(2, list->view());
    ASSERT_EQ(list->teacherShare().size(), 2u);
    auto cell = row(0);
    EXPECT_EQ(cell->myShareTitleLabel()->text(), "分享1");
    EXPECT_FALSE(cell->shareImageView()->isHidden());
    // The cell that showed topic 1 with its picture is given topic 2, which has none, as happens
    // when a table reuses a cell. The mark must be taken away again, not just left unset. No table
    // lays this cell out, so the test does it by hand.
    cell->setMeeting(list->teacherShare()[1]);
    cell->layoutCellSubviews();
    EXPECT_TRUE(cell->shareImageView()->isHidden());
}

TEST_F(GGMyShareViewControllerTest, ATappedShareOpensItsTopicWithTheReplyBoxOpen) {
    open(2, "7", {topics(1, 2)});
    awaitRequests(1, list->view());
    list->didSelectRowAtIndexPath(*list->shareListTableView(), {0, 1});
    settle();
    auto detail =
        std::dynamic_pointer_cast<GGCircleDetailViewController>(list->navigationController()->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topicId(), Value("2"));
    // The detail screen is handed the list's own topic object, not one made anew from its id.
    EXPECT_EQ(detail->topicItem(), list->teacherShare()[1]);
    EXPECT_TRUE(detail->showCommetInput());
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
}

// A list that could not be had (offline, the server failing) is not a person without shares:
// the placeholder says so in the table until a pull brings the rows, and a refresh that fails
// keeps the rows shown.
TEST_F(GGMyShareViewControllerTest, AListThatCouldNotBeHadSaysSoUntilAPullBringsIt) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "a 502");
        // Sets both ways to fail at once. Offline, the 502 is not reached, because no request goes
        // out; online, the 502 is what the list gets.
        auto fail = [&] {
            server.on("GET", "/status/listByUId.do", StubReply::text("", 502));
            setNetworkReachable(!offline);
        };
        fail();
        // The server's count runs on across both passes, so requests are measured from here.
        const auto before = server.requestCount();
        show(3, "12");
        ASSERT_TRUE(shown([&] { return !placeholders().empty(); }));
        EXPECT_EQ(server.requestCount(), before + (offline ? 0 : 1));
        EXPECT_EQ(rows(), 0);
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");

        setNetworkReachable(true);
        answer("GET", "/status/listByUId.do", topics(1, 3));
        pullToRefresh();
        ASSERT_TRUE(shown([&] { return rows() == 3; }));
        EXPECT_TRUE(placeholders().empty());

        fail();
        const auto asked = server.requestCount();
        pullToRefresh();
        // The rows do not change here, so the request count is what shows the refresh has run.
        // Offline the count stays as it was, and the wait ends once no spinner is up.
        ASSERT_TRUE(shown([&] { return server.requestCount() == asked + (offline ? 0 : 1); }));
        EXPECT_EQ(rows(), 3) << "the rows shown stay";
        EXPECT_TRUE(placeholders().empty());
        setNetworkReachable(true);
        // Takes this pass's list off the stack before the next pass shows a new one.
        list->navigationController()->popViewController(false);
        settle();
    }
}

// Whatever came instead of the list, the list says it could not be had, and a pull brings it.
TEST_F(GGMyShareViewControllerTest, AReplyThatIsNotTheListSaysSoUntilAPullBringsIt) {
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts are logged for the whole app, so the log is emptied first; what is read from it
        // below then belongs to this reply.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", "/status/listByUId.do", hostile.reply);
        show(3, "12");
        ASSERT_TRUE(shown([&] { return !placeholders().empty(); }));
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        answer("GET", "/status/listByUId.do", topics(1, 3));
        pullToRefresh();
        ASSERT_TRUE(shown([&] { return rows() == 3; }));
        EXPECT_TRUE(placeholders().empty());
        list->navigationController()->popViewController(false);
        settle();
    }
}

}  // namespace
