// The me tab against the real sample server: the demo teacher signs in, opens the me tab
// and sees the own page, reads the notices, changes the password, logs out to the landing
// view and signs in again with the new password.
#include <gtest/gtest.h>

#include "Server.h"
#include "campus/GGCircleViewController.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/NotificationCenter.h"
#include "kit/QVTabBarController.h"
#include "me/GGChangePassWordViewController.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "me/GGSetupViewController.h"
#include "services/FeedbackViewController.h"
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
#include "ui/TextView.h"
#include "ui/WebView.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/WebViewScreen.h"

namespace {

// The same values as kDemoTeacherPhone and kDemoPassword in the fixture's header; a change to the
// seeded account has to reach both places.
constexpr const char* kMeEndToEndTeacherPhone = "13800000003";
constexpr const char* kMeEndToEndPassword = "demo1234";
// Typed into the change form and then used for the second login, so it has to differ from the old
// password for that login to prove anything.
constexpr const char* kNewPassword = "fresh5678";

class MeEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // Hides the base version and adds the wait for the tabs, so it suits just logins that should
    // succeed. If the base steps fail, they return here and the wait still runs, adding its own
    // failure.
    void logIn(const std::string& phone, const std::string& password) {
        EndToEndTest::logIn(phone, password);
        ASSERT_TRUE(waitFor(tabsShown)) << ::testing::PrintToString(ui::test::shownTexts());
    }
    // Signed in as the teacher `phone`: her own page on the me tab, then the profile editor
    // its picture opens, both loaded.
    void openProfileEditor(const std::string& phone, std::shared_ptr<GGMyViewController>& page,
                           std::shared_ptr<GGModifyProfileViewController>& editor) {
        // The two screens come back through reference parameters because ASSERT needs a void
        // function. Callers wrap this in ASSERT_NO_FATAL_FAILURE, or they would go on with null
        // pointers.
        launch();
        ASSERT_NO_FATAL_FAILURE(logIn(phone, kMeEndToEndPassword));
        ASSERT_TRUE(ui::test::tapTab(2));
        // Read straight after the tap, with no wait: the tab's screen has to be there at once,
        // while its data is waited for below.
        page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
        ASSERT_TRUE(page);
        ASSERT_TRUE(waitFor([&] { return page->teacher() && idle(); }));
        page->didClickTopImageView();
        // `editor` is set anew on each round and stays null while another screen is on top; the
        // null check keeps idle() from being taken for the editor's own state too early.
        ASSERT_TRUE(waitFor([&] {
            editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(ui::test::visibleViewController());
            return editor && idle();
        }));
    }
};

// One long road in which each step starts on the screen the last one left. The password is changed
// while signed in, the logout ends that session, and the closing login shows that the server kept
// the new password.
TEST_F(MeEndToEndTest, TheTeacherReadsTheNoticesChangesThePasswordAndLogsOut) {
    launch();
    logIn(kMeEndToEndTeacherPhone, kMeEndToEndPassword);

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
    // The list has to be on top, filled and without a spinner; an empty list keeps the wait going,
    // so the teacher's seeded notices are a precondition.
    ASSERT_TRUE(waitFor([] {
        auto list = std::dynamic_pointer_cast<GGMessageViewController>(ui::test::visibleViewController());
        return list && !list->messages().empty() && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(ui::test::isTextShown("对您说"));
    ui::test::tapBarButtonItem(ui::test::visibleViewController()->navigationItem()->leftBarButtonItem());
    // Compares pointers: going back must reveal the very page opened before, not a new one of the
    // same type.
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
    ASSERT_TRUE(ui::test::typeText(*change->oldPassWordTextField(), kMeEndToEndPassword));
    ASSERT_TRUE(ui::test::typeText(*change->nPassWordTextField(), kNewPassword));
    change->onClickRight();
    // Coming back to the settings is the sign that the change went through. The session must
    // outlive it: a password change ends the teacher's other sessions, not the one that made it.
    ASSERT_TRUE(waitFor([] {
        return std::dynamic_pointer_cast<GGSetupViewController>(ui::test::visibleViewController()) != nullptr;
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_TRUE(SessionStore::isSignedIn());

    // Log out: the four notifications in order, then the landing view.
    std::vector<std::string> heard;
    // Declared after `heard`, so the tokens are destroyed before the vector the observers write
    // to.
    std::vector<foundation::ObserverToken> tokens;
    // The observers are added just before the logout, so notifications posted earlier are not
    // counted. Each one copies its `name`, since the loop variable is gone when the notification
    // arrives, and shares `heard`, which gathers all four in one order.
    for (const char* name :
         {NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH, NOTI_LOGOUT_ACTION})
        tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
            name, [&heard, name](const foundation::Notification&) { heard.push_back(name); }));
    ui::test::tap(ui::test::findByText("退出登录"));
    // Lets the confirming alert come up before its button is pressed.
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("退出"));
    ASSERT_TRUE(waitFor([] { return ui::test::find<ZJIntroMainView>() != nullptr && !tabsShown(); }));
    // Compares whole vectors, so a missing, repeated or swapped notification fails, not just an
    // absent one.
    EXPECT_EQ(heard, (std::vector<std::string>{NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH,
                                               NOTI_LOGOUT_ACTION}));
    EXPECT_FALSE(SessionStore::isSignedIn());
    EXPECT_FALSE(SessionStore::accessToken());

    // The new password is the one that signs in now.
    logIn(kMeEndToEndTeacherPhone, kNewPassword);
    // logIn() has already waited for the tabs; this checks that the session is stored as well.
    EXPECT_TRUE(SessionStore::isSignedIn());
}

// Follows a new nickname from the editor's input box through the success prompt to the me page,
// which has to show it without a new login.
TEST_F(MeEndToEndTest, TheTeacherChangesTheNicknameInTheProfileEditorAndSeesItOnTheMePage) {
    std::shared_ptr<GGMyViewController> page;
    std::shared_ptr<GGModifyProfileViewController> editor;
    ASSERT_NO_FATAL_FAILURE(openProfileEditor(kMeEndToEndTeacherPhone, page, editor));
    EXPECT_TRUE(ui::test::isTextShown("资料编辑"));
    ui::test::tap(editor->outlets().teacherNickNameButton.lock());
    settle();
    // Read after the tap has settled, and checked for null before its text field is used.
    auto box = editor->nicknameView();
    ASSERT_TRUE(box);
    // Emptied first, so nothing of the present nickname can end up in the new one.
    box->inputTextField()->setText("");
    ASSERT_TRUE(ui::test::typeText(*box->inputTextField(), "春风老师"));
    ui::test::tap(box->confirmBtn());
    // No prompt may have been shown yet, so the pointer is checked before its text is read.
    ASSERT_TRUE(waitFor([] {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last && last->text == "昵称设置成功!";
    })) << ::testing::PrintToString(ui::test::shownTexts());

    ui::test::tapBarButtonItem(editor->navigationItem()->leftBarButtonItem());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == page && idle(); }));
    // A wait of its own, because the page can be visible and idle before the new name is on it.
    ASSERT_TRUE(waitFor([] { return ui::test::isTextShown("春风老师"); }))
        << ::testing::PrintToString(ui::test::shownTexts());
}

