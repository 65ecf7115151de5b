// The campus feed as a user meets it: the first page and its cache, further pages, the
// other modes' requests and empty states, topics published or deleted elsewhere, and rows
// that open what they show.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "campus/GGCircleViewController.h"
#include "campus/GGTopicTableViewCell.h"
#include "core/AppDatabase.h"
#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/TbTopic.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "kit/GGLoadingView.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "services/AnalyticsReporter.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;
using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

class GGCircleViewControllerTest : public FeedTest {
  protected:
    // Waits, with the main loop standing still, for the `n`th request of the feed, then long
    // enough for its reply to be parsed and made into topics on the transfer thread: the page
    // then waits for the main loop to hear it.
    void madeOffMain(std::size_t n) {
        for (int i = 0; i < 1000 && server.requestsTo(kFeed).size() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(server.requestsTo(kFeed).size(), n);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
};

TEST_F(GGCircleViewControllerTest, FirstPageOfTheFirstEntryIsShownAndCached) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 3)));
    openTab();
    waitFor(kFeed, 1);

    auto requests = server.requestsTo(kFeed);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(q(requests[0], "timestamp"), "");
    EXPECT_EQ(q(requests[0], "statusId"), "");
    EXPECT_EQ(q(requests[0], "size"), "10");
    EXPECT_EQ(q(requests[0], "type"), "0");
    EXPECT_EQ(q(requests[0], "classObjId"), "c1");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2", "话题3"}));
    EXPECT_EQ(screen->titleLabel()->text(), "初一(1)班");

    auto cached = TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(parseJson(cached->latestTopic().str()).count(), 3u);
    EXPECT_TRUE(ui::test::isTextShown("话题2"));
}

// The cache keeps the reply's own text of the rows: whatever the rows hold, spaced as
// the server spaced them, and only the envelope's own list, never a list of that name
// inside another value.
TEST_F(GGCircleViewControllerTest, TheCachedPageReadsBackAsTheRowsShown) {
    signIn(kParent);
    const std::string rows = R"([ {"id":"t1","title":"话题1 \"引号\"","type":0,"source":0,"updateTime":999,)"
                             R"("image":[{"url":"upload/p/1.jpg","width":640}],"amountPraise":3,)"
                             R"("user":{"uId":"a1","name":"作者\u4e00","role":1},"extra":{"status":[]}},)"
                             "\n  " +
                             topicsJson(2, 2).substr(1);
    const std::string body = R"({"desc":"\"status\":[]","other":{"status":[{"id":"x"}]},"code":"00000",)"
                             "\n \"status\" : " +
                             rows + " }";
    server.on("GET", kFeed, StubReply::text(body, 200, "application/json; charset=utf-8"));
    openTab();
    waitFor(kFeed, 1);
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题1 \"引号\"", "话题2", "话题3"}));

    auto cached = TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"));
    ASSERT_TRUE(cached);
    // Byte for byte, in the text column it always was.
    EXPECT_EQ(cached->latestTopic().str(), rows);
    auto kind = store::SQLiteDatabase::defaultDatabase()->executeSql(
        "select typeof(latestTopic) as kind from TbTopic where primaryKey = ?", {Value(cached->primaryKey())});
    ASSERT_TRUE(kind);
    EXPECT_EQ((*kind).rows.at(0)["kind"], Value("text"));
    const Value stored = parseJson(cached->latestTopic().str());
    EXPECT_EQ(stored, parseJson(body)["status"]);
    ASSERT_EQ(stored.count(), screen->topics().size());
    for (std::size_t i = 0; i < stored.count(); ++i) {
        const auto shown = screen->topics()[i];
        const auto back = GGTopicItem::createByParameter(stored[i]);
        EXPECT_EQ(back->topicId.description(), shown->topicId.description());
        EXPECT_EQ(back->topicTitle.description(), shown->topicTitle.description());
        EXPECT_EQ(back->topicUser->userName().description(), shown->topicUser->userName().description());
    }
}

