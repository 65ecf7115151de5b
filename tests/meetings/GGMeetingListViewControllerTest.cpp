// A class's meetings by tab and day: grouping in the server's order of days, the tabs and
// their underline, the rows, and which rows open the detail.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GGClassItem.h"
#include "core/SessionStore.h"
#include "foundation/Calendar.h"
#include "foundation/Json.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMeetingListViewController.h"
#include "meetings/GGMeetingTableViewCell.h"
#include "net/NetworkActivity.h"
#include "services/AnalyticsReporter.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Milliseconds of a local day and hour in March 2015.
long long at(int day, int hour) {
    // The cast binds to the seconds alone, so any fraction is dropped before the multiplication
    // and the result is always a whole number of seconds, given in milliseconds.
    return static_cast<long long>(
               foundation::Calendar::dateFromComponents({2015, 3, day, hour, 0, 0, 0})->secondsSince1970) *
           1000;
}

// The id is woven into the title, the user id and the user name, so "n1" yields 会议n1, un1 and 老师n1
// and rows stay distinguishable. `time` and `start` are separate because a future meeting is
// announced on one day and held on another.
std::string meeting(const char* id, long long time, long long start, int role, int status) {
    return fmt::format(R"({{"id":"{}","title":"会议{}","time":{},"startTime":{},"curStatus":{},
        "user":{{"uId":"u{}","name":"老师{}","role":{}}}}})",
                       id, id, time, start, status, id, id, role);
}

// Signs in as a parent and prepares one reply that holds current, past and future meetings. Each
// test opens the screen itself, so it can replace that reply first.
class GGMeetingListViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    GGMeetingListViewControllerTest() {
        signIn("p1", 0, "李妈妈");
        // n3 falls on the 18th like n1 but is sent after n2 of the 16th, so grouping must reach
        // back to an existing day instead of comparing neighbours. w1 was announced on the 1st and
        // starts on the 20th.
        listReply = fmt::format(R"({{"code":"00000","PMStatus":[{},{},{}],"hisPMStatus":[{}],"willPMStatus":[{}]}})",
                                meeting("n1", at(18, 9), at(18, 9), 5, 2), meeting("n2", at(16, 10), at(16, 10), 2, 3),
                                meeting("n3", at(18, 15), at(18, 15), 3, 2), meeting("h1", at(2, 9), at(2, 9), 9, 4),
                                meeting("w1", at(1, 9), at(20, 9), 1, 1));
        server.on("GET", "/pm/list.do", StubReply::json(parseJson(listReply)));
    }
    // The class and the tab are set before the push, so they are in place when the screen goes up.
    // The first wait needs a request to have arrived, because the activity count is also zero
    // before loading starts. Requests add up over a test, so on a second opening that first wait
    // passes at once and the caller has to wait for the new request itself.
    std::shared_ptr<GGMeetingListViewController> open(int type) {
        screen = ui::make<GGMeetingListViewController>();
        auto item = std::make_shared<GGClassItem>();
        item->classId = Value("c7");
        screen->setClassItem(item);
        screen->setMeetingType(type);
        push(nav, screen);
        EXPECT_TRUE(pump([&] { return server.requestCount() >= 1; }));
        EXPECT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        return screen;
    }
    // Null when the table gives no cell of this type, hence the assertion before a caller reads
    // the outlets.
    std::shared_ptr<GGMeetingTableViewCell> row(int section, int i) {
        return std::dynamic_pointer_cast<GGMeetingTableViewCell>(
            screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{section, i}));
    }
    // Writes one line per group as its key, a colon and the ids, each followed by a space: "0:n1
    // n3 ". The key is the group's position, not the day of the month, and the trailing space
    // belongs to the expected strings.
    std::vector<std::string> ids(const GGMeetingListViewController::DayGroups& groups) {
        std::vector<std::string> out;
        for (const auto& [day, items] : groups) {
            std::string line = std::to_string(day) + ":";
            for (const auto& m : items) line += m->meetingId.description() + " ";
            out.push_back(line);
        }
        return out;
    }

    // Kept as text so that a test which has replaced the reply can put the good one back.
    std::string listReply;
    std::shared_ptr<GGMeetingListViewController> screen;
};

