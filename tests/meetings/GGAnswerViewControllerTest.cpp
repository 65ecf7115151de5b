// The answer composer as staff use it: opened from a question with the earlier answer, the
// 200-character limit with its counter, and going back only once the answer was taken.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGQuestionItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Strings.h"
#include "foundation/UserDefaults.h"
#include "meetings/GGAnswerViewController.h"
#include "meetings/GGQuestionDetailViewController.h"
#include "net/NetworkActivity.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Drives the answer composer on a real navigation stack against a stubbed server. The fixture
// signs in a staff member, and open() builds a composer, fills it, pushes it and keeps it in a
// member that count() and box() read, so open() has to come first. The limit is tested by calling
// the text view's delegate method directly. The sending tests press the right button and then wait
// twice, once for the request to arrive and once for network activity to end, before they look at
// the prompt and at the top screen.
std::string repeat(const std::string& unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

// The composer member is a strong reference that lasts until the next open() or an explicit reset,
// so popping the screen alone does not destroy it. The outlets are weak, which is why both helpers
// lock them on each use.
class GGAnswerViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    GGAnswerViewControllerTest() { signIn("u9", 5, "王老师"); }
    // The question id and the starting text are set before the push, so the screen has both when
    // it first shows.
    std::shared_ptr<GGAnswerViewController> open(const std::string& start) {
        composer = ui::make<GGAnswerViewController>();
        composer->setQuestionId(Value("q1"));
        composer->setReplyDefault(start);
        push(nav, composer);
        return composer;
    }
    std::string count() { return composer->outlets().numLabel.lock()->text(); }
    std::shared_ptr<QVTextView> box() { return composer->outlets().contentTextView.lock(); }

    std::shared_ptr<GGAnswerViewController> composer;
};

// Each change against the limit: the text it leaves and the counter it shows.
TEST_F(GGAnswerViewControllerTest, TwoHundredCharacterLimit) {
    struct Case {
        const char* name;
        int start;          // characters already there
        ui::Range range;    // replaced
        std::string typed;  // the replacement
        // What the delegate's answer amounts to once a missing answer is read as a yes.
        bool accepted;
        std::size_t after;  // length of the text after the change (when refused: as set)
        std::string counter;
    };
    // A refusal does not mean the text stays as it was: the composer may have written the part
    // that fits itself. With 199 characters and 10 pasted, one fits, so the answer is no and the
    // box holds 200. With all 200 there and 5 selected, replacing them leaves room for 5 of the 8
    // typed. Even 197 plus 3, which fits exactly, ends as a refusal with the box already at 200.
    const Case cases[] = {
        {"room left", 10, {10, 0}, "abc", true, 10, "13/200"},
        {"exactly full", 197, {197, 0}, "abc", false, 200, "200/200"},
        {"pasting past the limit keeps the first that fit", 199, {199, 0}, repeat("x", 10), false, 200, "200/200"},
        {"full refuses typing", 200, {200, 0}, "y", false, 200, "200/200"},
        {"full: a selection is replaced by as many", 200, {10, 5}, repeat("z", 8), false, 200, "200/200"},
        {"full: deleting is fine", 200, {199, 1}, "", true, 200, "199/200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(repeat("a", c.start));
        ASSERT_EQ(count(), fmt::format("{}/200", c.start));
        // The delegate is asked directly, so nobody applies an accepted change to the box. In the
        // first case the counter therefore shows 13 while the text still has 10 characters, and
        // the length is compared only after a refusal.
        const auto answer = composer->shouldChangeTextInRange(*box(), c.range, c.typed);
        EXPECT_EQ(answer.value_or(true), c.accepted);
        if (!answer.value_or(true)) {
            EXPECT_EQ(foundation::utf16Length(box()->text()), c.after);
        }
        EXPECT_EQ(count(), c.counter);
        // Takes the composer off the stack so that the next case starts from the root screen
        // again.
        nav->popToRootViewController(false);
        settle();
    }
    // The selection replaced while full took the first 5 of the 8 typed.
    open(repeat("a", 200));
    // Eight different digits show which part of the replacement was kept, which the run of equal
    // letters in the table cannot.
    composer->shouldChangeTextInRange(*box(), {10, 5}, "12345678");
    // Byte positions equal character positions here because the whole text is ASCII.
    EXPECT_EQ(box()->text().substr(10, 5), "12345");
}

TEST_F(GGAnswerViewControllerTest, StartsFromTheEarlierAnswerAndGoesBackOnlyWhenTaken) {
    // Only the text 好 is accepted; anything else gets the refusal with its own words, so one
    // handler serves both sends below.
    server.on("POST", "/theme/answer.do", [](const tolvane::test::RecordedRequest& r) {
        return StubReply::json(parseJson(r.json["content"].description() == "好"
                                             ? R"({"code":"00000"})"
                                             : R"({"code":"30005","desc":"内容含有敏感词"})"));
    });
    // Each of these characters takes three bytes in UTF-8, so a counter of bytes would show 450
    // instead of 150.
    open(repeat("答", 150));
    EXPECT_EQ(count(), "150/200");
    snapshot("answer_composer");

    box()->setText("坏");
    composer->onClickRight();
    ASSERT_TRUE(pump([&] { return server.requestCount() == 1; }));
    // The request reaching the server says nothing yet about its reply reaching the composer.
    // Without this second wait the prompt could be read too early.
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    settle();
    EXPECT_EQ(server.requests()[0].json["themeQuestionId"].description(), "q1");
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "内容含有敏感词");
    EXPECT_EQ(nav->topViewController(), composer);
    EXPECT_EQ(box()->text(), "坏");

    // An empty answer is stopped before the network. The wait below for a total of exactly 2
    // requests would fail if this press had sent one as well.
    box()->setText("");
    composer->onClickRight();
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入解答内容");
    EXPECT_EQ(nav->topViewController(), composer);

    box()->setText("好");
    composer->onClickRight();
    ASSERT_TRUE(pump([&] { return server.requestCount() == 2; }));
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "解答成功");
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGAnswerViewControllerTest, StaffBarOfTheQuestionOpensIt) {
    server.on("GET", "/theme/getThemeQuestion.do",
              StubReply::json(parseJson(R"({"code":"00000","question":{"id":"q1","answer":"之前的解答"}})")));
    // The question handed over has no answer in it, so the text found in the composer can only
    // come from the server's reply.
    auto q = GGQuestionItem::createByParameters(parseJson(R"({"id":"q1","content":"问题"})"));
    auto detail = ui::make<GGQuestionDetailViewController>();
    detail->setQuestion(q);
    detail->setCanInteracts(true);
    push(nav, detail);
    // The tap waits until the detail holds the earlier answer, because the composer is expected to
    // start from it.
    ASSERT_TRUE(pump([&] { return detail->mreplyDefault() == "之前的解答"; }));
    settle();
    ui::test::tap(detail->outlets().answerButton.lock());
    settle();
    auto opened = std::dynamic_pointer_cast<GGAnswerViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->questionId().description(), "q1");
    EXPECT_EQ(opened->outlets().contentTextView.lock()->text(), "之前的解答");
    EXPECT_EQ(opened->outlets().numLabel.lock()->text(), "5/200");
}

}  // namespace

