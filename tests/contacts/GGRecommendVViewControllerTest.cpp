// The recommended teachers: the pages and subject sent, the end of the list, the empty
// placeholder's height by screen, a refresh that keeps the list until a good reply, and a
// follow from the search results that leaves the main list alone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contacts/GGRecommendCell.h"
#include "contacts/GGRecommendVViewController.h"
#include "contacts/GGSearchTeacherViewController.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/StubServer.h"
#include "ui/Device.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

constexpr const char* kRecommendVListPath = "/recommend/paging.do";

// The rows get ids t<first> up to t<first + count - 1>, so teachers("recommends", 21, 4) lists t21
// to t24. A count of 0 gives a successful reply with an empty array, which is how the tests make
// an empty page. The key differs by request: "recommends" for the paged list, "teachers" for the
// search.
Value teachers(const char* key, int first, int count) {
    foundation::Array rows;
    for (int i = first; i < first + count; ++i)
        rows.push_back(Value{{"uId", "t" + std::to_string(i)},
                             {"name", "老师" + std::to_string(i)},
                             {"role", 1},
                             {"compName", "实验小学"},
                             {"isFollowed", "0"}});
    return Value{{"code", "00000"}, {key, Value(std::move(rows))}};
}

// A test sets the stub's reply, opens the screen or calls the method a pull would call, then waits
// with waitIdle before it reads the screen or the request. Registering a reply for the same path
// again replaces the one before, so it has to be set before the action that should receive it.
class GGRecommendVViewControllerTest : public tolvane::test::AppScreenTest {
  protected:
    // The signed-in id "me" matches none of the t<n> ids, so no listed teacher is the user
    // herself.
    GGRecommendVViewControllerTest() {
        tolvane::test::useServerBase(server.baseUrl());
        SessionStore::setStoredUser(Value{{"uId", "me"}, {"role", 1}});
    }
    // Opening sends the first page's request by itself, so callers wait for one request straight
    // after this. The navigation controller is kept in the fixture, where a later open replaces
    // it.
    std::shared_ptr<GGRecommendVViewController> open() {
        auto screen = ui::make<GGRecommendVViewController>();
        nav = showInNavigation(screen);
        return screen;
    }
    // The number is the total the server has recorded since it started or was last cleared, not
    // how many more to expect. The request is awaited before the loading flag, because a screen
    // that has not yet begun to load is idle too. A failed assertion here leaves this helper, not
    // the test that called it.
    void waitIdle(GGRecommendVViewController& screen, std::size_t requests) {
        ASSERT_TRUE(server.waitForRequests(requests));
        pump([&] { return !screen.isLoading(); });
        settle();
    }
    // Needs at least one recorded request, since back() on an empty list is undefined; call it
    // after waitIdle.
    Value lastBody() { return server.requests().back().json; }

    // Members are destroyed in reverse order, so nav lets go of its screens before the server goes
    // away.
    tolvane::test::StubServer server;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGRecommendVViewControllerTest, PagesSubjectsAndTheEndOfTheList) {
    // Ten rows fill the page of ten that was asked for, so the list must stay open for another
    // pull.
    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 1, 10)));
    auto screen = open();
    waitIdle(*screen, 1);
    EXPECT_EQ(lastBody()["page"].integerValue(), 1);
    EXPECT_EQ(lastBody()["size"].integerValue(), 10);
    EXPECT_TRUE(lastBody()["id"].isNil()) << "no subject at first";
    EXPECT_FALSE(screen->tableView()->reachedTheEnd());
    snapshot("contacts_recommended_teachers");

    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 11, 10)));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 2);
    // Four rows are fewer than the ten asked for, which closes the list at 10 + 10 + 4 = 24
    // teachers.
    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 21, 4)));
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 3);
    EXPECT_EQ(lastBody()["page"].integerValue(), 3) << "two full pages";
    EXPECT_EQ(screen->recommends().size(), 24u);
    EXPECT_TRUE(screen->tableView()->reachedTheEnd()) << "a short page ends the list";

    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 31, 10)));
    ui::test::tap(screen->titleButton());
    settle();
    advance(0.5);
    EXPECT_TRUE(ui::test::isTextShown("数学"));
    // The tap on the title only shows that the menu lists the subject; the choice itself is made
    // by calling the menu's callback. It must send the subject's id, go back from page 3 to page 1
    // and drop the 24 rows for the ten new ones.
    screen->didSelectMenuItem(Value("数学"));
    waitIdle(*screen, 4);
    EXPECT_EQ(lastBody()["id"].str(), "02");
    EXPECT_EQ(lastBody()["page"].integerValue(), 1);
    EXPECT_EQ(screen->titleLabel()->text(), "数学");
    EXPECT_EQ(screen->recommends().size(), 10u) << "a subject replaces the list";
    EXPECT_FALSE(screen->tableView()->reachedTheEnd()) << "a full first page opens it again";

    // This entry stands for no subject: it clears the stored id, so both the reload and the next
    // pull go out without one.
    screen->didSelectMenuItem(Value("关注名师"));
    waitIdle(*screen, 5);
    EXPECT_TRUE(lastBody()["id"].isNil());
    EXPECT_FALSE(screen->subjectID().has_value());
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitIdle(*screen, 6);
    EXPECT_TRUE(lastBody()["id"].isNil()) << "later pulls send no subject either";
}

