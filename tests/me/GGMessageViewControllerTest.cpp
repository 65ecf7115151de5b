// The message list: the table of notice types, paging and refreshing, the user refresh
// after system notices, the rows' three layouts and where a tap leads.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGExpertsViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "contacts/GGGroupChatViewController.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "kit/GGLoadingView.h"
#include "me/GGMessageCell.h"
#include "me/GGMessageNew.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace me_test;
using Layout = GGMessageCell::Layout;
using Route = GGMessageViewController::Route;

// One expected line of the type table: what a row shows for a notice type and which screen a tap
// on it opens.
struct TypeRow {
    long long type;
    std::string label;
    Layout layout;
    bool showsContent;
    Route route;
};

TEST(GGMessageTypes, EveryCodeHasItsLabelLayoutAndRoute) {
    // Covers the codes from 0 to 28 without a gap, including those with no label, the plain layout
    // and no route. A label does not settle the route: 4 and 14 read the same, yet 4 leads to the
    // expert question and 14 to the topic. System rows carry no label, because their content is
    // the whole message.
    const std::vector<TypeRow> table{
        {0, "", Layout::Plain, false, Route::None},
        {1, "对您说", Layout::Plain, true, Route::Chat},
        {2, "回复您的话题", Layout::Quote, false, Route::TopicDetail},
        {3, "给了赞", Layout::Plain, false, Route::TopicDetail},
        {4, "回复您的提问", Layout::Quote, false, Route::ExpertQuestion},
        {5, "转发了您的", Layout::Quote, false, Route::TopicDetail},
        {6, "", Layout::System, true, Route::None},
        {7, "", Layout::System, true, Route::ProfileEditor},
        {8, "", Layout::System, true, Route::None},
        {9, "", Layout::System, true, Route::None},
        {10, "", Layout::System, true, Route::None},
        {11, "", Layout::System, true, Route::Follower},
        {12, "", Layout::System, true, Route::ProfileEditor},
        {13, "评论了您的回复", Layout::Quote, false, Route::TopicDetail},
        {14, "回复您的提问", Layout::Quote, false, Route::TopicDetail},
        {15, "", Layout::Plain, false, Route::None},
        {16, "提醒签到", Layout::Plain, true, Route::MeetingDetail},
        {17, "签到", Layout::Plain, true, Route::MeetingDetail},
        {18, "家长会讨论", Layout::Quote, false, Route::MeetingDetail},
        {19, "", Layout::Plain, false, Route::None},
        {20, "回复分享", Layout::Quote, false, Route::TopicDetail},
        {21, "@提醒", Layout::Plain, true, Route::MeetingDetail},
        {22, "", Layout::Plain, false, Route::None},
        {23, "回复了您的话题", Layout::Quote, false, Route::CirclePost},
        {24, "引用了您的回复", Layout::Quote, false, Route::CirclePost},
        {25, "", Layout::Plain, false, Route::None},
        {26, "", Layout::System, true, Route::CirclePost},
        {27, "向您求助", Layout::Quote, false, Route::CirclePost},
        {28, "", Layout::Plain, false, Route::None},
    };
    for (const auto& row : table) {
        const auto info = GGMessageCell::typeInfo(row.type);
        // The type is added to each failure, since the loop would otherwise not tell which line of
        // the table is wrong.
        EXPECT_EQ(info.label, row.label) << row.type;
        EXPECT_EQ(info.layout, row.layout) << row.type;
        EXPECT_EQ(info.showsContent, row.showsContent) << row.type;
        EXPECT_EQ(GGMessageViewController::routeForType(row.type), row.route) << row.type;
    }
}

TEST(GGMessageNewTest, TextsAreCutByUtf16UnitsWithoutSplittingAPair) {
    // The content has 45 characters and is cut after 40, the quoted text after 20; each cut is
    // marked with three dots.
    auto message = GGMessageNew::createByParameter(parseJson(
        R"({"id":1,"content":"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五",
            "exContent":"一二三四五六七八九十一二三四五六七八九😀","remark":7,"sender":{"uId":"3","name":"王"}})"));
    EXPECT_EQ(message->getMessageContent(),
              "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十...");
    // 19 units and a pair: the pair would cross unit 20, so it is left out whole.
    EXPECT_EQ(message->getMessageExContent(), "一二三四五六七八九十一二三四五六七八九...");
    EXPECT_TRUE(message->messageRemark.isNil());  // a number is not a floor
    ASSERT_TRUE(message->userSender);
    EXPECT_EQ(message->messageId, Value(1));
    // A notice without content gives no text at all, not an empty one with dots.
    EXPECT_FALSE(GGMessageNew::createByParameter(parseJson("{}"))->getMessageContent());
}

