// A circle post as a user meets it: the post and its first page of replies on the first
// appearance, the page menu and the compact header, the filters, floor jumps, the empty
// list and how the screen leaves for each opener.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupDetailViewNoneCell.h"
#include "circles/GGGroupReplyViewController.h"
#include "circles/ZJCircleDetailViewCell.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "me/GGMyViewController.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/StubServer.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/Rendering.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/WebViewScreen.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

constexpr const char* kGroupDetailDetail = "/circle/postDetail.do";
constexpr const char* kGroupDetailReplies = "/circle/replyList.do";

// Builds the detail answer for post p1, written by a1, not yet praised, with three praises and one
// expert. The content is pasted into the JSON as it is, so it must hold no quotes or backslashes.
// Literal braces are doubled because the text goes through fmt.
std::string post(int replies, bool member = true, const std::string& content = "推荐几本适合初中生的书") {
    return fmt::format(R"({{"code":"00000","desc":"","circlePost":{{"circlePostId":"p1","authorId":"a1",
      "inCircle":{},"praised":0,"title":"周末读什么书",
      "content":"{}","authorName":"王老师","attachInfo":"实验中学","time":1426643400000,
      "praiseCount":3,"replayCount":{},"viewCount":40,"type":8,"circleId":"c1","authorRole":1}},
      "experts":[{{"uId":"e1","name":"李专家","signature":"家庭教育"}}]}})",
                       member ? 1 : 0, content, replies);
}

// Page p of `total` replies under the "all" filter; two replies under any other.
StubReply replies(const tolvane::test::RecordedRequest& request, int total) {
    // A request without a page number counts as page 1, and one without a flag is not treated as
    // the "all" filter.
    const int page = std::stoi(request.queryValue("pageNo").value_or("1"));
    const bool all = request.queryValue("flag").value_or("") == "0";
    const int first = (page - 1) * 10 + 1;
    // With 25 replies, page 3 starts at 21 and gets min(10, 25 - 21 + 1) = 5. Page 4 would start
    // at 31 and come to -5, which the max turns into an empty page.
    const int count = all ? std::max(0, std::min(10, total - first + 1)) : (page == 1 ? 2 : 0);
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (!list.empty()) list += ",";
        list += fmt::format(R"({{"id":"r{0}","content":"第{0}楼的回复","authorName":"家长{0}","index":{0},
          "time":1426643400000,"authorRole":0}})",
                            first + i);
    }
    // The three counts do not depend on the filter asked for: the total, 2 for experts and 0 for
    // the author. Changing the filter therefore leaves the numbers beside the filters alone.
    return StubReply::json(parseJson(fmt::format(
        R"({{"code":"00000","desc":"","replayCount":{},"expertReplayCount":2,"authorReplayCount":0,"replyList":[{}]}})",
        total, list)));
}

class GGGroupDetailViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The stored user has the id a1, the same as the author in post(), so tests deal with the
    // user's own post unless they store somebody else.
    GGGroupDetailViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(parseJson(R"({"uId":"a1","userName":"王老师","role":1})"));
    }
    // Gives an empty string while there is no prompt or no hud, so it can be polled before the
    // first prompt exists.
    std::string promptTitle() {
        const auto& promt = screen->promt();
        return promt && promt->hud() ? promt->hud()->labelText() : "";
    }

    void serve(int total, bool member = true) {
        server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(total, member))));
        // The handler runs after serve() has returned, so it holds total by value. Calling serve()
        // again puts good answers back on both routes, which the failure tests use to recover.
        server.on("GET", kGroupDetailReplies,
                  [total](const tolvane::test::RecordedRequest& r) { return replies(r, total); });
    }
    // Opening sends two requests, the post and the first page of replies. The wait looks at the
    // server's running total, so a test that opens more than one screen has to clear the requests
    // first, or old ones would satisfy it.
    void open() {
        screen = QVViewController::controller<GGGroupDetailViewController>();
        screen->setArticleId("p1");
        nav = showInNavigation(screen);
        waitFor(2);
    }
    std::size_t requestsTotal() { return server.requests().size(); }
    // Requests having arrived does not mean that the list has taken them in, so the wait also
    // wants the table out of its lazy event. The failed ASSERT leaves this helper alone, not the
    // calling test.
    void waitFor(std::size_t requests) {
        ASSERT_TRUE(pump([&] {
            settle();
            return requestsTotal() >= requests && !table()->isInLazyEvent();
        }));
        settle();
        advance(0.5);
        settle();
    }
    // The detail view asking for the next page as its list reaches the end, until the page is in.
    void loadMore() {
        // The callback sets a flag in this frame, and the pump below keeps the frame alive until
        // the next page is in.
        bool done = false;
        screen->gGGroupDetailViewChokeLoadMoreAction([&done] { done = true; });
        ASSERT_TRUE(pump([&] {
            settle();
            return done;
        }));
        settle();
    }
    // Copies the request into a member, so the returned reference stays valid and a test can go on
    // reading last. It does not follow newer requests until this is called again.
    const tolvane::test::RecordedRequest& lastReplyRequest() {
        last = server.lastRequestTo(kGroupDetailReplies);
        return last;
    }
    std::shared_ptr<QVTable> table() { return screen->detailView()->qvTable(); }

    // Members are destroyed in reverse order, so the screen and its navigation go before the
    // server they talk to.
    tolvane::test::StubServer server;
    std::shared_ptr<GGGroupDetailViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
    tolvane::test::RecordedRequest last;
};

