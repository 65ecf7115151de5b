// A circle's page as a user meets it: the first load with banner, experts and rows, paging
// to the end of the list, the categories and orders, the empty texts, the footer, joining
// from the description panel, the intro shown once and the window's frames under it, and
// leaving for each opener.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "circles/GGGroupDetailViewNoneCell.h"
#include "circles/ZJCircleIntro.h"
#include "circles/ZJCircleIntroCell.h"
#include "core/NotificationNames.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "sharing/ZJImageScanViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReferencePicture.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/BarButtonItem.h"
#include "ui/GraphicsContext.h"
#include "ui/NavigationItem.h"
#include "ui/Rendering.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kGroup2ListPath = "/circle/postList.do";
constexpr const char* kDetail = "/circle/circleDetail.do";
constexpr const char* kJoin = "/circle/joinCircle.do";

const char* kCircleDetail = R"({"code":"00000","desc":"","circle":{"circleId":"c1","circleName":"家庭教育",
  "hasEnter":0,"desc":"聊聊孩子的成长","owners":[
    {"uId":"o1","name":"王老师","signature":"特级教师","remark":"二十年班主任"},
    {"uId":"o2","name":"李老师","nickName":"小李","signature":"心理咨询师"}]}})";

// `pages[p - 1]` posts on page p; nothing after the last.
StubReply listPage(const RecordedRequest& request, const std::vector<int>& pages, bool member) {
    const int page = std::stoi(request.queryValue("pageNo").value_or("1"));
    const int count = page >= 1 && page <= static_cast<int>(pages.size()) ? pages[page - 1] : 0;
    std::string list;
    for (int i = 0; i < count; ++i) {
        if (!list.empty()) list += ",";
        list += fmt::format(R"({{"circlePostId":"p{0}_{1}","title":"第{0}页的第{1}个话题","authorName":"家长","type":8,
          "replayCount":3,"time":1426643400000}})",
                            page, i);
    }
    return StubReply::json(parseJson(fmt::format(
        R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育","type":2,"hasEnter":{},
          "postCount":12,"replayCount":0,"userCount":30}},"postList":[{}]}})",
        member ? 1 : 0, list)));
}

class GGGroup2ListViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroup2ListViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(parseJson(R"({"uId":"345","userName":"张爸爸","role":0})"));
        server.on("GET", kDetail, StubReply::json(parseJson(kCircleDetail)));
        server.on("POST", kJoin, StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
        // The intro has been seen; one test asks for it.
        foundation::UserDefaults::standard().setBool("c1345", true);
    }

    void serve(std::vector<int> pages, bool member = false) {
        server.on("GET", kGroup2ListPath,
                  [pages, member](const RecordedRequest& r) { return listPage(r, pages, member); });
    }
    // Pushes the page of circle `id` over a screen of its own, as a person opens it, and
    // returns at once: what it loads is still on its way.
    void openCircle(const std::string& id) {
        root = QVViewController::controller<QVViewController>();
        nav = showInNavigation(root);
        screen = QVViewController::controller<GGGroup2ListViewController>();
        screen->setCircleId(id);
        push(nav, screen);
    }
    // Opens the circle and waits for its list and its details.
    void open(const std::string& circleId = "c1") {
        openCircle(circleId);
        waitFor(2);
        waitForCircle();
    }
    void waitFor(std::size_t requests) {
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requests().size() >= requests && !table()->isInLazyEvent();
        }));
        settle();
        advance(1);
        settle();
    }
    // The circle's details read and shown: their request having reached the server is not
    // enough, the list's reply may come first.
    void waitForCircle() {
        ASSERT_TRUE(pump([&] {
            settle();
            return screen->circleIntroItem() != nullptr;
        }));
        settle();
        advance(1);
        settle();
    }
    std::shared_ptr<QVTable> table() { return screen->listView()->qvTable(); }
    void loadMore() {
        auto done = std::make_shared<bool>(false);
        screen->listView()->qvTableLoadMoreChokeAction([done] { *done = true; });
        // A next page asks the circle's details again beside the list: both replies read and
        // handled, not only the list's, or a detail request still on its way lands later.
        ASSERT_TRUE(pump([&] { return *done && net::NetworkActivity::shared().count() == 0; }));
        waitFor(server.requests().size());
    }

    tolvane::test::StubServer server;
    std::shared_ptr<QVViewController> root;
    std::shared_ptr<GGGroup2ListViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGGroup2ListViewControllerTest, TheFirstAppearanceLoadsTheListAndTheCircle) {
    serve({3});
    open();
    const auto list = server.lastRequestTo(kGroup2ListPath);
    EXPECT_EQ(list.queryValue("circleId"), "c1");
    EXPECT_EQ(list.queryValue("category"), "0");
    EXPECT_EQ(list.queryValue("viewType"), "0");
    EXPECT_EQ(list.queryValue("pageNo"), "1");
    EXPECT_EQ(list.queryValue("pageSize"), "25");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 3);
    auto banner = screen->listView()->banner();
    EXPECT_EQ(table()->tableHeaderView(), banner);
    EXPECT_EQ(banner->titleLabel()->text(), "家庭教育");
    EXPECT_EQ(banner->todayLabel()->text(), "12");
    EXPECT_EQ(banner->articleLabel()->text(), "0");
    EXPECT_FALSE(banner->jurisdictionLabel()->isHidden());
    // Each count reads after the word that says what it counts, on its line.
    const std::pair<const char*, std::shared_ptr<ui::Label>> counts[] = {
        {"话题", banner->todayLabel()}, {"回复", banner->articleLabel()}, {"成员", banner->memberLabel()}};
    for (const auto& [word, count] : counts) {
        SCOPED_TRACE(word);
        const auto caption = ui::test::findByText(word, banner);
        ASSERT_TRUE(caption);
        EXPECT_DOUBLE_EQ(caption->frame().y(), count->frame().y());
        EXPECT_LE(caption->frame().maxX(), count->frame().x());
        EXPECT_GE(caption->frame().maxX() + 8, count->frame().x());
    }
    EXPECT_EQ(screen->listView()->header()->rcontentView()->messLabel()->text(), "本圈特邀专家(2)");
    EXPECT_TRUE(screen->listNotAnyMore());
    snapshot("GGGroup2ListViewController_loaded");
}

