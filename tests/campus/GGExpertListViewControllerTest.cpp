// The expert question list as a user meets it: the group a user starts on, the drop-down's
// groups with their pages, the empty and failure placeholders, replies that arrive after a
// newer choice, the reload after a new question, and the rows with what they open.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGExpertListViewController.h"
#include "campus/GGExpertsListCell.h"
#include "campus/GGExpertsViewController.h"
#include "campus/GGQuestionListCell.h"
#include "campus/GGTiWenViewController.h"
#include "core/NotificationNames.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;

// One address serves questions and answers alike, and the group is told only by groupType in the
// body. Every request count in these tests is taken on this path.
constexpr const char* kPaging = "/question/paging.do";
// Signing in with this account does not by itself tell the controller about the role; open() takes
// that separately, so a test gives both.
inline const char* kTeacher = R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1"})";

// Builds a JSON array of count questions numbered upward from from: asks(11, 4) gives q11 to q14.
// The asker's sex goes by the position in the page, not by the id, so the first row has 0, the
// second 1, and a page of one row has 0. A count of zero gives "[]".
std::string asks(int from, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        // Doubled braces are fmt's way to write a literal brace. The arguments fill, in order, the
        // id, the number in the text, the creator, the asker's id and the sex.
        out += fmt::format(R"({{"id":"q{}","content":"第{}个问题","createTime":1400000000000,"createrId":"u{}",)"
                           R"("asker":{{"uId":"u{}","name":"刘小明","sex":{},"role":0}}}})",
                           from + i, from + i, i, i, i % 2);
    }
    return out + "]";
}

// The counterpart of asks() for answered questions, with ids a1, a2 and so on and a replyer in
// place of an asker. Calling answers(1, 10) and then answers(11, 4) gives two pages that share no
// id.
std::string answers(int from, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += fmt::format(R"({{"id":"a{}","content":"第{}个已答问题","replyTime":1400000000000,)"
                           R"("replyer":{{"uId":"e{}","name":"周专家","role":6}}}})",
                           from + i, from + i, i);
    }
    return out + "]";
}

// Both kinds of row travel under the same "questions" key. The rows are pasted in as text before
// parsing, so they must already form a valid JSON array.
StubReply questions(const std::string& rows) {
    return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","questions":{}}})", rows)));
}