TEST_F(GGGroupDetailViewControllerTest, TheFirstAppearanceLoadsThePostAndItsFirstPage) {
    serve(25);
    open();
    EXPECT_EQ(lastReplyRequest().queryValue("postId"), "p1");
    EXPECT_EQ(last.queryValue("pageNo"), "1");
    EXPECT_EQ(last.queryValue("flag"), "0");
    // The server holds 25 replies and lists ten to a page, so the first load gives ten rows and
    // the menu title counts three pages: 10 + 10 + 5.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 10);
    auto header = screen->detailView()->headerView();
    EXPECT_EQ(table()->tableHeaderView(), header);
    // The number comes from the reply list's expertReplayCount, whereas the label checked next
    // counts the experts listed with the post.
    EXPECT_EQ(header->typeArray()[1]->numberLabel()->text(), "2");
    EXPECT_EQ(header->countLabel()->text(), "1位专家参与讨论");
    EXPECT_FALSE(screen->detailView()->expertView()->isHidden());
    EXPECT_FALSE(screen->detailView()->menuTitle()->isHidden());
    EXPECT_EQ(screen->detailView()->menuTitle()->title(), "1/3");
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse());
    auto row = std::dynamic_pointer_cast<ZJCircleDetailViewCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->topIndexLabel()->text(), "1楼");
    snapshot("GGGroupDetailViewController_loaded");

    // The last page from the menu: five replies under the compact header.
    screen->gGGroupDetailViewAskLoadPage(2);
    // The target is the current total, so it is met at once and this waits merely for the table.
    // The pump on the row count is what waits for the page itself.
    waitFor(requestsTotal());
    ASSERT_TRUE(pump([&] {
        settle();
        return table()->numberOfRowsInSection(0) == 5;
    }));
    settle();
    // The menu counts pages from 0 and the server from 1, so index 2 is sent as pageNo 3.
    EXPECT_EQ(lastReplyRequest().queryValue("pageNo"), "3");
    // A page other than the first puts the compact header above the rows in place of the full one.
    EXPECT_EQ(table()->tableHeaderView(), header->getShortHeadView());
    EXPECT_EQ(screen->detailView()->menuTitle()->title(), "3/3");
    EXPECT_TRUE(screen->gGGroupDetailViewNotAnyMoreResponse());
    snapshot("GGGroupDetailViewController_last_page");

    // Page 1 again comes from the cache.
    const auto asked = server.requestCount(kGroupDetailReplies);
    screen->gGGroupDetailViewAskLoadPage(0);
    settle();
    // An unchanged request count is the proof of the cache; the ten rows alone could also have
    // come from a new request.
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 10);
}

TEST_F(GGGroupDetailViewControllerTest, TheExpertsBadgeMovesWithThePostNotOverTheReplies) {
    serve(25);
    open();
    const auto& badge = screen->detailView()->expertView();
    ASSERT_FALSE(badge->isHidden());
    EXPECT_DOUBLE_EQ(badge->frame().y(), 64);
    auto header = table()->tableHeaderView();
    ASSERT_TRUE(header);
    // Measures the badge in the header's own coordinates. If both move by the same distance the
    // result stays equal, so one comparison serves every scroll position.
    auto onHeader = [&] { return badge->convertRectToView(badge->bounds(), header.get()); };
    const ui::Rect resting = onHeader();

    // Scrolled up past the header and pulled down: the badge keeps its place on the post.
    for (double by : {300.0, 40.0, -30.0}) {
        SCOPED_TRACE(by);
        // At rest the offset is minus the top inset, and each step counts from there. With an
        // inset of 64, a step of 40 gives -24, and -30 gives -94, which is a pull down.
        table()->setContentOffset(ui::Point{0, -table()->contentInset().top + by});
        settle();
        EXPECT_EQ(onHeader(), resting);
    }
}
TEST_F(GGGroupDetailViewControllerTest, APageThatAnswersLateIsKeptAsItselfAndReplacesNoLaterChoice) {
    serve(25);
    open();
    std::atomic<bool> release{false};
    server.on("GET", kGroupDetailReplies, [&](const tolvane::test::RecordedRequest& r) {
        // Just page 3 is held back. Page 2 has to be answered meanwhile, so this relies on the
        // server handling requests side by side.
        if (r.queryValue("pageNo") != "3") return replies(r, 25);
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Told apart by its count of the author's replies.
        return StubReply::json(parseJson(R"({"code":"00000","desc":"","replayCount":25,"expertReplayCount":2,
          "authorReplayCount":7,"replyList":[{"id":"r21","content":"第21楼的回复","index":21}]})"));
    });
    auto firstFloor = [&] {
        auto row = std::dynamic_pointer_cast<ZJCircleDetailViewCell>(table()->cellForRowAtIndexPath({0, 0}));
        return row ? row->topIndexLabel()->text() : std::string();
    };
    // Page 3 is asked for, then page 2 before page 3 has answered.
    screen->gGGroupDetailViewAskLoadPage(2);
    // The first request was page 1 from open(), so a count of 2 means that page 3 has reached the
    // server. Asking for page 2 before that would not fix the order the test is about.
    ASSERT_TRUE(pump([&] { return server.requestCount(kGroupDetailReplies) == 2; }));
    screen->gGGroupDetailViewAskLoadPage(1);
    ASSERT_TRUE(pump([&] {
        settle();
        return firstFloor() == "11楼";
    }));
    release = true;
    // Other answers give 0 for the author's replies, so a 7 here proves that the late page was
    // taken in. Without this wait the checks below could pass simply because it had not arrived
    // yet.
    auto authors = screen->detailView()->headerView()->typeArray()[2]->numberLabel();
    ASSERT_TRUE(pump([&] {
        settle();
        return authors->text() == "7";
    }));
    settle();
    EXPECT_EQ(screen->pageNo(), 2);
    EXPECT_EQ(firstFloor(), "11楼") << "the late page must not replace the page chosen after it";
    // Page 2 has ten replies and the late page one, so the size shows that the late page neither
    // replaced the rows nor was added to them.
    EXPECT_EQ(screen->responseArray().size(), 10u);

    // Each page comes back from the cache as itself.
    const auto asked = server.requestCount(kGroupDetailReplies);
    screen->gGGroupDetailViewAskLoadPage(2);
    settle();
    // The late page was still stored under its own number: asking for it now shows floor 21
    // without a new request.
    EXPECT_EQ(firstFloor(), "21楼");
    screen->gGGroupDetailViewAskLoadPage(1);
    settle();
    EXPECT_EQ(firstFloor(), "11楼");
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked);
}