// Uses another demo account, which shares the demo password. The campus checks at the end depend
// on the class confirmed in the middle, so the order of the steps matters.
TEST_F(MeEndToEndTest, TheCounsellorConfirmsTheTeachersWaitingClassAndLeavesTheEditorUnasked) {
    std::shared_ptr<GGMyViewController> page;
    std::shared_ptr<GGModifyProfileViewController> editor;
    ASSERT_NO_FATAL_FAILURE(openProfileEditor("13800000005", page, editor));

    // The teacher's class that waits for the school, with its head teacher's phone; back on
    // the editor, the confirmed class is listed once the user is reloaded.
    ASSERT_NO_FATAL_FAILURE(confirmWaitingClass(editor));

    // She leaves without being asked for a class of her own.
    ui::test::tapBarButtonItem(editor->navigationItem()->leftBarButtonItem());
    // Waits for the page itself; being held on the editor would fail here, and an alert lying over
    // the page fails on the next line.
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == page; }));
    EXPECT_EQ(ui::test::topAlert(), nullptr);

    // Her campus has no feed of her own; with the class she confirmed, no placeholder asks
    // her to join one, and the empty tab says what she does here.
    ASSERT_TRUE(ui::test::tapTab(0));
    std::shared_ptr<GGCircleViewController> campus;
    // The checks below are mostly that something is absent, which a screen still loading could
    // pass by chance, so the spinner has to be gone first.
    ASSERT_TRUE(waitFor([&] {
        campus = std::dynamic_pointer_cast<GGCircleViewController>(ui::test::visibleViewController());
        return campus && idle();
    })) << ::testing::PrintToString(ui::test::shownTexts());
    EXPECT_FALSE(campus->statusType());
    EXPECT_EQ(campus->titleLabel()->text(), "");
    // Holds both when the placeholder was never created and when it exists but is in no view.
    EXPECT_FALSE(campus->noneClassView() && campus->noneClassView()->superview());
    EXPECT_FALSE(ui::test::isTextShown(GGCircleViewController::kNoClassStaffText));
    EXPECT_TRUE(ui::test::isTextShown(GGCircleViewController::kCounsellorCampusText))
        << ::testing::PrintToString(ui::test::shownTexts());
}

