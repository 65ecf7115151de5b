// Offline, a class's feed shows the page kept from its last visit, and says that it is the
// kept page; back online, a page from the server takes the word down.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campus/GGCircleViewController.h"
#include "common/GGMenuView.h"
#include "foundation/Queues.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "ui/Label.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using namespace campus_test;

class KeptFeedPageTest : public FeedTest {
  protected:
    KeptFeedPageTest() {
        signIn(R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
            "classObj":[{"id":"c1","name":"一班","isActive":1},{"id":"c2","name":"二班","isActive":1},
                        {"id":"c3","name":"三班","isActive":1}]})");
        server.on("GET", "/pm/list.do", page("[]", "PMStatus"));
        // Each class has its own rows: 话题1 and 话题2, or 话题11 and 话题12.
        server.on("GET", kFeed, [](const RecordedRequest& r) {
            return page(topicsJson(q(r, "classObjId") == std::optional<std::string>("c2") ? 11 : 1, 2));
        });
    }
    // The feed's word that its rows are the kept page, or "" when it says nothing of it.
    std::string keptPageWord() const {
        const auto& tips = screen->tipsView();
        if (!tips || tips->superview() == nullptr) return "";
        const auto label = ui::test::find<ui::Label>(tips);
        return label ? label->text() : "";
    }
    // The menu's entry of a class, as the title's drop-down lists it.
    int entryOf(const std::string& classId) const {
        const auto& menu = screen->menuArray();
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (menu[i]->classObj && menu[i]->classObj->classId.description() == classId) return static_cast<int>(i);
        return -1;
    }
    // The class chosen as a person does: a tap on the title, then on the class's row.
    void chooseByTaps(const std::string& classId) {
        const int entry = entryOf(classId);
        ASSERT_GE(entry, 0);
        ui::test::tap(std::static_pointer_cast<ui::View>(screen->navigationItem()->titleView()));
        settle();
        ASSERT_TRUE(ui::test::selectRow(*screen->menuView()->menuTableView(), {0, entry}));
        settle();
    }
    bool emptyStateShown() const { return ui::test::isTextShown("服务器君开小差了，暂时没有数据！", screen->view()); }
    void choose(std::size_t entry, const std::string& firstRow) {
        screen->didSelectTopicType(screen->menuArray()[entry]);
        ASSERT_TRUE(pumpWithBackground([&] { return !rowTitles().empty() && rowTitles().front() == firstRow; }));
        settle();
        foundation::BackgroundQueue::runPending();
        settle();
    }
};

TEST_F(KeptFeedPageTest, OfflineTheKeptPageOfAClassSaysSo) {
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题1", "话题2"}; }));
    waitFor(kFeed, 1);
    EXPECT_EQ(keptPageWord(), "");
    choose(1, "话题11");
    EXPECT_EQ(keptPageWord(), "") << "a page from the server";

    setNetworkReachable(false);
    choose(0, "话题1");
    EXPECT_EQ(keptPageWord(), GGCircleViewController::kKeptPageText);
    snapshot("campus_kept_page_offline");

    setNetworkReachable(true);
    choose(1, "话题11");
    EXPECT_EQ(keptPageWord(), "");
}