// The first page is cached off the main loop, from the reply's text before its parse: a
// page whose user logs out while it is on its way is dropped, so nothing of that user lands
// in the cache after the logout, under their id or the next user's.
TEST_F(GGCircleViewControllerTest, ACacheWriteOfAnEndedSessionIsDropped) {
    signIn(kParent);
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kFeed, [gate](const RecordedRequest&) {
        gate->wait();
        return page(topicsJson(1, 3));
    });
    openTab();
    ASSERT_TRUE(server.waitForRequests(1));
    SessionStore::logout();
    signIn(R"({"uId":"u2","name":"王爸爸","role":0,"isRegist":"1","classObj":[{"id":"c1","name":"初一(1)班"}]})");
    gate->release();
    ASSERT_TRUE(pump([&] { return net::NetworkActivity::shared().count() == 0; }));
    foundation::BackgroundQueue::runPending();
    drain();
    EXPECT_FALSE(TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1")));
    EXPECT_FALSE(TbTopic::getLatestTopicWithUserId(Value("u2"), Value(0), Value("c1")));
}

// Only a good envelope's own list is cached, as the screen only shows such a list.
TEST_F(GGCircleViewControllerTest, OnlyAGoodEnvelopesListIsCached) {
    signIn(kParent);
    const std::string list = topicsJson(1, 2);
    struct Case {
        const char* name;
        std::string body;
    };
    const Case refused[] = {
        {"refusal", R"({"code":"10001","desc":"不行","status":)" + list + "}"},
        {"numeric code", R"({"code":0,"status":)" + list + "}"},
        {"no list", R"({"code":"00000","status":{"a":1}})"},
        {"a longer code", R"({"code":"000000","status":)" + list + "}"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        server.on("GET", kFeed, StubReply::text(c.body, 200, "application/json"));
        openTab();
        waitFor(kFeed, 1);
        drain();
        EXPECT_FALSE(TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1")));
        server.clearRequests();
    }
    // The good code written with an escape is the good code all the same.
    server.on("GET", kFeed, StubReply::text(R"({"code":"\u00300000","status":)" + list + "}", 200, "application/json"));
    openTab();
    waitFor(kFeed, 1);
    drain();
    const auto cached = TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->latestTopic(), Value(list));
}

// A reply the app refuses as a whole (broken after its list, or inside it where counting
// brackets sees nothing wrong) replaces neither the rows shown nor the kept first page: the
// next start still shows the last good page.
TEST_F(GGCircleViewControllerTest, ARefusedReplyLeavesTheKeptPageAsItWas) {
    signIn(kParent);
    const std::string good = topicsJson(1, 3);
    server.on("GET", kFeed, StubReply::text(R"({"code":"00000","status":)" + good + "}", 200, "application/json"));
    openTab();
    waitFor(kFeed, 1);
    drain();
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2", "话题3"}));
    const std::string rows = topicsJson(7, 3);
    const std::string second = topicsJson(8, 1).substr(1);  // a row and the list's end
    const std::pair<const char*, std::string> refused[] = {
        {"a comma after the last row", R"({"code":"00000","status":)" + rows.substr(0, rows.size() - 1) + ",]}"},
        {"a row missing its comma",
         R"({"code":"00000","status":)" + topicsJson(7, 1).substr(0, topicsJson(7, 1).size() - 1) + second + "}"},
        {"a broken value after the list", R"({"code":"00000","status":)" + rows + R"(,"desc":tru})"},
    };
    for (const auto& [name, body] : refused) {
        SCOPED_TRACE(name);
        server.clearRequests();
        server.on("GET", kFeed, StubReply::text(body, 200, "application/json"));
        openTab();
        waitFor(kFeed, 1);
        drain();
        const auto cached = TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"));
        ASSERT_TRUE(cached);
        EXPECT_EQ(cached->latestTopic().str(), good);
        EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2", "话题3"})) << "the kept page shows";
    }
}

TEST_F(GGCircleViewControllerTest, CachedRowsShowBeforeTheReplyAndNeverReplaceIt) {
    signIn(kParent);
    ASSERT_TRUE(TbTopic::storeLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"), topicsJson(50, 2)));
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kFeed, [gate](const RecordedRequest&) {
        gate->wait();
        return page(topicsJson(1, 1));
    });
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 2; }));
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题50", "话题51"})) << "the cached page first";
    gate->release();
    waitFor(kFeed, 1);
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 1; }));
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1"}));

    // A cached read that finishes after the reply is dropped.
    screen->loadTopicFromDBLoadLatest(true);
    foundation::BackgroundQueue::runPending();
    drain();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1"}));
}

