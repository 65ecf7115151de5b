// The signers list as staff use it: the two tabs and their counts, the one-time hint, and
// reminding a parent who has not signed in.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGSiginListViewController.h"
#include "meetings/GGSiginUserListCell.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Two parents, so a list loaded from this reply has 2 rows, p7 first, and the footer reads 共2人未签到.
// The failure test sends it again in place of a bad reply.
constexpr const char* kUnsigned = R"({"code":"00000","user":[
    {"uId":"p7","name":"黄爸爸","role":0,"compName":"初一(3)班"},
    {"uId":"p8","name":"吴妈妈","role":0,"compName":"初一(3)班"}]})";

// A test calls open(), which pushes a new screen and keeps it in `screen`; row() and the checks
// read from there, so nothing about the list can be asked before open(). The two tabs have
// different sources: the signed-in people come with the topic from meeting(), the others from the
// request the screen sends.
class GGSiginListViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    // The user has the id of the publisher in meeting(). The good list reply is registered here,
    // before a screen opens; a test that needs another answer registers the same path again, and
    // the later reply takes over.
    GGSiginListViewControllerTest() {
        signIn("u9", 5, "王老师");
        server.on("GET", "/pm/listUnSignInUser.do", StubReply::json(parseJson(kUnsigned)));
    }

    // The three signInUsers are what the signed-in tab shows: two parents and a teacher (role 1),
    // all counted, hence 共3人已签到. The default publisher role 5 is the one for which the tab buttons
    // are shown.
    std::shared_ptr<GGTopicItem> meeting(int publisherRole = 5, const char* canInteracts = "1") {
        // Doubled braces print as single ones. The two plain {} are filled in order: canInteracts
        // inside quotes, so it arrives as a string, then the role as a bare number.
        return GGTopicItem::createByParameter(parseJson(fmt::format(
            R"({{"id":"m1","canInteracts":"{}","user":{{"uId":"u9","name":"王老师","role":{}}},
               "signInUsers":[{{"uId":"p1","name":"李妈妈","role":0}},{{"uId":"p2","name":"张爸爸","role":0}},
                              {{"uId":"u3","name":"赵老师","role":1}}]}})",
            canInteracts, publisherRole)));
    }
    // Type 1 opens the not-signed-in tab, 0 the signed-in one. Topic and type are set before the
    // push, so the screen has both by the time it is shown and asks for its list. A null topic
    // means a default meeting().
    std::shared_ptr<GGSiginListViewController> open(int type, std::shared_ptr<GGTopicItem> topic = nullptr) {
        screen = ui::make<GGSiginListViewController>();
        screen->setTopic(topic ? topic : meeting());
        screen->setMeetingUserType(type);
        push(nav, screen);
        return screen;
    }
    // Asks the table for the cell on each call, so a check after a tap sees the cell as it is
    // then. The cast gives null for any other kind of cell, and callers use the result directly:
    // ask for a row the list has.
    std::shared_ptr<GGSiginUserListCell> row(int i) {
        return std::dynamic_pointer_cast<GGSiginUserListCell>(
            screen->outlets().tableView.lock()->cellForRowAtIndexPath(ui::IndexPath{0, i}));
    }
    std::string title() { return screen->navigationItem()->title(); }

    std::shared_ptr<GGSiginListViewController> screen;
};

// The hint is spent through a flag in UserDefaults, which outlives the screen: the first opening
// shows it and sets the flag, the second finds the flag set and shows none.
TEST_F(GGSiginListViewControllerTest, NotSignedInTabListsTheServersParentsAndHintsOnce) {
    open(1);
    waitFor("/pm/listUnSignInUser.do", 1);
    EXPECT_EQ(server.requests()[0].queryValue("pmId"), "m1");
    EXPECT_EQ(screen->outlets().tableView.lock()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(row(0)->nameLabel()->text(), "黄爸爸");
    EXPECT_FALSE(row(0)->tipButton()->isHidden());
    EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共2人未签到");
    ASSERT_TRUE(screen->tipsImageView());
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(GGSiginListViewController::kTipShownKey));
    snapshot("sigin_list_unsigned");

    // The first screen goes away before the second opens, so the missing hint is that of a newly
    // built screen.
    nav->popViewController(false);
    settle();
    open(1);
    // The stub keeps counting across screens, so the second screen's request is number two.
    waitFor("/pm/listUnSignInUser.do", 2);
    EXPECT_FALSE(screen->tipsImageView());
}

