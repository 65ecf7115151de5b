// The circles tab as a user meets it: what it loads on its first appearance, what a refusal
// or an outage leaves, the banners and rows it shows, where its taps lead and when it
// reloads on another screen's word.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroupMainViewCell.h"
#include "circles/GGGroupMainViewController.h"
#include "circles/GGMyGroupItem.h"
#include "core/NotificationNames.h"
#include "core/ViewImageLoader.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "kit/GGLoadingView.h"
#include "services/AnalyticsReporter.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/WebViewScreen.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

constexpr const char* kGroupMainPath = "/circle/myCircleList.do";

const char* kTwoCircles = R"({"code":"00000","desc":"","hasMore":0,
  "myCircleList":[
    {"circleId":"c1","circleName":"家庭教育","type":1,"newReplayTitle":"周末读什么书",
     "circleUpdateTime":1426643400000,"userCount":3,"postCount":5,"replayCount":7,
     "users":[{"uId":"u1","imageUrl":"a.png"},{"uId":"u2","imageUrl":"b.png"},{"uId":"u3"}]},
    {"circleId":"c2","circleName":"初中数学教研","type":2,"userCount":1,"postCount":0,"replayCount":0}],
  "focusPicList":[
    {"id":"f1","type":0,"idOrUrl":"c2","pic":{"url":"f1.png"}},
    {"id":"f2","type":2,"idOrUrl":"https://example.org/page"},
    {"id":"f3","type":2,"idOrUrl":""}]})";

class GGGroupMainViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    GGGroupMainViewControllerTest() { tolvane::test::useServerBase(server.baseUrl()); }

    void open() {
        screen = QVViewController::controller<GGGroupMainViewController>();
        nav = showInNavigation(screen);
    }
    // Lets the reload that is under way finish: the request answered, the pull ended.
    void waitForLoad(std::size_t requests) {
        // The pull by code animates into place before it starts the request.
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kGroupMainPath) >= requests && !table()->isInLazyEvent();
        }));
        settle();
    }
    std::shared_ptr<QVTable> table() { return screen->mainView()->qvTable(); }
    std::shared_ptr<GGGroupMainViewCell> row(int index) {
        return std::dynamic_pointer_cast<GGGroupMainViewCell>(table()->cellForRowAtIndexPath({0, index}));
    }
    std::string promptText() {
        const auto& promt = screen->promt();
        if (!promt || !promt->hud() || !promt->hud()->isVisible()) return "";
        return promt->hud()->labelText() + "|" + promt->hud()->detailsLabelText();
    }

    tolvane::test::StubServer server;
    std::shared_ptr<GGGroupMainViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGGroupMainViewControllerTest, TheFirstAppearanceLoadsTheCirclesAndBanners) {
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    open();
    waitForLoad(1);

    EXPECT_EQ(server.requests()[0].rawQuery, "");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table()->tableHeaderView(), screen->mainView()->swipe());
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({0, 1}).height(), 150);
    EXPECT_FALSE(screen->hasMore());

    auto first = row(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->titleLabel()->text(), "家庭教育");
    EXPECT_EQ(first->todayLabel()->text(), "12");
    EXPECT_EQ(first->memberLabel()->text(), "3");
    EXPECT_TRUE(first->jurisdictionLabel()->isHidden());
    EXPECT_EQ(first->shortArticleTitleLabel()->text(), "\"周末读什么书\"  10分钟前");
    // Three avatars on a 24-point strip: 3 x (24 + 10).
    EXPECT_DOUBLE_EQ(first->imagesGroupScroller()->contentSize().width, 3 * 34);
    EXPECT_FALSE(row(1)->jurisdictionLabel()->isHidden());
    EXPECT_EQ(row(1)->shortArticleTitleLabel()->text(), "");

    snapshot("GGGroupMainViewController_loaded");
}

