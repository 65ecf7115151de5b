// The expert question detail: its answers page by page, the staff reply box that keeps
// the typed answer until the server took it, the parent without a box, and the rows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGExpertsCell.h"
#include "campus/GGExpertsViewController.h"
#include "kit/GGLoadingView.h"
#include "kit/ShownText.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;

// The first path loads answers and the second sends one. The server records requests separately
// for each path, so a test can count list loads without counting the sends between them.
constexpr const char* kExpertsReplies = "/question/replys.do";
constexpr const char* kExpertsReply = "/question/reply.do";
inline const char* kExpertsTeacher = R"({"uId":"a9","name":"王老师","role":1,"isRegist":"1"})";

// Builds the JSON array text for count answers whose ids run on from the given number, while the
// replyer ids start again at e0 in each call. expertsAnswers(11, 3) gives r11, r12 and r13 by e0,
// e1 and e2, with roles 6, 0 and 6. A count of 0 gives "[]".
std::string expertsAnswers(int from, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += fmt::format(R"({{"id":"r{}","content":"第{}条回答","createTime":1400000000000,"replyerId":"e{}",)"
                           R"("replyer":{{"uId":"e{}","name":"周专家","role":{},"compName":"翎川心理中心"}}}})",
                           from + i, from + i, i, i, i % 2 ? 0 : 6);
    }
    return out + "]";
}

class GGExpertsViewControllerTest : public FeedTest {
  protected:
    // Makes a new screen and navigation stack at each call, so a loop can open the question afresh
    // for each case. The id has to be set before the screen is shown, because the first load
    // carries it.
    void openQuestion() {
        detail = ui::make<GGExpertsViewController>();
        detail->setQuestionID("q1");
        detail->setQuestionContent("孩子不愿意写作业怎么办？");
        nav = showInNavigation(detail);
    }
    // Here n is the total number of requests the path has had since the test began, not the number
    // still to come, so loops add what earlier cases sent. A failed assert leaves only this
    // helper, and the calling test runs on.
    void waitForReply(const std::string& path, std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] {
            // The prompt is looked up again on each pass because it comes and goes with the
            // request; having none counts as not visible.
            auto prompt = widgets::ProgressPrompt::promptForView(*detail->view());
            return server.requestsTo(path).size() >= n && !(prompt && prompt->isVisible());
        }));
        // A recorded request only shows that it reached the server. Waiting for the activity count
        // to fall to zero gives the reply time to come back before the layout settles.
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    std::shared_ptr<GGExpertsViewController> detail;
};

TEST_F(GGExpertsViewControllerTest, AnswersComeInPagesOfTenAndTheLastRowHasNoLine) {
    signIn(kExpertsTeacher);
    server.on("POST", kExpertsReplies, [&](const RecordedRequest& r) {
        const bool first = r.json["page"].integerValue() == 1;
        return StubReply::json(parseJson(
            fmt::format(R"({{"code":"00000","replys":{}}})", first ? expertsAnswers(1, 10) : expertsAnswers(11, 3))));
    });
    openQuestion();
    waitForReply(kExpertsReplies, 1);
    EXPECT_EQ(detail->navigationItem()->title(), "专家答疑");
    EXPECT_EQ(detail->questionLabel()->text(), "孩子不愿意写作业怎么办？");
    // The whole body is compared, so a missing or additional key fails as well as a wrong value.
    EXPECT_EQ(server.requestsTo(kExpertsReplies)[0].json, (Value{{"page", 1}, {"size", 10}, {"id", "q1"}}));
    ASSERT_EQ(detail->replys().size(), 10u);
    EXPECT_FALSE(detail->tableView()->reachedTheEnd()) << "a full page leaves load-more open";
    EXPECT_FALSE(detail->containerView()->isHidden()) << "staff answer here";
    snapshot("GGExpertsViewController_answers");

    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForReply(kExpertsReplies, 2);
    EXPECT_EQ(server.requestsTo(kExpertsReplies)[1].json["page"].integerValue(), 2);
    // The second page is added to the first, 10 + 3 rows, and its 3 answers against the 10 asked
    // for close the list.
    EXPECT_EQ(detail->replys().size(), 13u);
    EXPECT_TRUE(detail->tableView()->reachedTheEnd());

    auto row = [&](int i) {
        // The cell is asked of the screen itself, so row 12 can be checked even when it is
        // scrolled out of sight.
        return std::dynamic_pointer_cast<GGExpertsCell>(
            detail->cellForRowAtIndexPath(*detail->tableView(), ui::IndexPath{0, i}));
    };
    EXPECT_EQ(row(0)->contentLabel()->text(), "答: 第1条回答");
    EXPECT_FALSE(row(0)->separatorLine()->isHidden());
    EXPECT_TRUE(row(12)->separatorLine()->isHidden());

    // A staff replyer's page opens by user id, a parent's by parent id.
    detail->didTapHeaderImageView(detail->replys()[1]);
    settle();
    // The cast gives null for a screen of another type, so the assert also fails if the tap opened
    // nothing.
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
}