// Whatever comes instead of the parents who have not signed in, that list could not be had: its
// tab says so (never a list of nobody, nor a count of nobody), the signed-in tab shows its own list without the words,
// and the refresh button asks again.
TEST_F(GGSiginListViewControllerTest, AReplyThatIsNotTheListSaysSoOnItsTabAndATapAsksAgain) {
    const std::string path = "/pm/listUnSignInUser.do";
    // Runs on over all the rounds. Each round waits for two more requests, the opening and the
    // refresh: 1 and 2 in the first round, 3 and 4 in the second.
    std::size_t asked = 0;
    // These helpers reach through `screen` when called, not when made, because open() puts a new
    // screen there each round.
    auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(screen->outlets().tableView.lock()); };
    auto rows = [&] { return screen->outlets().tableView.lock()->numberOfRowsInSection(0); };
    auto count = [&] { return screen->outlets().footerLabel.lock()->text(); };
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Cleared in each round, so that the prompt check at its end is about this round's
        // replies.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        // Replaces the route's answer, which from the second round on is the good list registered
        // further down.
        server.on("GET", path, hostile.reply);
        open(1);
        waitFor(path, ++asked);
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_EQ(rows(), 0);
        EXPECT_EQ(count(), "") << "a list never had counts nobody";
        if (std::string(hostile.name) == "a 500") snapshot("sigin_list_unsigned_failed");

        // This list comes with the topic and not from the failed request, so its 3 rows and count
        // are there all the same.
        ui::test::tap(screen->outlets().siginButton.lock());
        settle();
        EXPECT_TRUE(placeholders().empty());
        EXPECT_EQ(rows(), 3);
        EXPECT_EQ(count(), "共3人已签到");
        // Going back must bring the words back: the screen has to remember that the load failed,
        // not just have shown it once.
        ui::test::tap(screen->outlets().unSiginButton.lock());
        settle();
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(count(), "");

        // Registered before the tap, or the refresh would meet the bad reply again.
        server.on("GET", path, StubReply::json(parseJson(kUnsigned)));
        auto refresh = placeholders()[0]->refreshButton();
        ASSERT_TRUE(refresh && !refresh->isHidden());
        ui::test::tap(refresh);
        waitFor(path, ++asked);
        EXPECT_TRUE(placeholders().empty());
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共2人未签到");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGSiginListViewControllerTest, TabsSwitchListsCountsAndReminderButtons) {
    open(0);
    // The request goes out even when the signed-in tab is the one opened. That is why the tap on
    // the other tab below needs settle() and no further wait.
    waitFor("/pm/listUnSignInUser.do", 1);
    EXPECT_EQ(screen->outlets().tableView.lock()->numberOfRowsInSection(0), 3);
    EXPECT_TRUE(row(0)->tipButton()->isHidden());
    EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共3人已签到");
    EXPECT_FALSE(screen->tipsImageView());  // the hint belongs to the other tab

    ui::test::tap(screen->outlets().unSiginButton.lock());
    settle();
    EXPECT_EQ(screen->meetingUserType(), 1);
    EXPECT_EQ(screen->outlets().tableView.lock()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共2人未签到");
    // The button of the tab being shown takes no touches.
    EXPECT_FALSE(screen->outlets().unSiginButton.lock()->isUserInteractionEnabled());
    // Opening on the signed-in tab did not use up the hint, so it still appears on the first visit
    // to this tab.
    ASSERT_TRUE(screen->tipsImageView());

    ui::test::tap(screen->outlets().siginButton.lock());
    settle();
    EXPECT_EQ(screen->meetingUserType(), 0);
    EXPECT_FALSE(screen->tipsImageView());
    EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共3人已签到");
}

