// The topic detail as a user meets it: opened from a feed row, its load and replies, the
// reply bar, praise, paging of replies, a deleted topic, and a delete that finds the feed's
// row by its id.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "campus/GGDetailCommentTableViewCell.h"
#include "core/ServerAddress.h"
#include "foundation/Config.h"
#include "foundation/Strings.h"
#include "me/GGMyViewController.h"
#include "net/NetworkActivity.h"
#include "services/MessageComposeViewController.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/StatusBarBanner.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;

// Each path is used twice: to register the stub that answers it and to pick its calls out of the
// recorded requests, so one constant keeps the two in step.
constexpr const char* kGet = "/topic/get.do";
constexpr const char* kReplies = "/topic/replyMsg/list.do";
constexpr const char* kPraise = "/topic/praise.do";
constexpr const char* kReply = "/topic/reply.do";

// Builds a JSON array of `count` replies numbered upward from `from`; the id, text, index and
// author all carry the same number. repliesJson(14, 4) lists r14 to r17, so ranges that overlap
// repeat ids, which the paging tests rely on. A count of 0 gives "[]".
std::string repliesJson(int from, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        // Doubled braces are fmt's escape for a literal one. The six single placeholders are
        // filled in order, all with the same number, so a field added here needs its own argument
        // in the matching position.
        out += fmt::format(R"({{"id":"r{}","content":"回复{}","topicId":"t1","index":{},"uId":"a{}",)"
                           R"("time":1400000000000,"user":{{"uId":"a{}","name":"家长{}","role":0}}}})",
                           from + i, from + i, from + i, from + i, from + i, from + i);
    }
    return out + "]";
}

// Builds a successful answer for topic t1 whose replies start at r1, so 15 replies are r1 to r15.
// `praised` sets isPraise and nothing else: the list of praisers holds the same one person either
// way. `interacts` goes in as a quoted string; "0" makes the user an outsider who may not reply or
// praise.
std::string topicJson(bool praised, int replies, const char* interacts = "1") {
    return fmt::format(R"({{"code":"00000","status":{{"id":"t1","content":"今天的春游活动圆满结束","type":0,)"
                       R"("canInteracts":"{}","isPraise":{},"time":1400000000000,)"
                       R"("user":{{"uId":"a9","name":"王","role":5}},"praiseUsers":[{{"name":"刘","role":0}}],)"
                       R"("replyMsg":{}}}}})",
                       interacts, praised ? 1 : 0, repliesJson(1, replies));
}

// Holds the controller under test next to what the feed fixture brings. A test that pushes or
// finds the controller itself must store it in `detail`, because waitForDetail looks for the
// prompt on that controller's view.
class GGCircleDetailViewControllerTest : public FeedTest {
  protected:
    // Opens a new controller for topic t1 as the root of its own navigation stack and replaces the
    // previous one, so loops start each case from an untouched screen. The default item is a
    // placeholder with an id and a text but no canInteracts.
    std::shared_ptr<GGCircleDetailViewController> openDetail(
        const char* itemJson = R"({"id":"t1","content":"加载中..."})") {
        detail = ui::make<GGCircleDetailViewController>();
        // The id and the opener's item go in before the controller is shown, because showing it
        // starts the load that sends the id.
        detail->setTopicId(Value("t1"));
        detail->setTopicItem(GGTopicItem::createByParameter(parseJson(itemJson)));
        nav = showInNavigation(detail);
        return detail;
    }
    // Waits until the server has recorded at least `n` requests to `path` and the screen has come
    // to rest. `n` counts from the start of the test or the last clearRequests, not from the
    // previous wait, so a second load is waited for with 2. gtest's ASSERT needs a void function,
    // and a failed one leaves this helper, not the calling test.
    void waitForDetail(const std::string& path, std::size_t n) {
        // isViewLoaded comes first so that the prompt is looked up only on a loaded view, and a
        // missing prompt counts the same as a hidden one.
        ASSERT_TRUE(pumpWithBackground([&] {
            return server.requestsTo(path).size() >= n &&
                   !(detail->isViewLoaded() && widgets::ProgressPrompt::promptForView(*detail->view()) &&
                     widgets::ProgressPrompt::promptForView(*detail->view())->isVisible());
        }));
        // A recorded request shows only that the server was asked. Waiting for the activity count
        // to reach zero, then settling, lets the answer reach the screen before a test reads it.
        ASSERT_TRUE(pumpWithBackground([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
    }
    std::shared_ptr<GGCircleDetailViewController> detail;
};

// The stub holds its answer back at a gate, so one test can see both states: first what the opener
// passed in, then what the load brought.
TEST_F(GGCircleDetailViewControllerTest, ShowsTheTopicAndItsRepliesAndOffersTheReplyBar) {
    signIn(kParent);
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    // The gate is captured by value, so the handler shares ownership of it and does not depend on
    // this test's local variable.
    server.on("GET", kGet, [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply::json(parseJson(topicJson(false, 2)));
    });
    openDetail(R"({"id":"t1","content":"加载中..."})");
    // The topic request has arrived and its handler is waiting at the gate. waitForDetail would
    // not do here, since it waits for the network to fall quiet and the answer is still held back.
    ASSERT_TRUE(pump([&] { return server.requestCount(kGet) == 1; }));
    EXPECT_EQ(detail->contentLabel()->text(), "加载中...");
    EXPECT_TRUE(detail->containerView()->isHidden()) << "a placeholder without canInteracts";
    gate->release();
    // Waiting for the text to change from the placeholder is the sign that the released answer has
    // been applied.
    ASSERT_TRUE(pump([&] { return detail->contentLabel()->text() != "加载中..."; }));
    settle();
    auto request = server.requestsTo(kGet)[0];
    EXPECT_EQ(q(request, "id"), "t1");
    EXPECT_EQ(q(request, "page"), "1");
    EXPECT_EQ(q(request, "size"), "15");
    EXPECT_EQ(detail->navigationItem()->title(), "详情");
    EXPECT_EQ(detail->contentLabel()->text(), "今天的春游活动圆满结束");
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部2条回复");
    EXPECT_FALSE(detail->containerView()->isHidden());
    EXPECT_TRUE(detail->navigationItem()->rightBarButtonItem());
    EXPECT_EQ(detail->comments().size(), 2u);
    // Nothing has been typed yet, so there is nothing to send.
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    snapshot("GGCircleDetailViewController_topic");
}

// The same text is sent twice: the first answer is a refusal and must change nothing on the
// screen, the second is a success and must add a row and empty the field.
TEST_F(GGCircleDetailViewControllerTest, AReplyIsKeptUnlessTheServerTookIt) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    int calls = 0;
    server.on("POST", kReply, [&](const RecordedRequest&) {
        ++calls;
        if (calls == 1) return StubReply::json(parseJson(R"({"code":"10001","desc":"内容含有敏感词"})"));
        // The success carries no content, so the text checked on the new row at the end must come
        // from what was typed and not from the server.
        return StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r50","topicId":"t1","index":2}})"));
    });
    openDetail();
    waitForDetail(kGet, 1);