// Each open() puts a new controller in list, and the helpers work on the latest one. The server's
// request log runs on across controllers, which is why tests that open several count from an
// earlier size.
class GGExpertListViewControllerTest : public FeedTest {
  protected:
    void open(bool teacher) {
        // The role goes in before the controller is shown, because showing it sends the first page
        // request and the starting group depends on the role.
        list = ui::make<GGExpertListViewController>();
        list->setIsTeacher(teacher);
        nav = showInNavigation(list);
    }
    // Takes n as the total of paging requests logged so far, not the number since the last call. A
    // failed ASSERT here leaves only this helper, and the test goes on.
    void waitForList(std::size_t n) {
        // Waiting for the request comes first: the activity count may also be zero before a
        // request has gone out, so the second wait alone could pass too early.
        ASSERT_TRUE(pumpWithBackground([&] { return server.requestsTo(kPaging).size() >= n; }));
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    // Needs at least one logged request, since back() on an empty list is undefined. Call it after
    // waitForList.
    Value lastBody() const { return server.requestsTo(kPaging).back().json; }
    // Those over the screen and those in its table.
    std::vector<std::shared_ptr<GGLoadingView>> placeholders() const {
        auto all = GGLoadingView::allLoadingViewForView(list->view());
        for (auto& p : GGLoadingView::allLoadingViewForView(list->tableView())) all.push_back(p);
        return all;
    }
    // Asks the data source for the cell instead of looking among the cells on screen, so a row
    // that is scrolled out of sight can be read too. The layout pass comes before a test reads
    // labels or taps an icon.
    std::shared_ptr<ui::TableViewCell> row(int i) const {
        auto cell = list->cellForRowAtIndexPath(*list->tableView(), ui::IndexPath{0, i});
        cell->layoutIfNeeded();
        return cell;
    }
    // Picks a group the way a user does, through the title button and the drop-down, and checks
    // that the arrow points up while the menu is open and down once a row is chosen. It does not
    // wait for the reply; follow it with waitForList.
    void choose(const char* title) {
        ui::test::tap(list->titleButton());
        settle();
        advance(0.5);
        EXPECT_EQ(list->arrowImageView()->image(), ui::Image::named("icon_arrows_up"));
        const auto titles = list->menuView()->menuArray();
        int index = -1;
        // The entry is found by its text because the menu's order depends on the user: "最新答疑" is
        // first for a parent and second for a teacher.
        for (std::size_t i = 0; i < titles.size(); ++i)
            if (titles[i].description() == title) index = static_cast<int>(i);
        // A title that is not in the menu stops here, before -1 could be used as a row.
        ASSERT_GE(index, 0) << title;
        ASSERT_TRUE(ui::test::selectRow(*list->menuView()->menuTableView(), {0, index}));
        advance(0.5);
        EXPECT_EQ(list->arrowImageView()->image(), ui::Image::named("icon_arrows_down"));
    }
    std::shared_ptr<GGExpertListViewController> list;
};

// Runs the same checks for both kinds of user. The starting group is also the first menu entry,
// and only the parent gets the button for asking.
TEST_F(GGExpertListViewControllerTest, StaffAndParentsStartOnTheirOwnGroup) {
    struct Case {
        const char* user;
        bool teacher;
        const char* title;
        int group;
        bool askButton;
        std::vector<std::string> menu;
    };
    // The group numbers used throughout are 1 for "最新答疑", 2 for "最新提问", 3 for "我的提问" and 4 for
    // "我的答疑". Groups 1 and 4 list answers, 2 and 3 questions.
    for (const Case& c : {Case{kParent, false, "最新答疑", 1, true, {"最新答疑", "最新提问", "我的提问"}},
                          Case{kTeacher, true, "最新提问", 2, false, {"最新提问", "最新答疑", "我的答疑"}}}) {
        SCOPED_TRACE(c.title);
        signIn(c.user);
        server.on("POST", kPaging, questions("[]"));
        // The second round still sees the first round's request in the log. Without this offset
        // its wait would be met before its own request was sent.
        const std::size_t before = server.requestsTo(kPaging).size();
        open(c.teacher);
        waitForList(before + 1);
        EXPECT_EQ(list->titleLabel()->text(), c.title);
        // Compares the whole body, so a field too many fails as well as a wrong value.
        EXPECT_EQ(lastBody(), (Value{{"size", 10}, {"groupType", c.group}, {"page", 1}}));
        auto right = list->navigationItem()->rightBarButtonItem();
        EXPECT_EQ(right != nullptr, c.askButton);
        std::vector<std::string> menu;
        for (const auto& t : list->menuTitles()) menu.push_back(t.description());
        EXPECT_EQ(menu, c.menu);
        if (right) {
            ui::test::tapBarButtonItem(right);
            settle();
            EXPECT_TRUE(std::dynamic_pointer_cast<GGTiWenViewController>(nav->topViewController()));
            EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "school_expert_ask");
        }
    }
}