// One request fills all three collections, whichever tab is open.
TEST_F(GGMeetingListViewControllerTest, GroupsByDayInTheServersOrder) {
    open(GGMeetingListViewController::kCurrent);
    EXPECT_EQ(server.requests()[0].queryValue("classObjId"), "c7");
    // The 18th first (as sent), the earlier 16th second; a future meeting by its start day.
    EXPECT_EQ(ids(screen->nowMeeting()), (std::vector<std::string>{"0:n1 n3 ", "1:n2 "}));
    EXPECT_EQ(ids(screen->lastMeeting()), (std::vector<std::string>{"0:h1 "}));
    EXPECT_EQ(ids(screen->nextMeetings()), (std::vector<std::string>{"0:w1 "}));
    // The open tab decides the sections: the current one has two days, the 18th and the 16th.
    EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
    EXPECT_EQ(GGMeetingListViewController::stringFromeDate(Value(at(18, 9)), true), "2015年03月18日");
    EXPECT_EQ(GGMeetingListViewController::sectionTitle(Value(at(18, 9))).string(), "03月18日 星期三");
    snapshot("meeting_class_list");
}

// The scope comes from the publisher's role and the state from `curStatus`, as the numbers given
// to the fixture's meetings show.
TEST_F(GGMeetingListViewControllerTest, RowsShowScopePublisherAndState) {
    open(GGMeetingListViewController::kCurrent);
    struct Case {
        int section, row;
        const char* scope;
        const char* state;
    };
    // Section 0 holds n1 (role 5) and n3 (role 3), both with status 2; section 1 holds n2 (role
    // 2), whose status 3 has no state text.
    const Case cases[] = {{0, 0, "班级家长会", "进行中"}, {0, 1, "全校家长会", "进行中"}, {1, 0, "年级家长会", ""}};
    for (const auto& c : cases) {
        auto cell = row(c.section, c.row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->outlets().typeLabel->text(), c.scope);
        EXPECT_EQ(cell->outlets().dateLabel->text(), c.state);
        EXPECT_FALSE(cell->outlets().clockImageView->isHidden());
    }
    // A reused row keeps no scope of the meeting it showed before.
    auto cell = row(0, 0);
    // h1 has role 9, which has no scope text, so a label left over from n1 would show here. Its
    // status 4 gives the ended state. The layout call is made by hand because the table is not
    // involved in this change of meeting.
    cell->setMeeting(screen->lastMeeting()[0][0]);
    cell->layoutCellSubviews();
    EXPECT_EQ(cell->outlets().typeLabel->text(), "");
    EXPECT_EQ(cell->outlets().dateLabel->text(), "已结束");
}

// The buttons stand in the order past, current, future, and their indices below rely on it.
TEST_F(GGMeetingListViewControllerTest, TabsSwitchTheListAndOnlyPastAndCurrentRowsOpen) {
    open(GGMeetingListViewController::kPast);
    const auto& buttons = screen->meetingButtons();
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_DOUBLE_EQ(screen->lineView()->center().x, buttons[0]->center().x);
    // Opening on the past tab leaves its button enabled, so the tap below still goes through and
    // reports its event. After a tap on the future button, that button is disabled.
    EXPECT_TRUE(buttons[0]->isUserInteractionEnabled());
    ui::test::tap(buttons[0]);
    settle();
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "circle_meetinglist_past");

    ui::test::tap(row(0, 0));
    settle();
    auto detail = std::dynamic_pointer_cast<GGMeetingDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topic()->topicId.description(), "h1");
    // The list has to be on top again before its other tabs can be tapped.
    nav->popViewController(false);
    settle();

    ui::test::tap(buttons[2]);
    settle();
    EXPECT_EQ(screen->meetingType(), GGMeetingListViewController::kFuture);
    EXPECT_FALSE(buttons[2]->isUserInteractionEnabled());
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "circle_meetinglist_foreshow");
    ui::test::tap(row(0, 0));
    settle();
    // The future row pushed nothing: the list itself is still the top controller.
    EXPECT_EQ(nav->topViewController(), screen);
}

