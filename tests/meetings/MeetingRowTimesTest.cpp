// The meeting lists whose rows say how long ago something was written show it anew when
// the user comes back to them from another screen.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/GGQuestionItem.h"
#include "core/GGTopicItem.h"
#include "foundation/Json.h"
#include "foundation/Value.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMyMeetingViewController.h"
#include "meetings/GGQuestionDetailViewController.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/ShownAgain.h"
#include "tests/support/StubServer.h"
#include "tests/support/WrongKindValues.h"
#include "ui/test/Finders.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// A test calls writtenAt() and then a case's open(), in that order: open() builds its replies from
// `ago` and `written` as they are at that moment. ShownAgain adds the leaving and coming back to
// the stub server and navigation stack of MeetingScreenTest.
class MeetingRowTimesTest : public tolvane::test::ShownAgain<meeting_test::MeetingScreenTest> {
  protected:
    MeetingRowTimesTest() { signIn("p1", 0, "李妈妈"); }
    // The body is parsed before it is served, so what is put into it, the time included, must be
    // valid JSON.
    void reply(const std::string& path, const std::string& body) {
        server.on("GET", path, StubReply::json(parseJson(body)));
    }

    // open() registers the replies, pushes a new screen and returns once the list's reply has been
    // handled, so a test can look at the rows right after it.
    struct Case {
        const char* screen;
        const char* rowText;  // what the row shows whatever its time
        std::function<void()> open;
    };
    // The lists, each opened from canned replies whose rows were written at `ago` (a time as
    // its JSON text), `written` being the replies' time and author.
    std::vector<Case> cases() {
        // The lambdas capture the fixture and no locals, so they outlive this call and see later
        // values of `ago` and `written`. One list of cases can therefore be opened with many
        // times.
        return {
            {"my meetings", "家长会",
             [&] {
                 reply("/pm/p/list.do",
                       fmt::format(R"({{"code":"00000","signInPM":[{{"id":"m1","title":"家长会","time":{}}}],
                                          "unSignInPM":[]}})",
                                   ago));
                 auto screen = ui::make<GGMyMeetingViewController>();
                 screen->setUserType(0);
                 screen->setUserId("p1");
                 push(nav, screen);
                 waitFor("/pm/p/list.do", 1);
             }},
            {"meeting comments", "第一条发言",
             [&] {
                 // This screen loads in two steps: the meeting names theme t1, then /theme/get.do
                 // brings its comments. The wait below is for the second.
                 reply("/pm/get.do", R"({"code":"00000","pm":{"id":"m1","title":"期中家长会","content":"欢迎",
                     "curStatus":2,"canInteracts":"1","user":{"uId":"u9","name":"王老师","role":5},
                     "themes":[{"id":"t1","title":"主题1","content":"内容","amountReply":1,"smallImage":[]}]}})");
                 reply("/theme/get.do",
                       fmt::format(R"({{"code":"00000","theme":{{"id":"t1","title":"主题1","content":"内容",
                             "amountReply":1,"canInteracts":1,"questions":[],
                             "replies":[{{"id":"r1","content":"第一条发言","index":1,{}}}]}}}})",
                                   written));
                 auto topic = std::make_shared<GGTopicItem>();
                 // The id is enough; title, publisher and themes come with the reply.
                 topic->topicId = Value("m1");
                 auto screen = ui::make<GGMeetingDetailViewController>();
                 screen->setTopic(topic);
                 push(nav, screen);
                 waitFor("/theme/get.do", 1);
                 // The comment is in section 1, below the meeting itself. It is scrolled into
                 // view, without animation, because the checks look for texts that are shown.
                 screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath{1, 0}, ui::TableViewScrollPosition::Middle,
                                                             false);
                 settle();
             }},
            {"question answers", "我们会调整作业量。",
             [&] {
                 reply("/theme/getThemeQuestion.do",
                       fmt::format(R"({{"code":"00000","question":{{"id":"q1","content":"作业太多怎么办？",
                             "replies":[{{"id":"r1","content":"我们会调整作业量。",{}}}]}}}})",
                                   written));
                 auto screen = ui::make<GGQuestionDetailViewController>();
                 screen->setQuestion(GGQuestionItem::createByParameters(
                     parseJson(R"({"id":"q1","content":"作业太多怎么办？","amountAsker":0})")));
                 screen->setCanInteracts(true);
                 push(nav, screen);
                 waitFor("/theme/getThemeQuestion.do", 1);
             }},
        };
    }
    // `time` is pasted in as JSON text, so a string must bring its own quotes. With 99, `written`
    // becomes "time":99,"user":{...}, without outer braces: a piece to go inside a reply's object.
    void writtenAt(const std::string& time) {
        ago = time;
        written = fmt::format(R"("time":{},"user":{{"uId":"w1","name":"发言人","role":0}})", ago);
    }

    std::string ago;
    std::string written;
};

TEST_F(MeetingRowTimesTest, RowTimesAreNewWhenTheListShowsAgain) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.screen);
        // Taken anew for each list, so the time spent on the lists before does not make the row
        // older than two minutes.
        writtenAt(std::to_string(twoMinutesAgoMillis()));
        c.open();
        expectRowTimeRenewedOnReturn(nav);
        // Back to the root, so that the next list is pushed on an empty stack.
        nav->popToRootViewController(false);
        settle();
    }
}

// A row whose time came of the wrong kind, or not at all, shows no time: never 1970-01-01.
TEST_F(MeetingRowTimesTest, ATimeOfTheWrongKindShowsNoTime) {
    for (const auto& c : cases()) {
        for (const auto& [kind, time] : tolvane::test::wrongKindTimes()) {
            SCOPED_TRACE(std::string(c.screen) + ", a time of " + kind);
            // open() waits for one request to its path. Without this, the request of the kind
            // before would satisfy that wait at once, and the rows would be checked before their
            // reply was in. The test above needs no such step, as its lists wait on different
            // paths, once each.
            server.clearRequests();
            writtenAt(*foundation::toJson(time));
            c.open();
            // Checked first, since a screen without the row would also show no wrong time and pass
            // the next check for nothing.
            EXPECT_TRUE(ui::test::findByTextContaining(c.rowText)) << "the row is shown";
            tolvane::test::expectNoWrongKindShown(ui::test::shownTexts());
            nav->popToRootViewController(false);
            settle();
        }
    }
}

}  // namespace
