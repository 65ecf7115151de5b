// The sign-up and recovery roads of the real client against the real sample server: a new
// parent registers and completes the profile, then lands on the tabs; the demo teacher
// resets the password with an SMS code and signs in with the new one.
#include <gtest/gtest.h>

#include "Server.h"
#include "core/SessionStore.h"
#include "kit/QVTabBarController.h"
#include "kit/ZJPickerView.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJForgottenViewController.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJRegisteringViewController.h"
#include "shell/ZJUserInfoViewController.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/PickerView.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;

constexpr const char* kTeacherPhone = "13800000003";
// The fixture gives this code to the server and the recovery test types the same one, so no
// message has to be read. It is text because a number would lose the leading zero.
constexpr const char* kSmsCode = "024680";

class AccountEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // The base fixture takes a function that changes the server's settings, and here it sets
    // nothing but the SMS code.
    AccountEndToEndTest() : EndToEndTest([](tolvane_server::Settings& s) { s.smsCode = kSmsCode; }) {}

    // Gives null while a screen of another type is showing, so the result works both as a waiting
    // condition and as the typed controller afterwards.
    template <class T>
    static std::shared_ptr<T> shown() {
        return std::dynamic_pointer_cast<T>(ui::test::visibleViewController());
    }
    // Waits on the server while the screens' delays run on.
    bool waitFor(const std::function<bool()>& done) {
        // Each turn moves the screens' clock on by 0.05 s and ends running animations before it
        // asks the condition. Without the clock a screen that opens after a delay would never
        // show, however long the server were pumped.
        return pump([&] {
            advance(0.05);
            ui::test::finishAnimations();
            return done();
        });
    }
    // ASSERT leaves only this helper, not the test that called it. If the typing fails, the
    // failure is recorded, the field keeps the focus and the test goes on.
    static void type(const std::shared_ptr<QVTextField>& field, const std::string& text) {
        ASSERT_TRUE(ui::test::typeText(*field->textField(), text));
        field->textField()->resignFirstResponder();
    }
};

TEST_F(AccountEndToEndTest, ANewParentRegistersCompletesTheProfileAndLandsOnTheTabs) {
    launch();
    // The argument false chooses the parent's road, which the profile screen confirms further on
    // through isTeacher.
    ZJLaunchProgress::sharedInstance()->zjIntroViewController()->introMainViewDidClickRegisterIsTeacher(false);
    ASSERT_TRUE(waitFor([] { return shown<ZJRegisteringViewController>() != nullptr; }));
    auto registering = shown<ZJRegisteringViewController>();
    type(registering->phoneTextField(), "13912345678");
    type(registering->secretTextField(), "abc123");
    ui::test::tap(registering->registerButton());
    ASSERT_TRUE(waitFor([] { return shown<ZJUserInfoViewController>() != nullptr; }))
        << ::testing::PrintToString(ui::test::shownTexts());
    // Registering alone must not store the user. The same check turns true only after the profile
    // has been sent and the tabs are showing.
    EXPECT_FALSE(SessionStore::isRegisteredUserStored()) << "the account exists, the profile does not yet";

    auto profile = shown<ZJUserInfoViewController>();
    EXPECT_FALSE(profile->isTeacher());
    advance(0.5);
    ui::test::tap(profile->userStatusMomBtn());
    type(profile->nicknameTextField(), "周妈妈");
    profile->didSelectedCityWithName("杭州");
    // The grade is chosen in a picker that opens on this tap. The settling lets it finish opening
    // before it is looked up.
    ui::test::tap(profile->gradeTextField());
    settle();
    auto picker = ui::test::findFrontMost<ZJPickerView>();
    ASSERT_TRUE(picker);
    // Rows and columns count from zero, so this is the third row of the first column. The choice
    // takes effect only with the confirm call that follows.
    picker->pickerWheel()->selectRow(2, 0, false);  // "小二"
    picker->didClickComfirmAction();
    settle();
    ui::test::tap(profile->comfirmBtn());
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(SessionStore::isRegisteredUserStored());
    EXPECT_EQ(SessionStore::storedUser()["nickName"], Value("周妈妈"));
    EXPECT_EQ(SessionStore::storedUser()["phone"], Value("13912345678"));
}

TEST_F(AccountEndToEndTest, TheDemoTeacherResetsThePasswordAndSignsInWithTheNewOne) {
    launch();
    ui::test::tap(ui::test::find<ZJIntroMainView>()->zjLoginButton());
    ASSERT_TRUE(waitFor([] { return shown<ZJLoginViewController>() != nullptr; }));
    // Kept for the whole test: after the recovery the same controller must be back on screen, with
    // the phone filled in.
    auto login = shown<ZJLoginViewController>();
    ui::test::tap(login->forgottenLabel());
    ASSERT_TRUE(waitFor([] { return shown<ZJForgottenViewController>() != nullptr; }));
    auto recovery = shown<ZJForgottenViewController>();
    type(recovery->phoneTextField(), kTeacherPhone);
    ui::test::tap(recovery->sendBtn());
    // The running timer is the test's sign that the send went through, so the code is not typed
    // before it.
    ASSERT_TRUE(waitFor([&] { return recovery->timer() != nullptr; }))
        << ::testing::PrintToString(ui::test::shownTexts());
    type(recovery->verifyTextField(), kSmsCode);
    type(recovery->secretTextField(), "newpass1");
    advance(2.1);  // the send's prompt has gone
    ui::test::tap(recovery->comfirmBtn());
    // Confirming the new password leads back to the login screen, not into the app, so the test
    // still has to sign in.
    ASSERT_TRUE(waitFor([] { return shown<ZJLoginViewController>() != nullptr; }))
        << ::testing::PrintToString(ui::test::shownTexts());

    // The phone just reset is already there; only the new password is typed.
    EXPECT_EQ(login->accountTextField()->text(), kTeacherPhone);
    type(login->secretTextField(), "newpass1");
    ui::test::tap(login->loginBtn());
    ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    // Signing in proves that the server took the new password, and the stored phone proves that it
    // was for the same account.
    EXPECT_EQ(SessionStore::storedUser()["phone"], Value(kTeacherPhone));
}

}  // namespace
