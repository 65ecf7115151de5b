// The ask screen: publishing a question (only its text goes), the refusal that keeps the
// text, leaving with a draft, and the teacher choice.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "campus/GGTiWenViewController.h"
#include "campus/GGVipTeacherViewController.h"
#include "core/NotificationNames.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using namespace campus_test;

constexpr const char* kAsk = "/question/ask.do";

class GGTiWenViewControllerTest : public FeedTest {
  protected:
    // A plain root screen lies under the ask screen, so leaving shows up as root being on top
    // again and staying as ask being on top.
    void openAsk() {
        root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        ask = ui::make<GGTiWenViewController>();
        push(nav, ask);
    }
    // n counts all the questions sent in the test. Waiting for the network to fall idle as well
    // means the reply has come in before the prompt or the stack is checked.
    void waitForAsk(std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] { return server.requestsTo(kAsk).size() >= n; }));
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<GGTiWenViewController> ask;
};

TEST_F(GGTiWenViewControllerTest, PublishesOnlyTheTextAndKeepsItWhenRefused) {
    signIn(kParent);
    int calls = 0;
    // The reply depends on the call: the first question is refused and later ones are accepted, so
    // one test can follow the same text through both outcomes.
    server.on("POST", kAsk, [&](const RecordedRequest&) {
        ++calls;
        if (calls == 1) return StubReply::json(parseJson(R"({"code":"10001","desc":"问题太短"})"));
        return StubReply::json(parseJson(R"({"code":"00000"})"));
    });
    openAsk();
    EXPECT_EQ(ask->navigationItem()->title(), "提问");
    // With no text the screen answers by itself with a prompt, and the empty request list shows
    // that nothing was sent.
    ask->publishAction();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入内容");
    EXPECT_TRUE(server.requestsTo(kAsk).empty());

    // A designated teacher is shown but not sent.
    ask->checkButtonAction();
    settle();
    auto choice = std::dynamic_pointer_cast<GGVipTeacherViewController>(nav->topViewController());
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->tableView()->numberOfRowsInSection(0), 8);
    // Picking any row returns to the ask screen with the name filled in and the check button
    // selected. That state has to be set before publishing, or the body check below would prove
    // nothing about the teacher.
    ASSERT_TRUE(ui::test::selectRow(*choice->tableView(), {0, 5}));
    settle();
    EXPECT_EQ(nav->topViewController(), ask);
    EXPECT_EQ(ask->nameLabel()->text(), GGVipTeacherViewController::kSampleTeacher);
    EXPECT_TRUE(ask->checkButton()->isSelected());

    ASSERT_TRUE(ui::test::typeText(*ask->contentTextView(), " "));
    ask->publishAction();
    waitForAsk(1);
    // The whole JSON body is compared, not just its content field, so a teacher or other extra key
    // would fail here. The single space must arrive untrimmed.
    EXPECT_EQ(server.requestsTo(kAsk)[0].json, (Value{{"content", " "}})) << "spaces are text; only the text goes";
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "问题太短");
    EXPECT_EQ(nav->topViewController(), ask);
    EXPECT_EQ(ask->contentTextView()->text(), " ");

    int refreshes = 0;
    // Observed only from here on, so the count of one belongs to the accepted question.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_REFRESH_ASK, [&](const foundation::Notification&) { ++refreshes; });
    // Nothing is typed again: the refused text is still in the field and is sent a second time.
    ask->publishAction();
    waitForAsk(2);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGTiWenViewControllerTest, LeavingWithTextAsksFirst) {
    signIn(kParent);
    openAsk();
    ASSERT_TRUE(ui::test::typeText(*ask->contentTextView(), "孩子挑食怎么办"));
    // With text in the field the back button only raises the alert, and the screen goes when the
    // alert's exit button is pressed.
    ask->backBtnAction(nullptr);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "当前有内容在编辑，是否要退出?");
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_EQ(nav->topViewController(), ask);
    // Cancelling does not count as an answer for next time: the second attempt has to raise the
    // alert again before the exit button can be pressed.
    ask->backBtnAction(nullptr);
    ASSERT_TRUE(ui::test::pressAlertButton("退出"));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

}  // namespace