TEST_F(GGSiginListViewControllerTest, ReminderMarksTheParentAndARefusalSaysWhy) {
    // Answers by the parent asked for: p7 is accepted, anyone else is refused with a desc. One
    // route thus serves both halves of the test.
    server.on("GET", "/message/remindSignIn.do", [](const tolvane::test::RecordedRequest& r) {
        return StubReply::json(parseJson(r.queryValue("uId") == "p7" ? R"({"code":"00000"})"
                                                                     : R"({"code":"30003","desc":"该家长已签到"})"));
    });
    open(1);
    waitFor("/pm/listUnSignInUser.do", 1);
    ui::test::tap(row(0)->tipButton());
    waitFor("/message/remindSignIn.do", 1);
    // The list was loaded before the tap, so the last request recorded is the reminder.
    auto sent = server.requests().back();
    EXPECT_EQ(sent.queryValue("statusId"), "m1");
    EXPECT_EQ(sent.queryValue("uId"), "p7");
    EXPECT_TRUE(row(0)->tipButton()->isSelected());
    // Once a reminder is accepted its button is selected and takes no more touches, so the same
    // parent can't be reminded twice from this row.
    EXPECT_FALSE(row(0)->tipButton()->isUserInteractionEnabled());

    ui::test::tap(row(1)->tipButton());
    waitFor("/message/remindSignIn.do", 2);
    EXPECT_FALSE(row(1)->tipButton()->isSelected());
    // The refusal's desc is shown word for word, and the button above stays unselected because
    // nothing was sent to that parent.
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "该家长已签到");
}

// Entries that name no one (no dictionary, no id that shows) are no parent to remind: no row,
// not counted, and no reminder goes out with an empty id.
TEST_F(GGSiginListViewControllerTest, EntriesWithoutAnIdAreNoRowsAndNoReminderGoesOutWithoutOne) {
    server.on("GET", "/pm/listUnSignInUser.do",
              StubReply::json(parseJson(R"({"code":"00000","user":[5,[],{"name":[]},{},
                  {"uId":"p7","name":"黄爸爸","role":0},{"uId":" \u200b","name":"空白号"}]})")));
    server.on("GET", "/message/remindSignIn.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    open(1);
    waitFor("/pm/listUnSignInUser.do", 1);
    EXPECT_EQ(screen->outlets().tableView.lock()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(row(0)->nameLabel()->text(), "黄爸爸");
    EXPECT_EQ(screen->outlets().footerLabel.lock()->text(), "共1人未签到");

    // Called directly, since a user without an id has no row to tap. The index path is that of a
    // real row, so it is the missing id that must stop the request.
    screen->didClickTipButtonWith(GGUserItem::createByParamters(parseJson(R"({"name":"无号"})")), {0, 0});
    settle();
    EXPECT_EQ(server.requestCount("/message/remindSignIn.do"), 0u);

    ui::test::tap(row(0)->tipButton());
    waitFor("/message/remindSignIn.do", 1);
    EXPECT_EQ(server.requests().back().queryValue("uId"), "p7");
}

// With canInteracts "0" a tap ends in an alert. The one request counted at the end is the list's
// own; a reminder would make it two.
TEST_F(GGSiginListViewControllerTest, OutsideTheClassNothingIsSent) {
    open(1, meeting(5, "0"));
    waitFor("/pm/listUnSignInUser.do", 1);
    ui::test::tap(row(0)->tipButton());
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您不是本班成员，暂时不能互动");
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(GGSiginListViewControllerTest, GradeAndSchoolMeetingsShowOnlyTheListOpened) {
    // Role 5 publishes for a class, 2 and 4 for a grade, 3 for the whole school, as
    // GGMeetingItem::typeStringForRole has it. For all but 5 the tab buttons are hidden, which
    // leaves the list that was opened.
    for (int role : {2, 3, 4, 5}) {
        SCOPED_TRACE(role);
        open(1, meeting(role));
        EXPECT_EQ(screen->outlets().buttonView.lock()->isHidden(), role != 5);
        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGSiginListViewControllerTest, DetailMenuEntryOpensTheNotSignedInTab) {
    auto detail = ui::make<GGMeetingDetailViewController>();
    detail->setTopic(meeting());
    // The detail screen's own load is refused, so the topic in play is the one set above.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(R"({"code":"40000","desc":""})")));
    push(nav, detail);
    detail->didclickUnSiginListButtonWithTopic(detail->topic());
    settle();
    auto list = std::dynamic_pointer_cast<GGSiginListViewController>(nav->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->meetingUserType(), 1);
    // Compares pointers: the list is handed the detail screen's topic object itself, not a copy.
    EXPECT_EQ(list->topic(), detail->topic());
}

}  // namespace
