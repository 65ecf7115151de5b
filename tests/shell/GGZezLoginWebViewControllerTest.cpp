// The outside platform's web login and the alternate landing screen: the login page
// loaded, a token taken only from the configured return address, the exchange at the
// server and where the signed-in user goes; the landing buttons open the alternate
// registration and login.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "foundation/AppHome.h"
#include "foundation/Json.h"
#include "foundation/test/ConfigAccess.h"
#include "shell/GGIntroViewController.h"
#include "shell/GGLoginTypeViewController.h"
#include "shell/GGSendCodeViewController.h"
#include "shell/GGSiginViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/GGZezLoginWebViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/me/MeFixture.h"
#include "ui/Application.h"
#include "ui/Button.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

// Checks the web login and the alternate landing screen by acting on them as a user would and
// reading the screens, session and requests that result. In the web tests `open` presents the
// login in a modal stack, and `follow` sends its web view to an address, where a return address
// with a token leads to the check request and then to the tabs or the profile. One test has the
// stub server serve the login page itself and taps its link. The landing tests tap buttons, take
// the screen from the presented stack and go back again.
constexpr const char* kCheck = "/xxtregister/checkOauth.do";

class GGZezLoginWebViewControllerTest : public MeScreenTest {
  protected:
    void open() {
        root = ui::make<ui::ViewController>();
        show(root);
        screen = QVViewController::controller<GGZezLoginWebViewController>();
        // The login sits in a navigation stack of its own, so the profile can be pushed over it
        // and the whole stack dismissed from `root`.
        modal = ui::make<QVNavigationController>(screen);
        present(modal, root);
    }
    // Gives whether the web view began loading `url`; false means that the screen kept the address
    // for itself.
    bool follow(const std::string& url) {
        net::HttpRequest request;
        request.url = url;
        const bool started = screen->webView()->navigate(request);
        settle();
        return started;
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GGZezLoginWebViewController> screen;
    std::shared_ptr<QVNavigationController> modal;
};

TEST_F(GGZezLoginWebViewControllerTest, TheLoginPageLoadsOnceAndOnlyTheReturnAddressHandsOverAToken) {
    open();
    ASSERT_EQ(screen->webView()->loads().size(), 1u);
    const std::string page = screen->webView()->loads()[0].request.url;
    EXPECT_EQ(page, GGZezLoginWebViewController::loginPageUrl());
    EXPECT_NE(page.find("oauth/login.do?appCode="), std::string::npos);
    EXPECT_NE(page.find("&display=mobile"), std::string::npos);
    // Called by hand to stand for a second appearance, as when a screen pushed over this one is
    // popped.
    screen->willAppear();
    EXPECT_EQ(screen->webView()->loads().size(), 1u) << "only the first appearance loads the page";

    const std::string back = GGZezLoginWebViewController::kDefaultReturn;
    // Five near misses: the key in lower case, another host, plain http, another path, and the key
    // with no value. The match is therefore on scheme, host, path and the exact key together.
    for (const std::string& url : {back + "?token=abc", std::string("https://evil.example/zez/login?Token=abc"),
                                   std::string("http://www.tolvane.example/zez/login?Token=abc"),
                                   std::string("https://www.tolvane.example/zez/other?Token=abc"), back + "?Token"}) {
        EXPECT_TRUE(follow(url)) << url << " is an ordinary page";
    }
    EXPECT_TRUE(screen->token().empty());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGZezLoginWebViewControllerTest, ATokenIsExchangedAndARegisteredUserLeavesForTheTabs) {
    answer("GET", kCheck, R"({"code":"00000","accessToken":"tk","user":{"uId":"z1","role":0,"isRegist":1}})");
    open();
    // The listeners have to exist before the address is followed, or the notifications would go
    // out unheard.
    Heard reload(NOII_RELOAD_USER_INFO), login(NOTI_LOGIN_SUCCESS);
    // The token stands between another pair and a key without a value, so the query has to be
    // split properly and not cut at a fixed place.
    EXPECT_FALSE(follow(std::string(GGZezLoginWebViewController::kDefaultReturn) + "?a=1&Token=t%2B1&b"))
        << "the return page is never shown";
    awaitRequests(1, screen->view());
    const auto sentCheck = server.requestsTo(kCheck).at(0);
    // `t%2B1` is decoded to `t+1` and has to be escaped again for the request, since a bare plus
    // in a query is commonly read as a space.
    EXPECT_EQ(sentCheck.queryValue("Token"), std::optional<std::string>("t+1"));
    EXPECT_EQ(sentCheck.queryValue("imei"), std::optional<std::string>(GGUtil::getOpenUDID()));
    EXPECT_EQ(sentCheck.queryValue("source"), std::optional<std::string>("1"));
    EXPECT_EQ(SessionStore::accessToken(), "tk");
    EXPECT_EQ(reload.objects.size(), 1u);
    EXPECT_EQ(login.objects.size(), 1u);
    // The whole modal stack is gone, not just the web screen, because `root` presented the stack.
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(GGZezLoginWebViewControllerTest, AnUnregisteredUserCompletesTheProfileInPlatformModeAndARefusalIsShown) {
    answer("GET", kCheck, R"({"code":"20100","desc":"平台登录已失效，请重新登录"})");
    open();
    follow(std::string(GGZezLoginWebViewController::kDefaultReturn) + "?Token=old");
    awaitRequests(1, screen->view());
    EXPECT_EQ(widgets::ProgressPrompt::appPrompt()->labelText(), "平台登录已失效，请重新登录");
    // A refusal leaves the session empty, and the web screen stays up so the next address can be
    // followed on it.
    EXPECT_FALSE(SessionStore::isSignedIn());

    answer("GET", kCheck, R"({"code":"00000","accessToken":"tk","user":{"uId":"z2","role":1,"isRegist":0,"isZEZ":1}})");
    follow(std::string(GGZezLoginWebViewController::kDefaultReturn) + "?Token=new");
    // The count runs from the start of the test: the refused exchange was the first request, this
    // one is the second.
    awaitRequests(2, screen->view());
    // With `isRegist` 0 the modal stack stays and the profile is pushed on it, where the
    // registered user above saw it dismissed.
    auto profile = std::dynamic_pointer_cast<GGUserInfoViewController>(modal->topViewController());
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->isZEZ());
}

TEST_F(GGZezLoginWebViewControllerTest, ThePlatformsLoginPageShowsAndItsLinkHandsOverTheToken) {
    // The platform's open site is this test's server, which serves its login page.
    const foundation::Value config{{"serverBase", server.baseUrl()}, {"zezOpenBase", server.baseUrl()}};
    // Written before the reset, so that the next reading of the configuration finds the new file.
    // It names no return address, which is why the default one still serves for the link below.
    foundation::writeFileAtomically(foundation::AppHome::root() / "config.json",
                                    foundation::toJson(config).value_or("{}"));
    foundation::test::ConfigAccess::reset();
    const std::string back = std::string(GGZezLoginWebViewController::kDefaultReturn) + "?Token=zez-7";
    server.on("GET", "/oauth/login.do",
              StubReply::text("<html><head><title>校讯通登录</title></head><body>"
                              "<h2>校讯通账号登录</h2><p>登录后，翎川汇将获得您的姓名、学校和班级。</p>"
                              "<ul><li>只读取必要的资料</li><li>随时可在校讯通取消授权</li></ul>"
                              "<p><a href=\"" +
                                  back + "\">同意并登录</a></p></body></html>",
                              200, "text/html; charset=utf-8"));
    answer("GET", kCheck, R"({"code":"00000","accessToken":"tk","user":{"uId":"z1","role":0,"isRegist":1}})");
    open();
    auto web = screen->webView();
    // Both conditions are needed: the server has counted the request before the web view has
    // finished with the page.
    ASSERT_TRUE(pumpWithBackground([&] {
        settle();
        return server.requestCount("/oauth/login.do") == 1 && !web->isLoading();
    }));
    EXPECT_EQ(web->pageTitle(), "校讯通登录");
    advance(1.5);  // the "loaded" prompt goes
    settle();
    snapshot("shell_zez_web_login");

    // The page's link, tapped where it shows, goes to the return address with the token.
    std::string followed;
    // Taps down the page at x = 30 in steps of 4 until a tap gives a link, so the test does not
    // depend on where the fonts place it. If no tap hits, `followed` stays empty and the next
    // check fails.
    for (double y = 0; followed.empty() && y < web->pageSize().height; y += 4) followed = web->tapPageAt({30, y});
    EXPECT_EQ(followed, back);
    // Two requests in all: the login page itself and then the exchange of the token.
    awaitRequests(2, screen->view());
    EXPECT_EQ(server.requestsTo(kCheck).at(0).queryValue("Token"), std::optional<std::string>("zez-7"));
    EXPECT_EQ(SessionStore::accessToken(), "tk");
}

class GGIntroViewControllerTest : public MeScreenTest {
  protected:
    // The first screen of the modal stack a landing button presents, if it is a `Screen` on
    // the kit's navigation controller.
    template <class Screen>
    std::shared_ptr<Screen> openedBy(GGIntroViewController& intro, const std::shared_ptr<ui::Button>& button) {
        ui::test::tap(button);
        settle();
        auto nav = std::dynamic_pointer_cast<QVNavigationController>(intro.presentedViewController());
        // Null covers nothing presented, another kind of navigation controller and another first
        // screen, so one check by the caller is enough.
        return nav ? std::dynamic_pointer_cast<Screen>(nav->topViewController()) : nullptr;
    }
};

TEST_F(GGIntroViewControllerTest, TheButtonsOpenTheAlternateRegistrationAndLoginInModalStacks) {
    auto intro = ui::make<GGIntroViewController>();
    show(intro);
    EXPECT_EQ(intro->outlets().contentScrollView.lock()->contentSize().width, 960);
    snapshot("shell_alternate_intro");

    auto registration = openedBy<GGSiginViewController>(*intro, intro->outlets().siginButton.lock());
    ASSERT_NE(registration, nullptr);
    EXPECT_TRUE(registration->fisrtLaunch());
    registration->backBtnAction(nullptr);
    settle();
    // The first stack must be gone before the next button is tried, because `openedBy` reads
    // whatever `intro` is presenting.
    EXPECT_EQ(intro->presentedViewController(), nullptr);

    auto login = openedBy<GGLoginTypeViewController>(*intro, intro->outlets().joinButton.lock());
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->firstLauch());
}

