// The real client against the real sample server: the login road a person takes on the
// first launch, a wrong password, and the silent sign-in of a later launch.
#include <gtest/gtest.h>

#include "Server.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/QVTabBarController.h"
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

namespace {

using foundation::Value;

constexpr const char* kLoginEndToEndTeacherPhone = "13800000003";
constexpr const char* kLoginEndToEndPassword = "demo1234";

class LoginEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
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
    net::HttpRequest login;
    login.method = "POST";
    login.url = server->baseUrl() + "user/login.do";
    login.parameters = Value{
        {"phone", kLoginEndToEndTeacherPhone}, {"password", kLoginEndToEndPassword}, {"imei", "e2e"}, {"source", 1}};
    Value reply =
        tolvane::test::sendAndWait(std::move(login), [this](const std::function<bool()>& done) { return pump(done); });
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

}  // namespace
