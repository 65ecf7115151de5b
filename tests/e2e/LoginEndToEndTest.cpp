// The real client against the real sample server: the login road a person takes on the
// first launch, a wrong password, the silent sign-in of a later launch, and a session the
// server ended.
#include <gtest/gtest.h>

#include <algorithm>

#include "Server.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGPostMenuView.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/QVTabBarController.h"
#include "me/GGMyViewController.h"
#include "net/HttpClient.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;

constexpr const char* kLoginEndToEndTeacherPhone = "13800000003";
constexpr const char* kLoginEndToEndPassword = "demo1234";

class LoginEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // The server's reply to a sign-in as `phone` from the device `imei`, sent past the app.
    Value signInReply(const std::string& phone, const std::string& password, const std::string& imei) {
        net::HttpRequest login;
        login.method = "POST";
        login.url = server->baseUrl() + "user/login.do";
        login.parameters =
            Value{{"phone", Value(phone)}, {"password", Value(password)}, {"imei", Value(imei)}, {"source", Value(1)}};
        return tolvane::test::sendAndWait(std::move(login),
                                          [this](const std::function<bool()>& done) { return pump(done); });
    }
    // Signs in as `phone` the way another phone would; the session's token.
    std::string signInElsewhere(const std::string& phone, const std::string& password) {
        return signInReply(phone, password, "other-phone")["accessToken"].description();
    }
    // The teacher changes her password on another phone: every other session of hers ends.
    void changePasswordElsewhere(const std::string& newPassword) {
        const std::string token = signInElsewhere(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword);
        net::HttpRequest change;
        change.method = "POST";
        change.url = server->baseUrl() + "user/password/update.do";
        change.parameters = Value{{"password", Value(kLoginEndToEndPassword)}, {"newPassword", Value(newPassword)}};
        change.headers.push_back({"accessToken", token});
        Value reply = tolvane::test::sendAndWait(std::move(change),
                                                 [this](const std::function<bool()>& done) { return pump(done); });
        ASSERT_EQ(reply["code"], Value("00000"));
    }
    // The teacher signs in and her campus feed has loaded, its check alert answered 取消.
    void openTeachersFeed(std::shared_ptr<GGCircleViewController>& feed) {
        launch();
        logIn(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword);
        ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
        ASSERT_TRUE(ui::test::tapTab(0));
        ASSERT_TRUE(waitFor([] { return ui::test::topAlert() != nullptr; }));
        ui::test::pressAlertButton("取消");
        ASSERT_TRUE(waitFor([&] {
            feed = std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
            return feed && !feed->topics().empty() && !feed->tableView()->headerView()->isLoading();
        }));
    }
    static bool landingShown() {
        return !tabsShown() &&
               std::dynamic_pointer_cast<ZJIntroViewController>(ui::test::visibleViewController()) != nullptr;
    }
    static bool prompted(const std::string& text) {
        const auto& log = widgets::ProgressPrompt::appPromptLog();
        return std::any_of(log.begin(), log.end(), [&](const auto& p) { return p.text == text; });
    }
};

TEST_F(LoginEndToEndTest, TheDemoTeacherLogsInFromTheLandingViewAndLandsOnTheTabs) {
    launch();
    ASSERT_TRUE(ui::test::find<ZJIntroMainView>());
    logIn(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword);
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(ZJLaunchProgress::sharedInstance()->zjIntroViewController()->tabbarController()->selectedIndex(), 1u);
    // The session is the seeded teacher's.
    auto user = SessionStore::currentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->phone, Value(kLoginEndToEndTeacherPhone));
    EXPECT_EQ(user->nickName, Value("李老师"));
    EXPECT_TRUE(SessionStore::accessToken().has_value());
}

TEST_F(LoginEndToEndTest, AWrongPasswordShowsTheServersRefusalAndStaysOnTheLogin) {
    launch();
    logIn(kLoginEndToEndTeacherPhone, "wrong1234");
    // The server's own words, on the login screen, which stays.
    ASSERT_TRUE(waitFor([] { return ui::test::isTextShown("手机号码或密码错误"); }))
        << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_FALSE(SessionStore::isSignedIn());
    EXPECT_FALSE(tabsShown());
    EXPECT_TRUE(std::dynamic_pointer_cast<ZJLoginViewController>(ui::test::visibleViewController()));
}

TEST_F(LoginEndToEndTest, ALaterLaunchWithTheStoredSessionSignsInSilently) {
    // A first run signed in and left its session behind.
    Value reply = signInReply(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword, "e2e");
    ASSERT_TRUE(SessionStore::storeSignIn(reply));
    Value stale = SessionStore::storedUser();
    stale.set("nickName", Value("旧名字"));  // what the server says replaces it
    SessionStore::setStoredUser(stale);
    foundation::UserDefaults::standard().setObject(SessionStore::kNewVersionTasteKey, foundation::Config::version());

    launch();
    EXPECT_TRUE(tabsShown());  // at once, without waiting for the server
    // The silent sign-in refreshes the stored user from the server.
    ASSERT_TRUE(waitFor([] { return SessionStore::storedUser()["nickName"] == Value("李老师"); }));
    EXPECT_TRUE(tabsShown());
}