// Follows one teacher from a short list of questions to a group of answers two pages long, and
// then back to page 1 by a pull down. Questions land in asks() and answers in replys().
TEST_F(GGExpertListViewControllerTest, AChosenGroupLoadsPageByPageIntoItsOwnRows) {
    signIn(kTeacher);
    // Group 4 has 14 answers, ten on page 1 and four on any later page. Every other group gets the
    // same three questions whatever the page.
    server.on("POST", kPaging, [](const RecordedRequest& r) {
        const int group = static_cast<int>(r.json["groupType"].integerValue());
        const int page = static_cast<int>(r.json["page"].integerValue());
        if (group == 4) return questions(page == 1 ? answers(1, 10) : answers(11, 4));
        return questions(asks(1, 3));
    });
    open(true);
    waitForList(1);
    ASSERT_EQ(list->asks().size(), 3u);
    // Three rows came where ten were asked for, so there is no next page.
    EXPECT_TRUE(list->tableView()->reachedTheEnd()) << "a short page ends the list";
    auto question = std::dynamic_pointer_cast<GGQuestionListCell>(row(1));
    ASSERT_TRUE(question);
    // The name shown is made from the asker: the surname of 刘小明 with 同学, then 妈妈 for sex 1. Row 0
    // has sex 0 and ends in 爸爸.
    EXPECT_EQ(question->outlets().nameLabel.lock()->text(), "刘同学妈妈");
    EXPECT_EQ(question->outlets().contentLabel.lock()->text(), "问 ：第2个问题");
    // The reply gives milliseconds, 1400000000000, while Date takes seconds, hence 1400000000.0.
    // Formatting the expected text with the same helper keeps the machine's time zone out of the
    // comparison.
    EXPECT_EQ(question->outlets().timeLabel.lock()->text(),
              GGUtil::tranDate(foundation::Date{1400000000.0}, "yyyy-MM-dd"));
    EXPECT_EQ(std::dynamic_pointer_cast<GGQuestionListCell>(row(0))->outlets().nameLabel.lock()->text(), "刘同学爸爸");
    snapshot("GGExpertListViewController_questions");

    choose("我的答疑");
    waitForList(2);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "school_expert_drop_myanswer");
    EXPECT_EQ(list->titleLabel()->text(), "我的答疑");
    EXPECT_EQ(lastBody(), (Value{{"size", 10}, {"groupType", 4}, {"page", 1}}));
    EXPECT_TRUE(list->asks().empty()) << "a new group starts from nothing";
    ASSERT_EQ(list->replys().size(), 10u);
    EXPECT_FALSE(list->tableView()->reachedTheEnd()) << "a full page leaves load-more open";
    auto answer = std::dynamic_pointer_cast<GGExpertsListCell>(row(0));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->outlets().contentLabel.lock()->text(), "问: 第1个已答问题");
    EXPECT_EQ(answer->outlets().teacherNameLabel.lock()->text(), "周专家");
    const double height = GGExpertsListCell::cellReplyHeightWith(list->replys()[0]);
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(*list->tableView(), {0, 0}).value(), height);
    // Ten answers have rows 0 to 9, so row 10 is one past the end and must get height 0 instead of
    // reading outside the list.
    EXPECT_DOUBLE_EQ(list->heightForRowAtIndexPath(*list->tableView(), {0, 10}).value(), 0);
    snapshot("GGExpertListViewController_answers");

    list->pullingTableViewDidStartLoading(*list->tableView());
    waitForList(3);
    EXPECT_EQ(lastBody()["page"].integerValue(), 2);
    // The second page is added to the first, 10 + 4 = 14, and its four rows are fewer than ten,
    // which ends the list.
    EXPECT_EQ(list->replys().size(), 14u);
    EXPECT_TRUE(list->tableView()->reachedTheEnd());

    list->tableView()->launchRefreshing();
    // Makes sure the pull really began, since the checks after it would mean little if no refresh
    // were under way.
    ASSERT_TRUE(list->tableView()->headerView()->isLoading());
    waitForList(4);
    EXPECT_EQ(lastBody()["page"].integerValue(), 1);
    EXPECT_EQ(list->replys().size(), 10u) << "a pull starts again from page 1";
}