TEST(GGMessageNewTest, ATopicPlaceholderTakesTheTextItsTypeNames) {
    // A reply to a reply (13) has neither text of the topic itself, so a loading text stands in. A
    // forward (5) takes the content, and a reply to a topic (2) takes the quoted text, since its
    // content is the answer.
    for (const auto& [type, expected] :
         std::vector<std::pair<int, std::string>>{{13, "加载中..."}, {5, "正文"}, {2, "原话题"}}) {
        auto message = GGMessageNew::createByParameter(parseJson(
            R"({"contentId":"88","content":"正文","exContent":"原话题","type":)" + std::to_string(type) + "}"));
        auto topic = GGMessageViewController::placeholderTopic(*message);
        EXPECT_EQ(topic->topicContent.description(), expected);
        EXPECT_EQ(topic->topicId, Value("88"));
        EXPECT_EQ(topic->canInteracts, Value("1"));
    }
}

// Builds a reply with n notices of one type whose ids count up from first: messagePage(11, 5)
// holds 11 to 15. With n at 0 the list is present but empty. Ten notices make a full page, as the
// list asks for ten at a time.
std::string messagePage(int first, int n, int type = 1) {
    std::string out = R"({"code":"00000","messages":[)";
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        out += R"({"id":")" + std::to_string(first + i) + R"(","type":)" + std::to_string(type) + R"(,"content":"第)" +
               std::to_string(first + i) + R"(条","time":1426640000000,
                  "sender":{"uId":"9","name":"王芳","role":1}})";
    }
    return out + "]}";
}

class GGMessageViewControllerTest : public MeScreenTest {
  protected:
    GGMessageViewControllerTest() { signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})"); }

    // Answers the paging requests with the given replies in turn, repeating the last one when they
    // run out, and then shows the list. At least one reply is needed, because the last index is
    // taken as size minus one.
    void open(const std::vector<std::string>& replies) {
        // The counter is shared with the handler because the handler goes on running after this
        // function has returned.
        auto index = std::make_shared<std::size_t>(0);
        server.on("POST", "/message/paging.do", [replies, index](const tolvane::test::RecordedRequest&) {
            const auto i = std::min(*index, replies.size() - 1);
            ++*index;
            return StubReply::json(parseJson(replies[i]));
        });
        show();
    }
    // Shows the list without touching the server, for tests that set their own replies first. The
    // empty root below it gives a later pop somewhere to go.
    void show() {
        auto root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        list = ui::make<GGMessageViewController>();
        push(nav, list);
    }
    std::vector<std::shared_ptr<GGLoadingView>> placeholders() {
        return GGLoadingView::allLoadingViewForView(list->tableView());
    }
    // Waits until no spinner shows over the list and `done` holds.
    bool shown(const std::function<bool()>& done) {
        return pump([&] {
            settle();
            // An error placeholder or a changed list may be there before the spinner has gone, so
            // both conditions have to hold in the same turn.
            return !widgets::ProgressPrompt::promptForView(*list->view()) && done();
        });
    }
    // The page numbers asked for, in order, since the server's record was last cleared.
    std::vector<std::string> pagesAsked() {
        std::vector<std::string> pages;
        for (const auto& r : server.requestsTo("/message/paging.do")) pages.push_back(r.json["page"].description());
        return pages;
    }
    // Asks the list for the cell directly, so a row can be examined whether or not it is scrolled
    // into view.
    std::shared_ptr<GGMessageCell> row(int i) {
        return std::dynamic_pointer_cast<GGMessageCell>(list->cellForRowAtIndexPath(*list->tableView(), {0, i}));
    }

    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGMessageViewController> list;
};