// No meeting announced: the future tab says so, and only that tab.
TEST_F(GGMeetingListViewControllerTest, AnEmptyFutureTabSaysThereIsNothingYet) {
    // Replaces the fixture's reply before opening, since the load happens then. The past list is
    // left out altogether, while the future one is present but empty.
    server.on("GET", "/pm/list.do",
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","PMStatus":[{}],"willPMStatus":[]}})",
                                                    meeting("n1", at(18, 9), at(18, 9), 5, 2)))));
    open(GGMeetingListViewController::kCurrent);
    EXPECT_FALSE(ui::test::isTextShown(GGMeetingListViewController::kNoFutureText));
    const auto& buttons = screen->meetingButtons();
    ASSERT_EQ(buttons.size(), 3u);
    ui::test::tap(buttons[2]);
    settle();
    EXPECT_TRUE(ui::test::isTextShown(GGMeetingListViewController::kNoFutureText));
    snapshot("meeting_list_no_future");
    // Going back must take the text away again and bring back the single row of n1.
    ui::test::tap(buttons[1]);
    settle();
    EXPECT_FALSE(ui::test::isTextShown(GGMeetingListViewController::kNoFutureText));
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);
}

// Any code other than "00000" stands for a refusal here; its `desc` is what the prompt shows, and
// no meetings are kept.
TEST_F(GGMeetingListViewControllerTest, ARefusalSaysWhy) {
    server.on("GET", "/pm/list.do", StubReply::json(parseJson(R"({"code":"40004","desc":"班级不存在"})")));
    open(GGMeetingListViewController::kCurrent);
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "班级不存在");
    EXPECT_TRUE(screen->nowMeeting().empty());
}

// Whatever comes instead of the meetings, they could not be had: every tab says so (never a
// list with no meetings, nor that none is announced), and the button asks again.
TEST_F(GGMeetingListViewControllerTest, AReplyThatIsNotTheMeetingsSaysSoOnEveryTabAndATapAsksAgain) {
    const std::string path = "/pm/list.do";
    // Running total over all cases, two for each: one request on opening and one from the button.
    // The first case waits for 1 and 2, the second for 3 and 4.
    std::size_t asked = 0;
    // Looked up anew on every call, because the placeholder changes with the tab and goes away
    // after a good load.
    auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(screen->tableView()); };
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts outlive a screen, so they are cleared to let the check at the end of the case
        // see its own prompts alone.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", path, hostile.reply);
        open(GGMeetingListViewController::kCurrent);
        waitFor(path, ++asked);
        // Starts from the current tab, so every tap is a real change. It ends on the current tab
        // again, which is where the two sections are expected after the reload.
        for (int tab : {2, 0, 1}) {
            ui::test::tap(screen->meetingButtons()[static_cast<std::size_t>(tab)]);
            settle();
            ASSERT_EQ(placeholders().size(), 1u) << tab;
            EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
            EXPECT_FALSE(ui::test::isTextShown(GGMeetingListViewController::kNoFutureText));
            EXPECT_EQ(screen->tableView()->numberOfSections(), 0);
        }
        if (std::string(hostile.name) == "a 500") snapshot("meeting_list_failed");

        // The good reply must be in place before the tap, because the button sends its request
        // straight away.
        server.on("GET", path, StubReply::json(parseJson(listReply)));
        auto refresh = placeholders()[0]->refreshButton();
        ASSERT_TRUE(refresh && !refresh->isHidden());
        ui::test::tap(refresh);
        waitFor(path, ++asked);
        EXPECT_TRUE(placeholders().empty());
        EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        nav->popViewController(false);
        settle();
    }
}

}  // namespace
