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
#include "services/MessageComposeViewController.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "tests/campus/FeedFixture.h"
#include "ui/AlertView.h"
#include "ui/Keyboard.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/StatusBarBanner.h"

namespace {

using namespace campus_test;

constexpr const char* kGet = "/topic/get.do";
constexpr const char* kReplies = "/topic/replyMsg/list.do";
constexpr const char* kPraise = "/topic/praise.do";
constexpr const char* kReply = "/topic/reply.do";

std::string repliesJson(int from, int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += fmt::format(R"({{"id":"r{}","content":"回复{}","topicId":"t1","index":{},"uId":"a{}",)"
                           R"("time":1400000000000,"user":{{"uId":"a{}","name":"家长{}","role":0}}}})",
                           from + i, from + i, from + i, from + i, from + i, from + i);
    }
    return out + "]";
}

std::string topicJson(bool praised, int replies, const char* interacts = "1") {
    return fmt::format(R"({{"code":"00000","status":{{"id":"t1","content":"今天的春游活动圆满结束","type":0,)"
                       R"("canInteracts":"{}","isPraise":{},"time":1400000000000,)"
                       R"("user":{{"uId":"a9","name":"王","role":5}},"praiseUsers":[{{"name":"刘","role":0}}],)"
                       R"("replyMsg":{}}}}})",
                       interacts, praised ? 1 : 0, repliesJson(1, replies));
}

class GGCircleDetailViewControllerTest : public FeedTest {
  protected:
    std::shared_ptr<GGCircleDetailViewController> openDetail(
        const char* itemJson = R"({"id":"t1","content":"加载中..."})") {
        detail = ui::make<GGCircleDetailViewController>();
        detail->setTopicId(Value("t1"));
        detail->setTopicItem(GGTopicItem::createByParameter(parseJson(itemJson)));
        nav = showInNavigation(detail);
        return detail;
    }
    void waitForDetail(const std::string& path, std::size_t n) {
        ASSERT_TRUE(pumpWithBackground([&] {
            return server.requestsTo(path).size() >= n &&
                   !(detail->isViewLoaded() && widgets::ProgressPrompt::promptForView(*detail->view()) &&
                     widgets::ProgressPrompt::promptForView(*detail->view())->isVisible());
        }));
        pump([] { return false; }, 0.3);
        settle();
    }
    std::shared_ptr<GGCircleDetailViewController> detail;
};

TEST_F(GGCircleDetailViewControllerTest, ShowsTheTopicAndItsRepliesAndOffersTheReplyBar) {
    signIn(kParent);
    StubReply slow = StubReply::json(parseJson(topicJson(false, 2)));
    slow.delaySeconds = 0.5;
    server.on("GET", kGet, slow);
    openDetail(R"({"id":"t1","content":"加载中..."})");
    EXPECT_EQ(detail->contentLabel()->text(), "加载中...");
    EXPECT_TRUE(detail->containerView()->isHidden()) << "a placeholder without canInteracts";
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
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    snapshot("GGCircleDetailViewController_topic");
}

TEST_F(GGCircleDetailViewControllerTest, AReplyIsKeptUnlessTheServerTookIt) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    int calls = 0;
    server.on("POST", kReply, [&](const RecordedRequest&) {
        ++calls;
        if (calls == 1) return StubReply::json(parseJson(R"({"code":"10001","desc":"内容含有敏感词"})"));
        return StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r50","topicId":"t1","index":2}})"));
    });
    openDetail();
    waitForDetail(kGet, 1);

    detail->sendButtonAction();
    EXPECT_TRUE(server.requests().size() == 1u) << "an empty text is never sent";

    detail->textView()->setText("谢谢老师");
    detail->growingTextViewDidChange(*detail->textView());
    EXPECT_TRUE(detail->sendButton()->isEnabled());
    ui::test::tap(detail->sendButton());
    waitForDetail(kReply, 1);
    auto posted = server.requestsTo(kReply)[0];
    EXPECT_EQ(posted.json["content"].str(), "谢谢老师");
    EXPECT_EQ(posted.json["topicId"].str(), "t1");
    EXPECT_EQ(posted.json["parentId"].str(), "");
    EXPECT_EQ(detail->textView()->text(), "谢谢老师") << "a refusal keeps what was typed";
    EXPECT_EQ(detail->comments().size(), 1u);

    ui::test::tap(detail->sendButton());
    waitForDetail(kReply, 2);
    EXPECT_EQ(detail->textView()->text(), "");
    ASSERT_EQ(detail->comments().size(), 2u);
    EXPECT_EQ(detail->comments().back()->replyContent.str(), "谢谢老师");
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部2条评论");
}

