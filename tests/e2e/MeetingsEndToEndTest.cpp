// The real client against the real sample server: a parent opens the running meeting of
// her class, signs in to it, opens a theme and joins its discussion; a class teacher
// composes a meeting from a ready-made subject, publishes it and opens it.
#include <gtest/gtest.h>

#include "Server.h"
#include "core/GGTopicItem.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/QVNavigationController.h"
#include "meetings/GGMeetingCell.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGPostMeetingViewController.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "net/HttpClient.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroViewController.h"
#include "shell/ZJLaunchProgress.h"
#include "tests/e2e/EndToEndFixture.h"
#include "tests/support/ScreenFixture.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/NavigationController.h"
#include "ui/TableViewCell.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;

constexpr const char* kParentPhone = "13900000003";  // 陈妈妈, of 初一(3)班
constexpr const char* kMeetingsEndToEndPassword = "demo1234";

// Runs each test with a stored session already in place, so the scenarios begin on the tabs and
// not at the login form.
class MeetingsEndToEndTest : public tolvane::test::EndToEndTest {
  protected:
    // Signed in as the parent from an earlier run, then launched onto the tabs.
    void launchSignedIn(const char* phone = kParentPhone) {
        // The sign-in goes to the server directly, before the client is launched. Its reply is
        // stored the way a finished login would leave it, so launch() finds a session waiting.
        Value reply =
            call("POST", "user/login.do",
                 Value{{"phone", phone}, {"password", kMeetingsEndToEndPassword}, {"imei", "e2e"}, {"source", 1}});
        ASSERT_TRUE(SessionStore::storeSignIn(reply));
        // The running version is written under this key before launch(), because a start that is
        // to reach the tabs reads its state from what is stored by then.
        foundation::UserDefaults::standard().setObject(SessionStore::kNewVersionTasteKey,
                                                       foundation::Config::version());
        launch();
    }
};

TEST_F(MeetingsEndToEndTest, AParentOpensHerMeetingSignsInAndJoinsTheDiscussion) {
    launchSignedIn();
    Value meetings = call("GET", "pm/list.do", Value(foundation::Dictionary{}));
    // Guards the index 0 on the next line: without a running meeting there is no id to open.
    ASSERT_GT(meetings["PMStatus"].count(), 0u) << meetings.description();
    const Value meetingId = meetings["PMStatus"][0]["id"];

    // The campus banner's road: a bare record with the id.
    auto topic = std::make_shared<GGTopicItem>();
    // Only the id and a loading text are filled in. Whatever title, themes or sign-in state the
    // screen shows later must therefore have come from the server.
    topic->topicId = meetingId;
    topic->topicContent = Value(GGMeetingDetailViewController::kLoadingText);
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    auto nav = ZJLaunchProgress::sharedInstance()->zjIntroNavigationController();
    nav->pushViewController(detail, true);
    // The kind of detail is known only once the meeting has loaded, so this wait has to come
    // before the labels and rows are read. Several themes give the list, here three rows; the
    // teacher's test below covers the single theme.
    ASSERT_TRUE(waitFor([&] { return detail->meetingDetailType() == GGMeetingDetailViewController::kThemeList; }));
    EXPECT_EQ(detail->outlets().meetingSubTitleLabel.lock()->text(), "初一(3)班期中家长会");
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), 3);

    auto sign = detail->outlets().siginButton.lock();
    // The button must start unselected. Otherwise the wait after the tap would be satisfied at
    // once and prove nothing about the sign-in.
    ASSERT_FALSE(sign->isSelected());
    ui::test::tap(sign);
    ASSERT_TRUE(waitFor([&] { return sign->isSelected(); }));
    // The title carries a count after the words for signed in, so the expected 2 depends on the
    // demo data of a freshly started server.
    EXPECT_EQ(sign->currentTitle(), "已签到2");

    std::shared_ptr<ui::View> row = detail->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0});
    ui::test::tap(row);
    std::shared_ptr<GGMeetingDetailViewController> theme;
    // A theme opens in the same class as the meeting, so the cast alone would already succeed on
    // the meeting screen. Comparing with detail tells the two apart, and the non-empty comments
    // show that the first page has arrived. The lambda writes to the outer pointer, which keeps
    // the found screen for the steps below.
    ASSERT_TRUE(waitFor([&] {
        theme = std::dynamic_pointer_cast<GGMeetingDetailViewController>(nav->topViewController());
        return theme && theme != detail && !theme->comments()->empty();
    }));
    // Taken before the reply is sent, so that the last check can show that the list grew.
    const std::size_t before = theme->comments()->size();
    auto box = theme->textView();
    ASSERT_TRUE(box);
    // The text goes into the inner text view, the part of the box that takes input. settle() then
    // lets the resulting updates run before the send button is tapped.
    ASSERT_TRUE(ui::test::typeText(*box->internalTextView(), "我会准时参加。"));
    settle();
    ui::test::tap(theme->outlets().sendButton.lock());
    // The first page was full: the reply waits for the next page, and the server has it.
    ASSERT_TRUE(waitFor([&] { return box->text().empty(); }));
    // Asks the server itself, past the screen, so the count shows what was stored and not what the
    // client assumes.
    Value page = call("GET", "theme/get.do", Value{{"themeId", theme->theme()->themeId}});
    // The screen still holds the count it loaded before the reply: if that was 20, the server must
    // now answer 21.
    EXPECT_EQ(page["theme"]["amountReply"].intValue(), theme->theme()->amountReply.intValue() + 1);
    // Calls the table's load-more callback directly in place of a drag. The new reply is expected
    // at the back of the list, so the wait looks at the last comment only, after checking that
    // there is one.
    theme->pullingTableViewDidStartLoading(*theme->tableView());
    ASSERT_TRUE(waitFor([&] {
        return !theme->comments()->empty() && theme->comments()->back()->replyContent == Value("我会准时参加。");
    }));
    EXPECT_GT(theme->comments()->size(), before);
}