    // Calling the action directly gets past the disabled button and tests the action's own check
    // for empty text. The one request counted below is the topic's load.
    detail->sendButtonAction();
    EXPECT_TRUE(server.requests().size() == 1u) << "an empty text is never sent";

    detail->textView()->setText("谢谢老师");
    // The text is set from code, so the change is reported to the controller by hand before the
    // button's state is checked.
    detail->growingTextViewDidChange(*detail->textView());
    EXPECT_TRUE(detail->sendButton()->isEnabled());
    ui::test::tap(detail->sendButton());
    waitForDetail(kReply, 1);
    auto posted = server.requestsTo(kReply)[0];
    EXPECT_EQ(posted.json["content"].str(), "谢谢老师");
    EXPECT_EQ(posted.json["topicId"].str(), "t1");
    // A reply to the topic itself sends parentId as an empty string; an answer to another reply
    // sends that reply's id there.
    EXPECT_EQ(posted.json["parentId"].str(), "");
    EXPECT_EQ(detail->textView()->text(), "谢谢老师") << "a refusal keeps what was typed";
    EXPECT_EQ(detail->comments().size(), 1u);

    // Tapped again without retyping: the text kept after the refusal is enough for a second try.
    ui::test::tap(detail->sendButton());
    waitForDetail(kReply, 2);
    EXPECT_EQ(detail->textView()->text(), "");
    ASSERT_EQ(detail->comments().size(), 2u);
    EXPECT_EQ(detail->comments().back()->replyContent.str(), "谢谢老师");
    // After a send the count ends in 评论, while after a load it ends in 回复. The two wordings are
    // checked separately, so a change to one label text does not cover the other.
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部2条评论");
}

// A topic whose load never came shows what its opener had and says that it is partial over
// the replies; back online, a pull brings the praise and the replies that were missing.
TEST_F(GGCircleDetailViewControllerTest, APartialTopicSaysSoAndAPullBringsWhatWasMissing) {
    // Every case runs the same two steps: open with a load that fails in its own way, then go
    // online with a good answer and pull to refresh.
    signIn(kParent);
    // Offline, or whatever came instead of the topic.
    auto cases = tolvane::test::hostileReplies();
    // The 502 stub is not reached in this case, because with the network unreachable no request is
    // sent, as the count of 0 below checks.
    cases.insert(cases.begin(), {"offline", StubReply::text("", 502)});
    cases.push_back({"refused", StubReply::json(parseJson(R"({"code":"10001","desc":"请稍后再试"})"))});
    // The code says success, but status is an empty list instead of an object, so the code alone
    // must not pass for a loaded topic.
    cases.push_back({"a success without the topic", StubReply::json(parseJson(R"({"code":"00000","status":[]})"))});
    // A well-formed topic with a different id: its text must not take the place of the one that
    // was opened.
    cases.push_back(
        {"another topic", StubReply::json(parseJson(R"({"code":"00000","status":{"id":9999,)"
                                                    R"("content":"别人的分享","user":{"uId":"3","name":"别人"}}})"))});
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        const bool offline = std::string(name) == "offline";
        // Prompts and requests are cleared for each case, so the checks below see what this case
        // caused and the request counts start again from zero.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        server.on("GET", kGet, reply);
        // Set before opening, because opening the screen is what starts the load.
        setNetworkReachable(!offline);
        openDetail(R"({"id":"t1","content":"今天的春游活动圆满结束","type":0,"canInteracts":"1","isPraise":0})");
        // The wait is on the label because an offline case produces no request that waitForDetail
        // could count.
        ASSERT_TRUE(pump([&] {
            settle();
            return detail->commentCountLabel()->text() == GGCircleDetailViewController::kPartialText;
        }));
        settle();
        EXPECT_EQ(server.requestsTo(kGet).size(), offline ? 0u : 1u);
        EXPECT_FALSE(detail->replyView()->isHidden());
        EXPECT_TRUE(ui::test::isTextShown(GGCircleDetailViewController::kPartialText, detail->view()));
        EXPECT_EQ(detail->contentLabel()->text(), "今天的春游活动圆满结束") << "what the opener had stays";
        EXPECT_TRUE(detail->comments().empty());
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        if (std::string(name) == "a 500") snapshot("GGCircleDetailViewController_partial");

        // The network comes back and the good answer is in place before the drag, so the pull's
        // request finds both.
        setNetworkReachable(true);
        server.on("GET", kGet, StubReply::json(parseJson(topicJson(true, 2))));
        // Dragging to 80 points above the table's top starts a refresh the way a user would,
        // through scrolling and not through the delegate method.
        ASSERT_TRUE(ui::test::dragScroll(*detail->tableView(), {{0, -30}, {0, -80}}));
        // Offline, opening sent nothing and the pull makes the first request; in the other cases
        // the failed load was the first and the pull is the second.
        waitForDetail(kGet, offline ? 1 : 2);
        ASSERT_TRUE(pump([&] {
            settle();
            return detail->comments().size() == 2;
        }));
        EXPECT_EQ(detail->commentCountLabel()->text(), "全部2条回复");
        // The opener's item had isPraise 0 and the new answer has 1, so a selected button shows
        // that the praise came from the reload.
        EXPECT_TRUE(detail->praiseButton()->isSelected());
        EXPECT_FALSE(ui::test::isTextShown(GGCircleDetailViewController::kPartialText, detail->view()));
    }
}