TEST_F(GGMessageViewControllerTest, PagesLoadUntilAShortPageAndARefreshStartsAgain) {
    // Ten notices fill a page, so more may follow; five do not, so the list is at its end with 15.
    // The refresh asks for page 1 again and replaces those 15 with the three it gets.
    open({messagePage(1, 10), messagePage(11, 5), messagePage(100, 3)});
    awaitRequests(1, list->view());
    EXPECT_EQ(list->navigationItem()->title(), "消息");
    ASSERT_EQ(list->messages().size(), 10u);
    EXPECT_FALSE(list->tableView()->reachedTheEnd());
    EXPECT_EQ(server.requestsTo("/message/paging.do")[0].json["size"], Value(10));

    // Calls the table's delegate method directly, which stands for the user reaching the bottom of
    // the list.
    list->pullingTableViewDidStartLoading(*list->tableView());
    awaitRequests(2, list->view());
    EXPECT_EQ(list->messages().size(), 15u);
    EXPECT_TRUE(list->tableView()->reachedTheEnd());

    list->pullingTableViewDidStartRefreshing(*list->tableView());
    awaitRequests(3, list->view());
    EXPECT_EQ(pagesAsked(), (std::vector<std::string>{"1", "2", "1"}));
    ASSERT_EQ(list->messages().size(), 3u);
    EXPECT_EQ(list->messages()[0]->messageId, Value("100"));
}

// A next page that lists notices already shown (notices came in meanwhile) shows each once; a full
// one still moves the list on.
TEST_F(GGMessageViewControllerTest, ANoticeListedAgainOnALaterPageShowsOnce) {
    const auto pageOf = [](const std::vector<int>& numbers) {
        foundation::Array rows;
        // Each notice is cut out of a page of its own, so a number listed twice gives two
        // identical notices, as a repeating server would send them.
        for (int n : numbers) rows.push_back(parseJson(messagePage(n, 1))["messages"][std::size_t{0}]);
        return *foundation::toJson(Value{{"code", "00000"}, {"messages", Value(std::move(rows))}});
    };
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        // The counts awaited below and the pages read back start from zero for each case, and
        // opening the list again starts its replies from the first.
        server.clearRequests();
        open({messagePage(1, 10), pageOf(c.listed), messagePage(900, 0)});
        awaitRequests(1, list->view());
        list->pullingTableViewDidStartLoading(*list->tableView());
        awaitRequests(2, list->view());
        std::vector<std::string> ids;
        for (const auto& message : list->messages()) ids.push_back(message->messageId.description());
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown));
        // The table must count the notices kept, not those received; otherwise it would ask for
        // rows past the end of the list.
        EXPECT_EQ(list->tableView()->numberOfRowsInSection(0), static_cast<int>(c.shown.size()));
        list->pullingTableViewDidStartLoading(*list->tableView());
        awaitRequests(3, list->view());
        // The page number follows the length of the page as received, not the number of new
        // notices in it. Ten listed notices lead on to page 3 even if some were repeats, while a
        // shorter page is asked for again as page 2.
        EXPECT_EQ(pagesAsked().back(), c.listed.size() < 10 ? "2" : "3");
    }
}

// The word for an empty list goes once a page brings notices, and comes back with a page
// that has none.
TEST_F(GGMessageViewControllerTest, AnEmptyListSaysSoUntilNoticesCome) {
    open({R"({"code":"00000","messages":[]})", messagePage(1, 2), R"({"code":"00000","messages":[]})"});
    awaitRequests(1, list->view());
    EXPECT_TRUE(ui::test::isTextShown(GGMessageViewController::kEmptyText));
    // The first refresh brings two notices and the second none, so the text has to go and then
    // come back on the same screen.
    for (const bool empty : {false, true}) {
        list->pullingTableViewDidStartRefreshing(*list->tableView());
        awaitRequests(empty ? 3 : 2, list->view());
        EXPECT_EQ(list->messages().empty(), empty);
        EXPECT_EQ(ui::test::isTextShown(GGMessageViewController::kEmptyText), empty);
    }
}

TEST_F(GGMessageViewControllerTest, ARefusedRefreshKeepsTheListAndSaysWhy) {
    // The second reply is a refusal by code with its own wording. The refresh must not clear the
    // four notices before it knows that new ones have come, and the prompt repeats the server's
    // words.
    open({messagePage(1, 4), R"({"code":"20001","desc":"请稍后再试"})"});
    awaitRequests(1, list->view());
    list->pullingTableViewDidStartRefreshing(*list->tableView());
    awaitRequests(2, list->view());
    EXPECT_EQ(list->messages().size(), 4u);
    auto prompt = widgets::ProgressPrompt::appPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->labelText(), "请稍后再试");
}

