// A theme question as parents and staff see it: the askers line, the also-ask button by
// role and state, the answers, and the staff's bar.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGQuestionItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "me/GGMyViewController.h"
#include "meetings/GGAnswerListCell.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGQuestionDetailViewController.h"
#include "meetings/GGSameQuestionNameListCell.h"
#include "meetings/GGSameQuestionNameListViewController.h"
#include "net/NetworkActivity.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// A question asked by `askers` parents (named A, B, ...), the first ones listed.
std::shared_ptr<GGQuestionItem> question(int askers, int listed) {
    // The ids and the listed people are built apart, so a question can count more askers than it
    // lists: question(5, 3) would carry the ids a0 to a4 but only A, B and C in alsoAskers. Names
    // come from 'A' + i, which stays a letter for up to 26 listed askers.
    std::string ids, users;
    for (int i = 0; i < askers; ++i) ids += fmt::format(R"({}"a{}")", i ? "," : "", i);
    for (int i = 0; i < listed; ++i)
        users += fmt::format(R"({}{{"uId":"a{}","name":"{}","role":0}})", i ? "," : "", i, static_cast<char>('A' + i));
    // amountAsker is sent as its own number, not worked out from either array, so a test decides
    // what the header counts.
    return GGQuestionItem::createByParameters(parseJson(
        fmt::format(R"({{"id":"q1","content":"作业太多怎么办？","amountAsker":{},"arkerUIds":[{}],"alsoAskers":[{}]}})",
                    askers, ids, users)));
}

// The askers stand here as A, B, C, and the tests expect them turned round, C first. There is no
// amountAsker in the reply, and "answer" is separate from "replies": the first feeds
// mreplyDefault, the second the answer rows.
constexpr const char* kFetched = R"({"code":"00000","question":{"id":"q1","content":"作业太多怎么办？",
    "answer":"我之前的解答","alsoAskers":[{"uId":"a0","name":"A","role":0},{"uId":"a1","name":"B","role":0},
    {"uId":"a2","name":"C","role":0}],
    "replies":[{"id":"r1","content":"我们会调整作业量。","time":1400000000000,
                "user":{"uId":"u4","name":"孙辅导员","role":4}}]}})";

// The base fixture brings the stub server, the navigation and the pump and settle helpers. This
// one adds a signed-in user and a way to open the screen for a question.
class GGQuestionDetailViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    // Both must be in place before open(): the fetch needs its reply, and the screen shows
    // different controls by role. A staff test signs in again over this parent before it opens the
    // screen.
    GGQuestionDetailViewControllerTest() {
        server.on("GET", "/theme/getThemeQuestion.do", StubReply::json(parseJson(kFetched)));
        signIn(0);
    }
    // Writes the user straight into the defaults under the session's key, with no login request.
    // The uId stays p1 whatever the role, so only the role differs between a parent and a staff
    // run.
    void signIn(int role) {
        Value user = parseJson(fmt::format(
            R"({{"uId":"p1","role":{},"name":"李妈妈","student":[{{"sId":"s1","classObj":{{"id":"c1"}}}}]}})", role));
        foundation::UserDefaults::standard().setObject(SessionStore::kCurrentUserKey, user);
    }
    // The question and the flag are set before the push, so the screen has both when it is shown.
    // The result is also kept in the member, which fetched() reads and the next open() replaces.
    std::shared_ptr<GGQuestionDetailViewController> open(std::shared_ptr<GGQuestionItem> q, bool canInteracts = true) {
        screen = ui::make<GGQuestionDetailViewController>();
        screen->setQuestion(std::move(q));
        screen->setCanInteracts(canInteracts);
        push(nav, screen);
        fetched();
        return screen;
    }
    // A void helper of its own because ASSERT_TRUE returns without a value and so cannot stand in
    // open(), which returns a pointer. A failure here ends only this helper, while the test goes
    // on.
    void fetched() {
        // The answers are awaited first, since an activity count of zero could also mean that the
        // request has not started yet.
        pump([&] { return !screen->answers()->empty(); });
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }

    // The screen opened last. A test that opens two reads the second one through it.
    std::shared_ptr<GGQuestionDetailViewController> screen;
};

TEST_F(GGQuestionDetailViewControllerTest, AskersLineShowsThreeAndCountsFromFour) {
    struct Case {
        int askers;
        int listed;
        std::string line;
    };
    // With 5 askers the line names three and adds the total; with 2 it gives just the names; with
    // none it is empty. The expected links are min(listed, 3), so 3, 2 and 0.
    for (const Case& c : {Case{5, 5, "A B C 等5人已签到"}, Case{2, 2, "A B"}, Case{0, 0, ""}}) {
        SCOPED_TRACE(c.askers);
        open(question(c.askers, c.listed));
        // By now the fetch has brought three askers, yet the line still follows the opener's
        // question: the second case stays "A B" with no C.
        EXPECT_EQ(screen->outlets().nameList->text(), c.line);
        EXPECT_EQ(screen->outlets().nameList->links().size(), static_cast<std::size_t>(std::min(c.listed, 3)));
        // Each round goes back to the root, so the next question is not pushed on top of the last
        // one.
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGQuestionDetailViewControllerTest, FetchFillsAnswersAndListsAskersLatestFirst) {
    // The opener knows no askers, so the three found below can only come from the fetch.
    open(question(0, 0));
    EXPECT_EQ(server.requests()[0].queryValue("themeQuestionId"), "q1");
    ASSERT_EQ(screen->answers()->size(), 1u);
    ASSERT_EQ(screen->sameQuestionNamelist()->size(), 3u);
    // The reply lists a0, a1, a2, and the screen turns them round, which puts a2, named C, in
    // front.
    EXPECT_EQ(screen->sameQuestionNamelist()->front()->userName().description(), "C");
    EXPECT_EQ(screen->mreplyDefault(), "我之前的解答");
    // The header keeps what the opener gave.
    EXPECT_EQ(screen->outlets().nameList->text(), "");
    auto cell =
        std::dynamic_pointer_cast<GGAnswerListCell>(screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->markLabel()->text(), "辅导员");
    EXPECT_DOUBLE_EQ(cell->markLabel()->frame().minX(), cell->teacherName()->frame().maxX() + 3);

    // The answerer's avatar opens the answerer's page once.
    ui::test::tap(cell->teacherPhotos());
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->uid().description(), "u4");
    // The root, the question and the user page make three. A tap handled twice would push a second
    // page and give four.
    EXPECT_EQ(nav->viewControllers().size(), 3u);
}