// A pull up asks for the page after the last full one, whatever rows the pages made: a page
// that lists more than it was asked for is one page, and entries that make no row count as
// listed.
TEST_F(GGExpertsViewControllerTest, APullUpAsksForThePageAfterTheLastFullOne) {
    struct Case {
        const char* name;
        std::vector<std::string> pages;  // the first page, then a pull up each
        // Holds one entry more than pages, since the last pull shows which page the screen would
        // go on to.
        std::vector<int> asked;          // the pages asked, the last by one more pull up
    };
    // Fifteen rows twice would lead to page 4 if the page came from the row count (30 / 10 + 1);
    // counting full pages gives 3. In the second case substr(1) drops the opening bracket, so
    // three entries without a row and seven answers make ten listed, enough to move on to page 2.
    // In the third, page 2 came short with four and is asked for again.
    const Case cases[] = {
        {"fifteen twice", {expertsAnswers(1, 15), expertsAnswers(16, 15)}, {1, 2, 3}},
        {"a full page with entries that make no row", {R"(["junk",7,[],)" + expertsAnswers(1, 7).substr(1)}, {1, 2}},
        {"a short page", {expertsAnswers(1, 10), expertsAnswers(11, 4)}, {1, 2, 2}},
    };
    signIn(kExpertsTeacher);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The server keeps the requests of earlier cases, so each case counts from here.
        const std::size_t before = server.requestsTo(kExpertsReplies).size();
        // Runs once more than there are pages; the additional turn is answered with an empty list
        // and serves only to record the page asked.
        for (std::size_t i = 0; i <= c.pages.size(); ++i) {
            const std::string rows = i < c.pages.size() ? c.pages[i] : "[]";
            // The reply must be in place before the screen opens or the pull starts, as either one
            // sends the request.
            server.on("POST", kExpertsReplies,
                      StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replys":{}}})", rows))));
            if (i == 0) openQuestion();
            else detail->pullingTableViewDidStartLoading(*detail->tableView());
            waitForReply(kExpertsReplies, before + i + 1);
        }
        std::vector<int> asked;
        const auto sent = server.requestsTo(kExpertsReplies);
        for (std::size_t i = before; i < sent.size(); ++i)
            asked.push_back(static_cast<int>(sent[i].json["page"].integerValue()));
        EXPECT_EQ(asked, c.asked);
    }
}

// A next page that lists answers already shown (the list moved meanwhile) shows each once, and a
// full one still moves the list on.
TEST_F(GGExpertsViewControllerTest, AnAnswerListedAgainOnALaterPageShowsOnce) {
    const auto replys = [](const std::string& rows) {
        return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replys":{}}})", rows)));
    };
    signIn(kExpertsTeacher);
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        const std::size_t before = server.requestsTo(kExpertsReplies).size();
        server.on("POST", kExpertsReplies, replys(expertsAnswers(1, 10)));
        openQuestion();
        waitForReply(kExpertsReplies, before + 1);
        // Each listed number becomes a one-answer array, so its replyer is e0 whatever the number.
        // An r5 listed again thus shares its id with the r5 of the first page, which came from e4,
        // and the two rows are not equal as a whole.
        server.on("POST", kExpertsReplies,
                  replys(tolvane::test::jsonRows(c.listed, [](int n) { return expertsAnswers(n, 1); })));
        detail->pullingTableViewDidStartLoading(*detail->tableView());
        waitForReply(kExpertsReplies, before + 2);
        std::vector<std::string> ids;
        for (const auto& answer : detail->replys()) ids.push_back(shownText(answer->replyId));
        // Compares the order along with the ids, so an answer that moved or was shown twice fails
        // here.
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "r"));
        detail->pullingTableViewDidStartLoading(*detail->tableView());
        waitForReply(kExpertsReplies, before + 3);
        // What counts is how many answers the page listed, not how many were new: ten listed lead
        // to page 3 even if some were already shown, and fewer than ten ask for page 2 again.
        EXPECT_EQ(server.requestsTo(kExpertsReplies).back().json["page"].integerValue(), c.listed.size() < 10 ? 2 : 3);
    }
}