TEST_F(GGCircleDetailViewControllerTest, TheReplyBarRidesOnTheKeyboardAndSendsWhatWasTyped) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 1))));
    server.on("POST", kReply, StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r60","index":2}})")));
    openDetail();
    waitForDetail(kGet, 1);
    auto bar = detail->containerView();
    const double restingTop = bar->frame().origin.y;
    EXPECT_DOUBLE_EQ(restingTop + bar->frame().height(), detail->view()->bounds().height());

    auto input = detail->textView()->internalTextView();
    ASSERT_TRUE(ui::test::beginEditing(*input));
    settle();
    const ui::Rect keyboard = detail->view()->convertRectFromView(ui::Keyboard::shared().frame(), nullptr);
    EXPECT_DOUBLE_EQ(bar->frame().origin.y + bar->frame().height(), keyboard.origin.y)
        << "the bar sits on the keyboard";
    EXPECT_FALSE(detail->sendButton()->isEnabled());
    ASSERT_TRUE(ui::test::typeText(*input, "谢谢老师"));
    EXPECT_TRUE(detail->sendButton()->isEnabled()) << "typing enables the send button";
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

TEST_F(GGCircleDetailViewControllerTest, AnsweringAReplySendsItsIdAndAPageOfRepliesSkipsThoseListed) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 15))));
    server.on("GET", kReplies,
              StubReply::json(parseJson(fmt::format(R"({{"code":"00000","replyMsg":{}}})", repliesJson(14, 4)))));
    server.on("POST", kReply, StubReply::json(parseJson(R"({"code":"00000","reply":{"id":"r90"}})")));
    openDetail();
    waitForDetail(kGet, 1);
    ASSERT_EQ(detail->comments().size(), 15u);

    detail->didClickCommentButtonWithReply(detail->comments()[2]);
    EXPECT_EQ(detail->sendType(), 1);
    EXPECT_EQ(detail->textView()->placeholder(), "回复家长3:");
    detail->textView()->setText("同意");
    detail->sendButtonAction();
    waitForDetail(kReply, 1);
    EXPECT_EQ(server.requestsTo(kReply)[0].json["parentId"].str(), "r3");
    EXPECT_EQ(detail->comments().size(), 15u) << "with 15 rows a new reply waits for a later page";
    EXPECT_EQ(detail->sendType(), 0);

    detail->pullingTableViewDidStartLoading(*detail->tableView());
    waitForDetail(kReplies, 1);
    EXPECT_EQ(q(server.requestsTo(kReplies)[0], "page"), "2");
    EXPECT_EQ(detail->comments().size(), 17u) << "r14 and r15 were listed already";
    EXPECT_EQ(detail->commentCountLabel()->text(), "全部17条回复");
}

TEST_F(GGCircleDetailViewControllerTest, PraiseTogglesAndReloadsButNotForOutsiders) {
    signIn(kParent);
    bool praised = false;
    server.on("GET", kGet, [&](const RecordedRequest&) { return StubReply::json(parseJson(topicJson(praised, 0))); });
    server.on("GET", kPraise, [&](const RecordedRequest& r) {
        praised = r.queryValue("operation") == "0";
        return StubReply::json(parseJson(R"({"code":"00000"})"));
    });
    openDetail();
    waitForDetail(kGet, 1);
    EXPECT_FALSE(detail->praiseButton()->isSelected());
    ui::test::tap(detail->praiseButton());
    waitForDetail(kGet, 2);
    EXPECT_EQ(q(server.requestsTo(kPraise)[0], "operation"), "0");
    EXPECT_TRUE(detail->praiseButton()->isSelected());
    ui::test::tap(detail->praiseButton());
    waitForDetail(kGet, 3);
    EXPECT_EQ(q(server.requestsTo(kPraise)[1], "operation"), "1");
    EXPECT_FALSE(detail->praiseButton()->isSelected());

    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0, "0"))));
    detail->pullingTableViewDidStartRefreshing(*detail->tableView());
    waitForDetail(kGet, 4);
    detail->praiseButtonAction();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您不是本班成员，暂时不能互动");
    EXPECT_EQ(server.requestsTo(kPraise).size(), 2u);
    EXPECT_TRUE(detail->containerView()->isHidden());
}