// The circle's details are a success without the envelope's `desc`, which only a refusal needs:
// the circle and its experts are read.
TEST_F(GGGroup2ListViewControllerTest, CircleDetailsWithoutDescAreRead) {
    std::string reply = kCircleDetail;
    const std::string envelopeDesc = R"("desc":"",)";
    reply.erase(reply.find(envelopeDesc), envelopeDesc.size());
    ASSERT_TRUE(parseJson(reply)["desc"].isNil());
    server.on("GET", kDetail, StubReply::text(reply, 200, "application/json"));
    serve({3});
    open();
    EXPECT_EQ(screen->listView()->header()->rcontentView()->messLabel()->text(), "本圈特邀专家(2)");
    EXPECT_FALSE(ui::test::isTextShown("不可用的返回数据格式，请联系开发人员!"));
}

// An expert's picture opens the expert's page with its bar, so with its back button; back
// on the circle the page's own header shows again, from the top of the screen.
TEST_F(GGGroup2ListViewControllerTest, AnExpertsPictureOpensTheirPageWithAWayBack) {
    serve({3});
    server.on("GET", "/user/myInfo.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    open();
    // What the strip tells the page of its first picture.
    screen->gGGroup2ListViewSectionHeaderDidSelectedExpertsAtIndex(0);
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page) << "the expert's page is pushed";
    EXPECT_FALSE(nav->isNavigationBarHidden());
    auto back = page->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back && back->itemView() && back->itemView()->window());
    ui::test::tapBarButtonItem(back);
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->view()->frame(), nav->view()->bounds());
}

TEST_F(GGGroup2ListViewControllerTest, OnlyAPageShorterThanTenEndsTheList) {
    struct Case {
        std::vector<int> pages;
        int loadMores;
        std::size_t rows;
    };
    for (const Case& c : {Case{{9}, 0, 9}, Case{{10, 0}, 1, 10}, Case{{25, 5}, 1, 30}}) {
        serve(c.pages);
        open();
        EXPECT_EQ(screen->listNotAnyMore(), c.pages.size() == 1) << c.rows;
        for (int i = 0; i < c.loadMores; ++i) loadMore();
        EXPECT_EQ(screen->circleListArray().size(), c.rows);
        EXPECT_TRUE(screen->listNotAnyMore()) << c.rows;
        EXPECT_TRUE(screen->gGGroup2ListViewLoadNotAnyMode());
    }
}