// A pull up asks for the page after the last full one, whatever rows the pages made: a page
// that lists more than it was asked for is one page, and entries that name no one count as
// listed.
TEST_F(GGRecommendVViewControllerTest, APullUpAsksForThePageAfterTheLastFullOne) {
    // Adds four entries without a usable id to the named ones: a string, a number, an array and a
    // dictionary with only a name. withJunk(1, 6) therefore lists ten entries, a full page, of
    // which six name a teacher.
    const auto withJunk = [](int first, int count) {
        Value reply = teachers("recommends", first, count);
        foundation::Array rows = *reply["recommends"].asArray();
        for (Value junk : {Value("junk"), Value(7), Value(foundation::Array{}), Value{{"name", "没有号"}}})
            rows.push_back(std::move(junk));
        reply.set("recommends", Value(std::move(rows)));
        return reply;
    };
    struct Case {
        const char* name;
        std::vector<Value> pages;  // the first page, then a pull up each
        std::vector<int> asked;    // the pages asked, the last by one more pull up
    };
    // Both cases would fail if the page were worked out from the rows. Thirty rows divided by ten
    // would make the third request ask for page 4, not 3, and six named rows would look like a
    // short page and not move on to page 2.
    const Case cases[] = {
        {"fifteen twice", {teachers("recommends", 1, 15), teachers("recommends", 16, 15)}, {1, 2, 3}},
        {"a full page with entries that name no one", {withJunk(1, 6)}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        std::shared_ptr<GGRecommendVViewController> screen;
        // Runs once more than there are pages. The extra pull gets an empty reply and is there to
        // record which page it asks for, which is why asked is one longer than pages.
        for (std::size_t i = 0; i <= c.pages.size(); ++i) {
            server.on("POST", kRecommendVListPath,
                      StubReply::json(i < c.pages.size() ? c.pages[i] : teachers("recommends", 0, 0)));
            if (i == 0) screen = open();
            else screen->pullingTableViewDidStartLoading(*screen->tableView());
            waitIdle(*screen, i + 1);
        }
        std::vector<int> asked;
        for (const auto& request : server.requests())
            asked.push_back(static_cast<int>(request.json["page"].integerValue()));
        EXPECT_EQ(asked, c.asked);
    }
}

// A next page that lists teachers already shown (the list moved meanwhile) shows each once, and
// still counts as a page listed.
TEST_F(GGRecommendVViewControllerTest, ATeacherListedAgainOnALaterPageShowsOnce) {
    // Each row is taken from a one-teacher reply, so a number already shown yields the same entry
    // again: page({9, 10, 11}) lists t9, t10 and t11.
    const auto page = [](const std::vector<int>& numbers) {
        foundation::Array rows;
        for (int n : numbers) rows.push_back((*teachers("recommends", n, 1)["recommends"].asArray())[0]);
        return Value{{"code", "00000"}, {"recommends", Value(std::move(rows))}};
    };
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 1, 10)));
        auto screen = open();
        waitIdle(*screen, 1);
        server.on("POST", kRecommendVListPath, StubReply::json(page(c.listed)));
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitIdle(*screen, 2);
        std::vector<std::string> ids;
        for (const auto& teacher : screen->recommends()) ids.push_back(shownText(teacher->userId));
        // The shown numbers cover the whole list after both pages, in order, not just what the
        // second page added.
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "t"));
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitIdle(*screen, 3);
        // What counts is the number of entries listed, not of rows added. Ten entries with three
        // repeats add seven rows and still lead to page 3, while a page of fewer than ten is asked
        // for again as page 2.
        EXPECT_EQ(lastBody()["page"].integerValue(), c.listed.size() < 10 ? 2 : 3)
            << "a full page moves on, repeats or not";
    }
}