TEST_F(GGCircleDetailViewControllerTest, ADeletedTopicOffersOnlyTheWayBack) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(R"({"code":"20150","desc":"该分享已被删除"})")));
    auto root = ui::make<GGCircleViewController>();
    root->setHeadmasterId("100000000000");
    server.on("GET", kBulletin, page("[]", "topics"));
    nav = showInNavigation(root);
    detail = ui::make<GGCircleDetailViewController>();
    detail->setTopicId(Value("t1"));
    push(nav, detail);
    waitForDetail(kGet, 1);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "该分享已被删除");
    EXPECT_FALSE(detail->tableView()->tableHeaderView());
    ASSERT_TRUE(ui::test::pressAlertButton("返回"));
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(GGCircleDetailViewControllerTest, TheFeedOpensItAndADeleteRemovesTheRowByItsId) {
    signIn(R"({"uId":"a9","name":"王","role":5,"isRegist":"1","classObj":[{"id":"c1","name":"一班","isActive":0}]})");
    server.on("GET", kFeed, page(R"([{"id":"t0","type":0},{"id":"t1","type":0,"content":"x"}])"));
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0))));
    server.on("GET", "/topic/del.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    openTab();
    waitFor(kFeed, 1);
    ASSERT_TRUE(ui::test::selectRow(*screen->tableView(), {0, 1}));
    settle();
    detail = std::dynamic_pointer_cast<GGCircleDetailViewController>(nav->topViewController());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->topicIndex(), 1);
    EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
    waitForDetail(kGet, 1);
    // The author deletes it through the share sheet's delete entry.
    detail->didClickDeletebuttonWithTopic(detail->topic());
    ASSERT_TRUE(ui::test::pressAlertButton("删除"));
    waitForDetail("/topic/del.do", 1);
    settle();
    EXPECT_EQ(q(server.requestsTo("/topic/del.do")[0], "id"), "t1");
    EXPECT_EQ(nav->topViewController(), screen);
    ASSERT_EQ(screen->topics().size(), 1u);
    EXPECT_EQ(screen->topics()[0]->topicId.description(), "t0");
}

TEST_F(GGCircleDetailViewControllerTest, SharingSendsTheQuotedTopicToEachTarget) {
    signIn(kParent);
    server.on("GET", kGet, StubReply::json(parseJson(topicJson(false, 0))));
    openDetail();
    waitForDetail(kGet, 1);
    auto& kit = services::SharingKit::shared();
    kit.reset();
    kit.setAuthorized(ShareTypeSinaWeibo, true);
    services::MessageComposeViewController::setCanSendText(true);

    // A repost shares the topic it quotes; a long text is cut to 100 characters.
    std::string longText;
    for (int i = 0; i < 12; ++i) longText += "家校共育，携手同行。";
    auto quoted = GGTopicItem::createByParameter(
        parseJson(fmt::format(R"({{"id":"q5","content":"{}","image":[{{"url":"img/a.jpg"}}]}})", longText)));
    auto repost = GGTopicItem::createByParameter(parseJson(R"({"id":"t1","content":"转发"})"));
    repost->beRepostedTopic = quoted;
    const std::string link = foundation::Config::sharePageBase() + "ts/q5";
    const std::string cut = foundation::utf16Prefix(longText, 100);
    const std::string message = cut + " 分享自【Tolvane】 " + link;
    ASSERT_TRUE(quoted->images && !quoted->images->empty());

    struct Case {
        ShareType type;
        const char* event;
        std::optional<std::string> title;  // a news item with this title
    };
    const Case news[] = {
        {ShareTypeWeChatSession, "topic_share_weixin", "Tolvane 让校园和家没有边界"},
        {ShareTypeWeChatTimeline, "topic_share_wxcircle", cut},
        {ShareTypeQQ, "topic_share_qq", "Tolvane 让校园和家没有边界"},
    };
    for (const auto& c : news) {
        SCOPED_TRACE(c.event);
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
        EXPECT_EQ(shared.content.image->url, ServerAddress::base() + "img/a.jpg");
        EXPECT_FALSE(shared.statusBarTips);
        EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), c.event);
    }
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
    detail->dismissViewController(false);
    settle();

    // Tencent Weibo asks for an authorisation first, then opens the editor.
    detail->didClickShareType(ShareTypeTencentWeibo, repost);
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
    detail->messageComposeViewControllerDidFinish(*sms, services::MessageComposeResult::Sent);
    settle();
    EXPECT_FALSE(detail->presentedViewController());
    EXPECT_EQ(widgets::StatusBarBanner::last()->text, "发送成功");
}

}  // namespace