// A joined circle or a member the reply gives no picture address for (none, null, a number, a
// list, a record, a bare text, blank) keeps the default circle picture or the placeholder and
// never asks for "(null)" or the like; the pictures that have an address are asked for.
TEST_F(GGGroupMainViewControllerTest, APictureWithoutAnAddressIsNotAskedFor) {
    for (const char* image : {"", R"("image":{},)", R"("image":{"url":null},)", R"("image":{"url":5},)",
                              R"("image":{"url":[]},)", R"("image":{"url":" "},)", R"("image":"c.png",)"}) {
        SCOPED_TRACE(image);
        server.clearRequests();
        server.on("GET", kGroupMainPath,
                  StubReply::json(parseJson(fmt::format(R"({{"code":"00000","desc":"",
          "hasMore":0,"myCircleList":[
            {{"circleId":"c1","circleName":"家庭教育",{}"userCount":5,"users":[{{"uId":"u1"}},
              {{"uId":"u2","imageUrl":null}},{{"uId":"u3","imageUrl":5}},{{"uId":"u4","imageUrl":{{}}}},
              {{"uId":"u5","imageUrl":"m.png"}}]}},
            {{"circleId":"c2","circleName":"初中数学教研","image":{{"url":"c2.png"}}}}]}})",
                                                        image))));
        open();
        waitForLoad(1);
        ASSERT_TRUE(pumpWithBackground([&] {
            settle();
            return server.requestCount("/c2.png") > 0 && server.requestCount("/m.png") > 0 &&
                   !ViewImageLoader::hasLoadsUnderWay();
        }));
        for (const auto& request : server.requests()) {
            EXPECT_TRUE(request.path == kGroupMainPath || request.path == "/c2.png" || request.path == "/m.png" ||
                        request.path == std::string("/") + GGMyGroupItem::kDefaultCircleImage)
                << request.path;
        }
        EXPECT_TRUE(server.requestsTo("/(null)").empty());
    }
}

// A card's latest reply and its age share two lines: the age is never broken across them.
TEST_F(GGGroupMainViewControllerTest, TheReplyAgeStaysOnOneLine) {
    struct Case {
        const char* reply;
        const char* shown;
    };
    const Case cases[] = {
        {"周末读什么书", "\"周末读什么书\"  1天前"},
        {"周末读什么书好呢大家说", "\"周末读什么书好呢大家说\"\n1天前"},
        // A reply already on the second line keeps its age beside it there.
        {"周末读什么书好呢大家说说看", "\"周末读什么书好呢大家说说看\"  1天前"},
        {"周末读什么书好呢大家说说", "\"周末读什么书好呢大家说说\"\n1天前"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        server.on("GET", kGroupMainPath,
                  StubReply::json(parseJson(fmt::format(R"({{"code":"00000","desc":"","myCircleList":[
                      {{"circleId":"c1","circleName":"家庭教育","newReplayTitle":"{}",
                        "circleUpdateTime":1426557000000,"userCount":3,"postCount":5}}]}})",
                                                        c.reply))));
        const std::size_t before = server.requestCount(kGroupMainPath);
        open();
        waitForLoad(before + 1);
        EXPECT_EQ(row(0)->shortArticleTitleLabel()->text(), c.shown);
    }
    snapshot("GGGroupMainViewController_long_reply");
}

TEST_F(GGGroupMainViewControllerTest, ARefusalOrAFailureKeepsTheListAndEndsThePull) {
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    open();
    waitForLoad(1);

    server.on("GET", kGroupMainPath, StubReply::json(parseJson(R"({"code":"10001","desc":"请稍后再试"})")));
    screen->mainView()->refreshing();
    waitForLoad(2);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(promptText(), "请稍后再试|");

    server.on("GET", kGroupMainPath, StubReply::text("busy", 500));
    screen->mainView()->refreshing();
    waitForLoad(3);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);

    server.on("GET", kGroupMainPath, StubReply::text("<html>", 200, "text/html"));
    screen->mainView()->refreshing();
    waitForLoad(4);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);

    // Offline nothing is sent, and the pull still ends.
    setNetworkReachable(false);
    screen->mainView()->refreshing();
    ASSERT_TRUE(pump([&] { return !table()->isInLazyEvent(); }));
    EXPECT_EQ(server.requestCount(kGroupMainPath), 4u);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
}