// An answer the server takes or refuses after the composer was closed still says so: the
// person sent it and should learn what became of it.
TEST_F(GGAnswerViewControllerTest, TheOutcomeOfAnAnswerShowsAlsoAfterTheComposerClosed) {
    struct Case {
        const char* reply;
        const char* prompt;
    };
    const Case cases[] = {{R"({"code":"00000"})", "解答成功"},
                          {R"({"code":"30005","desc":"内容含有敏感词"})", "内容含有敏感词"}};
    // Requests add up over both cases, as the server's record is not cleared between them.
    std::size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // Held until the composer is gone.
        auto gate = std::make_shared<tolvane::test::ReplyGate>();
        tolvane::test::ReplyGate::Opener opener{gate};
        // The handler holds its own reference to the gate and blocks in it, so the reply cannot
        // leave before release() is called.
        server.on("POST", "/theme/answer.do", [gate, reply = c.reply](const tolvane::test::RecordedRequest&) {
            gate->wait();
            return StubReply::json(parseJson(reply));
        });
        open("好");
        composer->onClickRight();
        // Only close the composer once its request is with the server; otherwise the case would
        // not be about an answer already sent.
        ASSERT_TRUE(pump([&] { return server.requestCount() == sent + 1; }));
        ++sent;
        std::weak_ptr<GGAnswerViewController> closed = composer;
        nav->popToRootViewController(false);
        // The fixture's own reference has to go too, or the composer would outlive the pop and
        // expired() would stay false.
        composer.reset();
        settle();
        // Proves that the composer is destroyed before the reply is let go, so the prompt cannot
        // depend on it being alive.
        ASSERT_TRUE(closed.expired());
        gate->release();
        // The two cases expect different words, so the prompt left by the first cannot satisfy the
        // second. The null check covers the time before any prompt was made.
        ASSERT_TRUE(pump([&] {
            const auto* last = widgets::ProgressPrompt::lastAppPrompt();
            return last && last->text == c.prompt;
        }));
    }
}
