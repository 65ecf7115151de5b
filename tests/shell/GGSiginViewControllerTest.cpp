// The alternate registration, login and recovery screens against the stub server: their
// checks, what they send, and where a successful reply leads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "kit/QVNavigationController.h"
#include "shell/GGAgreementViewController.h"
#include "shell/GGLoginTypeViewController.h"
#include "shell/GGSendCodeViewController.h"
#include "shell/GGSetupPasswordViewController.h"
#include "shell/GGSiginViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "shell/GGXXTViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJRegisteringViewController.h"
#include "tests/me/MeFixture.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/KeyDriver.h"
#include "widgets/KeyboardManager.h"

namespace {

using namespace me_test;

constexpr const char* kSiginPhone = "13812345678";

// Both fixtures below use this to read the prompt. The empty string stands for no prompt as well
// as for one that is hidden, so a caller expecting "" asserts that no warning is on screen.
std::string shownWarning() {
    auto p = widgets::ProgressPrompt::appPrompt();
    return p && p->isVisible() ? p->labelText() : std::string();
}

class GGSiginViewControllerTest : public MeScreenTest {
  protected:
    void open() {
        nav = showInNavigation(ui::make<ui::ViewController>());
        screen = ui::make<GGSiginViewController>();
        push(nav, screen);
    }
    // The old prompt is dismissed and settled before the tap, so the text returned belongs to this
    // attempt. It is read after settling, and "" means that no warning was left showing.
    std::string submit() {
        widgets::ProgressPrompt::dismiss();
        settle();
        ui::test::tap(screen->getAuthCodeButton());
        settle();
        return shownWarning();
    }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGSiginViewController> screen;
};

// The steps build up one form: each adds a single input and leaves the earlier ones in place, so
// the warning moves on to the next check in line. Reordering the steps would change which check
// fails first.
TEST_F(GGSiginViewControllerTest, ChecksInOrderEndWithTheTermsAlertAndNothingIsSent) {
    open();
    EXPECT_EQ(screen->navigationItem()->title(), GGSiginViewController::kTitle);
    struct Step {
        std::function<void()> change;
        std::string warning;
    };
    // The expected order is identity, phone, password. With a valid phone, the empty password and
    // the one of 31 characters give the same warning, so a single check covers both ends of the
    // length.
    const std::vector<Step> steps = {
        {[] {}, GGSiginViewController::kNoIdentity},
        {[this] { ui::test::tap(screen->outlets().identifierButton[0]); }, GGSiginViewController::kNoPhone},
        {[this] { screen->phoneTextField()->setText("12345"); }, GGSiginViewController::kBadPhone},
        {[this] { screen->phoneTextField()->setText(kSiginPhone); }, GGSiginViewController::kBadPassword},
        {[this] { screen->passWordTextFied()->setText(std::string(31, 'x')); }, GGSiginViewController::kBadPassword},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(submit(), step.warning);
    }
    // Tapping the first identity button in the second step chose the parent, and the description
    // still says so after the later steps.
    EXPECT_EQ(screen->desciptionLabel()->text(), GGSiginViewController::kParentDescription);
    screen->passWordTextFied()->setText("abc123");
    // The warning of the last step is still up at this point and would appear in the snapshot.
    widgets::ProgressPrompt::dismiss();
    settle();
    snapshot("shell_alternate_registration");
    // The box starts out ticked: the next test submits without touching it and its request goes
    // out. This tap clears it, with every other input valid, so the terms are the one thing left
    // to stop the submission.
    ui::test::tap(screen->checkButton());
    // The missing consent is reported in an alert and not in the prompt, so submit() returns ""
    // although nothing was sent.
    EXPECT_EQ(submit(), "");
    auto alert = ui::test::findFrontMost<ui::AlertView>();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), GGSiginViewController::kTermsNeeded);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(GGSiginViewControllerTest, TheChosenIdentitySetsTheRoleAndANewAccountGoesOnToTheProfile) {
    // The user in the reply has neither isRegist nor isZEZ. The profile form still follows, so a
    // missing isRegist counts as not yet registered.
    answer("POST", "/user/password/set.do", R"({"code":"00000","accessToken":"tk","user":{"uId":"n1","role":1}})");
    open();
    ui::test::tap(screen->outlets().identifierButton[1]);
    EXPECT_EQ(screen->desciptionLabel()->text(), GGSiginViewController::kStaffDescription);
    screen->phoneTextField()->setText(kSiginPhone);
    screen->passWordTextFied()->setText("abc123");
    EXPECT_EQ(submit(), "");
    awaitRequests(1, screen->view());
    const Value body = server.requestsTo("/user/password/set.do").at(0).json;
    // The second identity button is staff, and its role goes out as the string "1", not as a
    // number.
    EXPECT_EQ(body["role"], Value("1"));
    // No code is typed in this test; the body has to carry the one that
    // ZJRegisteringViewController supplies.
    EXPECT_EQ(body["validCode"], Value(ZJRegisteringViewController::fixedValidCode()));
    EXPECT_EQ(body["password"], Value("abc123"));
    EXPECT_EQ(SessionStore::accessToken(), "tk");
    EXPECT_NE(std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController()), nullptr);
}