// A reply that never reached the server, or whose answer was broken, says that the send
// failed; the text stays for another try.
TEST_F(GGCircleDetailViewControllerTest, AReplyTheServerNeverHadSaysItFailedAndKeepsTheText) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    openDetail();
    waitForDetail(kGet, 1);
    // The whole body would be a success, but the stub cuts it off early, so a good status with an
    // unreadable body has to count as a failed send.
    StubReply broken = StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r50"}})"));
    broken.truncateAfter = 4;
    const StubReply failures[] = {StubReply::text("", 502), broken};
    std::size_t sent = 0;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.status);
        server.on("POST", kReply, failure);
        detail->textView()->setText("谢谢老师");
        detail->growingTextViewDidChange(*detail->textView());
        // Both rounds expect the same warning. Without the log's size from before the tap, the
        // second round would match the first round's prompt at once and prove nothing.
        const auto before = widgets::ProgressPrompt::appPromptLog().size();
        ui::test::tap(detail->sendButton());
        // Requests are not cleared between rounds, so the expected count grows with each send.
        waitForDetail(kReply, ++sent);
        ASSERT_TRUE(pump([&] {
            const auto& said = widgets::ProgressPrompt::appPromptLog();
            return said.size() > before && said.back().text == GGCircleDetailViewController::kSendFailedWarning;
        }));
        EXPECT_EQ(detail->textView()->text(), "谢谢老师");
        EXPECT_EQ(detail->comments().size(), 1u);
    }
}

// Whatever comes instead of a reply's success, the send says so in the app's words and the
// text stays for another try.
TEST_F(GGCircleDetailViewControllerTest, AReplyAnsweredWithAnythingButASuccessSaysSoAndKeepsTheText) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    openDetail();
    waitForDetail(kGet, 1);
    std::size_t sent = 0;
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        // Clearing the prompts makes the last one found below belong to this round's send.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", kReply, hostile.reply);
        detail->textView()->setText("谢谢老师");
        detail->growingTextViewDidChange(*detail->textView());
        ui::test::tap(detail->sendButton());
        waitForDetail(kReply, ++sent);
        // A spinner may be up while the send is under way, so the wait goes on until the last
        // prompt is of another kind, the one that tells the outcome.
        ASSERT_TRUE(pump([&] {
            const auto* last = widgets::ProgressPrompt::lastAppPrompt();
            return last && last->kind != widgets::AppPromptKind::Spinner;
        }));
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
        EXPECT_EQ(detail->textView()->text(), "谢谢老师");
        EXPECT_EQ(detail->comments().size(), 1u);
    }
}

// Unlike the tests that set the text from code, this one edits the inner text view through the
// input driver, so enabling the button depends on the real change events.
TEST_F(GGCircleDetailViewControllerTest, TheReplyBarRidesOnTheKeyboardAndSendsWhatWasTyped) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    server.on("POST", kReply, StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r60","index":2}})")));
    openDetail();
    waitForDetail(kGet, 1);
    auto bar = detail->containerView();
    // Kept from before the keyboard appears, to check at the end that the bar returns to exactly
    // this place.
    const double restingTop = bar->frame().origin.y;
    EXPECT_DOUBLE_EQ(restingTop + bar->frame().height(), detail->view()->bounds().height());

    auto input = detail->textView()->internalTextView();
    ASSERT_TRUE(ui::test::beginEditing(*input));
    settle();
    // The keyboard's frame is converted into the detail view's coordinates, since the bar's frame
    // can only be compared with it there.
    const ui::Rect keyboard = detail->view()->convertRectFromView(ui::Keyboard::shared().frame(), nullptr);
    EXPECT_DOUBLE_EQ(bar->frame().origin.y + bar->frame().height(), keyboard.origin.y)
        << "the bar sits on the keyboard";
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    ASSERT_TRUE(ui::test::typeText(*input, "谢谢老师"));
    EXPECT_TRUE(detail->sendButton()->isEnabled()) << "typing enables the send button";
    // The typed text has four characters, so four deletions empty it.
    ASSERT_TRUE(ui::test::deleteBackward(*input, 4));
    EXPECT_FALSE(detail->sendButton()->isEnabled()) << "an emptied text disables it again";
    ASSERT_TRUE(ui::test::typeText(*input, "收到"));
    snapshot("GGCircleDetailViewController_typing");

    ui::test::tap(detail->sendButton());
    waitForDetail(kReply, 1);
    EXPECT_EQ(server.requestsTo(kReply)[0].json["content"].str(), "收到");
    EXPECT_FALSE(ui::Keyboard::shared().isVisible()) << "sending ends editing";
    EXPECT_DOUBLE_EQ(bar->frame().origin.y, restingTop) << "the bar is back at the bottom";
    ASSERT_EQ(detail->comments().size(), 2u);
    EXPECT_EQ(detail->comments().back()->replyContent.str(), "收到");
    EXPECT_EQ(detail->textView()->text(), "");
}