// Whatever comes instead of the answers, they could not be had: below the question the screen
// says so (never a question without answers), a pull brings them, and a pull answered so
// keeps the answers shown.
TEST_F(GGExpertsViewControllerTest, AReplyThatIsNotTheAnswersSaysSoBelowTheQuestion) {
    signIn(kExpertsTeacher);
    // Runs on through all cases, three loads each, because waitForReply takes the total.
    std::size_t asked = 0;
    auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(detail->tableView()); };
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // Prompts belong to the app and outlive a screen, so those of the previous case are
        // cleared before the next one opens.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", kExpertsReplies, hostile.reply);
        openQuestion();
        waitForReply(kExpertsReplies, ++asked);
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_GE(placeholders()[0]->frame().y(), detail->tableView()->tableHeaderView()->frame().maxY())
            << "the question stays uncovered";
        EXPECT_FALSE(detail->tableView()->headerView()->isLoading());
        if (std::string(hostile.name) == "a 500") snapshot("GGExpertsViewController_answers_failed");

        server.on("POST", kExpertsReplies,
                  StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replys":{}}})", expertsAnswers(1, 3)))));
        detail->pullingTableViewDidStartRefreshing(*detail->tableView());
        waitForReply(kExpertsReplies, ++asked);
        EXPECT_EQ(detail->replys().size(), 3u);
        EXPECT_TRUE(placeholders().empty());

        // The same reply as at the opening, but now with three answers on show: this time the rows
        // stay and no placeholder may cover them.
        server.on("POST", kExpertsReplies, hostile.reply);
        detail->pullingTableViewDidStartRefreshing(*detail->tableView());
        waitForReply(kExpertsReplies, ++asked);
        EXPECT_EQ(detail->replys().size(), 3u) << "the answers shown stay";
        EXPECT_TRUE(placeholders().empty());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
    }
}

TEST_F(GGExpertsViewControllerTest, TheTypedAnswerStaysUntilTheServerTookItAndTheListReloads) {
    signIn(kExpertsTeacher);
    server.on("POST", kExpertsReplies,
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replys":{}}})", expertsAnswers(1, 2)))));
    int calls = 0;
    // Refuses the first send and takes the later ones, so the same typed text can go through both
    // outcomes.
    server.on("POST", kExpertsReply, [&](const RecordedRequest&) {
        ++calls;
        if (calls == 1) return StubReply::json(parseJson(R"({"code":"10003","desc":"只有老师可以回答"})"));
        return StubReply::json(parseJson(R"({"code":"00000"})"));
    });
    openQuestion();
    waitForReply(kExpertsReplies, 1);
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    auto input = detail->textView()->internalTextView();
    // Typing through the input driver makes the change arrive as a user's would, which is what
    // enables the send button.
    ASSERT_TRUE(ui::test::typeText(*input, "多鼓励，少批评"));
    EXPECT_TRUE(detail->sendButton()->isEnabled());
    ui::test::tap(detail->sendButton());
    // Waits on the list path, not the send path: the reload follows the answer to the send, so
    // once it is in, the send has been recorded and can be read at index 0.
    waitForReply(kExpertsReplies, 2);
    EXPECT_EQ(server.requestsTo(kExpertsReply)[0].json, (Value{{"id", "q1"}, {"replyContent", "多鼓励，少批评"}}));
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "只有老师可以回答");
    EXPECT_EQ(detail->textView()->text(), "多鼓励，少批评") << "a refusal keeps the answer";
    EXPECT_EQ(server.requestsTo(kExpertsReplies)[1].json["page"].integerValue(), 1)
        << "the list reloads from page 1 anyway";

    ui::test::tap(detail->sendButton());
    waitForReply(kExpertsReplies, 3);
    // Only the accepted send empties the box, and with no text left the button is disabled again.
    EXPECT_EQ(detail->textView()->text(), "");
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    // The same two answers were loaded three times and still make two rows.
    EXPECT_EQ(detail->replys().size(), 2u);
}

TEST_F(GGExpertsViewControllerTest, AParentReadsWithoutAReplyBox) {
    signIn(kParent);
    // A refusal with its own words, unlike the replies that are no answers at all: the screen has
    // to show this text in its prompt.
    server.on("POST", kExpertsReplies, StubReply::json(parseJson(R"({"code":"10001","desc":"问题不存在"})")));
    openQuestion();
    waitForReply(kExpertsReplies, 1);
    EXPECT_TRUE(detail->containerView()->isHidden());
    // Without the reply box the table takes the full height of the view, leaving no gap at the
    // bottom.
    EXPECT_DOUBLE_EQ(detail->tableView()->frame().height(), detail->view()->bounds().height());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "问题不存在");
    EXPECT_TRUE(detail->replys().empty());
}

}  // namespace