TEST_F(GGCircleViewControllerTest, LoadMoreSendsTheLastRowsCursorAndAnEmptyPageKeepsTheRows) {
    signIn(kParent);
    server.on("GET", kFeed, [](const RecordedRequest& r) {
        return r.queryValue("statusId").value_or("").empty() ? page(topicsJson(1, 10)) : page("[]");
    });
    openTab();
    waitFor(kFeed, 1);
    ASSERT_EQ(screen->topics().size(), 10u);
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitFor(kFeed, 2);
    auto more = server.requestsTo(kFeed).back();
    EXPECT_EQ(q(more, "statusId"), "t10");
    EXPECT_EQ(q(more, "timestamp"), "990");
    EXPECT_EQ(screen->topics().size(), 10u);
    EXPECT_FALSE(screen->tableView()->footerView()->isLoading()) << "the user can pull for more again";
}

// A page's rows become topics on the transfer thread, where the reply was parsed, so the page
// is in place when its reply is heard: the next page is asked for from its last row, never
// again from the one before. A page made but not yet heard when its session ends never shows.
TEST_F(GGCircleViewControllerTest, APageShowsAsItIsHeardAndAPageOfAnEndedSessionNever) {
    signIn(kParent);
    int pulls = 0;
    server.on("GET", kFeed, [&](const RecordedRequest& r) {
        const std::string last = r.queryValue("statusId").value_or("");
        if (last == "t12") return page(topicsJson(4, 2));
        if (!last.empty()) return page("[]");
        return page(topicsJson(++pulls * 10, 3));
    });
    openTab();
    waitFor(kFeed, 1);
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题10", "话题11", "话题12"}));
    // The reply has been heard when nothing is on its way.
    auto answered = [&](std::size_t n) {
        return pump(
            [&] { return server.requestsTo(kFeed).size() >= n && net::NetworkActivity::shared().count() == 0; });
    };

    screen->pullingTableViewDidStartLoading(*screen->tableView());
    ASSERT_TRUE(answered(2));
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题10", "话题11", "话题12", "话题4", "话题5"}));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    ASSERT_TRUE(answered(3));
    EXPECT_EQ(q(server.requestsTo(kFeed).back(), "statusId"), "t5") << "asked from the last row shown";
    EXPECT_EQ(screen->topics().size(), 5u);

    // A pull whose page is made off the main loop, then a logout before the main loop hears
    // it: its page never shows after the logout.
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    madeOffMain(4);
    SessionStore::logout();
    ASSERT_TRUE(answered(4));
    foundation::BackgroundQueue::runPending();
    drain();
    for (const std::string& title : rowTitles()) EXPECT_NE(title, "话题20");
}