// Covers two rules that meet at 15 rows: a reply sent then does not get a row at once, and a later
// page adds only the replies whose ids are new.
TEST_F(GGCircleDetailViewControllerTest, AnsweringAReplySendsItsIdAndAPageOfRepliesSkipsThoseListed) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 15))));
    // Lists r14 to r17 on top of the topic's r1 to r15, so two of the four are repeats.
    server.on("GET", kReplies,
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", repliesJson(14, 4)))));
    server.on("POST", kReply, StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r90"}})")));
    openDetail();
    waitForDetail(kGet, 1);
    ASSERT_EQ(detail->comments().size(), 15u);

    // The third row is r3 by 家长3, and the placeholder and parentId below must both name it.
    // sendType is 1 while a reply is being answered and is back at 0 once the send has succeeded.
    detail->didClickCommentButtonWithReply(detail->comments()[2]);
    EXPECT_EQ(detail->sendType(), 1);
    EXPECT_EQ(detail->textView()->placeholder(), "回复家长3:");
    detail->textView()->setText("同意");
    detail->sendButtonAction();
    waitForDetail(kReply, 1);
    EXPECT_EQ(server.requestsTo(kReply)[0].json["parentId"].str(), "r3");
    // In the tests with one row the sent reply is appended straight away; here the count stays at
    // 15 although the server accepted it.
    EXPECT_EQ(detail->comments().size(), 15u) << "with 15 rows a new reply waits for a later page";
    EXPECT_EQ(detail->sendType(), 0);

    // The pull up is delivered by calling the table's delegate method directly.
    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForDetail(kReplies, 1);
    EXPECT_EQ(q(server.requestsTo(kReplies)[0], "page"), "2");
    // 15 rows plus r16 and r17 make 17. The count label follows the rows shown, so it says 17 as
    // well.
    EXPECT_EQ(detail->comments().size(), 17u) << "r14 and r15 were listed already";
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部17条回复");
}

// "More" asks for the page after the last one that listed anything, the topic's own first page
// among them, whatever rows the pages made: a page that lists more than it was asked for is
// one page, replies listed already make no row but fill their page, a short page is not asked
// again, and an empty or failed one is.
TEST_F(GGCircleDetailViewControllerTest, MoreAsksForThePageAfterTheLastThatListedAnything) {
    // The body reads as a success but the status is 500, so the page must be taken as failed and
    // asked for again.
    const StubReply failed = StubReply::text(R"({"code":"00000"})", 500, "application/json");
    // Takes the rows as raw JSON, so a case can also pass "{}" to send something that is not a
    // list.
    const auto replies = [](const std::string& rows) {
        return StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", rows)));
    };
    struct Case {
        const char* name;
        int onTopic;                   // the replies the topic brings
        std::vector<StubReply> pages;  // a pull up each
        std::vector<int> asked;        // the pages asked by "more", the last by one more pull up
        std::size_t rows;
    };
    // In the first case the topic lists r1 to r20, page 2 brings r21 to r35 for 35 rows, and the
    // next pull asks for page 3. With no replies on the topic the first pull asks for page 1, and
    // again after an empty answer. In the last case page 2 repeats r1 to r15: the rows stay at 15,
    // yet the next pull asks for page 3.
    const Case cases[] = {
        {"twenty on the topic's page", 20, {replies(repliesJson(21, 15))}, {2, 3}, 35},
        {"fifteen then twenty", 15, {replies(repliesJson(16, 20))}, {2, 3}, 35},
        {"full then short", 15, {replies(repliesJson(16, 4))}, {2, 3}, 19},
        {"none on the topic", 0, {replies("[]")}, {1, 1}, 0},
        {"full then empty", 15, {replies("[]")}, {2, 2}, 15},
        {"full then failed", 15, {failed}, {2, 2}, 15},
        {"full then not a list", 15, {replies("{}")}, {2, 2}, 15},
        {"a full page listed already", 15, {replies(repliesJson(1, 15))}, {2, 3}, 15},
    };
    signIn(kParent);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, c.onTopic))));
        openDetail();
        waitForDetail(kGet, 1);
        // Runs one pull more than the case has pages. The extra pull is answered with an empty
        // list, so it adds no rows and only shows which page number comes next.
        for (std::size_t i = 0; i <= c.pages.size(); ++i) {
            server.on("GET", kReplies, i < c.pages.size() ? c.pages[i] : replies("[]"));
            detail->pullingTableViewDidStartLoading(*detail->tableView());
            waitForDetail(kReplies, i + 1);
        }
        std::vector<int> asked;
        // A request without a page number is recorded as 0, which no case expects, so it shows up
        // as a mismatch and does not throw.
        for (const auto& request : server.requestsTo(kReplies))
            asked.push_back(std::stoi(q(request, "page").value_or("0")));
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(detail->comments().size(), c.rows);
    }
}

// A page of replies that lists replies already shown (replies came in meanwhile) shows each once,
// as the page that listed it first made it, and still counts as listed.
TEST_F(GGCircleDetailViewControllerTest, AReplyListedAgainOnALaterPageShowsOnce) {
    signIn(kParent);
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        // Ten replies are fewer than the page size of 15, yet the topic's page still counts as
        // page 1 and the first pull goes on to page 2.
        server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 10))));
        openDetail();
        waitForDetail(kGet, 1);
        // Each listed number becomes a reply of its own, so a number that occurs twice, or one
        // from 1 to 10, repeats an id within the page or from the topic.
        const std::string rows = tolvane::test::jsonRows(c.listed, [](int n) { return repliesJson(n, 1); });
        server.on("GET", kReplies,
                  StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", rows))));
        detail->pullingTableViewDidStartLoading(*detail->tableView());
        waitForDetail(kReplies, 1);
        std::vector<std::string> ids;
        // Ids are compared in row order, so this checks where each reply stands as well as that it
        // appears once.
        for (const auto& reply : detail->comments()) ids.push_back(reply->replyId.description());
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "r"));
        EXPECT_EQ(detail->commentCountLabel()->text(), fmt::format("全部{}条回复", c.shown.size()));
        // This second pull is here for its page number: page 2 must count as listed even when some
        // of its replies made no row.
        detail->pullingTableViewDidStartLoading(*detail->tableView());
        waitForDetail(kReplies, 2);
        EXPECT_EQ(q(server.requestsTo(kReplies).back(), "page"), "3");
    }
}