// A pull up asks for the page after the last full one, whatever rows the pages made: a page
// that lists more than it was asked for is one page, and entries that make no row count as
// listed. A short page is asked for again.
TEST_F(GGExpertListViewControllerTest, APullUpAsksForThePageAfterTheLastFullOne) {
    struct Page {
        int rows;  // questions or answers that make rows
        int junk;  // entries that make none
    };
    struct Case {
        const char* name;
        std::vector<Page> pages;  // the first page, then a pull up each
        std::vector<int> asked;   // the pages asked, the last by one more pull up
    };
    // Rows alone would mislead in each case. Fifteen rows twice are two pages, so page 3 comes
    // next, not page 4 as 30 / 10 + 1 would give. Seven rows with three junk entries list ten, a
    // full page, so page 2 follows. Ten and then four leave page 2 short, and it is asked for
    // again.
    const Case cases[] = {
        {"fifteen on a page of ten", {{15, 0}}, {1, 2}},
        {"fifteen twice", {{15, 0}, {15, 0}}, {1, 2, 3}},
        {"a full page with entries that make no row", {{7, 3}}, {1, 2}},
        {"a short page", {{10, 0}, {4, 0}}, {1, 2, 2}},
    };
    for (const bool teacher : {false, true}) {
        signIn(teacher ? kTeacher : kParent);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(teacher ? "questions, " : "answers, ") + c.name);
            const std::size_t before = server.requestsTo(kPaging).size();
            int from = 1;
            // Goes one step past the given pages. That last pull gets an empty page, because only
            // the page number it asks for matters.
            for (std::size_t i = 0; i <= c.pages.size(); ++i) {
                const Page page = i < c.pages.size() ? c.pages[i] : Page{0, 0};
                std::string rows = teacher ? asks(from, page.rows) : answers(from, page.rows);
                // Position 1 is just after the opening bracket. A comma follows the junk unless
                // nothing stands behind it, which is so only for the first junk entry on a page
                // without rows.
                for (int j = 0; j < page.junk; ++j) rows.insert(1, j || page.rows ? R"("junk",)" : R"("junk")");
                // The reply has to be in place before the open or pull below, which sends the
                // request.
                server.on("POST", kPaging, questions(rows));
                // Moves the ids on so that no page repeats an earlier entry, as repeated entries
                // are shown only once and would blur what this test counts.
                from += page.rows;
                if (i == 0) open(teacher);
                else list->pullingTableViewDidStartLoading(*list->tableView());
                waitForList(before + i + 1);
            }
            std::vector<int> asked;
            const auto sent = server.requestsTo(kPaging);
            for (std::size_t i = before; i < sent.size(); ++i)
                asked.push_back(static_cast<int>(sent[i].json["page"].integerValue()));
            EXPECT_EQ(asked, c.asked);
        }
    }
}

// A next page that lists questions or answers already shown (the list moved meanwhile) shows
// each once, and a full one still moves the list on.
TEST_F(GGExpertListViewControllerTest, AnEntryListedAgainOnALaterPageShowsOnce) {
    // Both roles are run because questions and answers are kept in separate lists, and each has to
    // drop its own repeats.
    for (const bool teacher : {false, true}) {
        signIn(teacher ? kTeacher : kParent);
        const auto make = [teacher](int from, int count) { return teacher ? asks(from, count) : answers(from, count); };
        for (const auto& c : tolvane::test::repeatingPages()) {
            SCOPED_TRACE(std::string(teacher ? "questions, " : "answers, ") + c.name);
            const std::size_t before = server.requestsTo(kPaging).size();
            // Ten rows make the first page full, so the pull up that follows asks for page 2.
            server.on("POST", kPaging, questions(make(1, 10)));
            open(teacher);
            waitForList(before + 1);
            // Each listed number becomes one entry with that id, so a number from 1 to 10 repeats
            // something already shown from the first page.
            server.on("POST", kPaging, questions(tolvane::test::jsonRows(c.listed, [&](int n) { return make(n, 1); })));
            list->pullingTableViewDidStartLoading(*list->tableView());
            waitForList(before + 2);
            std::vector<std::string> ids;
            if (teacher)
                for (const auto& ask : list->asks()) ids.push_back(shownText(ask->askId));
            else
                for (const auto& answer : list->replys()) ids.push_back(shownText(answer->replyId));
            // The ids are compared in order, which catches a repeat, a lost entry and a changed
            // order alike. The table's own count below shows that it was told of the new rows.
            EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, teacher ? "q" : "a"));
            EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
            list->pullingTableViewDidStartLoading(*list->tableView());
            waitForList(before + 3);
            // What counts is how many entries the page listed, not how many were new. Ten listed
            // with some repeats still lead to page 3, while fewer than ten leave page 2 to be
            // asked for again.
            EXPECT_EQ(lastBody()["page"].integerValue(), c.listed.size() < 10 ? 2 : 3);
        }
    }
}