// Each pull supersedes the one before: an older pull's page never shows, whether its reply
// comes in after the newer one's or its page has been made but not yet heard when the newer
// pull starts.
TEST_F(GGCircleViewControllerTest, ASupersededPullsPageIsNeverShown) {
    signIn(kParent);
    // Counted where the server answers: a request is recorded before its answer is made.
    std::atomic<int> pulls = 0;
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kFeed, [&pulls, gate](const RecordedRequest&) {
        const int pull = ++pulls;
        // The second pull's reply comes last.
        if (pull == 2) gate->wait();
        return page(topicsJson(pull * 10, 2));
    });
    openTab();
    waitFor(kFeed, 1);
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题10", "话题11"}));
    auto answered = [&](std::size_t n) {
        return pump(
            [&] { return server.requestsTo(kFeed).size() >= n && net::NetworkActivity::shared().count() == 0; });
    };

    // The reply of the older pull comes in after the newer one's page shows.
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    ASSERT_TRUE(pump([&] { return pulls >= 2; }));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题30", "话题31"}; }));
    gate->release();
    ASSERT_TRUE(answered(3));
    foundation::BackgroundQueue::runPending();
    drain();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题30", "话题31"}));
    auto cached = TbTopic::getLatestTopicWithUserId(Value("u1"), Value(0), Value("c1"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(parseJson(cached->latestTopic().str()), parseJson(topicsJson(30, 2))) << "nor is it cached";

    // The older pull's page is made, not yet heard, when the newer pull starts.
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    madeOffMain(4);
    server.on("GET", kFeed, [](const RecordedRequest&) {
        StubReply reply = page(topicsJson(50, 2));
        reply.delaySeconds = 0.5;
        return reply;
    });
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    foundation::BackgroundQueue::runPending();
    drain();
    for (const std::string& title : rowTitles()) EXPECT_NE(title, "话题40") << "the superseded page shows";
    ASSERT_TRUE(answered(5));
    foundation::BackgroundQueue::runPending();
    drain();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题50", "话题51"}));
}

TEST_F(GGCircleViewControllerTest, BulletinPagesByNumber) {
    signIn(kParent);
    int served = 0;
    server.on("GET", kBulletin, [&](const RecordedRequest&) {
        // 10 rows, then 5, then none.
        const int count = served == 0 ? 10 : served == 1 ? 5 : 0;
        ++served;
        return page(topicsJson(served * 100, count), "topics");
    });
    openPushed([](GGCircleViewController& s) { s.setHeadmasterId("100000000000"); });
    waitFor(kBulletin, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "校园公告");
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitFor(kBulletin, 2);
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitFor(kBulletin, 3);
    auto requests = server.requestsTo(kBulletin);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(q(requests[0], "page"), "1");
    EXPECT_EQ(q(requests[1], "page"), "2") << "after 10 rows";
    EXPECT_EQ(q(requests[2], "page"), "3") << "after 15 rows";
    EXPECT_EQ(screen->topics().size(), 15u);
}

// A pull up asks for the page after the last one that listed anything, whatever rows the
// pages made: a page that lists more than it was asked for is one page, a short one is not
// asked again, and an empty or failed one is.
TEST_F(GGCircleViewControllerTest, ABulletinPullUpAsksForThePageAfterTheLastThatListedAnything) {
    const StubReply failed = StubReply::text(R"({"code":"00000"})", 500, "application/json");
    const auto topics = [](int from, int count) { return page(topicsJson(from, count), "topics"); };
    struct Case {
        const char* name;
        std::vector<StubReply> pages;  // the first page, then a pull up each
        std::vector<int> asked;        // the pages asked, the last by one more pull up
    };
    const Case cases[] = {
        {"fifteen on one page", {topics(1, 15)}, {1, 2}},
        {"fifteen twice", {topics(1, 15), topics(16, 15)}, {1, 2, 3}},
        {"full then short", {topics(1, 10), topics(11, 4)}, {1, 2, 3}},
        {"empty", {topics(1, 0)}, {1, 1}},
        {"full then empty", {topics(1, 10), topics(11, 0)}, {1, 2, 2}},
        {"full then failed", {topics(1, 10), failed}, {1, 2, 2}},
        {"full then not a list", {topics(1, 10), page("{}", "topics")}, {1, 2, 2}},
        {"padded with entries that are no topics",
         {page(R"(["junk",7,[],)" + topicsJson(1, 7).substr(1), "topics")},
         {1, 2}},
    };
    signIn(kParent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        for (std::size_t i = 0; i <= c.pages.size(); ++i) {
            server.on("GET", kBulletin, i < c.pages.size() ? c.pages[i] : topics(900, 0));
            if (i == 0) openPushed([](GGCircleViewController& s) { s.setHeadmasterId("100000000000"); });
            else screen->pullingTableViewDidStartLoading(*screen->tableView());
            waitFor(kBulletin, i + 1);
        }
        std::vector<int> asked;
        for (const auto& request : server.requestsTo(kBulletin))
            asked.push_back(std::stoi(q(request, "page").value_or("0")));
        EXPECT_EQ(asked, c.asked);
    }
}

// A next page that lists topics already shown (topics came in above meanwhile) shows each once,
// as the page that listed it first made it. The bulletin still counts such a page as listed;
// the feeds ask on from the last topic shown.
TEST_F(GGCircleViewControllerTest, ATopicListedAgainOnALaterPageShowsOnce) {
    struct List {
        const char* name;
        const char* path;
        const char* key;
        std::function<void()> open;
    };
    const List lists[] = {
        {"the feed", kFeed, "status", [this] { openTab(); }},
        {"a class's topics", kBy, "status",
         [this] {
             openPushed([](GGCircleViewController& s) {
                 s.setSeletedClassItem(GGClassItem::createByParamters(parseJson(R"({"id":"c9","name":"初二(3)班"})")));
             });
         }},
        {"the bulletin", kBulletin, "topics",
         [this] { openPushed([](GGCircleViewController& s) { s.setHeadmasterId("100000000000"); }); }},
    };
    signIn(kParent);
    for (const List& list : lists) {
        for (const auto& c : tolvane::test::repeatingPages()) {
            SCOPED_TRACE(std::string(list.name) + ", " + c.name);
            server.clearRequests();
            server.on("GET", list.path, page(topicsJson(1, 10), list.key));
            list.open();
            waitFor(list.path, 1);
            std::string rows = tolvane::test::jsonRows(c.listed, [](int n) { return topicsJson(n, 1); });
            server.on("GET", list.path, page(rows, list.key));
            screen->pullingTableViewDidStartLoading(*screen->tableView());
            waitFor(list.path, 2);
            std::vector<std::string> ids;
            for (const auto& topic : screen->topics()) ids.push_back(topic->topicId.description());
            EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "t"));
            std::vector<std::string> expected;
            for (int n : c.shown) expected.push_back("话题" + std::to_string(n));
            EXPECT_EQ(rowTitles(), expected);

            screen->pullingTableViewDidStartLoading(*screen->tableView());
            waitFor(list.path, 3);
            const auto next = server.requestsTo(list.path).back();
            if (std::string(list.path) == kBulletin) EXPECT_EQ(q(next, "page"), "3");
            else EXPECT_EQ(q(next, "statusId"), "t" + std::to_string(c.shown.back()));
        }
    }
}