// Praise brings the topic's first page again; "more" still goes on after the pages it loaded.
TEST_F(GGCircleDetailViewControllerTest, PraisingKeepsThePageMoreAsksForNext) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 15))));
    // Page 2 brings r16 to r30, so two pages are loaded before the praise.
    server.on("GET", kReplies,
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", repliesJson(16, 15)))));
    server.on("GET", kPraise, StubReply::json(parseJson(R"({"code":"00000"})")));
    openDetail();
    waitForDetail(kGet, 1);
    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForDetail(kReplies, 1);
    ui::test::tap(detail->praiseButton());
    // Praising reloads the topic, which makes the second request to its path.
    waitForDetail(kGet, 2);
    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForDetail(kReplies, 2);
    // If the reload set paging back to the topic's first page, this pull would ask for page 2
    // again.
    EXPECT_EQ(q(server.requestsTo(kReplies)[1], "page"), "3");
}

// The stubs behave like a small server: praising changes a flag that the next topic load reports,
// so the button's state is checked after a full round trip.
TEST_F(GGCircleDetailViewControllerTest, PraiseTogglesAndReloadsButNotForOutsiders) {
    signIn(kParent);
    bool praised = false;
    // `praised` is captured by reference and read on each request, so a load after a praise gives
    // the new state.
    server.on("GET", kGet, [&](const RecordedRequest&) { return StubReply::json(parseJson(topicJson(praised, 0))); });
    server.on("GET", kPraise, [&](const RecordedRequest& r) {
        // Operation "0" gives the praise and any other value takes it back; the screen sends "1"
        // for that.
        praised = r.queryValue("operation") == "0";
        return StubReply::json(parseJson(R"({"code":"00000"})"));
    });
    openDetail();
    waitForDetail(kGet, 1);
    EXPECT_FALSE(detail->praiseButton()->isSelected());
    ui::test::tap(detail->praiseButton());
    // The praise answer carries no new state, so the test waits for the topic load that follows it
    // before looking at the button.
    waitForDetail(kGet, 2);
    EXPECT_EQ(q(server.requestsTo(kPraise)[0], "operation"), "0");
    EXPECT_TRUE(detail->praiseButton()->isSelected());
    ui::test::tap(detail->praiseButton());
    waitForDetail(kGet, 3);
    EXPECT_EQ(q(server.requestsTo(kPraise)[1], "operation"), "1");
    EXPECT_FALSE(detail->praiseButton()->isSelected());

    // From here the topic says the user may not interact, and the refresh brings that to the open
    // screen.
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0, "0"))));
    detail->pullingTableViewDidStartRefreshing(*detail->tableView());
    waitForDetail(kGet, 4);
    // The action is called directly. The request count below stays at the two earlier praises, so
    // the refusal happens before anything is sent.
    detail->praiseButtonAction();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您不是本班成员，暂时不能互动");
    EXPECT_EQ(server.requestsTo(kPraise).size(), 2u);
    EXPECT_TRUE(detail->containerView()->isHidden());
}

// The detail is pushed onto a feed and not opened with openDetail, because the alert's button has
// to lead back to a screen beneath it.
TEST_F(GGCircleDetailViewControllerTest, ADeletedTopicOffersOnlyTheWayBack) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(R"({"code":"20150","desc":"该分享已被删除"})")));
    auto root = ui::make<GGCircleViewController>();
    root->setHeadmasterId("100000000000");
    server.on("GET", kBulletin, page("[]", "topics"));
    nav = showInNavigation(root);
    detail = ui::make<GGCircleDetailViewController>();
    // No topic item is set, just the id, so the screen has no earlier content to fall back on.
    detail->setTopicId(Value("t1"));
    push(nav, detail);
    waitForDetail(kGet, 1);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "该分享已被删除");
    // With no topic to show, the table gets no header at all.
    EXPECT_FALSE(detail->tableView()->tableHeaderView());
    ASSERT_TRUE(ui::test::pressAlertButton("返回"));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGCircleDetailViewControllerTest, TheFeedOpensItAndADeleteRemovesTheRowByItsId) {
    // The signed-in user has the same id as the topic's author in topicJson, a9, so this is an
    // author deleting their own topic.
    signIn(R"({"uId":"a9","name":"王","role":5,"isRegist":"1","classObj":[{"id":"c1","name":"一班","isActive":0}]})");
    server.on("GET", kFeed, page(R"([{"id":"t0","type":0},{"id":"t1","type":0,"content":"x"}])"));
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0))));
    server.on("GET", "/topic/del.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    openTab();
    waitFor(kFeed, 1);
    // Row 1 of section 0 is t1. t0 stands above it, so removing the wrong row would show in the
    // last check.
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 1}));
    settle();
    // The feed made this controller, so it is taken from the top of the stack and stored for
    // waitForDetail. The cast gives null if another kind of screen was opened.
    detail = std::dynamic_pointer_cast<GGCircleDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topicIndex(), 1);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    waitForDetail(kGet, 1);
    // The author deletes it through the share sheet's delete entry.
    detail->didClickDeletebuttonWithTopic(detail->topic());
    // The delete asks first; its request is sent once the alert's 删除 is pressed.
    ASSERT_TRUE(ui::test::pressAlertButton("删除"));
    waitForDetail("/topic/del.do", 1);
    settle();
    EXPECT_EQ(q(server.requestsTo("/topic/del.do")[0], "id"), "t1");
    // After a successful delete the detail closes itself and the feed is on top again.
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_EQ(screen->topics().size(), 1u);
    EXPECT_EQ(screen->topics()[0]->topicId.description(), "t0");
}