// Entries without an id of their own are no rows (they showed as blank "0楼" floors with a button
// to answer them); the page is as long as the server listed it, so a full page with junk in it
// does not end the list.
TEST_F(GGGroupDetailViewControllerTest, AListedEntryWithoutAnIdIsNoRow) {
    server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(25))));
    // Ten entries are listed, and six have no usable id: a number, an array, an empty object, one
    // without an id, one whose id is just blank characters and one with null. A numeric id such as
    // 4 does count, which leaves four rows.
    server.on("GET", kGroupDetailReplies, StubReply::json(parseJson(R"({"code":"00000","desc":"","replayCount":25,
      "expertReplayCount":0,"authorReplayCount":0,"replyList":[
        5,[],{},{"name":[]},{"id":" \u200b"},{"id":null},
        {"id":"r1","content":"一","authorName":"家长1","index":1},
        {"id":"r2","content":"二","authorName":"家长2","index":2},
        {"id":"r3","content":"三","authorName":"家长3","index":3},
        {"id":4,"content":"四","authorName":"家长4","index":4}]})")));
    open();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 4);
    for (int i = 0; i < 4; ++i) {
        // Fills a fresh cell through the screen's own callback, so the floor numbers are checked
        // for all four rows whether or not the table has drawn them.
        auto row = ZJCircleDetailViewCell::cell();
        screen->gGGroupDetailViewCell(*row, i);
        EXPECT_EQ(row->topIndexLabel()->text(), fmt::format("{}楼", i + 1));
    }
    // Ten entries make a full page, so more may follow. Judged by the four rows kept, the list
    // would end here and later pages could not be reached.
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse());
}

// A page read back from the cache ends the list as it did when it came: by the entries the
// server listed, not by the rows kept of them. Both roads to a cached page are taken: the page
// menu, and loading more onto a page shown again.
TEST_F(GGGroupDetailViewControllerTest, APageReadFromTheCacheEndsTheListByTheEntriesListed) {
    server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(25))));
    // Pages 1 and 2 list ten entries, three of them junk; page 3 lists the last five.
    server.on("GET", kGroupDetailReplies, [](const tolvane::test::RecordedRequest& r) {
        const int page = std::stoi(r.queryValue("pageNo").value_or("1"));
        // Pages 1 and 2 open with three junk entries, and seven real ones bring them to ten. Page
        // 3 has no junk and lists five.
        std::string list = page < 3 ? R"(5,{},{"id":null})" : "";
        for (int i = 0; i < (page < 3 ? 7 : 5); ++i) {
            // Floors follow the page number: page 2 has 11 to 17 and page 3 has 21 to 25, so a
            // reply's id tells which page it came from.
            const int floor = (page - 1) * 10 + i + 1;
            list +=
                fmt::format(R"({}{{"id":"r{}","content":"回复","index":{}}})", list.empty() ? "" : ",", floor, floor);
        }
        return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","desc":"","replayCount":25,
          "expertReplayCount":0,"authorReplayCount":0,"replyList":[{}]}})",
                                                     list)));
    });
    open();
    ASSERT_EQ(screen->responseArray().size(), 7u);
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse());

    screen->gGGroupDetailViewAskLoadPage(1);
    ASSERT_TRUE(pump([&] {
        settle();
        // Pages 1 and 2 both keep seven rows, so the size cannot tell them apart. The first id,
        // r11, shows that page 2 has replaced page 1.
        return screen->responseArray().size() == 7 && screen->responseArray()[0]->circlePostId.str() == "r11";
    }));
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse());
    const auto asked = server.requestCount(kGroupDetailReplies);
    screen->gGGroupDetailViewAskLoadPage(0);
    settle();
    ASSERT_EQ(server.requestCount(kGroupDetailReplies), asked) << "page 1 comes from the cache";
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse()) << "page 1 listed a full page";

    // Page 1 is on show again, so loading more asks for page 2, which was already fetched through
    // the menu. Its seven rows are added to the seven shown, making 14.
    loadMore();
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked) << "page 2 comes from the cache";
    EXPECT_EQ(screen->responseArray().size(), 14u);
    EXPECT_FALSE(screen->gGGroupDetailViewNotAnyMoreResponse()) << "page 2 listed a full page";
    loadMore();
    // Page 3 has not been fetched before, so this step sends one request, and its five rows bring
    // the list to 14 + 5 = 19.
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked + 1);
    EXPECT_EQ(screen->responseArray().size(), 19u);
    EXPECT_TRUE(screen->gGGroupDetailViewNotAnyMoreResponse()) << "page 3 listed a short page";
}