// A next page that lists posts already shown (posts came in above meanwhile) shows each once, and
// the page is as long as the server listed it: a full one does not end the list.
TEST_F(GGGroup2ListViewControllerTest, APostListedAgainOnALaterPageShowsOnce) {
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const auto listed = c.listed;
        server.on("GET", kGroup2ListPath, [listed](const RecordedRequest& r) {
            const bool first = r.queryValue("pageNo").value_or("1") == "1";
            std::string posts;
            for (int n : first ? tolvane::test::numbered(1, 10) : listed) {
                if (!posts.empty()) posts += ",";
                posts += fmt::format(R"({{"circlePostId":"p{0}","title":"话题{0}","authorName":"家长","type":8}})", n);
            }
            return StubReply::json(parseJson(fmt::format(
                R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育"}},"postList":[{}]}})",
                posts)));
        });
        open();
        loadMore();
        std::vector<std::string> ids;
        for (const auto& post : screen->circleListArray()) ids.push_back(post->circlePostId.description());
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "p"));
        EXPECT_EQ(table()->numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
        EXPECT_EQ(screen->listNotAnyMore(), c.listed.size() < 10);
    }
}

// Entries without an id of their own are no rows (they showed blank and opened nothing); the
// page is as long as the server listed it, so a full page with junk in it does not end the list.
TEST_F(GGGroup2ListViewControllerTest, AListedEntryWithoutAnIdIsNoRow) {
    server.on("GET", kGroup2ListPath, StubReply::json(parseJson(R"({"code":"00000","desc":"",
      "circle":{"circleId":"c1","circleName":"家庭教育"},"postList":[
        5,[],{},{"name":[]},{"circlePostId":" \u200b"},{"circlePostId":null},
        {"circlePostId":"p1","title":"一"},{"circlePostId":"p2","title":"二"},
        {"circlePostId":"p3","title":"三"},{"circlePostId":7,"title":"四"}]})")));
    open();
    ASSERT_EQ(table()->numberOfRowsInSection(0), 4);
    for (const auto& row : screen->circleListArray()) EXPECT_FALSE(row->circlePostId.description().empty());
    EXPECT_FALSE(screen->listNotAnyMore());
}

// A picture the reply gives no address for (a circle without a banner, an owner or author
// without a picture, an address of the wrong kind) keeps its placeholder and is never asked for.
TEST_F(GGGroup2ListViewControllerTest, APictureWithoutAnAddressIsNotAskedFor) {
    for (const char* banner : {"", R"(,"image2":{})", R"(,"image2":{"url":null})", R"(,"image2":{"url":5})",
                               R"(,"image2":{"url":[]})", R"(,"image2":"banner.png")"}) {
        SCOPED_TRACE(banner);
        server.clearRequests();
        server.on("GET", kGroup2ListPath,
                  StubReply::json(parseJson(fmt::format(
                      R"({{"code":"00000","desc":"","circle":{{"circleId":"c1",
          "circleName":"家庭教育"{}}},"postList":[{{"circlePostId":"p1","title":"一","authorHeadImage":{{}}}},
          {{"circlePostId":"p2","title":"二"}}]}})",
                      banner))));
        open();
        screen->listView()->reloadTopBanner();
        settle();
        advance(1);
        settle();
        for (const auto& request : server.requests()) {
            EXPECT_TRUE(request.path == kGroup2ListPath || request.path == kDetail) << request.path;
        }
        EXPECT_TRUE(server.requestsTo("/(null)").empty());
    }
}

TEST_F(GGGroup2ListViewControllerTest, ACategoryReloadsOnlyTheListFromItsFirstPage) {
    serve({10, 10});
    open();
    loadMore();
    ASSERT_EQ(screen->circleListArray().size(), 20u);
    const auto details = server.requestCount(kDetail);
    auto help = screen->listView()->header()->rcontentView()->buttons()[1];
    ASSERT_TRUE(ui::test::tapReaches(help));
    EXPECT_TRUE(screen->circleListArray().empty());
    ASSERT_NE(widgets::ProgressPrompt::lastAppPrompt(), nullptr);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "加载中..");
    ASSERT_TRUE(pump([&] {
        settle();
        return screen->circleListArray().size() == 10;
    }));
    EXPECT_EQ(server.lastRequestTo(kGroup2ListPath).queryValue("category"), "64");
    EXPECT_EQ(server.lastRequestTo(kGroup2ListPath).queryValue("pageNo"), "1");
    EXPECT_EQ(server.requestCount(kDetail), details);
    settle();
    EXPECT_DOUBLE_EQ(screen->listView()->header()->zjCircleListSectionHeaderHeight(), 138);
    // Tapping the chosen type again asks nothing.
    const auto lists = server.requestCount(kGroup2ListPath);
    ASSERT_TRUE(ui::test::tapReaches(help));
    settle();
    EXPECT_EQ(server.requestCount(kGroup2ListPath), lists);
}

