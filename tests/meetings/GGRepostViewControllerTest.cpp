// The ask composer opened from a theme's "+我要提问": what it sends, when it closes and how
// the meeting detail takes the new question.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGRepostViewController.h"
#include "net/NetworkActivity.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "ui/test/KeyDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Builds a theme reply with questions numbered from 1: themeWith(2) holds q1 and q2, and
// themeWith(0) an empty array.
std::string themeWith(int questions) {
    std::string q;
    for (int i = 1; i <= questions; ++i)
        q += fmt::format(R"({}{{"id":"q{}","content":"问题{}","amountAsker":1}})", i > 1 ? "," : "", i, i);
    return fmt::format(R"({{"code":"00000","theme":{{"id":"t1","content":"内容","canInteracts":1,"questions":[{}]}}}})",
                       q);
}

class GGRepostViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    // Only the meeting reply is fixed here. The theme reply depends on how many questions a test
    // wants, so openComposer() registers it.
    GGRepostViewControllerTest() {
        signIn("p1", 0, "李妈妈");
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"m1",
            "canInteracts":"1","isRead":1,"user":{"uId":"u9","name":"王老师","role":5},
            "themes":[{"id":"t1","content":"内容"}]}})")));
    }

    // The detail of a one-theme meeting with `questions` questions, and its composer open.
    std::shared_ptr<GGRepostViewController> openComposer(int questions) {
        // Registered before the detail is pushed, because showing the detail is what starts the
        // requests.
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeWith(questions))));
        auto topic = std::make_shared<GGTopicItem>();
        topic->topicId = Value("m1");
        detail = ui::make<GGMeetingDetailViewController>();
        detail->setTopic(topic);
        push(nav, detail);
        // With no questions the size already matches before a reply has come, so the request count
        // is needed too: the meeting and its theme make two.
        pump([&] { return detail->allQuestions()->size() == static_cast<std::size_t>(questions) && requests() >= 2; });
        EXPECT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        auto header = detail->tableView()->headerViewForSection(0);
        EXPECT_TRUE(header);
        // The checks in this helper are EXPECTs with a null return, as ASSERT cannot be used in a
        // function that returns a value. Callers must therefore test the pointer they get.
        auto ask = header ? ui::test::findByText("+我要提问", header) : nullptr;
        EXPECT_TRUE(ask);
        if (!ask) return nullptr;
        ui::test::tap(ask);
        settle();
        // The composer is presented inside a navigation of its own, so it has to be taken from the
        // top of that navigation.
        auto presented = std::dynamic_pointer_cast<ui::NavigationController>(nav->presentedViewController());
        EXPECT_TRUE(presented);
        return presented ? std::dynamic_pointer_cast<GGRepostViewController>(presented->topViewController()) : nullptr;
    }
    std::size_t requests() { return server.requestCount(); }
    // Empty text skips the typing and goes straight to the send action, which is how the refusal
    // of an empty question is reached.
    void send(GGRepostViewController& composer, const std::string& text) {
        if (!text.empty()) {
            ASSERT_TRUE(ui::test::typeText(*composer.contentTextView(), text));
        }
        composer.onClickRight();
        settle();
    }
    // Waits until the ask is the last request in the log, which lets a test read its body from
    // requests().back(). The idle network and settle() then leave time for the prompt and the
    // closing.
    void waitForAsk() {
        ASSERT_TRUE(
            pump([&] { return !server.requests().empty() && server.requests().back().path == "/theme/ask.do"; }));
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }

    // The screen under the composer, kept so that tests can see what a sent question changes in
    // it.
    std::shared_ptr<GGMeetingDetailViewController> detail;
};

TEST_F(GGRepostViewControllerTest, OpensForTheThemeWithTheSignedInAsker) {
    auto composer = openComposer(0);
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->theme(), detail->theme());
    ASSERT_TRUE(composer->askerUser());
    EXPECT_EQ(composer->askerUser()->userId.description(), "p1");
    EXPECT_TRUE(composer->contentTextView()->isFirstResponder());
    snapshot("ask_composer");
}

TEST_F(GGRepostViewControllerTest, ATapOnTheTextStartsEditingAgainAfterATapBesideItEndedIt) {
    auto composer = openComposer(0);
    ASSERT_TRUE(composer);
    const auto& text = composer->contentTextView();
    ASSERT_TRUE(text->isFirstResponder());
    // The box is taken out of the text view's own coordinates, because tapAt() gets a bare point
    // with no view to relate it to.
    const ui::Rect box = text->convertRectToView(text->bounds(), nullptr);
    // 20 below the lower edge is outside the text and must end the editing; 10 above the same
    // edge, used next, is inside and must start it again.
    ui::test::tapAt(ui::Point{box.midX(), box.maxY() + 20});
    ASSERT_FALSE(text->isFirstResponder());
    ui::test::tapAt(ui::Point{box.midX(), box.maxY() - 10});
    EXPECT_TRUE(text->isFirstResponder());
}

