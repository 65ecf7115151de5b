// The more-circles screen as a user meets it from the circles tab's footer: the circles to
// join and the teachers' circles with their counts, members and activity, the rows that
// open a circle's page, the buttons that join or quit at once, and what parents may not do.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupMainViewController.h"
#include "circles/GGMoreCircleInformationCell.h"
#include "circles/GGMoreTeacherCircleInformationCell.h"
#include "circles/ZJGetMoreCircleViewController.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/StubServer.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::StubReply;

// Opens the circles tab against a stub server, goes on to the more-circles screen through the
// tab's footer action, and checks what that screen shows and sends. Replies are registered on the
// server before the step that asks for them, and the helpers then wait until the request has
// arrived and the table has finished loading. Tests read rows by scrolling to them, and change the
// lists by swapping the stub reply and refreshing. The signed-in role is stored before the screens
// are made, and it decides whether teachers' circles can be entered.
constexpr const char* kTabPath = "/circle/myCircleList.do";
constexpr const char* kGetMoreCirclePath = "/circle/moreCircleList.do";
// Joining and quitting share this path; the "type" in the body tells them apart, 1 to join and 0
// to quit.
constexpr const char* kGetMoreCircleJoinPath = "/circle/joinCircle.do";

// The records differ on purpose of coverage: m1 has every field used here, m2 has a blank title,
// no userCount, no users and its time as a number instead of a string, and t2 has no counts at
// all.
const char* kLists = R"({"code":"00000","desc":"",
  "moreCircleList":[
    {"circleId":"m1","circleName":"家庭教育","newReplayTitle":"周末读什么书","replayCount":2,"postCount":3,
     "userCount":2,"hasEnter":0,"circleUpdateTime":"1426643400000","image":{"url":"cover.png"},
     "users":[{"name":"甲","imageUrl":"a.png"},{"name":"乙","imageUrl":"b.png"}]},
    {"circleId":"m2","circleName":"亲子阅读","newReplayTitle":"  ","replayCount":0,"postCount":0,
     "hasEnter":1,"circleUpdateTime":1426643400000}],
  "hotTeacherCircleList":[
    {"circleId":"t1","circleName":"初中数学教研","replayCount":2,"postCount":3,"userCount":4,"hasEnter":0},
    {"circleId":"t2","circleName":"班主任沙龙","hasEnter":1}]})";

class ZJGetMoreCircleViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The server address is set before any screen exists, so the first request already goes to the
    // stub. Role 1 is the default and may use teachers' circles; a test for parents stores role 0
    // over it.
    ZJGetMoreCircleViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        signInAs(1);
    }
    static void signInAs(int role) { SessionStore::setStoredUser(Value{{"uId", Value("u9")}, {"role", Value(role)}}); }

    // The circles tab first, then its footer, as a user gets here.
    void openFromTheTab(const char* lists = kLists) {
        // Both replies are in place before the tab is made, because showing the tab sends its
        // first request.
        server.on("GET", kTabPath,
                  StubReply::json(parseJson(R"({"code":"00000","desc":"","myCircleList":[],"hasMore":1})")));
        server.on("GET", kGetMoreCirclePath, StubReply::json(parseJson(lists)));
        tab = QVViewController::controller<GGGroupMainViewController>();
        nav = showInNavigation(tab);
        // The request having arrived is not enough: the tab's table must also have left its
        // loading state before the footer is used.
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kTabPath) == 1 && !tab->mainView()->qvTable()->isInLazyEvent();
        }));
        tab->gGGroupMainViewBottomButtonAction();
        settle();
        // The cast gives null when some other screen is on top, which the next check turns into a
        // failure.
        screen = std::dynamic_pointer_cast<ZJGetMoreCircleViewController>(nav->topViewController());
        ASSERT_TRUE(screen);
        waitForLoad(1);
    }
    // The number is the total since the server started, not the new requests. The loading flag is
    // checked as well because the server counts a request before the screen has handled its reply.
    void waitForLoad(std::size_t requests) {
        ASSERT_TRUE(pump([&] {
            settle();
            return server.requestCount(kGetMoreCirclePath) >= requests && !screen->isInLazyEvent();
        }));
        settle();
    }
    // With status 200 the reply is parsed as JSON; with another status it is sent as plain text,
    // so "busy" needs no valid JSON.
    void reload(const std::string& reply, int status = 200) {
        server.on("GET", kGetMoreCirclePath,
                  status == 200 ? StubReply::json(parseJson(reply)) : StubReply::text(reply, status));
        // Counted before refreshing, since a count taken afterwards could include the new request
        // and the wait would then expect one more.
        const std::size_t before = server.requestCount(kGetMoreCirclePath);
        screen->refreshing();
        waitForLoad(before + 1);
    }
    std::shared_ptr<ui::TableView> table() { return screen->tableView(); }
    // The row brought into sight first: only rows in sight have cells.
    std::shared_ptr<ui::TableViewCell> rowAt(const ui::IndexPath& path) {
        table()->scrollToRowAtIndexPath(path, ui::TableViewScrollPosition::None, false);
        settle();
        return table()->cellForRowAtIndexPath(path);
    }
    // Section 0 holds the circles to join and section 1 the teachers' circles. Both row helpers
    // return null when the cell is of another type.
    std::shared_ptr<GGMoreCircleInformationCell> circleRow(int row) {
        return std::dynamic_pointer_cast<GGMoreCircleInformationCell>(rowAt({0, row}));
    }
    std::shared_ptr<GGMoreTeacherCircleInformationCell> teacherRow(int row) {
        return std::dynamic_pointer_cast<GGMoreTeacherCircleInformationCell>(rowAt({1, row}));
    }
    // Gives the title and the detail joined by a bar, as in "提示|稍后再试". A missing or hidden prompt
    // gives an empty string, so an empty result also shows that a prompt has gone.
    std::string promptText() {
        const auto& promt = screen->promt();
        if (!promt || !promt->hud() || !promt->hud()->isVisible()) return "";
        return promt->hud()->labelText() + "|" + promt->hud()->detailsLabelText();
    }
    // One flag for each photo slot in order, true where the slot is visible.
    std::vector<bool> photosShown(const GGMoreCircleInformationCell& cell) {
        std::vector<bool> out;
        for (const auto& photo : cell.MemberPhoto()) out.push_back(!photo->isHidden());
        return out;
    }

    // Declared before the screens, so it is destroyed after the fixture has let go of them.
    tolvane::test::StubServer server;
    std::shared_ptr<GGGroupMainViewController> tab;
    std::shared_ptr<ZJGetMoreCircleViewController> screen;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(ZJGetMoreCircleViewControllerTest, TheFooterOpensBothListsWithTheirCountsAndActivity) {
    openFromTheTab();
    EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
    EXPECT_EQ(server.lastRequestTo(kGetMoreCirclePath).rawQuery, "");

    ASSERT_EQ(table()->numberOfSections(), 2);
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_EQ(table()->numberOfRowsInSection(1), 2);
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({0, 1}).height(), 183);
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({1, 0}).height(), 165);
    // The last teachers' row is 15 taller than the 165 of the row before it.
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({1, 1}).height(), 180);
    EXPECT_DOUBLE_EQ(table()->rectForHeaderInSection(1).height(), 20);
    EXPECT_DOUBLE_EQ(table()->rectForHeaderInSection(0).height(), 0);

    auto first = circleRow(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->CircleTitleLabel()->text(), "家庭教育");
    // m1 has 2 replies and 3 posts, so 2 + 3 = 5. The teachers' circle t1 has the same two numbers
    // but shows 2.
    EXPECT_EQ(first->TodayNumLabel()->text(), "5") << "replies and posts in all";
    EXPECT_EQ(first->MemberNumLabel()->text(), "2");
    // The age is worked out from circleUpdateTime, so the text holds only while the clock used
    // stands ten minutes after that time.
    EXPECT_EQ(first->NewCircleMessageLabel()->text(), "周末读什么书  10分钟前");
    EXPECT_EQ(first->JoinButton()->titleForState(ui::ControlState::Normal), std::optional<std::string>("加入"));
    EXPECT_EQ(first->circleID(), "m1");
    // m1 lists two users, so the first two of the six slots show and the other four stay hidden.
    EXPECT_EQ(photosShown(*first), (std::vector<bool>{true, true, false, false, false, false}));

    auto second = circleRow(1);
    // The title is two spaces. The age is dropped with it, although this circle has an update
    // time.
    EXPECT_EQ(second->NewCircleMessageLabel()->text(), "") << "a blank activity shows nothing";
    EXPECT_EQ(second->MemberNumLabel()->text(), "0");
    EXPECT_EQ(second->JoinButton()->titleForState(ui::ControlState::Normal), std::optional<std::string>("退出"));
    EXPECT_EQ(photosShown(*second), std::vector<bool>(6, false));

    auto maths = teacherRow(0);
    ASSERT_TRUE(maths);
    EXPECT_EQ(maths->TodayNumLabel()->text(), "2") << "replies alone";
    EXPECT_EQ(maths->MemberNumLabel()->text(), "4");
    ASSERT_TRUE(teacherRow(1));
    EXPECT_EQ(teacherRow(1)->TodayNumLabel()->text(), "0");

    // An offset of minus the top inset is the very top of the list; reading the rows above had
    // scrolled the table away from it.
    table()->setContentOffset({0, -table()->contentInset().top});
    settle();
    snapshot("ZJGetMoreCircleViewController_loaded");
}