TEST_F(GGGroup2ListViewControllerTest, TheEmptyTextFollowsTheOrderAndTheCategory) {
    serve({0});
    open();
    struct Case {
        int order;
        int type;
        const char* text;
    };
    for (const Case& c :
         {Case{0, 0, "你发现了一个新圈子，发表一下感想呗"}, Case{1, 1, "有疑惑吗？点右下角的【求助】试试"},
          Case{1, 2, "这个圈主很懒，还没上传学习资料"}, Case{2, 1, "暂无精华话题"}}) {
        screen->qvMenuDidSelectIndex(c.order);
        screen->gGGroup2ListViewSectionHeaderDidSelectedType(c.type);
        waitFor(server.requests().size());
        EXPECT_EQ(screen->gGGroup2ListViewNoneMess(), c.text);
    }
    ASSERT_TRUE(pump([&] {
        settle();
        return table()->numberOfRowsInSection(0) == 1 && !table()->isInLazyEvent();
    }));
    auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->noneLabel()->text(), "暂无精华话题");
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), 130);
}

// Until the first page has ended, the circle says nothing of having no posts: no frame from
// the push to its 35 rows shows the empty row's words.
TEST_F(GGGroup2ListViewControllerTest, NoEmptyTextShowsBeforeTheFirstPageCame) {
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", kGroup2ListPath, [gate](const RecordedRequest& r) {
        gate->wait();
        return listPage(r, {35}, true);
    });
    openCircle("c1");
    std::vector<std::string> emptyTexts;
    auto look = [&] {
        settle();
        for (const char* text : {"你发现了一个新圈子，发表一下感想呗", "暂无话题"})
            if (ui::test::isTextShown(text, screen->view())) emptyTexts.push_back(text);
    };
    // Frames while the page is held, then up to its rows.
    ASSERT_TRUE(pump([&] {
        look();
        return server.requestCount(kGroup2ListPath) >= 1;
    }));
    look();
    gate->release();
    ASSERT_TRUE(pump([&] {
        look();
        return screen->gGGroup2ListViewNumberOfArticles() == 35;
    }));
    EXPECT_EQ(emptyTexts, std::vector<std::string>{});
    settle();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 35);
}

// A first page that could not be had (offline, the server failing, a refusal, whatever came
// instead of the list) says so in the empty row, not that the circle has no posts; the next
// pull that reaches the server shows its rows.
// A list that could not be had says so in the list; the circle whose detail came keeps its
// header above it.
TEST_F(GGGroup2ListViewControllerTest, AListThatCouldNotBeHadIsNotShownAsAnEmptyCircle) {
    auto cases = tolvane::test::hostileLoadReplies();
    cases.insert(cases.begin(), {"offline", StubReply::text("", 502)});
    cases.push_back({"refused", StubReply::json(parseJson(R"({"code":"10001","desc":"圈子正在整理"})"))});
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        const bool offline = std::string(name) == "offline";
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kGroup2ListPath, reply);
        setNetworkReachable(!offline);
        openCircle("c1");
        auto emptyRowText = [&]() -> std::string {
            if (table()->numberOfRowsInSection(0) != 1) return "";
            auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(table()->cellForRowAtIndexPath({0, 0}));
            return none ? none->noneLabel()->text() : "";
        };
        ASSERT_TRUE(pump([&] {
            settle();
            advance(0.2);
            return !table()->isInLazyEvent() && !emptyRowText().empty();
        }));
        settle();
        EXPECT_EQ(emptyRowText(), GGGroup2ListViewController::kListFailedText);
        EXPECT_FALSE(ui::test::isTextShown("你发现了一个新圈子，发表一下感想呗", screen->view()));
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        if (!offline) {
            // The circle's detail came: its name, counts and tabs stay above the list's word.
            ASSERT_TRUE(pump([&] {
                settle();
                return screen->circleIntroItem() != nullptr;
            }));
            settle();
            auto banner = screen->listView()->banner();
            EXPECT_EQ(table()->tableHeaderView(), banner);
            EXPECT_EQ(banner->titleLabel()->text(), "家庭教育");
            EXPECT_EQ(emptyRowText(), GGGroup2ListViewController::kListFailedText);
            EXPECT_TRUE(ui::test::isTextShown(GGGroup2ListViewController::kListFailedText, screen->view()));
        }
        if (std::string(name) == "a 500") snapshot("GGGroup2ListViewController_list_failed");

        setNetworkReachable(true);
        serve({25, 10});
        // What the table asks of the list when it is pulled.
        auto done = std::make_shared<bool>(false);
        screen->listView()->qvTableRefreshChokeAction([done] { *done = true; });
        ASSERT_TRUE(pump([&] { return *done; }));
        ASSERT_TRUE(pump([&] {
            settle();
            return table()->numberOfRowsInSection(0) == 25;
        }));
        settle();
        EXPECT_FALSE(ui::test::isTextShown(GGGroup2ListViewController::kListFailedText, screen->view()));
        nav->popViewController(false);
        settle();
    }
}