TEST_F(GGCircleViewControllerTest, OtherModesAskTheirFeedAndShowTheirEmptyStates) {
    signIn(kParent);
    server.on("GET", kBy, page("[]"));
    openPushed([](GGCircleViewController& s) {
        s.setSelectedSchool(GGSchoolItem::createByParamters(parseJson(R"({"id":"7","name":"实验中学"})")));
    });
    waitFor(kBy, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "实验中学");
    auto req = server.requestsTo(kBy)[0];
    EXPECT_EQ(q(req, "schoolId"), "7");
    EXPECT_EQ(q(req, "classObjId"), std::nullopt);
    auto placeholders = GGLoadingView::allLoadingViewForView(screen->view());
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0]->showTip()->text(), "班里静悄悄，去校园首页逛逛吧");
    EXPECT_DOUBLE_EQ(placeholders[0]->center().y, 330);

    server.clearRequests();
    openPushed([](GGCircleViewController& s) {
        s.setSeletedClassItem(GGClassItem::createByParamters(parseJson(R"({"id":"c9","name":"初二(3)班"})")));
    });
    waitFor(kBy, 1);
    EXPECT_EQ(screen->navigationItem()->title(), "初二(3)班");
    EXPECT_EQ(q(server.requestsTo(kBy)[0], "classObjId"), "c9");
    placeholders = GGLoadingView::allLoadingViewForView(screen->view());
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0]->loadingType(), 3);
}

TEST_F(GGCircleViewControllerTest, PublishedTopicIsInsertedOnlyWhereItBelongs) {
    struct Case {
        int role;
        int entryType;
        bool inserted;
    };
    const std::vector<Case> cases{
        {1, 1, false}, {1, 3, true},  {5, 2, true}, {2, 1, false}, {2, 2, true},
        {2, 3, true},  {3, 1, false}, {3, 3, true}, {0, 0, true},  {0, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "role " << k.role << " entry " << k.entryType);
        const std::string user = fmt::format(R"({{"uId":"u1","role":{},"isRegist":"1","grades":[7]}})", k.role);
        signIn(user.c_str());
        server.on("GET", kFeed, page(topicsJson(1, 2)));
        openTab();
        ASSERT_TRUE(pumpWithBackground([&] { return screen->statusType() != nullptr; }));
        auto entry = GGStatusType::make(
            k.entryType, Value("x"),
            k.entryType == 0 ? GGClassItem::createByParamters(parseJson(R"({"id":"c1","isActive":0})")) : nullptr);
        screen->didSelectTopicType(entry);
        waitFor(kFeed, 1);
        ASSERT_TRUE(pump([&] { return screen->topics().size() == 2; }));
        auto topic = GGTopicItem::createByParameter(parseJson(R"({"id":"new","title":"新话题","type":0})"));
        foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(),
                                                             Value{{"TOPIC", Value(topic)}});
        EXPECT_EQ(screen->topics().front() == topic, k.inserted);
        EXPECT_EQ(screen->topics().size(), k.inserted ? 3u : 2u);
        server.clearRequests();
    }
}