// One controller goes through empty, refused, failed and filled in turn, so each step also checks
// that the placeholder of the step before has gone.
TEST_F(GGExpertListViewControllerTest, EmptyGroupsAndFailuresSayWhyAndTheRefreshButtonReloads) {
    signIn(kParent);
    server.on("POST", kPaging, questions("[]"));
    open(false);
    waitForList(1);
    EXPECT_TRUE(ui::test::isTextShown("暂无回答"));

    choose("我的提问");
    waitForList(2);
    EXPECT_EQ(lastBody()["groupType"].integerValue(), 3);
    ASSERT_EQ(placeholders().size(), 1u) << "the earlier placeholder goes";
    EXPECT_TRUE(ui::test::isTextShown("暂无提问"));

    // A refusal is a list that could not be had, never an empty one.
    server.on("POST", kPaging, StubReply::json(parseJson(R"({"code":"10001","desc":"没有权限"})")));
    list->refreshData();
    waitForList(3);
    EXPECT_FALSE(ui::test::isTextShown("暂无提问"));
    EXPECT_TRUE(ui::test::isTextShown("网络异常，刷新一下吧!"));

    // This failure is an HTTP error with a body that is not JSON, unlike the refusal above, which
    // is a readable reply with another code. Both must show the same words.
    server.on("POST", kPaging, StubReply::text("down", 500));
    list->tableView()->launchRefreshing();
    ASSERT_TRUE(list->tableView()->headerView()->isLoading());
    waitForList(4);
    ASSERT_EQ(placeholders().size(), 1u);
    EXPECT_TRUE(ui::test::isTextShown("网络异常，刷新一下吧!"));
    EXPECT_FALSE(list->tableView()->headerView()->isLoading()) << "the pull ends on a failure too";

    server.on("POST", kPaging, questions(asks(1, 2)));
    // The good reply is set first, since the tap sends the request at once. The index is sound
    // because exactly one placeholder was asserted above.
    ui::test::tap(placeholders()[0]->refreshButton());
    waitForList(5);
    // The refresh button keeps the chosen group 3 and does not fall back to the parent's starting
    // group.
    EXPECT_EQ(lastBody(), (Value{{"size", 10}, {"groupType", 3}, {"page", 1}}));
    EXPECT_EQ(list->asks().size(), 2u);
    EXPECT_TRUE(placeholders().empty());
}

// Whatever comes instead of the questions, they could not be had, and it is said: never the
// group's empty words, and the refresh button brings them; a pull down or up answered so
// leaves the rows shown as they were, uncovered.
TEST_F(GGExpertListViewControllerTest, AReplyThatIsNotTheQuestionsIsSaidAndTheRowsShownStay) {
    signIn(kParent);
    // Runs on through the whole loop. Each round makes four requests, for the open, the refresh
    // button, the pull down and the pull up, so the second round starts at the fifth.
    std::size_t asked = 0;
    // True when the latest prompt has words in it. It is reset before each load that should fail,
    // so that an earlier prompt cannot answer for a later one.
    const auto said = [] {
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        return last && !last->text.empty();
    };
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", kPaging, hostile.reply);
        open(false);
        waitForList(++asked);
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->superview().get(), list->tableView().get()) << "where a pull reaches it";
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "网络异常，刷新一下吧!");
        EXPECT_FALSE(ui::test::isTextShown("暂无回答"));
        EXPECT_TRUE(said());

        // A full page is needed here: with fewer than ten rows the pull up below would not be
        // asking for page 2.
        server.on("POST", kPaging, questions(answers(1, 10)));
        ui::test::tap(placeholders()[0]->refreshButton());
        waitForList(++asked);
        EXPECT_TRUE(placeholders().empty());
        ASSERT_EQ(list->replys().size(), 10u);

        server.on("POST", kPaging, hostile.reply);
        // The order matters. The pull down asks for page 1 and fails, and the pull up after it
        // must still ask for page 2, so a failed refresh may not disturb the page the list has
        // reached.
        for (const bool nextPage : {false, true}) {
            SCOPED_TRACE(nextPage ? "pull up" : "pull down");
            widgets::test::ProgressPromptAccess::resetAppPrompts();
            if (nextPage) list->pullingTableViewDidStartLoading(*list->tableView());
            else list->pullingTableViewDidStartRefreshing(*list->tableView());
            waitForList(++asked);
            EXPECT_EQ(lastBody()["page"].integerValue(), nextPage ? 2 : 1);
            EXPECT_EQ(list->replys().size(), 10u) << "the rows shown stay";
            EXPECT_EQ(list->numberOfRowsInSection(*list->tableView(), 0), 10);
            EXPECT_TRUE(placeholders().empty()) << "nothing covers them";
            EXPECT_TRUE(said());
        }
        // Comparing with an empty list, instead of checking empty(), makes a failure print the
        // prompts that were found.
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
    }
}