// The header's counts are the circle's as last heard, never a zero nobody said: a first list
// that could not be had leaves the counts the detail does not carry blank, a circle record that
// is not this circle's replaces nothing, and a pull that fails keeps the counts shown.
TEST_F(GGGroup2ListViewControllerTest, TheHeadersCountsAreNeverMadeUpByALoadThatFailed) {
    const char* json = "application/json";
    auto cases = tolvane::test::hostileLoadReplies();
    for (const char* circle : {R"({})", R"([])", R"("x")", R"({"circleId":"c9","postCount":0,"userCount":0})"})
        cases.push_back(
            {circle, StubReply::text(fmt::format(R"({{"code":"00000","desc":"","circle":{},"postList":[]}})", circle),
                                     200, json)});
    server.on("GET", kDetail,
              StubReply::json(parseJson(
                  R"({"code":"00000","desc":"","circle":{"circleId":"c1","circleName":"家庭教育","userCount":30}})")));
    auto counts = [&] {
        auto banner = screen->listView()->banner();
        return std::vector<std::string>{banner->titleLabel()->text(), banner->todayLabel()->text(),
                                        banner->articleLabel()->text(), banner->memberLabel()->text()};
    };
    auto pull = [&] {
        const auto asked = server.requestCount(kGroup2ListPath);
        auto done = std::make_shared<bool>(false);
        screen->listView()->qvTableRefreshChokeAction([done] { *done = true; });
        ASSERT_TRUE(pump([&] { return *done && server.requestCount(kGroup2ListPath) > asked; }));
        waitFor(server.requests().size());
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", kGroup2ListPath, reply);
        openCircle("c1");
        ASSERT_TRUE(pump([&] {
            settle();
            advance(0.2);
            return !table()->isInLazyEvent() && screen->circleIntroItem() &&
                   net::NetworkActivity::shared().count() == 0;
        }));
        settle();
        EXPECT_EQ(counts(), (std::vector<std::string>{"家庭教育", "", "", "30"}));

        serve({3});
        pull();
        EXPECT_EQ(counts(), (std::vector<std::string>{"家庭教育", "12", "0", "30"}));

        server.on("GET", kGroup2ListPath, reply);
        pull();
        EXPECT_EQ(counts(), (std::vector<std::string>{"家庭教育", "12", "0", "30"})) << "the counts shown stay";
        nav->popViewController(false);
        settle();
    }
}

// With the circle's detail out of reach, the post list's circle record alone makes the header:
// its id padded still names this circle, and a count it does not carry is blank, not 0.
TEST_F(GGGroup2ListViewControllerTest, TheListsOwnCircleRecordMakesTheHeaderAsItCame) {
    struct Case {
        const char* name;
        const char* circle;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {"no counts", R"({"circleId":"c1","circleName":"家庭教育"})", {"家庭教育", "", "", ""}},
        {"a padded id",
         R"({"circleId":" c1 ","circleName":"家庭教育","postCount":4,"replayCount":7,"userCount":9})",
         {"家庭教育", "4", "7", "9"}},
    };
    server.on("GET", kDetail, StubReply::text("Internal Server Error", 500));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        server.on("GET", kGroup2ListPath,
                  StubReply::text(fmt::format(R"({{"code":"00000","desc":"","circle":{},"postList":[]}})", k.circle),
                                  200, "application/json"));
        openCircle("c1");
        ASSERT_TRUE(pump([&] {
            settle();
            advance(0.2);
            return !table()->isInLazyEvent() && server.requestCount(kDetail) > 0 &&
                   net::NetworkActivity::shared().count() == 0 && table()->tableHeaderView();
        }));
        settle();
        auto banner = screen->listView()->banner();
        ASSERT_EQ(table()->tableHeaderView(), banner);
        EXPECT_EQ((std::vector<std::string>{banner->titleLabel()->text(), banner->todayLabel()->text(),
                                            banner->articleLabel()->text(), banner->memberLabel()->text()}),
                  k.shown);
        for (const char* tab : {"全部", "求助", "资料"}) EXPECT_TRUE(ui::test::isTextShown(tab, screen->view())) << tab;
        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGGroup2ListViewControllerTest, TheFooterAsksNonMembersToJoinFirst) {
    serve({2});
    open();
    auto footer = screen->listView()->footer();
    ASSERT_TRUE(ui::test::tapReaches(footer->seekHelpBtn()));
    ASSERT_TRUE(screen->promt() && screen->promt()->hud());
    EXPECT_EQ(screen->promt()->hud()->labelText(), "您还没加入圈子呢!");
    EXPECT_EQ(nav->topViewController(), screen);
}