TEST_F(GGCircleViewControllerTest, PublishingOverARecommendedFirstRowRefreshesInstead) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 2, 3)));
    openTab();
    waitFor(kFeed, 1);
    auto topic = GGTopicItem::createByParameter(parseJson(R"({"id":"new","type":0})"));
    foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(),
                                                         Value{{"TOPIC", Value(topic)}});
    waitFor(kFeed, 2);
    EXPECT_EQ(screen->topics().size(), 2u);
    EXPECT_NE(screen->topics().front(), topic);
}

// A topic published into an empty class feed takes the empty state's place at once: the
// row is not drawn under "班里静悄悄！快来发布吧!" and its picture.
TEST_F(GGCircleViewControllerTest, APublishedTopicTakesTheEmptyStatesPlaceAtOnce) {
    signIn(R"({"uId":"u1","name":"李老师","role":1,"isRegist":"1",
        "classObj":[{"id":"c1","name":"初一(1)班","isActive":1,"isJoined":1}]})");
    server.on("GET", "/pm/list.do", page("[]", "PMStatus"));
    server.on("GET", kFeed, page("[]"));
    openTab();
    waitFor(kFeed, 1);
    ASSERT_TRUE(ui::test::isTextShown(GGCircleViewController::kQuietPostText, screen->view()));
    auto topic = GGTopicItem::createByParameter(parseJson(R"({"id":"new","title":"新话题","type":0})"));
    foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(),
                                                         Value{{"TOPIC", Value(topic)}});
    settle();
    ASSERT_EQ(rowTitles(), std::vector<std::string>{"新话题"});
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
    EXPECT_FALSE(ui::test::isTextShown(GGCircleViewController::kQuietPostText, screen->view()));
}

TEST_F(GGCircleViewControllerTest, TappedRowClearsItsCountAndADeleteFindsTheRowByItsId) {
    signIn(kParent);
    server.on("GET", kFeed,
              page(R"([{"id":"t1","title":"一","type":0,"amountNewReply":3},{"id":"t2","title":"二","type":0},
                       {"id":"t3","title":"三","type":0}])"));
    openTab();
    waitFor(kFeed, 1);
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 1}));
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 0}));
    EXPECT_EQ(screen->topics()[0]->amountNewReply.integerValue(), 0);
    auto events = services::AnalyticsReporter::shared().eventIds();
    EXPECT_EQ(std::count(events.begin(), events.end(), "circle_topic"), 2);

    // A topic published meanwhile moved the opened one down a row.
    auto topic = GGTopicItem::createByParameter(parseJson(R"({"id":"new","title":"新","type":0})"));
    foundation::NotificationCenter::defaultCenter().post(NOTI_SUCCEES_POST_TOPIC, Value(),
                                                         Value{{"TOPIC", Value(topic)}});
    ASSERT_EQ(screen->topics().size(), 4u);
    screen->didSuccessfullyDeleteTopicWithIndex(0);
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"新", "二", "三"}));
    screen->didSuccessfullyDeleteTopicWithIndex(3);
    EXPECT_EQ(screen->topics().size(), 3u) << "an index past the list is ignored";
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 3);
}

TEST_F(GGCircleViewControllerTest, AvatarOpensTheAuthorsPage) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    openTab();
    waitFor(kFeed, 1);
    screen->didClickUserWithUserId("a1");
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->uid().description(), "a1");
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(GGCircleViewControllerTest, ARefusalWarnsAndAFailureShowsTheEmptyDataPlaceholder) {
    signIn(kParent);
    server.on("GET", kFeed, StubReply::json(parseJson(R"({"code":"10001","desc":"您不是该班级的成员"})")));
    openTab();
    waitFor(kFeed, 1);
    EXPECT_TRUE(screen->topics().empty());
    EXPECT_FALSE(screen->tableView()->headerView()->isLoading()) << "the refresh ends";

    server.on("GET", kFeed, StubReply::text("nope", 500));
    screen->tableView()->launchRefreshing();
    waitFor(kFeed, 2);
    auto placeholders = GGLoadingView::allLoadingViewForView(screen->view());
    ASSERT_EQ(placeholders.size(), 1u);
    EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
    EXPECT_FALSE(screen->tableView()->headerView()->isLoading());
}