// Groups 1 and 4 share the list of answers, while questions have their own. A late reply for group
// 1 may therefore fill its list while questions are on screen, but not once group 4 has been
// chosen.
TEST_F(GGExpertListViewControllerTest, ALateReplyFillsTheListOfItsOwnGroupOrNothing) {
    signIn(kParent);
    // The starting group's answers come late; the questions at once.
    auto firstAnswers = std::make_shared<tolvane::test::ReplyGate>();
    auto laterAnswers = std::make_shared<tolvane::test::ReplyGate>();
    // Held as locals, so they are destroyed on every way out of the test, also when an ASSERT
    // returns early with a handler still waiting at its gate.
    tolvane::test::ReplyGate::Opener openFirst{firstAnswers};
    tolvane::test::ReplyGate::Opener openLater{laterAnswers};
    // Atomic because replies are made in the background while the test runs. It is shared by
    // pointer because the handler captures by value, and a copied counter would start afresh.
    auto answersAsked = std::make_shared<std::atomic<int>>(0);
    server.on("POST", kPaging, [=](const RecordedRequest& r) {
        const auto group = r.json["groupType"].integerValue();
        // The first request for group 1 waits at firstAnswers, and any later one at laterAnswers.
        // Other groups pass straight through.
        if (group == 1) (++*answersAsked == 1 ? firstAnswers : laterAnswers)->wait();
        switch (group) {
            case 1: return questions(answers(1, 3));
            case 2: return questions(asks(1, 2));
            default: return questions("[]");
        }
    });
    open(false);
    // From here on waitForList cannot be used while a gate is shut, as it waits for all network
    // activity to end and the held request keeps the count above zero.
    list->didSelectMenuItem(Value("最新提问"));
    ASSERT_TRUE(pumpWithBackground([&] { return list->asks().size() == 2; }));
    firstAnswers->release();
    ASSERT_TRUE(pumpWithBackground([&] { return list->replys().size() == 3; }))
        << "the answers went to the answers' list";
    EXPECT_EQ(list->currentGroupType(), 2);
    EXPECT_EQ(list->asks().size(), 2u);
    // The table still counts the two questions, not the three answers that have just arrived out
    // of sight.
    EXPECT_EQ(list->numberOfRowsInSection(*list->tableView(), 0), 2);

    // A late page of answers after a newer choice of the other answer group is dropped.
    list->didSelectMenuItem(Value("最新答疑"));
    list->didSelectMenuItem(Value("我的提问"));
    list->didSelectMenuItem(Value("我的答疑"));
    // The five are groups 1 and 2 from the first half, then 1, 3 and 4. All must have been sent
    // before the gate opens, so that the reply for group 1 really is older than the last choice.
    ASSERT_TRUE(pumpWithBackground([&] { return server.requestsTo(kPaging).size() >= 5; }));
    laterAnswers->release();
    // The test expects nothing to appear, so it has to wait until the late reply has been
    // received; checking sooner would pass without proving anything.
    ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
    settle();
    EXPECT_EQ(list->currentGroupType(), 4);
    EXPECT_TRUE(list->replys().empty());
    EXPECT_TRUE(ui::test::isTextShown("暂无回答"));
}