// A next page that lists replies already shown (replies came in meanwhile) shows each once, and
// the page is as long as the server listed it: a full one does not end the list.
TEST_F(GGGroupDetailViewControllerTest, AReplyListedAgainOnALaterPageShowsOnce) {
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        // open() waits for two requests in total, so those of the previous case must go first or
        // the wait would end too early.
        server.clearRequests();
        server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(30))));
        // The handler outlives the statement that registers it, so it gets its own copy of the
        // listed numbers.
        const auto listed = c.listed;
        server.on("GET", kGroupDetailReplies, [listed](const tolvane::test::RecordedRequest& r) {
            const bool first = r.queryValue("pageNo").value_or("1") == "1";
            std::string list;
            // Page 1 lists replies 1 to 10 in each case; any later page lists the case's own
            // numbers, some of which may repeat these.
            for (int n : first ? tolvane::test::numbered(1, 10) : listed) {
                if (!list.empty()) list += ",";
                list +=
                    fmt::format(R"({{"id":"r{0}","content":"第{0}楼的回复","authorName":"家长{0}","index":{0}}})", n);
            }
            return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","desc":"","replayCount":30,
              "expertReplayCount":0,"authorReplayCount":0,"replyList":[{}]}})",
                                                         list)));
        });
        open();
        loadMore();
        std::vector<std::string> ids;
        for (const auto& reply : screen->responseArray()) ids.push_back(reply->circlePostId.description());
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "r"));
        // The end of the list follows from what page 2 listed, not from what was new in it: ten
        // entries keep the list open even if some were already shown.
        EXPECT_EQ(screen->gGGroupDetailViewNotAnyMoreResponse(), c.listed.size() < 10);
    }
}

TEST_F(GGGroupDetailViewControllerTest, AQuotedReplyIsMeasuredAsItIsDrawn) {
    server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(3))));
    server.on("GET", kGroupDetailReplies, StubReply::json(parseJson(R"({"code":"00000","desc":"","replayCount":3,
      "expertReplayCount":0,"authorReplayCount":0,"replyList":[
        {"id":"r1","content":"谢谢","authorName":"家长1","index":1,"parent":{"content":"原话","index":0}},
        {"id":"r2","content":"谢谢","authorName":"家长2","index":2,
         "parent":{"authorName":"张爸爸","content":"原话","index":1}},
        {"id":"r3","content":"谢谢","authorName":"家长3","index":3}]})")));
    open();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 3);
    struct Case {
        int row;
        bool bubble;
    };
    // The first reply quotes a parent without an author name and gets no bubble, the second has a
    // named parent and gets one, and the third quotes nothing.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(c.row);
        auto row = ZJCircleDetailViewCell::cell();
        screen->gGGroupDetailViewCell(*row, c.row);
        EXPECT_EQ(row->responsedView()->superview() != nullptr, c.bubble);
        // The table takes its row height from a calculation made apart from the cell. It must
        // equal the bottom of the filled cell plus 1, or quoted replies would be cut off or leave
        // a gap.
        EXPECT_DOUBLE_EQ(screen->gGGroupDetailViewCellHeightAtIndex(c.row), row->bottomView()->frame().maxY() + 1);
    }
}

TEST_F(GGGroupDetailViewControllerTest, ARefusedPageStaysSaidWhenThePostLandsAfterIt) {
    std::atomic<bool> release{false};
    // Holds the post back so that the refusal of the replies lands first; the order of the two
    // answers is what this test depends on.
    server.on("GET", kGroupDetailDetail, [&](const tolvane::test::RecordedRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return StubReply::json(parseJson(post(3)));
    });
    server.on("GET", kGroupDetailReplies, StubReply::json(parseJson(R"({"code":"10001","desc":"回复暂时无法查看"})")));
    // Opened by hand, because open() also waits for the table to leave its lazy event, and here
    // the first thing to wait for is the prompt while the post is still held.
    screen = QVViewController::controller<GGGroupDetailViewController>();
    screen->setArticleId("p1");
    nav = showInNavigation(screen);
    ASSERT_TRUE(pump([&] {
        settle();
        return promptTitle() == "回复暂时无法查看";
    }));
    release = true;
    ASSERT_TRUE(pump([&] {
        settle();
        return screen->detailItem() != nullptr;
    }));
    settle();
    // The post arriving successfully must neither replace the server's message nor hide it, so
    // both the text and the visibility are checked.
    EXPECT_EQ(promptTitle(), "回复暂时无法查看");
    ASSERT_TRUE(screen->promt()->hud());
    EXPECT_TRUE(screen->promt()->hud()->isVisible());
}

TEST_F(GGGroupDetailViewControllerTest, AFilterLoadsItsFirstPageAndEndsTheList) {
    serve(25);
    open();
    auto item = screen->detailView()->headerView()->typeArray()[1];
    ASSERT_TRUE(ui::test::tapReaches(item));
    // The stub gives two replies for any filter but "all", so the fall from ten rows to two marks
    // the new list as shown.
    ASSERT_TRUE(pump([&] {
        settle();
        return table()->numberOfRowsInSection(0) == 2;
    }));
    settle();
    // The filter's place and the flag sent differ: the item at index 1 goes out as flag "2", while
    // "all" is "0".
    EXPECT_EQ(lastReplyRequest().queryValue("flag"), "2");
    EXPECT_EQ(last.queryValue("pageNo"), "1");
    EXPECT_EQ(screen->viewFlag(), "2");
    // The total stays at 25, yet under this filter the screen counts one page and treats the list
    // as ended.
    EXPECT_EQ(screen->gGGroupDetailViewNumberOfPages(), 1);
    EXPECT_TRUE(screen->gGGroupDetailViewNotAnyMoreResponse());
    EXPECT_TRUE(screen->detailView()->headerView()->getShortHeadView()->typeArray()[1]->isSelected());
    // Floor jumps belong to the "all" filter.
    const auto asked = server.requestCount(kGroupDetailReplies);
    // Under "all" floor 15 would be on page 2 and cause a request; here the jump has to do
    // nothing.
    screen->needJumpToFloorIndex(Value(15));
    settle();
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked);
}