TEST_F(GGRecommendVViewControllerTest, ARefreshKeepsTheListUntilAGoodReplyAndAnEmptyListIsPlacedByScreen) {
    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 1, 3)));
    auto screen = open();
    waitIdle(*screen, 1);
    server.on("POST", kRecommendVListPath, StubReply::text("down", 500));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitIdle(*screen, 2);
    EXPECT_EQ(screen->recommends().size(), 3u) << "a failed refresh keeps the list";

    struct Case {
        double height;
        double below;
    };
    // One screen serves both heights, so the second pass also shows that the first placeholder is
    // not left beside the new one. The offset from the table's middle is 100 on the 568 screen and
    // 130 on the 480 one: a table 400 high would put the centre at 300 or 330.
    for (const Case& c : {Case{568, 100}, Case{480, 130}}) {
        SCOPED_TRACE(c.height);
        ui::Device::current().setScreenSize({320, c.height});
        server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 0, 0)));
        const std::size_t sent = server.requestCount();
        screen->refreshData();
        waitIdle(*screen, sent + 1);
        EXPECT_TRUE(screen->recommends().empty());
        auto placeholders = GGLoadingView::allLoadingViewForView(screen->tableView());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_TRUE(ui::test::isTextShown("没有更多推荐老师"));
        EXPECT_DOUBLE_EQ(placeholders[0]->center().y, screen->tableView()->frame().height() / 2 + c.below);
    }
}

// Whatever comes instead of the teachers, they could not be had: the network-error placeholder
// offers to ask again (never that there is no teacher), its button brings them, and a pull down
// or up answered so says it and keeps the teachers shown, uncovered.
TEST_F(GGRecommendVViewControllerTest, AReplyThatIsNotTheTeachersOffersToAskAgain) {
    // The server is not cleared between replies, so this total runs through the whole test. Each
    // reply takes four requests (open, button, pull down, pull up), and the second one starts at
    // the fifth.
    std::size_t asked = 0;
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", kRecommendVListPath, hostile.reply);
        auto screen = open();
        waitIdle(*screen, ++asked);
        auto placeholders = GGLoadingView::allLoadingViewForView(screen->tableView());
        ASSERT_EQ(placeholders.size(), 1u);
        EXPECT_EQ(placeholders[0]->showTip()->text(), "网络异常，刷新一下吧!");
        EXPECT_FALSE(ui::test::isTextShown("没有更多推荐老师"));

        // The good reply has to be in place before the tap, because the button asks at once.
        server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 1, 3)));
        ui::test::tap(placeholders[0]->refreshButton());
        waitIdle(*screen, ++asked);
        EXPECT_EQ(screen->recommends().size(), 3u);
        EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->tableView()).empty());

        server.on("POST", kRecommendVListPath, hostile.reply);
        // Three teachers are a short page, but the pull is made by calling the table's callback
        // directly, so the pull up sends its request all the same.
        for (const bool nextPage : {false, true}) {
            SCOPED_TRACE(nextPage ? "pull up" : "pull down");
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            if (nextPage) screen->pullingTableViewDidStartLoading(*screen->tableView());
            else screen->pullingTableViewDidStartRefreshing(*screen->tableView());
            waitIdle(*screen, ++asked);
            EXPECT_EQ(screen->recommends().size(), 3u) << "the teachers shown stay";
            EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->tableView()).empty()) << "nothing covers them";
            EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty());
            // The prompts were reset before this pull, so one found here was raised by it. The
            // pointer is null when nothing was said, hence the check before the text is read.
            const auto* said = widgets::ProgressPrompt::lastAppPrompt();
            EXPECT_TRUE(said && !said->text.empty()) << "the failure is said";
        }
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
    }
}

TEST_F(GGRecommendVViewControllerTest, AFollowInTheResultsLeavesTheMainListAlone) {
    server.on("POST", kRecommendVListPath, StubReply::json(teachers("recommends", 1, 2)));
    // The search lists the same t1 and t2 as the main list, so a follow that leaked from one list
    // to the other would show at the same index.
    server.on("POST", "/teacher/me.do", StubReply::json(teachers("teachers", 1, 2)));
    server.on("GET", "/friendship/create.do", StubReply::json(Value{{"code", "00000"}}));
    auto screen = open();
    waitIdle(*screen, 1);
    screen->searchDisplay()->setActive(true);
    screen->updateFilteredContentForTeacherName("");
    waitIdle(*screen, 2);
    EXPECT_EQ(server.requests().back().json["name"].str(), "") << "an empty text searches with an empty name";
    ASSERT_EQ(screen->filteredTeachersArray().size(), 2u);
    auto results = screen->searchDisplay()->searchResultsTableView();
    // Section 0, row 1 is t2. The cast gives null for a missing cell or one of another type, and
    // the assertion stops the test before it is used.
    auto row = std::dynamic_pointer_cast<GGRecommendCell>(results->cellForRowAtIndexPath({0, 1}));
    ASSERT_TRUE(row);
    row->followTeacher();
    ASSERT_TRUE(server.waitForRequests(3));
    // The request's arrival does not mean its reply has been handled, so the wait is on the
    // followed flag itself.
    pump([&] { return screen->filteredTeachersArray()[1]->isFollowed1.str() == "1"; });
    EXPECT_EQ(screen->filteredTeachersArray()[1]->isFollowed1.str(), "1");
    EXPECT_EQ(screen->recommends()[1]->isFollowed1.str(), "0");

    ui::test::tap(screen->jumpButton());
    settle();
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GGSearchTeacherViewController>(nav->topViewController()));
}

}  // namespace