TEST_F(GGExpertListViewControllerTest, ANewQuestionReloadsTheGroupFromItsFirstPage) {
    signIn(kParent);
    server.on("POST", kPaging, [](const RecordedRequest& r) {
        // Page 1 starts at answer 1 and page 2 at (2 - 1) * 10 + 1 = 11, so every page is full and
        // no ids repeat.
        return questions(answers(static_cast<int>(r.json["page"].integerValue() - 1) * 10 + 1, 10));
    });
    open(false);
    waitForList(1);
    list->pullingTableViewDidStartLoading(*list->tableView());
    waitForList(2);
    ASSERT_EQ(list->replys().size(), 20u);
    // Two pages are loaded by now, so the list would go on to page 3. The notification must send
    // it back to page 1 and replace the 20 rows with 10 instead of adding to them.
    foundation::NotificationCenter::defaultCenter().post(NOTI_REFRESH_ASK);
    waitForList(3);
    EXPECT_EQ(lastBody(), (Value{{"size", 10}, {"groupType", 1}, {"page", 1}}));
    EXPECT_EQ(list->replys().size(), 10u);
}

// Of the four answers, row 0 is complete, row 1 has no id, row 2 has an empty text, and row 3 has
// a replyer with role 0. All four are listed; what differs is what a tap opens.
TEST_F(GGExpertListViewControllerTest, RowsOpenTheirQuestionOnlyWithIdAndTextAndAvatarsOpenTheExpert) {
    signIn(kParent);
    server.on("POST", kPaging,
              questions(R"([{"id":"a1","content":"怎么培养阅读习惯？","replyer":{"uId":"e1","name":"周专家","role":6}},
                            {"content":"没有编号"},{"id":"a3","content":""},
                            {"id":"a4","content":"家长怎么陪读？","replyer":{"uId":"p4","name":"陈妈妈","role":0}}])"));
    open(false);
    waitForList(1);
    ASSERT_EQ(list->replys().size(), 4u);
    for (int i : {1, 2}) {
        ASSERT_TRUE(ui::test::selectRow(*list->tableView(), {0, i}));
        settle();
        // Checking that the list is still on top shows that neither incomplete row opened a page.
        EXPECT_EQ(nav->topViewController(), list) << "row " << i;
    }
    ASSERT_TRUE(ui::test::selectRow(*list->tableView(), {0, 0}));
    settle();
    auto detail = std::dynamic_pointer_cast<GGExpertsViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->questionID(), "a1");
    EXPECT_EQ(detail->questionContent(), "怎么培养阅读习惯？");
    // Goes back to the list, without animation, so the avatar taps start from there.
    nav->popViewController(false);
    settle();

    struct Case {
        int row;
        Value uid;
        Value parentId;
    };
    // The replyer's role decides which id the page gets: role 6 in row 0 passes e1 as uid, role 0
    // in row 3 passes p4 as parentId. The other one stays an empty Value.
    for (const Case& c : {Case{0, Value("e1"), Value()}, Case{3, Value(), Value("p4")}}) {
        auto cell = std::dynamic_pointer_cast<GGExpertsListCell>(row(c.row));
        ASSERT_TRUE(cell);
        // The outlets are weak pointers, so cell has to be kept for as long as the icon is in use.
        ui::test::tap(cell->outlets().replyerIcon.lock());
        settle();
        auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
        ASSERT_TRUE(page) << "row " << c.row;
        EXPECT_EQ(page->uid(), c.uid);
        EXPECT_EQ(page->parentId(), c.parentId);
        nav->popViewController(false);
        settle();
    }
}

}  // namespace