TEST_F(GGRepostViewControllerTest, EmptyTextIsRefusedAndARefusalKeepsTheComposerOpen) {
    auto composer = openComposer(0);
    ASSERT_TRUE(composer);
    // The log already holds the requests that opened the detail, so the test compares with this
    // count and not with zero.
    const auto before = requests();
    send(*composer, "");
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入问题内容");
    EXPECT_EQ(requests(), before);

    // A reply with another code than "00000" is a refusal, and its desc is what the prompt must
    // show.
    server.on("POST", "/theme/ask.do", StubReply::json(parseJson(R"({"code":"30004","desc":"提问太频繁"})")));
    send(*composer, "孩子作业太多怎么办？");
    waitForAsk();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "提问太频繁");
    EXPECT_TRUE(nav->presentedViewController());
    // The typed text has to outlive a refusal, or the parent would need to write the question
    // again.
    EXPECT_EQ(composer->contentTextView()->text(), "孩子作业太多怎么办？");
}

// Where a new question goes in the detail: shown at once while fewer than three are shown.
TEST_F(GGRepostViewControllerTest, TheNewQuestionJoinsTheDetailAndTheComposerCloses) {
    // These are the two sides of the limit of three. With 2 shown the new question becomes the
    // third; with 3 it joins only the full list.
    for (int questions : {2, 3}) {
        SCOPED_TRACE(questions);
        // openComposer() waits for two requests in the log, so the log must be empty for the
        // second round to wait for its own.
        server.clearRequests();
        auto composer = openComposer(questions);
        ASSERT_TRUE(composer);
        server.on("POST", "/theme/ask.do",
                  StubReply::json(
                      parseJson(R"({"code":"00000","question":{"id":"q9","content":"新问题","amountAsker":1}})")));
        // The leading spaces are there on purpose: the text is expected to be sent just as typed,
        // untrimmed.
        send(*composer, "  新问题");
        waitForAsk();
        const auto sent = server.requests().back().json;
        EXPECT_EQ(sent["content"].description(), "  新问题");
        EXPECT_EQ(sent["themeId"].description(), "t1");
        EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "留言成功");
        EXPECT_FALSE(nav->presentedViewController());
        ASSERT_EQ(detail->allQuestions()->size(), static_cast<std::size_t>(questions + 1));
        // A new question goes to the end of the full list.
        auto added = detail->allQuestions()->back();
        EXPECT_EQ(added->questionId.description(), "q9");
        // The reply names no askers, so the single entry p1 must have been added from the
        // signed-in user.
        ASSERT_EQ(added->alsoAskers()->size(), 1u);
        EXPECT_EQ(added->alsoAskers()->front()->userId.description(), "p1");
        // It is three in both rounds: 2 + 1 in the first, and still 3 of the 4 questions in the
        // second.
        EXPECT_EQ(detail->quesions()->size(), 3u);
        EXPECT_TRUE(detail->showLoadmore());
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGRepostViewControllerTest, SuccessWithoutAQuestionStillCloses) {
    auto composer = openComposer(0);
    ASSERT_TRUE(composer);
    // A success code with no question in it: there is nothing to add to the detail, but the
    // question was accepted, so the prompt and the closing must come all the same.
    server.on("POST", "/theme/ask.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    send(*composer, "问题");
    waitForAsk();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "留言成功");
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_TRUE(detail->allQuestions()->empty());
}

// Escape and Alt+Left leave the composer as its 取消 does: it closes with nothing sent, and
// only it; the detail under it stays.
TEST_F(GGRepostViewControllerTest, EscapeAndAltLeftCloseTheComposerAsItsCancelDoes) {
    // The two keys are plain function pointers, so one body checks both, each with a freshly
    // opened composer.
    for (bool (*press)() : {ui::test::pressEscape, ui::test::pressBackKey}) {
        auto composer = openComposer(0);
        ASSERT_TRUE(composer);
        // There is text in the composer, so closing has something unsent to drop; an empty one
        // would prove less.
        ASSERT_TRUE(ui::test::typeText(*composer->contentTextView(), "问题"));
        const auto before = requests();
        EXPECT_TRUE(press());
        settle();
        EXPECT_FALSE(nav->presentedViewController());
        // One key press may close one level only. If it also reached the navigation below, the
        // detail would be popped.
        EXPECT_EQ(nav->topViewController(), detail);
        EXPECT_EQ(requests(), before);
        nav->popToRootViewController(false);
        settle();
    }
}

}  // namespace