TEST_F(GGGroup2ListViewControllerTest, JoiningSendsTheCircleAsAListAndLeavesThePage) {
    serve({2});
    open();
    int refreshes = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_CIRCLE_MAINVIEW_REFRESH, [&](const foundation::Notification& n) { refreshes += n.object.boolValue(); });
    screen->gGGroup2ListViewDidClickTopBanner();
    advance(0.5);
    settle();
    auto panel = screen->circleDescription();
    EXPECT_FALSE(panel->isHidden());
    EXPECT_FALSE(screen->editBtn()->isHidden());
    EXPECT_EQ(panel->descriptionLabel()->text(), "聊聊孩子的成长");
    EXPECT_EQ(panel->joinOrExitBtn()->titleForState(ui::ControlState::Normal), "加入圈子");
    snapshot("GGGroup2ListViewController_description");

    ASSERT_TRUE(ui::test::tapReaches(panel->joinOrExitBtn()));
    ASSERT_TRUE(pump([&] { return server.requestCount(kJoin) == 1 && refreshes == 1; }));
    const auto join = server.lastRequestTo(kJoin);
    EXPECT_EQ(join.json["type"].str(), "1");
    ASSERT_TRUE(join.json["circleId"].isArray());
    EXPECT_EQ(join.json["circleId"][0].str(), "c1");
    EXPECT_TRUE(panel->joinOrExitBtn()->isSelected());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "加入成功");
    advance(1.0);
    settle();
    advance(0.5);
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGGroup2ListViewControllerTest, TheIntroShowsOncePerCircleAndUser) {
    serve({1});
    foundation::UserDefaults::standard().removeObject("c1345");
    open();
    EXPECT_EQ(screen->introKey(), "c1345");
    ASSERT_TRUE(screen->circleIntro());
    // The intro shows with the circle's details: the server has the request, but on a busy
    // machine its reply may still be on the way.
    ASSERT_TRUE(pump([&] {
        advance(0.1);
        settle();
        return !screen->circleIntro()->isHidden();
    }));
    advance(1);
    settle();
    EXPECT_FALSE(screen->circleIntro()->isHidden());
    EXPECT_EQ(screen->circleIntro()->circleLabel()->text(), "家庭教育");
    EXPECT_DOUBLE_EQ(screen->circleIntro()->scrollView()->contentSize().width,
                     std::max(106.0, screen->circleIntro()->scrollView()->frame().width() - 30));
    // The owners' strip keeps its 15-point margin: the first picture does not touch the card's edge.
    const auto& strip = screen->circleIntro()->scrollView();
    ASSERT_FALSE(strip->subviews().empty());
    const auto& firstPicture = strip->subviews().front();
    EXPECT_DOUBLE_EQ(firstPicture->convertRectToView(firstPicture->bounds(), strip->superview().get()).x(), 15);
    snapshot("GGGroup2ListViewController_intro");
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey("c1345"));

    open();
    EXPECT_FALSE(screen->circleIntro());
}