// Goes through the targets in turn on one open detail: direct shares, a failed share, an editor,
// an authorisation that comes first, and a text message.
TEST_F(GGCircleDetailViewControllerTest, SharingSendsTheQuotedTopicToEachTarget) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0))));
    openDetail();
    waitForDetail(kGet, 1);
    // The kit is one shared object, so it is reset before use and anything another test queued or
    // recorded is gone.
    auto& kit = services::SharingKit::shared();
    kit.reset();
    kit.setAuthorized(ShareTypeSinaWeibo, true);
    services::MessageComposeViewController::setCanSendText(true);

    // A repost shares the topic it quotes; a long text is cut to 100 characters.
    std::string longText;
    // The phrase has 10 characters, so 12 of them make 120, which is over the limit of 100.
    for (int i = 0; i < 12; ++i) longText += "家校共育，携手同行。";
    auto quoted = GGTopicItem::createByParameter(
        parseJson(fmt::format(R"({{"id":"q5","content":"{}","image":[{{"url":"img/a.jpg"}}]}})", longText)));
    auto repost = GGTopicItem::createByParameter(parseJson(R"({"id":"t1","content":"转发"})"));
    // The quoted topic is q5 and the repost is t1. The link expected below ends in q5, which shows
    // whose id and text are shared.
    repost->beRepostedTopic = quoted;
    const std::string link = foundation::Config::sharePageBase() + "ts/q5";
    // The length is counted in UTF-16 units. Each character here takes one unit, so the cut falls
    // after exactly ten phrases.
    const std::string cut = foundation::utf16Prefix(longText, 100);
    const std::string message = cut + " 分享自【Tolvane】 " + link;
    // The image check in the loop depends on the quoted topic having a picture, so a parsing
    // failure is caught here first.
    ASSERT_TRUE(quoted->images && !quoted->images->empty());

    struct Case {
        ShareType type;
        const char* event;
        std::optional<std::string> title;  // a news item with this title
    };
    // A timeline share uses the cut text as its title as well as its content, while the other two
    // carry the app's own line as title.
    const Case news[] = {
        {ShareTypeWeChatSession, "topic_share_weixin", "Tolvane 让校园和家没有边界"},
        {ShareTypeWeChatTimeline, "topic_share_wxcircle", cut},
        {ShareTypeQQ, "topic_share_qq", "Tolvane 让校园和家没有边界"},
    };
    for (const auto& c : news) {
        SCOPED_TRACE(c.event);
        // The result is queued before the click, so it is ready when the share asks for it.
        kit.queueShareResult(1);
        detail->didClickShareType(c.type, repost);
        settle();
        ASSERT_FALSE(kit.shares().empty());
        const auto& shared = kit.shares().back();
        EXPECT_EQ(shared.network, c.type);
        EXPECT_EQ(shared.content.title, *c.title);
        EXPECT_EQ(shared.content.content, cut);
        EXPECT_EQ(shared.content.url, link);
        ASSERT_TRUE(shared.content.image);
        // The topic holds a relative image path; the shared one must have the server's base
        // address in front.
        EXPECT_EQ(shared.content.image->url, ServerAddress::base() + "img/a.jpg");
        EXPECT_FALSE(shared.statusBarTips);
        EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), c.event);
    }
    // The kit's own error text is 未安装, but the user has to see the app's wording for it.
    kit.queueShareResult(2, "未安装");
    detail->didClickShareType(ShareTypeQQ, repost);
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "需要安装和登录QQ");

    // Sina Weibo is authorised: its editor opens with the message.
    detail->didClickShareType(ShareTypeSinaWeibo, repost);
    settle();
    auto editorNav = std::dynamic_pointer_cast<ui::NavigationController>(detail->presentedViewController());
    ASSERT_TRUE(editorNav);
    auto editor = std::dynamic_pointer_cast<ShareEditViewController>(editorNav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->defaultText(), message);
    // Each presented screen is dismissed before the next target, so a later check cannot pass
    // because of an earlier one.
    detail->dismissViewController(false);
    settle();

    // Tencent Weibo asks for an authorisation first, then opens the editor.
    kit.setSignInShown(ShareTypeTencentWeibo, true);
    detail->didClickShareType(ShareTypeTencentWeibo, repost);
    // Nothing may be presented while the authorisation is still open; the editor appears after it
    // has been granted.
    EXPECT_FALSE(detail->presentedViewController());
    ASSERT_TRUE(kit.answerAuthorization(true));
    settle();
    EXPECT_TRUE(detail->presentedViewController());
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "topic_share_tqq");
    detail->dismissViewController(false);
    settle();

    detail->didClickShareType(ShareTypeSMS, repost);
    settle();
    auto sms = std::dynamic_pointer_cast<services::MessageComposeViewController>(detail->presentedViewController());
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->body(), message);
    // The composer's end is reported by hand. The controller has to dismiss it and show the banner
    // itself.
    detail->messageComposeViewControllerDidFinish(*sms, services::MessageComposeResult::Sent);
    settle();
    EXPECT_FALSE(detail->presentedViewController());
    EXPECT_EQ(widgets::StatusBarBanner::last()->text, "发送成功");
}