// A list that could not be had (offline, the server failing) is not an empty one: the
// placeholder says so in the table until a pull brings the notices; a refresh that fails
// keeps them.
TEST_F(GGMessageViewControllerTest, AListThatCouldNotBeHadSaysSoUntilAPullBringsIt) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "a 502");
        // Sets up the failure of this round. The 502 is installed offline too, but no request gets
        // as far as the server then.
        auto fail = [&] {
            server.on("POST", "/message/paging.do", StubReply::text("", 502));
            setNetworkReachable(!offline);
        };
        fail();
        // The server's count runs on through both rounds, so it is compared with its value just
        // before the list opens.
        const auto before = server.requestCount();
        show();
        ASSERT_TRUE(shown([&] { return !placeholders().empty(); }));
        // Offline nothing is sent; with the 502 exactly one request goes out, so a failed load is
        // not repeated by itself.
        EXPECT_EQ(server.requestCount(), before + (offline ? 0 : 1));
        EXPECT_TRUE(list->messages().empty());
        EXPECT_FALSE(ui::test::isTextShown(GGMessageViewController::kEmptyText));
        // Exactly one, so that a failure does not stack placeholders on top of each other.
        ASSERT_EQ(placeholders().size(), 1u);
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");

        setNetworkReachable(true);
        answer("POST", "/message/paging.do", messagePage(1, 3));
        // Here the table is really dragged instead of its delegate being called, which shows that
        // the placeholder does not get in the way of the pull.
        ASSERT_TRUE(ui::test::dragScroll(*list->tableView(), {{0, -30}, {0, -70}}));
        ASSERT_TRUE(shown([&] { return list->messages().size() == 3; }));
        EXPECT_TRUE(placeholders().empty());

        fail();
        list->pullingTableViewDidStartRefreshing(*list->tableView());
        // Nothing in the list is going to change, so it waits for the spinner alone.
        ASSERT_TRUE(shown([] { return true; }));
        EXPECT_EQ(list->messages().size(), 3u) << "the notices shown stay";
        EXPECT_TRUE(placeholders().empty());
        // The offline round ends unreachable, and the state is put back before the screen is left.
        setNetworkReachable(true);
        nav->popViewController(false);
        settle();
    }
}

// Whatever came instead of the notices (a success with no list among them) is a list that
// could not be had, never a page with nothing on it.
TEST_F(GGMessageViewControllerTest, AReplyThatIsNotTheListSaysSoUntilAPullBringsIt) {
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        // The check on prompts below must see those of this reply only, not what an earlier case
        // left.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("POST", "/message/paging.do", hostile.reply);
        show();
        ASSERT_TRUE(shown([&] { return !placeholders().empty(); }));
        EXPECT_TRUE(list->messages().empty());
        EXPECT_FALSE(ui::test::isTextShown(GGMessageViewController::kEmptyText));
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        // The placeholder already tells the user, so no prompt without words or with a raw
        // transport error may appear beside it.
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        answer("POST", "/message/paging.do", messagePage(1, 3));
        list->pullingTableViewDidStartRefreshing(*list->tableView());
        ASSERT_TRUE(shown([&] { return list->messages().size() == 3; }));
        EXPECT_TRUE(placeholders().empty());
        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGMessageViewControllerTest, ASystemNoticeRefreshesTheUserEveryTimeItsPageLoads) {
    answer("GET", "/user/myInfo.do", R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"isRegist":1}})");
    Heard reload(NOTI_RELOAD_TOPIC_LIST);
    // Type 7 is a system notice. The single reply is repeated for the refresh, so the same notices
    // arrive twice and must have their effect both times.
    open({messagePage(1, 2, 7)});
    // Two requests for one load: the page and then the user. The two notices on the page lead to
    // one user request between them, and after the refresh the total is four.
    awaitRequests(2, list->view());
    EXPECT_EQ(server.requestCount("/user/myInfo.do"), 1u);
    EXPECT_EQ(reload.objects.size(), 1u);
    // The contact list is marked for reloading as well, since a system notice may mean that the
    // user's classes have changed.
    EXPECT_TRUE(foundation::UserDefaults::standard().boolForKey(SessionStore::kShouldReloadContactKey));
    list->pullingTableViewDidStartRefreshing(*list->tableView());
    awaitRequests(4, list->view());
    EXPECT_EQ(server.requestCount("/user/myInfo.do"), 2u);
    EXPECT_EQ(reload.objects.size(), 2u);
}