// The window keeps pictures of what stays still between its frames (the list under the
// intro's dimming, the intro's card): the list scrolled or emptied under the intro, a reply
// that arrives while it is up, its strip scrolled and the intro going away must each show
// in the next frames just as a drawing of the window from nothing shows them.
TEST_F(GGGroup2ListViewControllerTest, WhatChangesUnderTheIntroShowsInTheWindowsFramesAsDrawnAfresh) {
    serve({10, 10});
    foundation::UserDefaults::standard().removeObject("c1345");
    open();
    advance(1);
    settle();
    ASSERT_TRUE(screen->circleIntro());
    ASSERT_FALSE(screen->circleIntro()->isHidden());
    auto expectFramesAsDrawnFresh = [&](const char* what) {
        SCOPED_TRACE(what);
        window->layoutIfNeeded();
        auto freshContext = ui::GraphicsContext::bitmap(window->bounds().size, 2, false);
        ui::renderViewInContext(*window, *freshContext);
        const ui::Image fresh = freshContext->image();
        // The first frames after the change, then those drawn from pictures kept anew.
        for (int frame = 0; frame < 4; ++frame) {
            const auto difference = tolvane::test::comparePictures(ui::renderView(*window, 2), fresh, {8, 0, 1});
            EXPECT_EQ(difference.differing, 0) << "frame " << frame << " of " << difference.total << " pixels";
        }
    };
    expectFramesAsDrawnFresh("the intro over the list");
    table()->setContentOffset({0, 90});
    settle();
    expectFramesAsDrawnFresh("the list scrolled under the intro");
    // Another category, asked for under the intro: the rows go, the reply brings others.
    screen->listView()->header()->rcontentView()->buttons()[1]->sendActionsForControlEvents(
        ui::ControlEvent::TouchUpInside);
    settle();
    expectFramesAsDrawnFresh("the list emptied under the intro");
    waitFor(server.requests().size());
    expectFramesAsDrawnFresh("a reply arrived under the intro");
    screen->circleIntro()->scrollView()->setContentOffset({40, 0});
    settle();
    expectFramesAsDrawnFresh("the intro's strip scrolled");
    ASSERT_TRUE(ui::test::pressEscape());
    ui::test::finishAnimations();
    settle();
    ASSERT_TRUE(screen->circleIntro()->isHidden());
    expectFramesAsDrawnFresh("the intro gone");
}

// Escape closes the intro as its close button does, and the page under it stays; with the
// intro gone it does what the back button does.
TEST_F(GGGroup2ListViewControllerTest, EscapeClosesTheIntroAsItsCloseButtonDoes) {
    serve({1});
    foundation::UserDefaults::standard().removeObject("c1345");
    open();
    ASSERT_TRUE(screen->circleIntro());
    advance(1);
    settle();
    ASSERT_FALSE(screen->circleIntro()->isHidden());

    EXPECT_TRUE(ui::test::pressEscape());
    ui::test::finishAnimations();
    settle();
    EXPECT_TRUE(screen->circleIntro()->isHidden());
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(ui::test::pressEscape());
    settle();
    EXPECT_NE(nav->topViewController(), screen);
}

// The owners' pictures in the intro open full screen like every other picture; an owner
// with no picture has nothing to open.
TEST_F(GGGroup2ListViewControllerTest, AnOwnersPictureInTheIntroOpensFullScreen) {
    server.on("GET", kDetail, StubReply::json(parseJson(R"({"code":"00000","desc":"","circle":{"circleId":"c1",
      "circleName":"家庭教育","hasEnter":0,"owners":[
        {"uId":"o1","name":"王老师"},{"uId":"o2","name":"李老师","imageUrl":"o2.png"}]}})")));
    serve({1});
    foundation::UserDefaults::standard().removeObject("c1345");
    open();
    const auto intro = screen->circleIntro();
    ASSERT_TRUE(intro);
    const auto page = ui::test::find<ZJCircleIntroCell>(intro);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->authorTipsLabel()->text(), "李老师");
    std::vector<std::shared_ptr<ui::ImageView>> stripPictures;
    for (const auto& picture : ui::test::findAll<ui::ImageView>(intro->scrollView()))
        if (picture->frame().size == ui::Size{33, 33}) stripPictures.push_back(picture);
    ASSERT_EQ(stripPictures.size(), 2u);

    struct Case {
        const char* what;
        std::shared_ptr<ui::View> picture;
        bool opens;
    };
    const Case cases[] = {
        {"the page's picture", page->authorImageView(), true},
        {"the strip's picture without an address", stripPictures[0], false},
        {"the strip's picture with one", stripPictures[1], true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::test::tap(c.picture);
        settle();
        const auto viewer = std::dynamic_pointer_cast<ZJImageScanViewController>(screen->presentedViewController());
        EXPECT_EQ(static_cast<bool>(viewer), c.opens);
        if (!viewer) continue;
        EXPECT_EQ(viewer->imageUrl(), ServerAddress::base() + "o2.png");
        screen->dismissViewController(false);
        settle();
    }
}