// One topic fills every part of the header: seven photos, four praisers with different roles, an
// author's school and a quoted topic. The links are then followed one after another, each time
// returning to the detail.
TEST_F(GGCircleDetailViewControllerTest, TheHeaderNamesThePraisersAsLinksAndQuotesTheReposted) {
    signIn(kParent);
    std::string images;
    // Seven pictures, one more than the header shows, each twice as wide as high.
    for (int i = 0; i < 7; ++i)
        images += fmt::format(R"({}{{"url":"img/{}.jpg","width":300,"height":150}})", i ? "," : "", i);
    server.on("GET", kGet,
              StubReply::json(parseJson(fmt::format(
                  R"({{"code":"00000","status":{{"id":"t1","content":"转发一下","canInteracts":"1",)"
                  R"("user":{{"uId":"a9","name":"王","role":5,"compName":"实验中学"}},)"
                  R"("praiseUsers":[{{"uId":"u1","name":"王芳","role":1}},{{"uId":"u2","name":"赵刚","role":2}},)"
                  R"({{"uId":"u3","name":"孙明","role":3}},{{"uId":"p4","name":"刘妈妈","role":0}}],)"
                  R"("smallImage":[{{"url":"img/s.jpg"}}],"image":[{}],"parentId":"t0",)"
                  R"("parent":{{"id":"t0","content":"原话题的话","user":{{"uId":"a1","name":"李","role":1}}}}}}}})",
                  images))));
    openDetail();
    ASSERT_TRUE(pump([&] { return detail->contentLabel()->text() == "转发一下"; }));
    settle();

    // Role 1 adds 老师, role 2 级长 and role 3 校长, while role 0, a parent, keeps the bare name. The
    // fourth praiser, 刘妈妈, is held back until the list is opened.
    EXPECT_EQ(detail->favorLabel()->text(), "王芳老师 赵刚级长 孙明校长") << "three names while collapsed";
    EXPECT_EQ(detail->favorLabel()->links().size(), 3u);
    EXPECT_FALSE(detail->remainFavorCountLabel()->isHidden());
    // The number is the total of praisers, not how many are hidden: four, with three named.
    EXPECT_EQ(detail->remainFavorCountLabel()->text(), "等4人赞");
    EXPECT_EQ(detail->noteLabel()->text(), "实验中学");
    EXPECT_FALSE(detail->repostView()->isHidden());
    EXPECT_EQ(detail->repostUserNameLabel()->text(), "李老师");
    EXPECT_EQ(detail->repostContentLabel()->text(), "原话题的话");
    EXPECT_EQ(detail->photoView()->subviews().size(), 6u) << "six photos at most";
    // A 300 by 150 picture drawn at the view's full width is half as high as it is wide.
    EXPECT_DOUBLE_EQ(detail->photoView()->subviews()[1]->frame().height(), detail->photoView()->bounds().width() / 2)
        << "each at its own aspect";
    snapshot("GGCircleDetailViewController_header");

    ASSERT_FALSE(detail->moreFavorButton()->isHidden());
    // The praise area lies under the six photos: scroll it into view first.
    const ui::Rect more =
        detail->moreFavorButton()->convertRectToView(detail->moreFavorButton()->bounds(), detail->tableView().get());
    detail->tableView()->setContentOffset({0, more.y() - 100});
    settle();
    ui::test::tap(detail->moreFavorButton());
    settle();
    EXPECT_EQ(detail->favorLabel()->text(), "王芳老师 赵刚级长 孙明校长 刘妈妈");
    EXPECT_TRUE(detail->remainFavorCountLabel()->isHidden());
    // Showing the fourth name can change the header's height, so the header placed in the table
    // must have the same height as the header view, or the rows would start in the wrong place.
    EXPECT_DOUBLE_EQ(detail->headerView()->frame().height(), detail->tableView()->tableHeaderView()->frame().height());

    // A praiser's name opens that user's page: a parent's by the parent id.
    struct Link {
        // The position of the praiser's link, and the id its page must get. A null means that the
        // id must be nil on the page.
        std::size_t index;
        const char* uid;
        const char* parentId;
    };
    // The first praiser is a teacher and opens by user id; the fourth is a parent and opens by
    // parent id with no user id set. Link 3 exists only because the list was opened above.
    for (const Link& k : {Link{0, "u1", nullptr}, Link{3, nullptr, "p4"}}) {
        SCOPED_TRACE(k.index);
        detail->favorLabel()->tapLink(k.index);
        settle();
        auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->uid().isNil() ? "" : page->uid().description(), k.uid ? k.uid : "");
        EXPECT_EQ(page->parentId().isNil() ? "" : page->parentId().description(), k.parentId ? k.parentId : "");
        // Popping brings the detail back on top, so the next link starts from the same screen.
        nav->popViewController(false);
        settle();
    }
    detail->tableView()->setContentOffset({0, 0});
    settle();
    ui::test::tap(detail->headerImageView());
    settle();
    auto author = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(author);
    EXPECT_EQ(author->uid().description(), "a9");
    nav->popViewController(false);
    settle();
    const ui::Rect block =
        detail->repostView()->convertRectToView(detail->repostView()->bounds(), detail->tableView().get());
    detail->tableView()->setContentOffset({0, block.y() - 100});
    settle();
    ui::test::tap(detail->repostView());
    settle();
    auto quoted = std::dynamic_pointer_cast<GGCircleDetailViewController>(nav->topViewController());
    // The quoted topic opens in the same class as the current screen. Comparing with `detail`
    // rules out a tap that did nothing and left the old one on top.
    ASSERT_TRUE(quoted && quoted != detail);
    EXPECT_EQ(quoted->topicId().description(), "t0");
}

// Names and ids come from other users: however they are written, each praiser is one link to
// that praiser's page, with the name shown as written.
TEST_F(GGCircleDetailViewControllerTest, APraisersNameIsShownAsWrittenAndLinksOnlyToThatPraiser) {
    signIn(kParent);
    // Both names contain link markup with ids of their own, and the second id contains "?Parent"
    // although its role is a teacher's. Neither may change where a link leads.
    server.on("GET", kGet,
              StubReply::json(parseJson(R"({"code":"00000","status":{"id":"t1","content":"话题","canInteracts":"1",)"
                                        R"("praiseUsers":[{"uId":"p7","name":"甲</a> <a href='u999'>乙","role":0},)"
                                        R"({"uId":"u5?Parent","name":"<a href='u998'>丙</a>","role":1}]}})")));
    openDetail();
    waitForDetail(kGet, 1);

    EXPECT_EQ(detail->favorLabel()->text(), "甲</a> <a href='u999'>乙 <a href='u998'>丙</a>老师");
    // One link for each praiser. Markup taken from the names would add links to u999 and u998.
    ASSERT_EQ(detail->favorLabel()->links().size(), 2u);
    struct Link {
        std::size_t index;
        const char* uid;
        const char* parentId;
    };
    // The whole of "u5?Parent" must arrive as the user id with no parent id set: the choice
    // between the two follows the role, not the text of the id.
    for (const Link& k : {Link{0, nullptr, "p7"}, Link{1, "u5?Parent", nullptr}}) {
        SCOPED_TRACE(k.index);
        detail->favorLabel()->tapLink(k.index);
        settle();
        auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->uid().isNil() ? "" : page->uid().description(), k.uid ? k.uid : "");
        EXPECT_EQ(page->parentId().isNil() ? "" : page->parentId().description(), k.parentId ? k.parentId : "");
        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGCircleDetailViewControllerTest, AQuotedTopicBlockedOrDeletedSaysSo) {
    signIn(kParent);
    // The first parent is flagged though its content is still there; the second has nothing but
    // its id. Both must end in the same notice, and the flagged text must not show.
    const std::vector<const char*> parents{R"({"id":"t0","content":"坏话","flag":1})", R"({"id":"t0"})"};
    for (const char* parent : parents) {
        SCOPED_TRACE(parent);
        server.clearRequests();
        server.on(
            "GET", kGet,
            StubReply::json(parseJson(fmt::format(
                R"({{"code":"00000","status":{{"id":"t1","content":"转发","parentId":"t0","parent":{}}}}})", parent))));
        openDetail();
        waitForDetail(kGet, 1);
        EXPECT_EQ(detail->repostUserNameLabel()->text(), "原话题已被屏蔽或删除");
    }
    // Without a parent id no quoted block shows, and it takes no room.
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0))));
    openDetail();
    // The last round cleared the requests and then loaded once, so this load is the second.
    waitForDetail(kGet, 2);
    EXPECT_TRUE(detail->repostView()->isHidden());
    EXPECT_DOUBLE_EQ(detail->repostView()->frame().height(), 0);
    // topicJson's one praiser has no uId and still makes a link. One name is within the three
    // shown while collapsed, so no total is needed.
    EXPECT_TRUE(detail->favorLabel()->links().size() == 1u && detail->remainFavorCountLabel()->isHidden());
}