TEST_F(GGMessageViewControllerTest, RowsTakeTheLayoutOfTheirType) {
    // One notice for each case: a quote, a plain message, a system notice without a sender and one
    // with a sender.
    open({R"({"code":"00000","messages":[
        {"id":"1","type":2,"contentId":"5","content":"一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五",
         "exContent":"我的话题原文一二三四五六七八九十一二三四五","time":1426640000000,
         "sender":{"uId":"9","name":"李明","role":2}},
        {"id":"2","type":1,"content":"明天见","time":1426640000000,"sender":{"uId":"8","name":"赵亮","role":0}},
        {"id":"3","type":6,"content":"你的班级申请已通过","time":1426600000000},
        {"id":"4","type":11,"content":"关注了你","time":1426600000000,"sender":{"uId":"10","name":"周老师","role":1}}]})"});
    awaitRequests(1, list->view());
    ASSERT_EQ(list->messages().size(), 4u);

    auto quote = row(0);
    EXPECT_EQ(quote->typeLabel()->text(), "回复您的话题");
    // The mark for role 2 is part of the name label's text as well as having a label of its own.
    EXPECT_EQ(quote->nameLabel()->text(), "李明级长");
    EXPECT_FALSE(quote->markLabel()->isHidden());
    EXPECT_EQ(quote->markLabel()->text(), "级长");
    // In the quote layout the fields change places: the content label shows the quoted text, cut
    // at 20, and the label named for the extra content shows the reply, cut at 40.
    EXPECT_EQ(quote->contentLabel()->text(), "我的话题原文一二三四五六七八九十一二三四...");
    EXPECT_EQ(quote->exContentLabel()->text(),
              "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十...");

    auto system = row(2);
    // Without a sender the row names the system itself. The content label is hidden and the
    // message goes into the other label.
    EXPECT_EQ(system->nameLabel()->text(), "系统消息");
    EXPECT_TRUE(system->contentLabel()->isHidden());
    EXPECT_EQ(system->exContentLabel()->text(), "你的班级申请已通过");

    auto follower = row(3);
    // A follower notice has the system layout too, but its sender is known and takes the place of
    // the system's name.
    EXPECT_EQ(follower->nameLabel()->text(), "周老师");
    EXPECT_EQ(follower->exContentLabel()->text(), "关注了你");
    snapshot("me_messages");

    // A reused row shows its new notice only: no mark, no quote.
    quote->setMessage(list->messages()[1]);
    // The layout has to follow the new message, because it decides which labels are hidden.
    quote->layoutCellSubView();
    EXPECT_TRUE(quote->markLabel()->isHidden());
    EXPECT_TRUE(quote->contentLabel()->isHidden());
    EXPECT_EQ(quote->exContentLabel()->text(), "明天见");
}

TEST_F(GGMessageViewControllerTest, AFollowerNoticeOpensATeachersPageButNotAParents) {
    open({R"({"code":"00000","messages":[
        {"id":"1","type":11,"content":"关注了你","sender":{"uId":"10","name":"周老师","role":1}},
        {"id":"2","type":11,"content":"关注了你","sender":{"uId":"11","name":"家长","role":0}}]})"});
    awaitRequests(1, list->view());
    // The parent (role 0) is tapped first, while the list is still on top, so staying there shows
    // that nothing was pushed. The teacher (role 1) then opens.
    list->didSelectRowAtIndexPath(*list->tableView(), {0, 1});
    settle();
    EXPECT_EQ(nav->topViewController(), list);
    list->didSelectRowAtIndexPath(*list->tableView(), {0, 0});
    settle();
    // The local name hides the helper that builds pages, which cannot be called by that name
    // further down in this test.
    auto messagePage = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(messagePage);
    EXPECT_EQ(messagePage->uid(), Value("10"));
    EXPECT_TRUE(messagePage->hidesBottomBarWhenPushed());
}

TEST_F(GGMessageViewControllerTest, OpenedFromAPushBackDismisses) {
    server.on("POST", "/message/paging.do", StubReply::json(parseJson(messagePage(1, 1))));
    auto root = ui::make<ui::ViewController>();
    showInNavigation(root);
    auto presented = ui::make<GGMessageViewController>();
    // Set before the screen is shown: it turns the back button from popping the stack into
    // dismissing the presented wrapper. Here the list is the first screen of its stack, so there
    // is nothing below it to pop to.
    presented->setShouldDismiss(true);
    auto wrapper = ui::make<QVNavigationController>(presented);
    present(wrapper);
    awaitRequests(1, presented->view());
    ASSERT_EQ(ui::test::topPresentedController(), wrapper);
    presented->backBtnAction(nullptr);
    settle();
    EXPECT_NE(ui::test::topPresentedController(), wrapper);
}