TEST_F(ZJGetMoreCircleViewControllerTest, EmptyListsRefusalsAndFailuresLeaveWhatTheyShould) {
    openFromTheTab(R"({"code":"00000","desc":"","moreCircleList":[],"hotTeacherCircleList":[{"circleId":"t1"}]})");
    ASSERT_EQ(table()->numberOfSections(), 2);
    // An empty list still takes one row, which carries the message and has its own height of 80.
    ASSERT_EQ(table()->numberOfRowsInSection(0), 1);
    EXPECT_EQ(table()->cellForRowAtIndexPath({0, 0})->textLabel()->text(), "没有更多家长圈");
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({0, 0}).height(), 80);
    // Row 0 is first and last at once, and the last-row height of 180 wins over 165.
    EXPECT_DOUBLE_EQ(table()->rectForRowAtIndexPath({1, 0}).height(), 180) << "a lone teachers' row is the last";

    // Brings two circles back first, so the next reply has something it could wrongly clear.
    reload(kLists);
    // The two lists are treated apart: the string is ignored, while the empty array is a valid
    // list and removes the teachers' section.
    reload(R"({"code":"00000","desc":"","moreCircleList":"none","hotTeacherCircleList":[]})");
    EXPECT_EQ(screen->moreCircle().size(), 2u) << "a list that is no array leaves the one shown";
    EXPECT_EQ(table()->numberOfSections(), 1) << "no teachers' circles, no teachers' section";

    reload(R"({"code":"10001","desc":"稍后再试","moreCircleList":[]})");
    EXPECT_EQ(promptText(), "提示|稍后再试");
    // The refusal carried an empty list; had it been used, the table would show the single message
    // row instead of two circles.
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);

    reload("busy", 500);
    // A failed request shows a fixed text, not the body "busy" that the server sent.
    EXPECT_EQ(promptText(), "提示|网络请求错误!");
    EXPECT_EQ(table()->numberOfRowsInSection(0), 2);
    EXPECT_FALSE(screen->isInLazyEvent());
}