// Whatever comes instead of a feed, it is a feed that could not be had: over nothing shown the
// placeholder says so where the pull reaches (never that the class is quiet), a pull or a tap
// on the placeholder's button brings the feed, and a failed pull keeps the rows shown.
TEST_F(GGCircleViewControllerTest, AReplyThatIsNotAFeedSaysSoAndAFailedPullKeepsTheRows) {
    // A parent in an open class she has joined: a refusal there is no step of joining.
    signIn(R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
        "classObj":[{"id":"c1","name":"初一(1)班","isActive":1,"isJoined":1}]})");
    server.on("GET", "/pm/list.do", page("[]", "PMStatus"));
    std::size_t asked = 0;
    auto pullFor = [&](const StubReply& reply) {
        server.on("GET", kFeed, reply);
        if (!screen) openTab();
        else screen->tableView()->launchRefreshing();
        waitFor(kFeed, ++asked);
    };
    auto placeholderTexts = [&] {
        std::vector<std::string> texts;
        pumpWithBackground([&] {
            for (const auto& p : GGLoadingView::allLoadingViewForView(screen->view()))
                texts.push_back(p->showTip()->text());
            return !texts.empty();
        });
        return texts;
    };
    bool byTap = true;
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        pullFor(hostile.reply);
        EXPECT_TRUE(screen->topics().empty());
        EXPECT_EQ(placeholderTexts(), std::vector<std::string>{"服务器君开小差了，暂时没有数据！"});
        EXPECT_FALSE(ui::test::isTextShown("班里静悄悄！", screen->view()));
        EXPECT_FALSE(screen->tableView()->headerView()->isLoading()) << "the refresh ends";

        // Every other kind loads again by a tap on the placeholder, the others by a pull.
        byTap = !byTap;
        if (!byTap) {
            pullFor(page(topicsJson(1, 3)));
        } else {
            server.on("GET", kFeed, page(topicsJson(1, 3)));
            const auto placeholders = GGLoadingView::allLoadingViewForView(screen->view());
            ASSERT_EQ(placeholders.size(), 1u);
            EXPECT_FALSE(placeholders[0]->refreshButton()->isHidden());
            EXPECT_TRUE(ui::test::tapReaches(placeholders[0]->refreshButton()));
            waitFor(kFeed, ++asked);
        }
        ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 3u; }));
        EXPECT_EQ(screen->topics().size(), 3u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());

        pullFor(hostile.reply);
        EXPECT_EQ(screen->topics().size(), 3u) << "the rows shown stay";
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        // The next kind meets a feed with nothing shown again.
        pullFor(page("[]"));
        ASSERT_TRUE(screen->topics().empty());
    }
}

// The rows' times count from now: back on the feed an hour later, they say so.
TEST_F(GGCircleViewControllerTest, RowTimesAreNewWhenTheFeedShowsAgain) {
    signIn(kParent);
    const long long twoMinutesAgo = static_cast<long long>(tolvane::test::kFixedWallTime - 120) * 1000;
    server.on("GET", kFeed,
              page(fmt::format(R"([{{"id":"t1","title":"话题1","type":0,"source":0,"updateTime":5,"time":{},)"
                               R"("user":{{"uId":"a1","name":"作者1","role":1}}}}])",
                               twoMinutesAgo)));
    openTab();
    waitFor(kFeed, 1);
    EXPECT_TRUE(ui::test::isTextShown("2分钟前"));

    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    advance(3600);
    nav->popViewController(false);
    settle();
    EXPECT_TRUE(ui::test::isTextShown("1小时前")) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_FALSE(ui::test::isTextShown("2分钟前"));
}

TEST_F(GGCircleViewControllerTest, FeedPicture) {
    // A principal's school feed.
    signIn(R"({"uId":"u3","name":"李","role":3,"isRegist":"1","school":{"id":"7","name":"实验中学"}})");
    server.on("GET", kFeed, page(R"([{"id":"t1","title":"今天的春游活动圆满结束","type":0,"source":0,"amountNewReply":2,
                        "existsImage":1,"time":1400000000000,
                        "user":{"uId":"a1","name":"王","role":5,"compName":"初一(1)班 班主任"}},
                       {"id":"t2","title":"家长会","type":1,"source":0,"time":1400000000000,
                        "user":{"uId":"a2","name":"李","role":3,"compName":"实验中学"}},
                       {"id":"t3","title":"昆虫记","type":0,"source":3,"time":1400000000000,
                        "user":{"uId":"a3","name":"刘小明妈妈","role":0,"compName":"初一(1)班"}}])"));
    openTab();
    waitFor(kFeed, 1);
    snapshot("GGCircleViewController_feed");
}

}  // namespace