TEST_F(GGGroupDetailViewControllerTest, AFloorJumpLoadsThePageOfThatFloor) {
    serve(25);
    open();
    struct Case {
        long floor;
        const char* page;
    };
    // With ten floors to a page, the page is (floor - 1) / 10 + 1 in whole numbers. Floors 10 and
    // 11 give 1 and 2, and 20 and 21 give 2 and 3, so both edges are covered.
    for (const Case& c : {Case{1, "1"}, Case{10, "1"}, Case{11, "2"}, Case{20, "2"}, Case{21, "3"}}) {
        const auto asked = server.requestCount(kGroupDetailReplies);
        screen->needJumpToFloorIndex(Value(static_cast<long long>(c.floor)));
        // Each jump must send a request of its own, even floor 1, whose page open() has already
        // loaded. Unlike the page menu, a jump does not settle for the cached page.
        ASSERT_TRUE(pump([&] { return server.requestCount(kGroupDetailReplies) > asked; })) << c.floor;
        EXPECT_EQ(lastReplyRequest().queryValue("pageNo"), c.page) << c.floor;
        settle();
    }
    // Floor 0 and none ask for nothing.
    const auto asked = server.requestCount(kGroupDetailReplies);
    screen->needJumpToFloorIndex(Value(0));
    screen->needJumpToFloorIndex(Value());
    settle();
    EXPECT_EQ(server.requestCount(kGroupDetailReplies), asked);
}

TEST_F(GGGroupDetailViewControllerTest, APostWithoutRepliesShowsTheEmptyRow) {
    serve(0);
    open();
    EXPECT_TRUE(screen->detailView()->isNoneCell());
    // The notice for an empty list is itself a row, so the table reports one row and not zero;
    // isNoneCell() is what tells it from a single reply.
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), GGGroupDetailViewNoneCell::cellHeight());
    auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->noneLabel()->text(), "还没有人评论");
    // Without replies there are no pages to choose from, so the page menu's title is hidden.
    EXPECT_TRUE(screen->detailView()->menuTitle()->isHidden());
}

// A post that could not be loaded is never shown as a post nobody answered: the empty row
// says the network failed, the reply box says why it opens nothing, and a pull brings the
// post back. A later failed pull keeps what was shown.
TEST_F(GGGroupDetailViewControllerTest, AFailedLoadSaysSoAndKeepsWhatWasShownUntilAPullBringsIt) {
    // Gives an empty string when the list shows real replies, so it never mistakes a reply row for
    // the notice. The return type is written out because the branches yield different types.
    auto noneText = [&]() -> std::string {
        if (!screen->detailView()->isNoneCell()) return "";
        auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
        return none ? none->noneLabel()->text() : "";
    };
    // asked is the number of reply requests the server must have seen since the last
    // clearRequests(), counting the earlier loads of the same round.
    auto pull = [&](std::size_t asked) {
        screen->refreshing();
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kGroupDetailReplies) >= asked && !table()->isInLazyEvent();
        }));
        settle();
        advance(0.5);
        settle();
    };
    // The round with the error status reaches the server and gets a 502; the offline round is
    // stopped before anything is sent. Both must end in the same notice.
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "error status");
        server.clearRequests();
        server.on("GET", kGroupDetailDetail, StubReply::text("", 502));
        server.on("GET", kGroupDetailReplies, StubReply::text("", 502));
        setNetworkReachable(!offline);
        screen = QVViewController::controller<GGGroupDetailViewController>();
        screen->setArticleId("p1");
        nav = showInNavigation(screen);
        ASSERT_TRUE(pump([&] {
            settle();
            return screen->loadFailed() && !table()->isInLazyEvent();
        }));
        settle();
        // Offline, the post is not even asked for, so the failure here comes from the network
        // state and not from an answer.
        EXPECT_EQ(server.requestCount(kGroupDetailDetail), offline ? 0u : 1u);
        EXPECT_FALSE(screen->detailItem());
        EXPECT_EQ(noneText(), GGGroupDetailView::kLoadFailed);
        EXPECT_FALSE(ui::test::isTextShown(GGGroupDetailView::kNoneAll, screen->view()));
        auto promptShown = [&] {
            return screen->promt() && screen->promt()->hud() && screen->promt()->hud()->isVisible();
        };
        // The failed load may have raised a prompt of its own. Letting it go first ensures that
        // the one seen below was caused by the reply box.
        advance(3);
        settle();
        ASSERT_FALSE(promptShown());
        // Calls the text view's delegate method directly, which stands for the user touching the
        // reply box. Without a post it must prompt and present no composer.
        screen->detailView()->growingTextViewShouldBeginEditing(*screen->detailView()->textView()->textView());
        settle();
        EXPECT_TRUE(promptShown());
        EXPECT_EQ(promptTitle(), "网络不给力") << "the reply box says why it opens nothing";
        EXPECT_FALSE(screen->presentedViewController());
        advance(3);
        settle();

        setNetworkReachable(true);
        serve(2);
        // The offline load sent nothing, so this pull makes the first reply request; in the other
        // round the failed load was the first and the pull is the second.
        pull(offline ? 1 : 2);
        ASSERT_TRUE(screen->detailItem());
        EXPECT_FALSE(screen->loadFailed());
        EXPECT_EQ(table()->tableHeaderView(), screen->detailView()->headerView());
        EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
        EXPECT_FALSE(ui::test::isTextShown(GGGroupDetailView::kLoadFailed, screen->view()));

        // Failing again: the post and its replies stay as they were.
        server.on("GET", kGroupDetailDetail, StubReply::text("", 502));
        server.on("GET", kGroupDetailReplies, StubReply::text("", 502));
        setNetworkReachable(!offline);
        // Offline, the count stays at 1 and the wait is met at once; with the error status this is
        // the third request. That is why loadFailed() is waited for separately below.
        pull(offline ? 1 : 3);
        ASSERT_TRUE(pump([&] {
            settle();
            return screen->loadFailed();
        }));
        settle();
        EXPECT_TRUE(screen->detailItem());
        EXPECT_EQ(table()->tableHeaderView(), screen->detailView()->headerView());
        EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
        // Drops this round's screen completely, so the next one starts without the post and
        // replies that a failed load would keep on show.
        nav.reset();
        screen.reset();
        settle();
    }
}