TEST_F(GGQuestionDetailViewControllerTest, StaffSeeTheBarAndNoAlsoAsk) {
    // Replaces the parent from the constructor, and has to come before open() so that the screen
    // is built for staff.
    signIn(1);
    open(question(3, 3));
    auto button = screen->outlets().sameNumButton;
    EXPECT_EQ(button->currentTitle(), "+已问3");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    auto bar = screen->outlets().containerView.lock();
    EXPECT_FALSE(bar->isHidden());
    // The table ends exactly where the bar begins, so the bar covers no answer.
    EXPECT_DOUBLE_EQ(screen->tableView()->frame().maxY(), bar->frame().minY());
    snapshot("question_detail_staff");

    nav->popToRootViewController(false);
    settle();
    signIn(0);
    // The same question with only the role changed, which ties the hidden bar to the role and not
    // to the data.
    open(question(3, 3));
    EXPECT_TRUE(screen->outlets().containerView.lock()->isHidden());
}

TEST_F(GGQuestionDetailViewControllerTest, ParentAlsoAsksAndJoinsTheAskers) {
    // The reply holds nothing but a success code, so the new count, name and id checked below must
    // be put in by the app itself.
    server.on("GET", "/theme/alsoAsk.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    // The test keeps its own pointer to the question the screen holds, and so can watch the screen
    // change it.
    auto q = question(0, 0);
    open(q);
    auto button = screen->outlets().sameNumButton;
    EXPECT_EQ(button->currentTitle(), "+同问0");
    ui::test::tap(button);
    // The reply comes some time after the tap, so the count going from 0 to 1 is the sign that it
    // was handled.
    ASSERT_TRUE(pump([&] { return q->amountAsker.intValue() == 1; }));
    settle();
    EXPECT_EQ(button->currentTitle(), "已问1");
    EXPECT_FALSE(button->isUserInteractionEnabled());
    EXPECT_EQ(screen->outlets().nameList->text(), "李妈妈");
    ASSERT_EQ(q->arkerUIds()->size(), 1u);
    EXPECT_EQ((*q->arkerUIds())[0].description(), "p1");
}

TEST_F(GGQuestionDetailViewControllerTest, OutsideTheClassAlsoAskIsRefused) {
    // The parent is still signed in; only canInteracts is false, so the refusal hangs on that flag
    // alone.
    open(question(0, 0), false);
    ui::test::tap(screen->outlets().sameNumButton);
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您不是本班成员，暂时不能同问");
    // An alert alone would not prove that nothing was sent, so the whole request log is searched.
    for (const auto& r : server.requests()) EXPECT_NE(r.path, "/theme/alsoAsk.do");
}

TEST_F(GGQuestionDetailViewControllerTest, MeetingDetailQuestionRowOpensIt) {
    // canInteracts comes as the string "1" in the meeting and as the number 1 in the theme.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"m1","canInteracts":"1",
        "isRead":1,"user":{"uId":"u9","name":"王老师","role":5},"themes":[{"id":"t1","content":"内容"}]}})")));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(R"({"code":"00000","theme":{"id":"t1",
        "canInteracts":1,"questions":[{"id":"q1","content":"作业太多怎么办？","amountAsker":1}]}})")));
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = Value("m1");
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(topic);
    push(nav, detail);
    ASSERT_TRUE(pump([&] { return detail->quesions()->size() == 1; }));
    settle();
    // The row is chosen by calling the controller's own selection method, without a tap on a cell.
    detail->didSelectRowAtIndexPath(*detail->tableView(), ui::IndexPath{0, 0});
    settle();
    auto opened = std::dynamic_pointer_cast<GGQuestionDetailViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    // Shared pointers compare by address, so this demands the very item the meeting detail holds,
    // not an equal copy.
    EXPECT_EQ(opened->question(), (*detail->quesions())[0]);
    EXPECT_TRUE(opened->canInteracts());
}

TEST_F(GGQuestionDetailViewControllerTest, AskersListShowsTheFetchedAskersAndOpensTheirPages) {
    open(question(0, 0));
    screen->sameQuestionButtonAction(nullptr);
    settle();
    auto list = std::dynamic_pointer_cast<GGSameQuestionNameListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    auto table = list->SameQuestionNameListTableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 3);
    auto first =
        std::dynamic_pointer_cast<GGSameQuestionNameListCell>(list->cellForRowAtIndexPath(*table, ui::IndexPath{0, 0}));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Questioners()->userId.description(), "a2");  // the latest asker first
    EXPECT_EQ(first->nameLabel()->text(), first->Questioners()->userName().description());
    // Row 2 is the last of the three, so with the latest on top it belongs to a0, the first asker.
    list->didSelectRowAtIndexPath(*table, ui::IndexPath{0, 2});
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // An asker's page is given its user as parentId, where the answerer's page gets it as uid.
    EXPECT_EQ(page->parentId().description(), "a0");
}

}  // namespace