// Works on the cell alone, without the server or a screen. The quote is the name with its role's
// title, a colon and the text: role 1 turns 张 into 张老师:同意. A flag of "1" replaces all of it, the
// name included.
TEST_F(GGCircleDetailViewControllerTest, AReplyRowQuotesItsAnsweredReplyOrSaysItWasBlocked) {
    struct Case {
        const char* parent;
        const char* quote;
    };
    const std::vector<Case> cases{
        {R"({"id":"r1","content":"不当言论","index":3,"flag":"1","user":{"name":"张","role":0}})", "原回复已经被屏蔽"},
        {R"({"id":"r1","content":"同意","index":3,"flag":"0","user":{"name":"张","role":1}})", "张老师:同意"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.quote);
        auto reply = GGReplyMsgItem::createByparameter(parseJson(fmt::format(
            R"({{"id":"r2","content":"回复内容","index":5,"user":{{"name":"李","role":0}},"parent":{}}})", k.parent)));
        EXPECT_EQ(GGDetailCommentTableViewCell::quotedText(*reply), k.quote);
        auto cell = GGDetailCommentTableViewCell::cell();
        cell->setReply(reply);
        // Layout is run by hand because the cell is in no table; the frames compared below depend
        // on it.
        cell->layoutCellSubviews();
        EXPECT_EQ(cell->subCommentLabel()->text(), k.quote);
        // Two numbers are shown: 3 is the index of the answered reply inside the quote, 5 the
        // index of the reply itself.
        EXPECT_EQ(cell->subFlooterButton()->currentTitle(), std::optional<std::string>("3"));
        EXPECT_EQ(cell->flooterButton()->currentTitle(), std::optional<std::string>("5"));
        EXPECT_FALSE(cell->subContentView()->isHidden());
        EXPECT_GE(cell->subContentView()->frame().y(), cell->commentLabel()->frame().maxY()) << "under the text";
    }
}

// Measures the row with a text of 132 characters, with and without a quote, since the quoted block
// also takes room under the text.
TEST_F(GGCircleDetailViewControllerTest, ALongReplyStaysClearOfTheReplyLink) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += "这是一条很长很长的回复";
    for (const bool quoting : {false, true}) {
        SCOPED_TRACE(quoting);
        // The last placeholder adds either a whole parent object or nothing, so both kinds of row
        // share the same long text.
        auto reply = GGReplyMsgItem::createByparameter(
            parseJson(fmt::format(R"({{"id":"r2","content":"{}","index":5,"user":{{"name":"李","role":0}}{}}})", text,
                                  quoting ? R"(,"parent":{"id":"r1","content":"同意","index":3})" : "")));
        auto cell = GGDetailCommentTableViewCell::cell();
        cell->setReply(reply);
        cell->layoutCellSubviews();
        auto content = cell->contentView();
        // Both rectangles are brought into the content view's coordinates first, so they can be
        // compared whichever views hold the button and the label.
        const ui::Rect link = cell->commentButton()->convertRectToView(cell->commentButton()->bounds(), content.get());
        const ui::Rect body = cell->commentLabel()->convertRectToView(cell->commentLabel()->bounds(), content.get());
        EXPECT_FALSE(link.intersects(body)) << "the text runs under the green 回复";
        EXPECT_GE(link.y(), body.maxY());
        // The row's height is worked out from the reply by a static function, apart from the
        // layout. The two must agree, or the link would fall outside the row.
        EXPECT_LE(link.maxY(), GGDetailCommentTableViewCell::cellHeightWith(reply)) << "the row holds the link";
    }
}

// The reload after a praise brings just r1 to r15, while the screen already shows r1 to r20. The
// praise has to be taken over without dropping the five rows that came from page 2.
TEST_F(GGCircleDetailViewControllerTest, PraisingKeepsThePagesLoadedByMore) {
    signIn(kParent);
    bool praised = false;
    server.on("GET", kGet, [&](const RecordedRequest&) { return StubReply::json(parseJson(topicJson(praised, 15))); });
    server.on("GET", kReplies,
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", repliesJson(16, 5)))));
    server.on("GET", kPraise, [&](const RecordedRequest&) {
        praised = true;
        return StubReply::json(parseJson(R"({"code":"00000"})"));
    });
    openDetail();
    waitForDetail(kGet, 1);
    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForDetail(kReplies, 1);
    ASSERT_EQ(detail->comments().size(), 20u);
    ui::test::tap(detail->praiseButton());
    waitForDetail(kGet, 2);
    EXPECT_TRUE(detail->praiseButton()->isSelected());
    ASSERT_EQ(detail->comments().size(), 20u) << "the second page stays";
    EXPECT_EQ(detail->comments().back()->replyId.description(), "r20");
    // The table is asked as well as the list, so the rows on screen cannot differ in number from
    // the replies held.
    EXPECT_EQ(detail->tableView()->numberOfRowsInSection(0), 20);
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部20条回复");
}

}  // namespace