class GGLoginTypeViewControllerTest : public MeScreenTest {
  protected:
    void open() {
        nav = showInNavigation(ui::make<ui::ViewController>());
        screen = ui::make<GGLoginTypeViewController>();
        push(nav, screen);
    }
    // Both fields are overwritten on each call, so no case inherits input from the one before. The
    // result is the warning showing after everything settled, or "" if the input was accepted.
    std::string login(const std::string& phone, const std::string& password) {
        widgets::ProgressPrompt::dismiss();
        screen->phoneText()->setText(phone);
        screen->passwordText()->setText(password);
        ui::test::tap(screen->loginButton());
        settle();
        return shownWarning();
    }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGLoginTypeViewController> screen;
};

TEST_F(GGLoginTypeViewControllerTest, ChecksTheInputAndKeepsTheKeyboardManagerOnWhileShown) {
    open();
    // The manager is one shared object, so its state outlives the screen. Showing the screen
    // switches it on, and the pop at the end of this test has to switch it off again.
    EXPECT_TRUE(widgets::KeyboardManager::shared().isEnabled());
    snapshot("shell_alternate_login");
    struct Case {
        std::string phone, password, warning;
    };
    // Ten digits are one short of a phone number. An empty password has its own warning, apart
    // from the one for a password that is too short: "abc12" with 5 characters is refused, while
    // the tests below sign in with the 6 of "abc123".
    for (const Case& c : {Case{"1381234567", "abc123", GGLoginTypeViewController::kBadPhone},
                          Case{kSiginPhone, "", GGLoginTypeViewController::kNoPassword},
                          Case{kSiginPhone, "abc12", GGLoginTypeViewController::kBadPassword}}) {
        EXPECT_EQ(login(c.phone, c.password), c.warning) << c.phone << " / " << c.password;
    }
    EXPECT_EQ(server.requestCount(), 0u);
    nav->popViewController(false);
    settle();
    EXPECT_FALSE(widgets::KeyboardManager::shared().isEnabled());
}

// The reply alone decides the way on: isRegist 1 leads to the tabs; otherwise isZEZ 1 leads to the
// identity check, and the remaining users go to the profile form. Each case opens a new screen on
// the same server.
TEST_F(GGLoginTypeViewControllerTest, ASignedInUserGoesWhereTheAccountStandsAndTheReloadIsAlwaysPosted) {
    struct Case {
        const char* user;
        bool tabs;
        bool identityCheck;
    };
    for (const Case& c : {Case{R"({"uId":"a","role":0,"isRegist":1})", true, false},
                          Case{R"({"uId":"b","role":1,"isRegist":0,"isZEZ":1,"phone":"13812345678"})", false, true},
                          Case{R"({"uId":"c","role":0,"isRegist":0})", false, false}}) {
        SCOPED_TRACE(c.user);
        answer("POST", "/user/login.do", std::string(R"({"code":"00000","accessToken":"tk","user":)") + c.user + "}");
        open();
        // New listeners for each case keep the counts apart. The reload is expected once whatever
        // the destination, the login notification only where the user goes on to the tabs.
        Heard reload(NOII_RELOAD_USER_INFO), signedIn(NOTI_LOGIN_SUCCESS);
        // Requests of the earlier cases stay in the count, so each case waits for one more than it
        // found.
        const std::size_t before = server.requestCount();
        EXPECT_EQ(login(kSiginPhone, "abc123"), "");
        awaitRequests(before + 1, screen->view());
        EXPECT_EQ(server.requestsTo("/user/login.do").back().json, (Value{{"phone", kSiginPhone},
                                                                          {"password", "abc123"},
                                                                          {"imei", GGUtil::getOpenUDID()},
                                                                          {"source", 1},
                                                                          {"token", ZJLaunchProgress::deviceToken()}}));
        EXPECT_EQ(reload.objects.size(), 1u);
        EXPECT_EQ(signedIn.objects.size(), c.tabs ? 1u : 0u);
        // Comparing the outcome of the cast with the flag checks both directions: the screen must
        // be on top where it is expected and must not be there in the other cases.
        EXPECT_EQ(std::dynamic_pointer_cast<GGXXTViewController>(nav->topViewController()) != nullptr, c.identityCheck);
        EXPECT_EQ(std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController()) != nullptr,
                  !c.tabs && !c.identityCheck);
        // Clears the session so that the next case signs in from the same starting point.
        SessionStore::logout();
        settle();
    }
}