// The teacher changed her password on another phone, which ended the session on this one. The
// next tab she taps asks the server, which refuses; she reads why and is back on the landing
// view, the campus's question about her class gone with the session, and signs in again with
// the new password.
TEST_F(LoginEndToEndTest, ASessionTheServerEndedBringsBackTheLandingViewWithItsMessage) {
    launch();
    logIn(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword);
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    ASSERT_TRUE(ui::test::tapTab(2));
    ASSERT_TRUE(waitFor([] {
        auto page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
        return page && page->teacher() && idle();
    }));

    ASSERT_NO_FATAL_FAILURE(changePasswordElsewhere("fresh5678"));
    ASSERT_TRUE(ui::test::tapTab(0));
    ASSERT_TRUE(waitFor(landingShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(prompted("请重新登录"));
    EXPECT_FALSE(SessionStore::isSignedIn());
    ui::test::finishAnimations();
    EXPECT_EQ(ui::test::topAlert(), nullptr) << "nothing of the ended session asks her anything";

    logIn(kLoginEndToEndTeacherPhone, "fresh5678");
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(SessionStore::isSignedIn());
}

// The refusal lands while the campus post menu lies over the feed (she opened it as the pull
// went out): the menu goes with the session. Left over the landing view, its 发起家长会
// opened the meeting road of the ended session under it, and at her next sign-in the tabs
// came back without their bar.
TEST_F(LoginEndToEndTest, ASessionEndedUnderThePostMenuTakesTheMenuAway) {
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_NO_FATAL_FAILURE(openTeachersFeed(feed));

    ASSERT_NO_FATAL_FAILURE(changePasswordElsewhere("fresh5678"));
    feed->tableView()->launchRefreshing();
    feed->onClickRight();
    auto menu = GGPostMenuView::shareInstance();
    ASSERT_TRUE(menu->superview()) << "the menu is up before the refusal is read";
    ASSERT_TRUE(waitFor(landingShown)) << ::testing::PrintToString(ui::test::shownTexts());
    ui::test::finishAnimations();
    EXPECT_FALSE(menu->superview()) << "nothing of the ended session lies over the landing view";
    EXPECT_FALSE(ui::test::isTextShown("发起家长会")) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(prompted("请重新登录"));

    logIn(kLoginEndToEndTeacherPhone, "fresh5678");
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    ui::test::finishAnimations();
    EXPECT_TRUE(ui::test::isTextShown("校园")) << "the tab bar is back";
}

// The refusal comes to a screen shown over the feed (the meeting chooser asks for its
// themes): the logout takes that screen away, and the feed under it, appearing for a moment,
// asks nothing of the ended session (about her classes that failed their check).
TEST_F(LoginEndToEndTest, ASessionEndedOverTheFeedLeavesNoQuestionOfItOnTheLandingView) {
    std::shared_ptr<GGCircleViewController> feed;
    ASSERT_NO_FATAL_FAILURE(openTeachersFeed(feed));

    ASSERT_NO_FATAL_FAILURE(changePasswordElsewhere("fresh5678"));
    feed->onClickRight();
    ui::test::tap(GGPostMenuView::shareInstance()->meetingButton());
    ASSERT_TRUE(waitFor(landingShown)) << ::testing::PrintToString(ui::test::shownTexts());
    ui::test::finishAnimations();
    EXPECT_TRUE(prompted("请重新登录"));
    EXPECT_EQ(ui::test::topAlert(), nullptr) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_FALSE(SessionStore::isSignedIn());
}

// A launch with a session the server has ended since: the silent sign-in is refused, and the
// landing view comes back with the server's words.
TEST_F(LoginEndToEndTest, ALaterLaunchWhoseSessionTheServerEndedShowsTheLandingView) {
    Value reply = signInReply(kLoginEndToEndTeacherPhone, kLoginEndToEndPassword, "e2e");
    ASSERT_TRUE(SessionStore::storeSignIn(reply));
    foundation::UserDefaults::standard().setObject(SessionStore::kNewVersionTasteKey, foundation::Config::version());
    ASSERT_NO_FATAL_FAILURE(changePasswordElsewhere("fresh5678"));

    launch();
    ASSERT_TRUE(waitFor(landingShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(prompted("请重新登录"));
    EXPECT_FALSE(SessionStore::isSignedIn());
}

}  // namespace