// The landing pages, the login over them and the screens it leads to each wear their own
// bars: every way back puts the uncovered screen's bar and status bar on again.
TEST_F(GGIntroViewControllerTest, EachWayBackOnTheLoginRoadPutsTheUncoveredScreensBarsBack) {
    auto& application = ui::Application::shared();
    auto intro = ui::make<GGIntroViewController>();
    show(intro);
    EXPECT_TRUE(application.isStatusBarHidden()) << "the pages take the whole screen";

    auto login = openedBy<GGLoginTypeViewController>(*intro, intro->outlets().joinButton.lock());
    ASSERT_NE(login, nullptr);
    auto nav = login->navigationController();
    // Run after the presentation and after each return, since a pushed screen changes the bars and
    // they have to be put back. `when` tells the failing moment in the trace.
    auto expectLoginsLook = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(nav->topViewController(), login);
        EXPECT_TRUE(nav->isNavigationBarHidden()) << "the teal header is the login's own";
        EXPECT_FALSE(application.isStatusBarHidden());
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
    };
    expectLoginsLook("presented");

    // Registration and recovery, each pushed from the login and left by its back button.
    const std::vector<std::shared_ptr<ui::Button>> ways{login->siginButton(), login->findPasswordButton()};
    for (const auto& way : ways) {
        ui::test::tap(way);
        settle();
        auto pushed = nav->topViewController();
        // Without this check a tap that pushed nothing would leave `pushed` as the login, and the
        // back button below would be looked for on the wrong screen.
        ASSERT_NE(pushed, login);
        // The loop serves both buttons, so either screen is accepted here.
        EXPECT_TRUE(std::dynamic_pointer_cast<GGSiginViewController>(pushed) ||
                    std::dynamic_pointer_cast<GGSendCodeViewController>(pushed));
        EXPECT_FALSE(nav->isNavigationBarHidden()) << "its back button is on the bar";
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
        ui::test::tapBarButtonItem(pushed->navigationItem()->leftBarButtonItem());
        settle();
        expectLoginsLook("back from a pushed screen");
    }

    // Cancelled, the login goes and the pages have the whole screen again.
    ui::test::tap(std::dynamic_pointer_cast<ui::Button>(ui::test::findByText("取消", login->view())));
    settle();
    EXPECT_EQ(intro->presentedViewController(), nullptr);
    EXPECT_TRUE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
}

}  // namespace