// Opened from the intro the login screen is presented with its bar hidden: its 取消 is the
// way back, and Escape and Alt+Left close it as that does.
TEST_F(GGLoginTypeViewControllerTest, EscapeAndAltLeftCloseItAsItsCancelDoes) {
    nav = showInNavigation(ui::make<ui::ViewController>());
    // The loop runs over two function pointers, one for each key. Every round presents a new login
    // screen, since the round before has closed its own.
    for (bool (*press)() : {ui::test::pressEscape, ui::test::pressBackKey}) {
        screen = ui::make<GGLoginTypeViewController>();
        nav->presentViewController(ui::make<QVNavigationController>(screen), false);
        settle();
        // If the presentation itself failed, the check for a closed screen at the end would hold
        // without the key doing anything.
        ASSERT_TRUE(nav->presentedViewController());
        EXPECT_TRUE(press());
        settle();
        EXPECT_FALSE(nav->presentedViewController());
    }
}

TEST_F(GGLoginTypeViewControllerTest, RecoveryStartsFromTheTypedNumberAndContinuesInResetMode) {
    answer("GET", "/user/sendValidCode.do", R"({"code":"00000"})");
    open();
    screen->phoneText()->setText(kSiginPhone);
    ui::test::tap(screen->findPasswordButton());
    settle();
    auto recovery = std::dynamic_pointer_cast<GGSendCodeViewController>(nav->topViewController());
    ASSERT_NE(recovery, nullptr);
    EXPECT_EQ(recovery->navigationItem()->title(), GGSendCodeViewController::kTitle);
    // The number typed on the login screen is carried over, so the user need not enter it again.
    EXPECT_EQ(recovery->phoneTextField()->text(), kSiginPhone);

    // Seven digits replace the carried number to show that the check reads the field as it is now.
    // This attempt sends nothing, which is why the valid one after it waits for a total of 1.
    recovery->phoneTextField()->setText("1381234");
    recovery->sendButtonAction();
    settle();
    EXPECT_EQ(shownWarning(), GGSendCodeViewController::kBadPhone);
    recovery->phoneTextField()->setText(kSiginPhone);
    recovery->sendButtonAction();
    awaitRequests(1, recovery->view());
    EXPECT_EQ(server.requestsTo("/user/sendValidCode.do").at(0).queryValue("phone"),
              std::optional<std::string>(kSiginPhone));
    auto reset = std::dynamic_pointer_cast<GGSetupPasswordViewController>(nav->topViewController());
    ASSERT_NE(reset, nullptr);
    // Reset mode and the phone number are what the password screen needs from this one: the flag
    // selects the reset request there, and the number goes into its body.
    EXPECT_TRUE(reset->isReset());
    EXPECT_EQ(reset->phoneNumber(), kSiginPhone);

    // The agreement is pushed on top of the same stack only to read its title; nothing in the
    // recovery depends on it.
    nav->pushViewController(ui::make<GGAgreementViewController>(), false);
    settle();
    EXPECT_EQ(nav->topViewController()->navigationItem()->title(), GGAgreementViewController::kTitle);
}

}  // namespace