TEST_F(MeetingsEndToEndTest, ATeacherPublishesAMeetingFromASubjectAndOpensIt) {
    launchSignedIn("13800000002");  // 王老师, class teacher of 初一(3)班
    auto nav = ZJLaunchProgress::sharedInstance()->zjIntroNavigationController();
    auto chooser = ui::make<GGSelectMeetingViewController>();
    // The chooser gets a navigation controller of its own, so the composer is pushed inside the
    // modal. That is why the wait further down looks at the top of modal and not of nav.
    auto modal = ui::make<QVNavigationController>(chooser);
    nav->presentViewController(modal, true);
    ASSERT_TRUE(waitFor([&] { return !chooser->meetings()->empty(); }));
    auto row = std::dynamic_pointer_cast<GGMeetingCell>(chooser->tableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(row);
    // Kept for two later checks: the composer starts with this text as its title, and the
    // published meeting carries it as the title of its theme.
    const std::string subject = row->meetingTitleLabel()->text();
    ui::test::tap(row->addButton());
    std::shared_ptr<GGPostMeetingViewController> composer;
    ASSERT_TRUE(waitFor([&] {
        composer = std::dynamic_pointer_cast<GGPostMeetingViewController>(modal->topViewController());
        return composer != nullptr;
    }));
    auto title = composer->outlets().titleTextField.lock();
    EXPECT_EQ(title->text(), subject);
    // Replacing the prefilled title makes the meeting title and the theme title differ, so the
    // checks at the end can't confuse one with the other.
    title->setText("");
    ASSERT_TRUE(ui::test::typeText(*title, "期末家长会"));
    ASSERT_TRUE(ui::test::typeText(*composer->outlets().contentTextView.lock(), "请各位家长准时参加。"));

    std::shared_ptr<GGTopicItem> published;
    // Observes before publishing, so the notification can't be missed. The callback writes into a
    // local by reference, so it must not run after this test has returned; published is declared
    // first and outlives token.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_SUCCEES_POST_TOPIC,
        [&](const foundation::Notification& n) { published = n.userInfo["TOPIC"].as<GGTopicItem>(); });
    composer->onClickRight();
    // Both conditions are needed: the record gives the id to open, and the modal must be gone
    // before the next screen is pushed on the controller beneath it.
    ASSERT_TRUE(waitFor([&] { return published && !nav->presentedViewController(); }));
    EXPECT_EQ(published->topicTitle.description(), "期末家长会");

    auto topic = std::make_shared<GGTopicItem>();
    // Copies only the id into a fresh record. The title seen below can then come only from
    // loading, not from the object the composer handed over.
    topic->topicId = published->topicId;
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    nav->pushViewController(detail, true);
    // Reads the topic from the screen on each poll, with a null check first, since loading may
    // replace the record that was passed in.
    ASSERT_TRUE(waitFor([&] { return detail->topic() && detail->topic()->topicTitle == Value("期末家长会"); }));
    // One theme: shown inline, loaded by its id.
    EXPECT_EQ(detail->meetingDetailType(), GGMeetingDetailViewController::kSingleTheme);
    // The theme needs a wait of its own, because it is loaded by its id after the meeting has
    // named it.
    ASSERT_TRUE(waitFor([&] { return detail->theme() && detail->theme()->themeTitle == Value(subject); }));
}

}  // namespace