TEST_F(ZJGetMoreCircleViewControllerTest, TheButtonsJoinAndQuitAtOnceAndReloadTheTab) {
    openFromTheTab();
    int reloads = 0;
    // Adds 1 only for a notification whose object is true, so the count also checks what is posted
    // with it.
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        NOTI_CIRCLE_MAINVIEW_REFRESH, [&](const foundation::Notification& n) { reloads += n.object.boolValue(); });
    server.on("POST", kGetMoreCircleJoinPath, StubReply::json(parseJson(R"({"code":"00000","desc":""})")));

    auto row = circleRow(0);
    ASSERT_TRUE(ui::test::tapReaches(row->JoinButton()));
    // The row changes after the server's answer, so the test waits for it before reading the
    // request and the button.
    ASSERT_TRUE(pump([&] { return row->isJoined(); }));
    const auto join = server.lastRequestTo(kGetMoreCircleJoinPath);
    EXPECT_EQ(join.json["type"].description(), "1");
    // The id travels in an array even for a single circle.
    ASSERT_EQ(join.json["circleId"].count(), 1u);
    EXPECT_EQ(join.json["circleId"][0].description(), "m1");
    EXPECT_EQ(row->JoinButton()->titleForState(ui::ControlState::Normal), std::optional<std::string>("退出"));
    EXPECT_EQ(row->JoinButton()->backgroundColor(), ui::Color::rgb255(151, 151, 151));
    // The record has to change with the cell, because a cell filled again from an old record would
    // offer to join once more.
    EXPECT_TRUE(screen->moreCircle()[0]->isJoined) << "the record keeps the new state";
    EXPECT_EQ(reloads, 1);

    // The same button now quits, with no reload of the list in between.
    ASSERT_TRUE(ui::test::tapReaches(row->JoinButton()));
    ASSERT_TRUE(pump([&] { return !row->isJoined(); }));
    EXPECT_EQ(server.lastRequestTo(kGetMoreCircleJoinPath).json["type"].description(), "0");
    EXPECT_EQ(row->JoinButton()->titleForState(ui::ControlState::Normal), std::optional<std::string>("加入"));
    EXPECT_EQ(row->JoinButton()->backgroundColor(), ui::Color::rgb255(56, 205, 158));
    EXPECT_EQ(reloads, 2);

    // A refusal says why and changes nothing.
    server.on("POST", kGetMoreCircleJoinPath, StubReply::json(parseJson(R"({"code":"20001","desc":"圈子已关闭"})")));
    // t1 is not joined and role 1 may join it, so this tap reaches the server and the refusal
    // comes from there.
    auto teacher = teacherRow(0);
    ASSERT_TRUE(ui::test::tapReaches(teacher->JoinButton()));
    // Nothing on the row changes after a refusal, so the prompt's text is the sign that the answer
    // has been handled.
    ASSERT_TRUE(pump([&] {
        auto last = widgets::ProgressPrompt::lastAppPrompt();
        return last && last->text == "圈子已关闭";
    }));
    EXPECT_FALSE(teacher->isJoined());
    EXPECT_EQ(reloads, 2);
}

TEST_F(ZJGetMoreCircleViewControllerTest, ParentsMayNeitherOpenNorJoinATeachersCircle) {
    // Replaces the constructor's role before the screen opens.
    signInAs(0);
    openFromTheTab();
    ASSERT_TRUE(ui::test::selectRow(*table(), {1, 0}));
    settle();
    EXPECT_EQ(promptText(), "提示|只有老师可进入");
    EXPECT_EQ(nav->topViewController(), screen);
    // Just past the one second for which the prompt stays.
    advance(1.1);
    settle();
    EXPECT_EQ(promptText(), "") << "the prompt goes after a second";

    ASSERT_TRUE(ui::test::tapReaches(teacherRow(0)->JoinButton()));
    drain();
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    // The button warns through the app-wide prompt, while selecting the row used the screen's own.
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "只有老师可进入");
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->kind, widgets::AppPromptKind::Warning);
    // Parents are turned away before anything is sent, unlike the refusal by the server in the
    // join test.
    EXPECT_EQ(server.requestCount(kGetMoreCircleJoinPath), 0u);

    // Their own section opens as for anyone.
    ASSERT_TRUE(ui::test::selectRow(*table(), {0, 1}));
    settle();
    auto page = std::dynamic_pointer_cast<GGGroup2ListViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // Row 1 of the first section is m2, so the page must carry the id of the selected row and not
    // of the first one.
    EXPECT_EQ(page->circleId(), "m2");
}

}  // namespace