// Whatever comes instead of the post or its replies, the page says the load failed after the
// kit's prompt: replies without their post are no page, a post without its replies keeps its
// header over the failed row; a pull that brings both shows them.
TEST_F(GGGroupDetailViewControllerTest, WhateverComesInsteadOfThePostOrItsRepliesTheRowSaysTheLoadFailed) {
    auto cases = tolvane::test::hostileLoadReplies();
    // Both are well-formed answers with a success code: one post has no id, the other is p9 where
    // p1 was asked for. Neither may be taken for the post.
    cases.push_back({"an empty post", StubReply::text(R"({"code":"00000","circlePost":{}})", 200, "application/json")});
    cases.push_back({"another post", StubReply::text(R"({"code":"00000","circlePost":{"circlePostId":"p9"}})", 200,
                                                     "application/json")});
    auto noneText = [&]() -> std::string {
        if (!screen->detailView()->isNoneCell()) return "";
        auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
        return none ? none->noneLabel()->text() : "";
    };
    // Breaks one route at a time while the other answers properly, so each failure is seen on its
    // own.
    for (const char* route : {kGroupDetailDetail, kGroupDetailReplies}) {
        const bool postFails = std::string(route) == kGroupDetailDetail;
        for (const auto& hostile : cases) {
            // The reply list takes any list under its key; the post's own cases are the post's.
            if (!postFails && std::string(hostile.name).ends_with("post")) continue;
            SCOPED_TRACE(std::string(route) + ": " + hostile.name);
            // Prompts from the case before must go first, since the check further down looks at
            // whatever prompts the app has shown.
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            server.clearRequests();
            serve(2);
            // serve() has just set good answers on both routes; this replaces the one under test,
            // so the order of the two calls matters.
            server.on("GET", route, hostile.reply);
            open();
            ASSERT_TRUE(pump([&] {
                settle();
                return screen->loadFailed() && !table()->isInLazyEvent();
            }));
            settle();
            // The notice depends on what is left on the page: one text when there is no post,
            // another when the post is kept and just its replies are missing.
            EXPECT_EQ(noneText(), postFails ? GGGroupDetailView::kLoadFailed : GGGroupDetailView::kLoadFailedKept);
            // When the post fails, its two replies still arrive properly, but they are not shown:
            // the single row is the notice.
            EXPECT_EQ(table()->numberOfRowsInSection(0), 1);
            EXPECT_EQ(!!screen->detailItem(), !postFails);
            EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
            if (postFails && std::string(hostile.name) == "a 500") snapshot("GGGroupDetailViewController_postFailed");

            serve(2);
            screen->refreshing();
            ASSERT_TRUE(pump([&] {
                settle();
                // The row count has to be part of the wait: the failed page shows one row, so two
                // rows mean that the replies have taken the notice's place.
                return !screen->loadFailed() && !table()->isInLazyEvent() && table()->numberOfRowsInSection(0) == 2;
            }));
            settle();
            EXPECT_TRUE(screen->detailItem());
            EXPECT_EQ(table()->tableHeaderView(), screen->detailView()->headerView());
            nav.reset();
            screen.reset();
            settle();
        }
    }
}

// The post came but its replies did not: the empty row says the network failed over the post.
TEST_F(GGGroupDetailViewControllerTest, RepliesThatFailedUnderALoadedPostAreNotShownAsNone) {
    server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(2))));
    server.on("GET", kGroupDetailReplies, StubReply::text("", 502));
    open();
    ASSERT_TRUE(pump([&] {
        settle();
        // Waits for both outcomes, because the post and its replies are answered separately and
        // either may be taken in first.
        return screen->loadFailed() && screen->detailItem();
    }));
    settle();
    ASSERT_TRUE(screen->detailView()->isNoneCell());
    auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->noneLabel()->text(), GGGroupDetailView::kLoadFailedKept);
}

TEST_F(GGGroupDetailViewControllerTest, BackLeavesAsTheOpenerAsked) {
    serve(3);
    open();
    int stayMain = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_STAY_CIRCLE_MAIN, [&](const foundation::Notification&) { ++stayMain; });
    screen->setIsFromH5(true);
    screen->didBackAction();
    // Coming from H5, back posts the notification and leaves the screen where it is, on top of the
    // stack.
    EXPECT_EQ(stayMain, 1);
    EXPECT_EQ(nav->topViewController(), screen);

    // The H5 mark is still set, so this also shows which one wins: the alert comes up and the
    // notification is not posted a second time.
    screen->setIsFromZEZ(true);
    screen->didBackAction();
    settle();
    EXPECT_EQ(stayMain, 1);
    ASSERT_TRUE(screen->alertView());
    EXPECT_EQ(screen->alertView()->titleLabel()->text(), "温馨提示");
}