TEST_F(GGMessageViewControllerTest, ANoticeOpensTheScreenItPointsTo) {
    // The rows below are opened by their position in this reply, so a new notice belongs at the
    // end.
    open({R"({"code":"00000","messages":[
        {"id":"1","type":1,"content":"你好","sender":{"uId":"10","name":"周","role":1}},
        {"id":"2","type":2,"content":"好的","exContent":"春游通知","contentId":"t5","sender":{"uId":"10","name":"周","role":1}},
        {"id":"3","type":7,"content":"班级验证失败"},
        {"id":"4","type":16,"content":"请签到","contentId":"m8","sender":{"uId":"10","name":"周","role":1}},
        {"id":"5","type":4,"content":"多读书","exContent":"孩子不爱读书怎么办","contentId":"q3","sender":{"uId":"10","name":"周","role":1}},
        {"id":"6","type":23,"content":"同意","exContent":"春游","contentId":"a9","remark":"5","sender":{"uId":"10","name":"周","role":1}},
        {"id":"7","type":26,"content":"帖子被推荐","contentId":"a10"}]})"});
    awaitRequests(1, list->view());
    // Taps a row, notes which screen came up and pops back to the list, so each tap starts from
    // the same place. The returned pointer keeps the screen alive after the pop, so it can still
    // be examined.
    auto openRow = [&](int i) {
        list->didSelectRowAtIndexPath(*list->tableView(), {0, i});
        settle();
        auto top = nav->topViewController();
        nav->popToViewController(list.get(), false);
        settle();
        return top;
    };
    auto chat = std::dynamic_pointer_cast<GGGroupChatViewController>(openRow(0));
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->userId(), Value("10"));
    auto topic = std::dynamic_pointer_cast<GGCircleDetailViewController>(openRow(1));
    ASSERT_TRUE(topic);
    EXPECT_EQ(topic->topicId(), Value("t5"));
    // The topic opens with the quoted text as its content, since the notice's own content is the
    // answer to it.
    EXPECT_EQ(topic->topicItem()->topicContent, Value("春游通知"));
    EXPECT_FALSE(topic->showCommetInput());
    auto editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(openRow(2));
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
    auto meeting = std::dynamic_pointer_cast<GGMeetingDetailViewController>(openRow(3));
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->topic()->topicId, Value("m8"));
    // The notice carries only the meeting's id and the call to sign in, so the meeting opens with
    // the loading text.
    EXPECT_EQ(meeting->topic()->topicContent, Value("加载中..."));
    auto question = std::dynamic_pointer_cast<GGExpertsViewController>(openRow(4));
    ASSERT_TRUE(question);
    EXPECT_EQ(question->questionID(), "q3");
    EXPECT_EQ(question->questionContent(), "孩子不爱读书怎么办") << "the quoted question, not the answer";
    struct PostCase {
        int row;
        std::string articleId;
        long floor;
    };
    // A circle post opens at the floor of the reply; without one, at floor 0. The post's own
    // requests are held until the floor has been looked at: once they are answered, the floor
    // is used up.
    for (const PostCase& c : {PostCase{5, "a9", 5}, PostCase{6, "a10", 0}}) {
        SCOPED_TRACE(c.articleId);
        // Shared with the handlers by value, because they stay installed on the server after this
        // round ends.
        auto gate = std::make_shared<tolvane::test::ReplyGate>();
        tolvane::test::ReplyGate::Opener opener{gate};
        // Both methods are covered for both paths, so the post's requests are held whichever
        // method it uses.
        for (const char* method : {"GET", "POST"})
            for (const char* path : {"/circle/postDetail.do", "/circle/replyList.do"})
                server.on(method, path, [gate](const tolvane::test::RecordedRequest&) {
                    gate->wait();
                    return StubReply::json(parseJson(R"({"code":"50000"})"));
                });
        // The screens opened by the earlier rows have sent requests of their own, so only the
        // growth from here on counts.
        const std::size_t before = server.requestCount();
        auto post = std::dynamic_pointer_cast<GGGroupDetailViewController>(openRow(c.row));
        ASSERT_TRUE(post);
        EXPECT_EQ(post->articleId(), c.articleId);
        EXPECT_TRUE(post->needJumpToFloor());
        EXPECT_EQ(post->jumpFloorIndex(), c.floor);
        EXPECT_FALSE(post->needDissmiss());
        // The post loads its detail and first replies; they land (using up the floor) before
        // the next row opens.
        gate->release();
        awaitRequests(before + 2, nullptr);
        // The floor becomes -1 once it is used up, and that happens even though both replies are
        // refusals.
        EXPECT_TRUE(pump([&] { return post->jumpFloorIndex() == -1; }));
    }
}

}  // namespace