// With the sample server gone, switching class shows each class's kept rows with the notice,
// and the empty state only for a class with nothing kept, whichever comes first of the failed
// request and the read of the kept page.
TEST_F(KeptFeedPageTest, WithTheServerGoneKeptRowsSaySoAndOnlyAClassWithNothingKeptIsEmpty) {
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题1", "话题2"}; }));
    waitFor(kFeed, 1);
    chooseByTaps("c2");
    waitFor(kFeed, 2);
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题11", "话题12"}));

    // The server goes: from here on every feed request breaks off with no reply.
    server.on("GET", kFeed, [](const RecordedRequest&) {
        StubReply broken = page(topicsJson(1, 2));
        broken.truncateAfter = 0;
        return broken;
    });
    struct Case {
        const char* classId;
        bool keptPageReadFirst;
        std::vector<std::string> rows;  // none: nothing kept
    };
    const Case cases[] = {
        {"c1", false, {"话题1", "话题2"}}, {"c2", true, {"话题11", "话题12"}}, {"c3", false, {}}, {"c3", true, {}},
        {"c1", true, {"话题1", "话题2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.classId << (c.keptPageReadFirst ? ", kept page first" : ", failure first"));
        chooseByTaps(c.classId);
        if (c.keptPageReadFirst) foundation::BackgroundQueue::runPending();
        // The pull starts the request after its animation; it fails as soon as it goes out.
        pump([] { return net::NetworkActivity::shared().count() > 0; }, 1);
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        foundation::BackgroundQueue::runPending();
        settle();
        EXPECT_EQ(rowTitles(), c.rows);
        EXPECT_EQ(keptPageWord(), c.rows.empty() ? "" : GGCircleViewController::kKeptPageText);
        EXPECT_EQ(emptyStateShown(), c.rows.empty());
        if (c.rows.empty()) {
            EXPECT_FALSE(ui::test::isTextShown(GGCircleViewController::kRequestFailedText));
        } else {
            const auto* prompt = widgets::ProgressPrompt::lastAppPrompt();
            EXPECT_FALSE(prompt && prompt->text == GGCircleViewController::kRequestFailedText) << "the notice says it";
        }
        if (std::string(c.classId) == "c2") snapshot("campus_kept_page_server_gone");
        if (c.rows.empty() && c.keptPageReadFirst) snapshot("campus_nothing_kept_server_gone");
        advance(3);
    }
}

// With the server gone, the banner of a class switched to shows no page of the class before:
// its meetings are not this class's, and a tap on one of them could open nothing.
TEST_F(KeptFeedPageTest, WithTheServerGoneAnotherClassShowsNoneOfThePreviousClasssMeetings) {
    server.on("GET", "/pm/list.do", StubReply::json(parseJson(R"({"code":"00000","amountHisPM":1,"existsUnread":0,
        "PMStatus":[{"id":"m1","title":"一班家长会","curStatus":2,"user":{"name":"王","role":5}}],
        "willPMStatus":[]})")));
    // Classes she has joined: their feeds show the banner.
    signIn(R"({"uId":"u1","name":"刘妈妈","role":0,"isRegist":"1",
        "classObj":[{"id":"c1","name":"一班","isActive":1,"isJoined":1},
                    {"id":"c2","name":"二班","isActive":1,"isJoined":1}]})");
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题1", "话题2"}; }));
    waitFor("/pm/list.do", 1);
    const auto banner = screen->bannerView();
    ASSERT_TRUE(banner);
    banner->scrollToItemAtIndex(1, 0);
    settle();
    ASSERT_TRUE(ui::test::isTextShown("一班家长会", banner));

    server.on("GET", kFeed, [](const RecordedRequest&) {
        StubReply broken = page(topicsJson(1, 2));
        broken.truncateAfter = 0;
        return broken;
    });
    server.on("GET", "/pm/list.do", [](const RecordedRequest&) {
        StubReply broken = page("[]", "PMStatus");
        broken.truncateAfter = 0;
        return broken;
    });
    chooseByTaps("c2");
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    settle();
    foundation::BackgroundQueue::runPending();
    settle();
    EXPECT_EQ(screen->statusType()->classObj->classId.description(), "c2");
    EXPECT_FALSE(ui::test::isTextShown("一班家长会", banner));
    EXPECT_FALSE(ui::test::isTextShown("1个 点此回顾>", banner));
    EXPECT_EQ(banner->numberOfItems(), 0);
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 0);
}

// A pull over the kept page while the server is still gone leaves the rows what they were, the
// kept page, and the notice says so still; a pull that reaches the server takes it down.
TEST_F(KeptFeedPageTest, APullThatFailsOverTheKeptPageKeepsItsNotice) {
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题1", "话题2"}; }));
    waitFor(kFeed, 1);
    chooseByTaps("c2");
    waitFor(kFeed, 2);

    server.on("GET", kFeed, [](const RecordedRequest&) {
        StubReply broken = page(topicsJson(1, 2));
        broken.truncateAfter = 0;
        return broken;
    });
    const auto settleFeed = [&] {
        pump([] { return net::NetworkActivity::shared().count() > 0; }, 1);
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        foundation::BackgroundQueue::runPending();
        settle();
    };
    chooseByTaps("c1");
    settleFeed();
    ASSERT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2"}));
    ASSERT_EQ(keptPageWord(), GGCircleViewController::kKeptPageText);
    advance(3);

    const auto pull = [&] { ASSERT_TRUE(ui::test::dragScroll(*screen->tableView(), {{0, -30}, {0, -80}})); };
    const std::size_t feeds = server.requestsTo(kFeed).size();
    pull();
    waitFor(kFeed, feeds + 1);
    settleFeed();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2"}));
    EXPECT_EQ(keptPageWord(), GGCircleViewController::kKeptPageText);
    advance(3);

    server.on("GET", kFeed, page(topicsJson(5, 1)));
    pull();
    waitFor(kFeed, feeds + 2);
    ASSERT_TRUE(pumpWithBackground([&] { return rowTitles() == std::vector<std::string>{"话题5"}; }));
    EXPECT_EQ(keptPageWord(), "");
}

}  // namespace