// Visits two screens from the settings: the terms, which are pushed and left by the back button,
// and the feedback, which is presented and closed in three ways: by its button, by Escape and by
// sending.
TEST_F(MeEndToEndTest, TheSettingsShowTheTermsPageAndTheFeedbackScreenThatAlwaysLetsGo) {
    launch();
    logIn(kMeEndToEndTeacherPhone, kMeEndToEndPassword);
    ASSERT_TRUE(ui::test::tapTab(2));
    auto page = std::dynamic_pointer_cast<GGMyViewController>(ui::test::visibleViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->teacher() && idle(); }));
    page->pushSetupController();
    ASSERT_TRUE(waitFor([] { return ui::test::findByText("使用条款") != nullptr; }));
    // Kept so that the way back from the terms can be checked against this same screen.
    auto setup = ui::test::visibleViewController();

    // The terms, as the sample server serves them.
    ui::test::tap(ui::test::findByText("使用条款"));
    std::shared_ptr<widgets::WebViewScreen> terms;
    // Each check guards the next: first the screen, then its web view, then the end of loading,
    // after which the title can be read.
    ASSERT_TRUE(waitFor([&] {
        terms = std::dynamic_pointer_cast<widgets::WebViewScreen>(ui::test::visibleViewController());
        return terms && terms->webView() && !terms->webView()->isLoading();
    }));
    EXPECT_EQ(terms->webView()->pageTitle(), "服务条款");
    settle();
    snapshot("settings_terms_page");
    ASSERT_TRUE(ui::test::tapBackButton());
    ASSERT_TRUE(waitFor([&] { return ui::test::visibleViewController() == setup; }));

    // Returns the screen, so it has to use EXPECT; when the screen never comes the result is null,
    // and callers assert on it.
    auto openFeedback = [&] {
        ui::test::tap(ui::test::findByText("意见反馈"));
        std::shared_ptr<services::FeedbackViewController> feedback;
        EXPECT_TRUE(waitFor([&] {
            feedback = std::dynamic_pointer_cast<services::FeedbackViewController>(ui::test::topPresentedController());
            return feedback != nullptr;
        }));
        settle();
        return feedback;
    };
    // True as well when nothing is presented at all, since casting a null pointer gives null.
    auto closed = [&] {
        return waitFor([] {
            return !std::dynamic_pointer_cast<services::FeedbackViewController>(ui::test::topPresentedController());
        });
    };

    // Left by the close button, and by the Escape key.
    auto feedback = openFeedback();
    ASSERT_TRUE(feedback);
    EXPECT_TRUE(ui::test::isTextShown("意见反馈"));
    EXPECT_FALSE(feedback->sendItem()->isEnabled()) << "nothing to send yet";
    snapshot("settings_feedback_screen");
    ui::test::tapBarButtonItem(feedback->closeItem());
    EXPECT_TRUE(closed());
    // Opened again so that Escape has a screen to close; the assertion keeps the key from being
    // tried on nothing.
    ASSERT_TRUE(openFeedback());
    EXPECT_TRUE(ui::test::pressEscape());
    EXPECT_TRUE(closed());

    // Sent: kept in the outbox, thanked, then closed.
    feedback = openFeedback();
    ASSERT_TRUE(feedback);
    // Three spaces make the text non-empty yet must leave the send button disabled.
    ASSERT_TRUE(ui::test::typeText(*feedback->textView(), "   "));
    EXPECT_FALSE(feedback->sendItem()->isEnabled()) << "blanks are not feedback";
    ASSERT_TRUE(ui::test::typeText(*feedback->textView(), "希望能按班级筛选通知"));
    // The contact is looked for in the outbox below, so the two numbers have to stay the same.
    ASSERT_TRUE(ui::test::typeText(*feedback->contactField(), "13800000003"));
    EXPECT_TRUE(feedback->sendItem()->isEnabled());
    ui::test::tapBarButtonItem(feedback->sendItem());
    // Checked straight after the tap, without a wait, and asserted so that the prompt is known to
    // exist before its label is read.
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    EXPECT_EQ(widgets::ProgressPrompt::appPrompt()->labelText(), "感谢您的反馈");
    EXPECT_TRUE(std::dynamic_pointer_cast<services::FeedbackViewController>(ui::test::topPresentedController()))
        << "the thanks show before it closes";
    // The screen was still up a moment ago; it closes once the time for the thanks has passed.
    advance(services::FeedbackViewController::kThanksSeconds);
    EXPECT_TRUE(closed());
    // A missing file reads as an empty string, so the searches for the sent text and fields fail
    // instead of the read. They also give the last check its worth, as an empty outbox would hold
    // no key either.
    const std::string outbox = foundation::readFile(services::FeedbackViewController::outboxFile()).value_or("");
    EXPECT_NE(outbox.find("希望能按班级筛选通知"), std::string::npos);
    // Matches the contact as written with no space after the colon, so a change in how the JSON is
    // spaced would fail here.
    EXPECT_NE(outbox.find("\"contact\":\"13800000003\""), std::string::npos);
    EXPECT_NE(outbox.find("\"version\""), std::string::npos);
    EXPECT_NE(outbox.find("\"appKeySha256\""), std::string::npos);
    // The field named in the line above has to be present while the configured key appears nowhere
    // in the file.
    EXPECT_EQ(outbox.find(foundation::Config::analyticsKey()), std::string::npos) << "the key itself never is";
}

}  // namespace
