// The me tab against the real sample server: the demo teacher signs in, opens the me tab
// and sees the own page, reads the notices, changes the password, logs out to the landing
// view and signs in again with the new password.
#include <gtest/gtest.h>

#include "Server.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVTabBarController.h"
#include "me/GGChangePassWordViewController.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/GGSetupViewController.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/NavigationItem.h"
#include "ui/TextField.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

constexpr const char* kTeacherPhone = "13800000003";
constexpr const char* kPassword = "demo1234";
constexpr const char* kNewPassword = "fresh5678";

class MeEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    void logIn(const std::string& phone, const std::string& password) {
        EndToEndTest::logIn(phone, password);
        ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    }
    // No spinner over the visible screen's view.
    static bool idle() {
        auto screen = ui::test::visibleViewController();
        if (!screen || !screen->view()) return false;
        auto prompt = widgets::ProgressPrompt::promptForView(*screen->view());
        return !(prompt && prompt->isVisible());
    }
};

TEST_F(MeEndToEndTest, TheTeacherReadsTheNoticesChangesThePasswordAndLogsOut) {
    launch();
    logIn(kTeacherPhone, kPassword);

    // The me tab: the teacher's own page.
    ASSERT_TRUE(ui::test::tapTab(2));
    auto page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->teacher() && idle(); })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_EQ(page->userType(), 2);
    ASSERT_TRUE(waitFor([] { return ui::test::isTextShown("李老师"); }));
    EXPECT_TRUE(ui::test::isTextShown("发布的家长会"));

    // The notices the server keeps for the teacher.
    ui::test::tap(page->hasStudentsProfile()->messageButton());
    ASSERT_TRUE(waitFor([] {
        auto list = std::dynamic_pointer_cast<GGMessageViewController>(ui::test::visibleViewController());
        return list && !list->messages().empty() && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(ui::test::isTextShown("对您说"));
    ui::test::tapBarButtonItem(ui::test::visibleViewController()->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == page && idle(); }));

    // Settings, then the password.
    page->pushSetupController();
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("修改密码") != nullptr; }));
    ui::test::tap(ui::test::findByText("修改密码"));
    std::shared_ptr<GGChangePassWordViewController> change;
    ASSERT_TRUE(waitFor([&] {
        change = std::dynamic_pointer_cast<GGChangePassWordViewController>(ui::test::visibleViewController());
        return change != nullptr;
    }));
    ASSERT_TRUE(ui::test::typeText(*change->oldPassWordTextField(), kPassword));
    ASSERT_TRUE(ui::test::typeText(*change->nPassWordTextField(), kNewPassword));
    change->onClickRight();
    ASSERT_TRUE(waitFor([] {
        return std::dynamic_pointer_cast<GGSetupViewController>(ui::test::visibleViewController()) != nullptr;
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(SessionStore::isSignedIn());

    // Log out: the four notifications in order, then the landing view.
    std::vector<std::string> heard;
    std::vector<foundation::ObserverToken> tokens;
    for (const char* name :
         {NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH, NOTI_LOGOUT_ACTION})
        tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
            name, [&heard, name](const foundation::Notification&) { heard.push_back(name); }));
    ui::test::tap(ui::test::findByText("退出登录"));
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("退出"));
    ASSERT_TRUE(waitFor([] { return ui::test::find<ZJIntroMainView>() != nullptr && !tabsShown(); }));
    EXPECT_EQ(heard, (std::vector<std::string>{NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH,
                                               NOTI_LOGOUT_ACTION}));
    EXPECT_FALSE(SessionStore::isSignedIn());
    EXPECT_FALSE(SessionStore::accessToken());

    // The new password is the one that signs in now.
    logIn(kTeacherPhone, kNewPassword);
    EXPECT_TRUE(SessionStore::isSignedIn());
}

TEST_F(MeEndToEndTest, TheTeacherChangesTheNicknameInTheProfileEditorAndSeesItOnTheMePage) {
    launch();
    logIn(kTeacherPhone, kPassword);
    ASSERT_TRUE(ui::test::tapTab(2));
    auto page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->teacher() && idle(); }));

    page->didClickTopImageView();
    std::shared_ptr<GGModifyProfileViewController> editor;
    ASSERT_TRUE(waitFor([&] {
        editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(ui::test::visibleViewController());
        return editor && idle();
    }));
    EXPECT_TRUE(ui::test::isTextShown("资料编辑"));
    ui::test::tap(editor->outlets().teacherNickNameButton.lock());
    settle();
    auto box = editor->nicknameView();
    ASSERT_TRUE(box);
    box->inputTextField()->setText("");
    ASSERT_TRUE(ui::test::typeText(*box->inputTextField(), "春风老师"));
    ui::test::tap(box->confirmBtn());
    ASSERT_TRUE(waitFor([] {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last && last->text == "昵称设置成功!";
    })) << ::testing::PrintToString(ui::test::shownTexts());

    ui::test::tapBarButtonItem(editor->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == page && idle(); }));
    ASSERT_TRUE(waitFor([] { return ui::test::isTextShown("春风老师"); }))
        << ::testing::PrintToString(ui::test::shownTexts());
}

}  // namespace