TEST_F(GGGroupDetailViewControllerTest, TheAuthorsPictureOpensTheAuthorsPage) {
    serve(3);
    // The author's page may ask for this as soon as it opens; a plain success keeps an error from
    // disturbing what is checked here.
    server.on("GET", "/user/myInfo.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    open();
    ASSERT_TRUE(ui::test::tapReaches(screen->detailView()->headerView()->authorImageView()));
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page) << "the author's page is pushed on top";
    EXPECT_EQ(page->uid().description(), "a1");
    // The page's back button lives in the bar: the page shows it, and it leads back.
    EXPECT_FALSE(nav->isNavigationBarHidden());
    auto back = page->navigationItem()->leftBarButtonItem();
    // A button item can exist without being on screen. Having its view in a window is what makes
    // the tap below a real way back.
    ASSERT_TRUE(back && back->itemView() && back->itemView()->window());
    ui::test::tapBarButtonItem(back);
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(GGGroupDetailViewControllerTest, ALinkInThePostOpensItsPageInTheWebScreen) {
    // The picture is made here at 120 by 60, the size the page's img tag names, so the test needs
    // no image file.
    const auto cover = ui::Image::filled({120, 60}, ui::Color::rgb255(86, 156, 214)).pngData();
    server.on("GET", "/books.html",
              StubReply::text("<html><head><title>暑期书单</title></head><body>"
                              "<h2>初中生暑期书单</h2><p>老师们推荐的几本书，适合假期里慢慢读。</p>"
                              "<p><img src=\"/cover.png\" width=\"120\" height=\"60\"></p>"
                              "<ol><li>《城南旧事》</li><li>《草房子》</li><li>《昆虫记》</li></ol>"
                              "<p><a href=\"/more.html\">更多书单</a></p></body></html>",
                              200, "text/html; charset=utf-8"));
    server.on("GET", "/cover.png", StubReply::text(std::string(cover.begin(), cover.end()), 200, "image/png"));
    const std::string link = server.url("books.html");
    server.on("GET", kGroupDetailDetail, StubReply::json(parseJson(post(0, true, "书单在这里 " + link))));
    server.on("GET", kGroupDetailReplies, [](const tolvane::test::RecordedRequest& r) { return replies(r, 0); });
    open();

    auto label = screen->detailView()->headerView()->textView()->contentLabel();
    ASSERT_EQ(label->links().size(), 1u);
    // A link that wraps over several lines has one rectangle for each piece, so the tap aims at
    // the middle of the first piece, not at the middle of the whole text.
    const auto rects = label->rectsForLink(0);
    ASSERT_FALSE(rects.empty());
    // The post as it shows before the page (its link names the stub server's port, so the
    // picture is held against this one rather than one kept in the repository).
    const ui::Image before = ui::renderView(*window);
    ui::test::tapAt(label->convertPointToView(rects[0].center(), nullptr));
    settle();
    auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
    ASSERT_TRUE(web) << "the link's page is pushed";
    EXPECT_EQ(web->url(), link);
    // The page, then its picture through the image cache.
    ASSERT_TRUE(pumpWithBackground([&] {
        settle();
        // The page can finish loading before its picture is in, so the picture is waited for as
        // well; otherwise the snapshot could show an empty frame.
        return web->webView() && !web->webView()->isLoading() && web->webView()->picturesShown() == 1;
    }));
    EXPECT_EQ(web->webView()->pageTitle(), "暑期书单");
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the page has a way back";
    settle();
    snapshot("circle_link_web_page");

    ASSERT_TRUE(ui::test::tapBackButton());
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(nav->isNavigationBarHidden()) << "the post draws its own bar again";
    // The web page needed the navigation bar and the post does not, so on return the post's view
    // must fill the whole area again rather than start below the bar.
    EXPECT_EQ(screen->view()->frame(), nav->view()->bounds()) << "from the top of the screen";
    const auto difference = tolvane::test::comparePictures(ui::renderView(*window), before);
    EXPECT_TRUE(difference.within({})) << "the post is drawn as before the page: " << difference.differing
                                       << " pixels of " << difference.total << " differ";
}

TEST_F(GGGroupDetailViewControllerTest, PraiseSendsItsWayAndMovesTheCountOnlyOnSuccess) {
    serve(3);
    server.on("GET", "/circle/praise.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    open();
    auto header = screen->detailView()->headerView();
    ASSERT_TRUE(ui::test::tapReaches(header->praiseBtn()));
    // The tap disables the button until the next count is set, so its being enabled again means
    // that the answer has been handled.
    ASSERT_TRUE(pump([&] {
        settle();
        return header->praiseBtn()->isEnabled();
    }));
    // The post starts unpraised with 3 praises. Praising sends "0" and success moves the count to
    // 4; taking it back sends "1".
    EXPECT_EQ(server.lastRequestTo("/circle/praise.do").queryValue("opType"), "0");
    EXPECT_EQ(server.lastRequestTo("/circle/praise.do").queryValue("postId"), "p1");
    EXPECT_EQ(header->praiseLabel()->text(), "4");
    EXPECT_TRUE(header->praiseBtn()->isSelected());

    server.on("GET", "/circle/praise.do", StubReply::json(parseJson(R"({"code":"10001","desc":"稍后再试"})")));
    ASSERT_TRUE(ui::test::tapReaches(header->praiseBtn()));
    ASSERT_TRUE(pump([&] {
        settle();
        // The request count is checked together with the button, so the wait cannot end on the
        // state left by the first praise.
        return server.requestCount("/circle/praise.do") == 2 && header->praiseBtn()->isEnabled();
    }));
    EXPECT_EQ(server.lastRequestTo("/circle/praise.do").queryValue("opType"), "1");
    // The refused withdrawal leaves everything as the first praise made it, the count at 4 and not
    // 3, and the button selected.
    EXPECT_EQ(header->praiseLabel()->text(), "4");
    EXPECT_TRUE(header->praiseBtn()->isSelected());
}

TEST_F(GGGroupDetailViewControllerTest, NonMembersAreAskedToJoinAndNothingIsSent) {
    serve(3, false);
    open();
    // Counts requests on all routes after opening, so whatever the calls below might send would
    // show, not just praises or reports.
    const auto before = server.requests().size();
    screen->gGGroupDetailViewDidClickPraiseToSelected(true);
    EXPECT_EQ(promptTitle(), "您还没加入圈子呢!");
    // Answering the post, answering a reply and reporting a reply each have to stop at the
    // membership check, before a composer is presented or a request leaves.
    screen->gGGroupDetailViewAskForResponse();
    screen->gGGroupDetailViewDidClickToResponseIndex(0);
    screen->reportAnOffenceAtResponseOfIndex(0);
    settle();
    EXPECT_EQ(server.requests().size(), before);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(GGGroupDetailViewControllerTest, OwnPostsAreNotReportedAndAReportedPostTakesNoReplies) {
    serve(3);
    server.on("GET", "/circle/report.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    open();
    screen->reportAnOffenceOfThisArticle();
    // The stored user and the post's author are both a1, so the report is refused on the spot,
    // with no question asked and nothing sent.
    EXPECT_EQ(promptTitle(), "不能举报自己的话题!");
    EXPECT_EQ(server.requestCount("/circle/report.do"), 0u);

    // Reported by another user: the post counts as reported at once.
    SessionStore::setStoredUser(parseJson(R"({"uId":"u9","userName":"李妈妈","role":0})"));
    screen->reportAnOffenceOfThisArticle();
    // Answers the confirming alert by calling its callback with button index 1; the report goes
    // out from here and not from the call above.
    screen->qvAlertView(GGGroupDetailViewController::kReportPostAlert, 1);
    ASSERT_TRUE(pump([&] {
        settle();
        return screen->hadReportAnOffence();
    }));
    EXPECT_EQ(server.lastRequestTo("/circle/report.do").queryValue("opType"), "0");
    // The user is a member, so the refusal comes from the report made just now and not from the
    // membership check.
    screen->gGGroupDetailViewAskForResponse();
    EXPECT_EQ(promptTitle(), "该内容正在审核中，暂不能回复");
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(GGGroupDetailViewControllerTest, AReplyToAReplyOpensTheComposerAnsweringIt) {
    serve(3);
    open();
    screen->gGGroupDetailViewDidClickToResponseIndex(1);
    settle();
    // The composer is presented inside a navigation controller of its own, so this local nav is
    // that one and not the fixture's, which it hides.
    auto nav = std::dynamic_pointer_cast<QVNavigationController>(screen->presentedViewController());
    ASSERT_TRUE(nav);
    auto composer = std::dynamic_pointer_cast<GGGroupReplyViewController>(nav->topViewController());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->replyItem()->circlePostId, "p1");
    // Row index 1 is the second reply, r2 by 家长2. Its id becomes the parent and its author's name
    // goes into the prepared text, while the post's id stays p1.
    EXPECT_EQ(composer->replyItem()->parentId, "r2");
    EXPECT_EQ(composer->replyItem()->defaultReplyText, "回复家长2:");
}

TEST_F(GGGroupDetailViewControllerTest, AScreenPoppedBeforeItsFirstRepliesIsFreedAndTheLateRepliesDoNothing) {
    std::atomic<bool> release{false};
    std::atomic<int> answered{0};
    // Wraps an answer in a handler that waits for release. The answer is copied, as the handler
    // runs later; the flag and the counter are shared by reference with the test.
    auto heldBack = [&](StubReply reply) {
        return [&, reply](const tolvane::test::RecordedRequest&) {
            while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ++answered;
            return reply;
        };
    };
    server.on("GET", kGroupDetailDetail, heldBack(StubReply::json(parseJson(post(0)))));
    server.on("GET", kGroupDetailReplies,
              heldBack(StubReply::json(parseJson(
                  R"({"code":"00000","desc":"","replayCount":1,"expertReplayCount":0,
                                       "authorReplayCount":0,"replyList":[{"id":"r1","content":"晚到的回复"}]})"))));
    int refreshes = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_CIRCLE_MAINVIEW_REFRESH, [&](const foundation::Notification&) { ++refreshes; });

    nav = showInNavigation(QVViewController::controller<QVViewController>());
    // A weak pointer watches the screen without keeping it. The fixture's screen member stays
    // unset and the local pointer ends with the block below, so the navigation is left as the
    // test's one owner.
    std::weak_ptr<GGGroupDetailViewController> watch;
    {
        auto post = QVViewController::controller<GGGroupDetailViewController>();
        post->setArticleId("p1");
        watch = post;
        nav->pushViewController(post, false);
    }
    // Both requests must have reached the server before the pop, or there would be nothing in
    // flight to keep the screen alive.
    ASSERT_TRUE(pump([&] {
        settle();
        return server.requestCount() >= 2;
    }));
    nav->popViewController(false);
    settle();
    advance(0.5);
    settle();
    // Checked while both answers are still held, so the screen has to go at the pop itself and not
    // when its requests end.
    EXPECT_TRUE(watch.expired()) << "the requests in flight must not keep the popped screen";

    release = true;
    // The counter goes up just before each handler returns, so the app may not have the answers
    // yet. The pump after this never meets its condition; it simply runs the loop for its 0.5
    // limit.
    ASSERT_TRUE(pump([&] { return answered.load() == 2; }));
    // Let the replies reach the main loop, then whatever they would have started.
    pump([] { return false; }, 0.5);
    settle();
    advance(0.5);
    settle();
    EXPECT_TRUE(watch.expired());
    // Neither late answer may act for a screen that is gone: no refresh is announced, and the
    // stack still holds just the root screen.
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

}  // namespace