// However many people a circle's page meets, the pictures it keeps stay within 4 MB of pixels:
// paging through the intro of eighty owners, whose pictures come to far more once drawn, the
// latest stay and the first kept went first.
TEST_F(GGGroup2ListViewControllerTest, ThePicturesItKeepsStayWithinFourMegabytesTheFirstGoingFirst) {
    constexpr int kOwners = 80;
    constexpr std::size_t kBudget = 4u << 20;
    const auto png = ui::Image::filled({400, 400}, ui::Color::rgb255(86, 156, 214)).pngData();
    server.setFallback([body = std::string(png.begin(), png.end())](const RecordedRequest&) {
        return StubReply::text(body, 200, "image/png");
    });
    std::string owners;
    for (int i = 0; i < kOwners; ++i)
        owners += fmt::format(R"({}{{"uId":"o{}","name":"老师","imageUrl":"owner/{}.png"}})", i ? "," : "", i, i);
    server.on("GET", kDetail,
              StubReply::json(parseJson(fmt::format(
                  R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育",
                                    "hasEnter":0,"owners":[{}]}}}})",
                  owners))));
    serve({1});
    open();
    const auto bytesOf = [](const ui::Image& picture) {
        return static_cast<std::size_t>(picture.pixelWidth()) * static_cast<std::size_t>(picture.pixelHeight()) * 4;
    };
    const auto address = [](int owner) { return ServerAddress::base() + fmt::format("owner/{}.png", owner); };
    std::size_t landed = 0;
    for (int i = 0; i < kOwners; ++i) {
        SCOPED_TRACE(i);
        auto page = screen->qvSwipeLockView(GGGroup2ListViewController::kIntroIdentifier, nullptr, i);
        ASSERT_TRUE(pumpWithBackground([&] {
            settle();
            return screen->cacheImages().count(address(i)) == 1;
        }));
        landed += bytesOf(screen->cacheImages().at(address(i)));
        std::size_t kept = 0;
        for (const auto& [url, picture] : screen->cacheImages()) kept += bytesOf(picture);
        ASSERT_LE(kept, kBudget);
    }
    EXPECT_GT(landed, kBudget + kBudget / 4) << "the owners' pictures, drawn, are well past what is kept";
    EXPECT_EQ(screen->cacheImages().count(address(kOwners - 1)), 1u);
    EXPECT_EQ(screen->cacheImages().count(address(0)), 0u) << "the first kept went first";
}

TEST_F(GGGroup2ListViewControllerTest, ARefusedListStaysSaidWhenTheCircleLandsAfterIt) {
    std::atomic<bool> release{false};
    server.on("GET", kDetail, [&](const RecordedRequest&) {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return StubReply::json(parseJson(kCircleDetail));
    });
    server.on("GET", kGroup2ListPath, StubReply::json(parseJson(R"({"code":"10001","desc":"圈子正在整理"})")));
    openCircle("c1");
    auto prompt = [&] {
        const auto& promt = screen->promt();
        return promt && promt->hud() && promt->hud()->isVisible() ? promt->hud()->labelText() : std::string();
    };
    ASSERT_TRUE(pump([&] {
        settle();
        return prompt() == "圈子正在整理";
    }));
    release = true;
    ASSERT_TRUE(pump([&] {
        settle();
        return screen->circleIntroItem() != nullptr;
    }));
    settle();
    EXPECT_EQ(prompt(), "圈子正在整理");
}

TEST_F(GGGroup2ListViewControllerTest, ARowOpensItsPostAndBackLeavesAsTheOpenerAsked) {
    serve({2});
    server.on("GET", "/circle/postDetail.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    server.on("GET", "/circle/replyList.do", StubReply::json(parseJson(R"({"code":"00000","desc":""})")));
    open();
    screen->gGGroup2ListViewDidSelectedArticlesAtIndex(1);
    settle();
    auto post = std::dynamic_pointer_cast<GGGroupDetailViewController>(nav->topViewController());
    ASSERT_TRUE(post);
    EXPECT_EQ(post->articleId(), "p1_1");
    // The post loads itself; let it finish.
    ASSERT_TRUE(pump([&] {
        settle();
        return server.requestCount("/circle/replyList.do") == 1 && !post->detailView()->qvTable()->isInLazyEvent();
    }));

    int stayMain = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_STAY_CIRCLE_MAIN, [&](const foundation::Notification&) { ++stayMain; });
    auto page = QVViewController::controller<GGGroup2ListViewController>();
    page->setIsFromH5(true);
    page->didBackAction();
    EXPECT_EQ(stayMain, 1);
}

}  // namespace