// A tab that has shown no circles yet (the app just started) and hears anything but its list
// says the list could not be had, in the list where the pull reaches, and the pull brings it.
TEST_F(GGGroupMainViewControllerTest, AFirstListThatCouldNotBeHadSaysSoUntilAPullBringsIt) {
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kGroupMainPath, hostile.reply);
        open();
        waitForLoad(++asked);
        EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
        const auto placeholders = GGLoadingView::allLoadingViewForView(table());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        // Below the discovery button, not under it, its words light on the tab's blue.
        settle();
        EXPECT_GE(placeholders[0]->frame().y(), table()->tableFooterView()->frame().maxY());
        EXPECT_EQ(placeholders[0]->showTip()->textColor(), ui::Color::white());
        EXPECT_TRUE(ui::test::isTextShown("服务器君开小差了，暂时没有数据！", table()));
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        if (asked == 1) {
            advance(3);  // the kit's prompt gone
            snapshot("circles_tab_list_failed");
        }

        server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
        screen->mainView()->refreshing();
        waitForLoad(++asked);
        EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(table()).empty());
    }
}

TEST_F(GGGroupMainViewControllerTest, RepliesWithoutBannersOrHasMoreKeepTheirDefaults) {
    server.on("GET", kGroupMainPath,
              StubReply::json(parseJson(R"({"code":"00000","desc":"","myCircleList":[{"circleId":"c1"}]})")));
    open();
    waitForLoad(1);
    EXPECT_EQ(table()->tableHeaderView(), nullptr);
    EXPECT_TRUE(screen->hasMore());

    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    screen->mainView()->refreshing();
    waitForLoad(2);
    EXPECT_EQ(table()->tableHeaderView(), screen->mainView()->swipe());

    // A reply without the banner list takes the old banners away with the old circles.
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(R"({"code":"00000","desc":"","myCircleList":[]})")));
    screen->mainView()->refreshing();
    waitForLoad(3);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_EQ(table()->tableHeaderView(), nullptr);

    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    screen->mainView()->refreshing();
    waitForLoad(4);
    EXPECT_EQ(table()->tableHeaderView(), screen->mainView()->swipe());
    server.on("GET", kGroupMainPath,
              StubReply::json(parseJson(R"({"code":"00000","desc":"","focusPicList":[],"hasMore":"1"})")));
    screen->mainView()->refreshing();
    waitForLoad(5);
    EXPECT_EQ(table()->tableHeaderView(), nullptr);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(screen->hasMore()) << "a hasMore that is no number is ignored";
}

TEST_F(GGGroupMainViewControllerTest, TheFooterSaysThereIsNoMoreWhenTheServerSaysSo) {
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    open();
    waitForLoad(1);
    auto button = screen->mainView()->footer()->clickBtn();
    table()->scrollRectToVisible(screen->mainView()->footer()->frame(), false);
    settle();
    ASSERT_TRUE(ui::test::tapReaches(button));
    EXPECT_EQ(promptText(), "温馨提示|暂无更多,敬请期待!");
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "quanzi_circlelist_more");
}

TEST_F(GGGroupMainViewControllerTest, BannersLeadToWebPagesOnlyWithAnAddress) {
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    open();
    waitForLoad(1);

    screen->gGGroupMainViewDidClickTopBannerAtIndex(2);
    screen->gGGroupMainViewDidClickTopBannerAtIndex(9);
    settle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds(),
              (std::vector<std::string>{"quanzi_focus_click", "quanzi_focus_click"}));

    screen->gGGroupMainViewDidClickTopBannerAtIndex(1);
    settle();
    auto web = std::dynamic_pointer_cast<widgets::WebViewScreen>(nav->topViewController());
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->hidesBottomBarWhenPushed());
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the page has a way back";

    // Its back button: the tab draws its own bar again, from the top of the screen.
    ASSERT_TRUE(ui::test::tapBackButton());
    settle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(screen->view()->frame(), nav->view()->bounds());
    snapshot("GGGroupMainViewController_loaded");
}

TEST_F(GGGroupMainViewControllerTest, TheRefreshNotificationReloadsNowOrAtTheNextAppearance) {
    server.on("GET", kGroupMainPath, StubReply::json(parseJson(kTwoCircles)));
    open();
    waitForLoad(1);

    // Away from the tab: the list empties at once and reloads only when shown again.
    auto other = ui::make<ui::ViewController>();
    push(nav, other);
    foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(false));
    settle();
    EXPECT_EQ(table()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(screen->needRefresh());
    EXPECT_EQ(server.requestCount(kGroupMainPath), 1u);
    nav->popViewController(false);
    settle();
    waitForLoad(2);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);

    foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(true));
    settle();
    waitForLoad(3);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
}

}  // namespace
