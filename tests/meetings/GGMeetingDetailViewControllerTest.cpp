// The meeting detail as parents and staff meet it: which mode a meeting opens in, what the
// header shows, the sign-in block by role and state, the questions three at a time, the
// discussion with its reply bar and pages, deletion and the deleted meeting.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GGTopicItem.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "core/ServerAddress.h"
#include "core/SessionStore.h"
#include "foundation/Config.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "me/GGMyViewController.h"
#include "meetings/GGMeetingCommentLeftCell.h"
#include "meetings/GGMeetingCommentRightCell.h"
#include "meetings/GGMeetingDetailQesionCell.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "meetings/GGMeetingTopicListCell.h"
#include "services/AnalyticsReporter.h"
#include "services/MessageComposeViewController.h"
#include "services/OutsidePlatform.h"
#include "services/SharingKit.h"
#include "sharing/ShareEditViewController.h"
#include "sharing/ShareType.h"
#include "tests/meetings/MeetingFixture.h"
#include "tests/support/AppScreenFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/RepeatingPages.h"
#include "tests/support/ReplyGate.h"
#include "tests/support/StubServer.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using foundation::parseJson;
using foundation::Value;
using tolvane::test::RecordedRequest;
using tolvane::test::StubReply;

// A publisher, signers, and themes as the server sends a meeting.
std::string meetingJson(int themes, const std::string& extra = "") {
    // Doubled braces are fmt's way of writing a single one. Only the first theme has new replies,
    // 3 of them, so a list shows one row with a badge and the others without. The extra text lands
    // after the themes but still inside the meeting; a key given there a second time, such as
    // isSignIn, is meant to override the earlier one, so the tests rely on the later of two equal
    // keys winning.
    std::string list;
    for (int i = 1; i <= themes; ++i) {
        if (i > 1) list += ",";
        list += fmt::format(R"({{"id":"t{0}","title":"主题{0}","content":"第{0}个主题的内容","amountNewReply":{1},
            "amountReply":2,"smallImage":[]}})",
                            i, i == 1 ? 3 : 0);
    }
    return fmt::format(R"({{"code":"00000","pm":{{"id":"m1","title":"期中家长会","content":"欢迎各位家长",
        "curStatus":2,"statusStr":"家长会进行中，欢迎发言","canInteracts":"1","isRead":1,"isSignIn":0,
        "user":{{"uId":"u9","name":"王老师","role":5,"compName":"实验小学"}},
        "signInUsers":[{{"uId":"p1","name":"李妈妈","role":0}},{{"uId":"p2","name":"张爸爸","role":0}},
                       {{"uId":"u3","name":"赵老师","role":1}}],
        "themes":[{}]{}}}}})",
                       list, extra);
}

// Everything about a reply follows from its number: reply 15 has the id r15, the author w15, the
// index 15 and the time 1400000015000. The paging tests work out the expected request time from
// the same formula, so change both together.
std::string replyJson(int i, int role = 0) {
    return fmt::format(R"({{"id":"r{0}","content":"第{0}条发言","time":{1},"index":{0},
        "user":{{"uId":"w{0}","name":"发言人{0}","role":{2},"compName":"三年二班"}}}})",
                       i, 1400000000000LL + i * 1000, role);
}

// The reply count sent always equals the number of replies listed. The canInteract text is put in
// without quotes, so it has to be valid JSON by itself.
std::string themeJson(int replies, int questions, const std::string& canInteract = "1") {
    std::string r, q;
    // Every third reply is by a head teacher (role 5) and the others are by parents. With three
    // replies, r3 is the staff one, which the tests on cells and on reporting depend on.
    for (int i = 1; i <= replies; ++i) r += (i > 1 ? "," : "") + replyJson(i, i % 3 == 0 ? 5 : 0);
    for (int i = 1; i <= questions; ++i)
        q += fmt::format(R"({}{{"id":"q{}","content":"问题{}","amountAsker":1,"arkerUIds":["x"]}})", i > 1 ? "," : "",
                         i, i);
    return fmt::format(R"({{"code":"00000","theme":{{"id":"t1","title":"主题1","content":"第1个主题的内容",
        "amountReply":{},"canInteracts":{},"replies":[{}],"questions":[{}]}}}})",
                       replies, canInteract, r, q);
}

// Starts each test signed in as a parent. A test about another role signs in again before open(),
// so that the screen is built for that viewer.
class GGMeetingDetailViewControllerTest : public meeting_test::MeetingScreenTest {
  protected:
    GGMeetingDetailViewControllerTest() { signIn(0); }

    // Hides the base's version with its three arguments and always gives the same name, which the
    // greeting in the unread tip expects.
    static void signIn(int role, const std::string& id = "p1") { MeetingScreenTest::signIn(id, role, "李妈妈"); }
    // Without a topic the screen gets a bare record: an id and the loading text as content,
    // nothing else. Each call makes a new controller and replaces the one in the member, so keep a
    // copy if a test needs the earlier one.
    std::shared_ptr<GGMeetingDetailViewController> open(std::shared_ptr<GGTopicItem> topic = nullptr) {
        if (!topic) {
            topic = std::make_shared<GGTopicItem>();
            topic->topicId = Value("m1");
            topic->topicContent = Value(GGMeetingDetailViewController::kLoadingText);
        }
        screen = ui::make<GGMeetingDetailViewController>();
        screen->setTopic(topic);
        push(nav, screen);
        return screen;
    }
    // The row's cell, scrolled into sight first.
    std::shared_ptr<ui::TableViewCell> cell(int section, int row) {
        // A table has cells only for rows in or near sight, so the row is scrolled to the middle
        // and the layout settled before its cell is asked for.
        screen->tableView()->scrollToRowAtIndexPath(ui::IndexPath{section, row}, ui::TableViewScrollPosition::Middle,
                                                    false);
        settle();
        return screen->tableView()->cellForRowAtIndexPath(ui::IndexPath{section, row});
    }

    // Keeps the latest controller alive even after it was popped. A test can still read it then,
    // but must not take its silence for its destruction.
    std::shared_ptr<GGMeetingDetailViewController> screen;
};

TEST_F(GGMeetingDetailViewControllerTest, BareRecordShowsLoadingUntilTheMeetingArrives) {
    // The meeting's reply is held back so that the state before it can be looked at for as long as
    // the checks need.
    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    server.on("GET", "/pm/get.do", [gate](const RecordedRequest&) {
        gate->wait();
        return StubReply{.body = meetingJson(2)};
    });
    open();
    // Makes sure that the load is under way, so the loading text is seen during a request and not
    // before one.
    ASSERT_TRUE(pump([&] { return server.requestCount("/pm/get.do") == 1; }));
    EXPECT_EQ(screen->outlets().contentLabel.lock()->text(), "加载中...");
    ASSERT_EQ(screen->tableView()->numberOfSections(), 2);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1);  // the footer row
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), 1);  // "暂无发言"
    EXPECT_TRUE(ui::test::isTextShown("暂无发言"));
    gate->release();
    waitFor("/pm/get.do", 1);
    // Two themes make the screen a theme list, so the change of mode is the sign that the reply
    // has been taken in.
    pump([&] { return screen->meetingDetailType() == GGMeetingDetailViewController::kThemeList; });
    EXPECT_EQ(screen->outlets().contentLabel.lock()->text(), "欢迎各位家长");
    EXPECT_EQ(server.requestsTo("/pm/get.do")[0].queryValue("pmId"), "m1");
}

// How many themes a meeting has decides the mode and what follows the meeting's reply.
TEST_F(GGMeetingDetailViewControllerTest, ModeFollowsTheNumberOfThemes) {
    // One theme opens as a discussion, with its theme loaded at once and a reply bar. Two or more
    // open as a plain list with one section. No theme at all keeps the discussion's two sections,
    // but there is nothing to load and the reply bar stays hidden.
    struct Case {
        int themes;
        int mode;
        bool loadsTheme;
        int sections;
    };
    for (const Case& c : {Case{1, 0, true, 2}, Case{2, 1, false, 1}, Case{3, 1, false, 1}, Case{0, 0, false, 2}}) {
        SCOPED_TRACE(c.themes);
        // The counts below are per case, so the requests of the previous one are dropped before
        // the new screen opens.
        server.clearRequests();
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(c.themes))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(0, 0))));
        open();
        waitFor("/pm/get.do", 1);
        if (c.loadsTheme) waitFor("/theme/get.do", 1);
        EXPECT_EQ(screen->meetingDetailType(), c.mode);
        // An exact count: it catches a second load of the theme as well as a load in a mode that
        // should make none.
        EXPECT_EQ(server.requestsTo("/theme/get.do").size(), c.loadsTheme ? 1u : 0u);
        EXPECT_EQ(screen->tableView()->numberOfSections(), c.sections);
        EXPECT_EQ(!screen->outlets().containerView.lock()->isHidden(), c.loadsTheme);  // the reply bar
        if (c.mode == 1) {
            EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), c.themes);
            EXPECT_TRUE(screen->tableView()->isHeaderOnly());
            auto first = std::dynamic_pointer_cast<GGMeetingTopicListCell>(cell(0, 0));
            ASSERT_TRUE(first);
            // The row puts its own position, counted from 1, before the theme's title.
            EXPECT_EQ(first->titleLabel()->text(), "1.主题1");
            EXPECT_EQ(first->bageButton()->currentTitle(), "3");
            EXPECT_FALSE(first->bageButton()->isHidden());
            // The second theme has no new replies, and a badge of 0 is hidden rather than shown.
            EXPECT_TRUE(std::dynamic_pointer_cast<GGMeetingTopicListCell>(cell(0, 1))->bageButton()->isHidden());
        }
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGMeetingDetailViewControllerTest, HeaderShowsScopeStatePublisherAndStatusStrip) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(3, 4))));
    open();
    waitFor("/theme/get.do", 1);
    const auto& o = screen->outlets();
    EXPECT_EQ(o.titleLabel.lock()->text(), "班级家长会");
    EXPECT_EQ(o.markLabel.lock()->text(), "班主任");
    EXPECT_FALSE(o.markLabel.lock()->isHidden());
    EXPECT_EQ(o.meetingDateLabel.lock()->text(), "进行中");
    // Compared with userName() and not with the plain name sent, because that name comes with the
    // role added, as the share text further down shows: 王老师 becomes 王老师班主任.
    EXPECT_EQ(o.nameLabel.lock()->text(), screen->topic()->topicUser->userName().description());
    // The role badge follows the name, so its place depends on how wide the name turned out: it
    // starts 2 points after the name's right edge.
    EXPECT_DOUBLE_EQ(o.markLabel.lock()->frame().minX(), o.nameLabel.lock()->frame().maxX() + 2);
    EXPECT_EQ(o.meetingSubTitleLabel.lock()->text(), "期中家长会");
    EXPECT_FALSE(o.tipsView.lock()->isHidden());
    EXPECT_DOUBLE_EQ(o.tipsView.lock()->frame().height(), 55);
    snapshot("meeting_detail_single_theme");

    // Closed strips stay closed, also after a refresh.
    ui::test::tap(o.closeButton.lock());
    settle();
    EXPECT_TRUE(screen->hasShowYellowTips());
    EXPECT_TRUE(o.tipsView.lock()->isHidden());
    // The refreshed meeting carries the same status words again, so only the remembered closing
    // can keep the strip hidden.
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitFor("/pm/get.do", 2);
    waitFor("/theme/get.do", 2);
    EXPECT_TRUE(o.tipsView.lock()->isHidden());
}

// The sign-in button and block by the viewer's role and the meeting's state.
TEST_F(GGMeetingDetailViewControllerTest, SignInBlockByRoleAndState) {
    struct Case {
        int role;
        std::string extra;  // overrides of the meeting
        bool selected;
        std::string title;
        bool blockShown;
    };
    // Staff count as signed in whatever the meeting says: the first row leaves isSignIn at 0 and
    // still expects the selected button. A parent's button follows isSignIn. With no signers a
    // parent sees the bare word without a number and keeps the block, while staff see a count of 0
    // and the block disappears.
    const Case cases[] = {
        {1, "", true, "已签到3", true},
        {0, "", false, "签到3", true},
        {0, R"(,"isSignIn":1)", true, "已签到3", true},
        {0, R"(,"signInUsers":[])", false, "签到", true},
        {1, R"(,"signInUsers":[])", true, "已签到0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title + " role " + std::to_string(c.role));
        // The role has to change before open(), since the button and the block are judged on a
        // newly opened screen.
        signIn(c.role);
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2, c.extra))));
        server.clearRequests();
        open();
        waitFor("/pm/get.do", 1);
        auto sign = screen->outlets().siginButton.lock();
        EXPECT_EQ(sign->isSelected(), c.selected);
        EXPECT_EQ(sign->currentTitle(), c.title);
        // A selected button takes no touches, so a person who has signed in cannot send a second
        // sign-in.
        EXPECT_EQ(sign->isUserInteractionEnabled(), !c.selected);
        EXPECT_EQ(!screen->outlets().checkInView.lock()->isHidden(), c.blockShown);
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGMeetingDetailViewControllerTest, SignersLineLinksToUsersAndSigningInReloads) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
    server.on("GET", "/pm/signIn.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    open();
    waitFor("/pm/get.do", 1);
    auto praise = screen->outlets().praiseLabel.lock();
    // The links follow the order of the signers: 0 and 1 are the parents p1 and p2, and 2 is the
    // teacher u3. The taps below use these positions.
    EXPECT_EQ(praise->text(), "李妈妈 张爸爸 赵老师");
    ASSERT_EQ(praise->links().size(), 3u);

    // Five signers: the first four, one blank apart.
    foundation::Dictionary five;
    auto users = makeMutableList<GGUserItem>();
    for (const char* name : {"甲", "乙", "丙", "丁", "戊"}) {
        auto u = std::make_shared<GGUserItem>();
        u->setUserName(Value(name));
        users->push_back(u);
    }
    // The second argument is the most names to show. With five users and a limit of 4 the fifth is
    // left out, and no blank trails after the last name.
    EXPECT_EQ(screen->creatUserLinkString(users, 4).text, "甲 乙 丙 丁");

    // A parent's link opens the parent's page; a teacher's the staff page.
    praise->tapLink(0);
    settle();
    auto page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    // A parent is handed over as parentId and a teacher as uid, so the same page class opens in
    // two ways depending on the signer's role.
    EXPECT_EQ(page->parentId().description(), "p1");
    // Back to the meeting, so that the next link is tapped on the screen in front.
    nav->popViewController(false);
    settle();
    praise->tapLink(2);
    settle();
    page = std::dynamic_pointer_cast<GGMyViewController>(nav->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->uid().description(), "u3");
    nav->popViewController(false);
    settle();

    ui::test::tap(screen->outlets().siginButton.lock());
    waitFor("/pm/signIn.do", 1);
    EXPECT_EQ(server.requestsTo("/pm/signIn.do")[0].queryValue("id"), "m1");
    // The second request for the meeting is the reload after a successful sign-in; the first came
    // from opening the screen.
    waitFor("/pm/get.do", 2);
}

TEST_F(GGMeetingDetailViewControllerTest, SignInRefusedOrOutsideTheClass) {
    // The added key overrides the 1 in the standard meeting, which makes the viewer someone from
    // outside the class.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2, R"(,"canInteracts":"0")"))));
    open();
    waitFor("/pm/get.do", 1);
    ui::test::tap(screen->outlets().siginButton.lock());
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您不是本班成员，暂时不能签到");
    ui::test::pressAlertButton(0);
    settle();
    // The alert takes the place of the request: the screen decides from canInteracts without
    // asking the server.
    EXPECT_TRUE(server.requestsTo("/pm/signIn.do").empty());

    // The same screen goes on with new replies: the pull brings a meeting the viewer may take part
    // in, so this time the tap does reach the server and is refused there.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
    server.on("GET", "/pm/signIn.do", StubReply::json(parseJson(R"({"code":"30001","desc":"签到已结束"})")));
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    waitFor("/pm/get.do", 2);
    ui::test::tap(screen->outlets().siginButton.lock());
    waitFor("/pm/signIn.do", 1);
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "签到已结束");
    // Still the opening and the pull. Unlike a successful sign-in, a refused one does not reload
    // the meeting.
    EXPECT_EQ(server.requestsTo("/pm/get.do").size(), 2u);
}

TEST_F(GGMeetingDetailViewControllerTest, ThemeRowOpensThemeDetailWhichLoadsTheTheme) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(2, 0))));
    screen = open();
    // The row this meeting has in its opener's list. The value 4 must come back unchanged in the
    // notification below, and it differs from the theme's own row, 0, so the two cannot be mixed
    // up.
    screen->setTopicIndex(4);
    waitFor("/pm/get.do", 1);
    std::vector<Value> posted;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        GGMeetingDetailViewController::kLoadTopicDetailNotification,
        [&](const foundation::Notification& n) { posted.push_back(n.userInfo["INDEX"]); });
    auto list = screen;
    ui::test::tap(cell(0, 0));
    settle();
    auto detail = std::dynamic_pointer_cast<GGMeetingDetailViewController>(nav->topViewController());
    // The list and the theme detail are the same class, so the cast alone would also succeed if
    // nothing had been pushed.
    ASSERT_TRUE(detail && detail != list);
    EXPECT_TRUE(detail->isTopicDetail());
    // The detail holds the very record of the list, not an equal one.
    EXPECT_EQ(detail->parentTopic(), list->topic());
    waitFor("/theme/get.do", 1);
    EXPECT_EQ(server.requestsTo("/theme/get.do")[0].queryValue("themeId"), "t1");
    EXPECT_EQ(detail->meetingDetailType(), GGMeetingDetailViewController::kThemeDetail);
    EXPECT_EQ(detail->comments()->size(), 2u);
    // Posted once for the one theme loaded. The index in it lets a listener find the meeting's row
    // in its own list.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].intValue(), 4);
    // Opening the theme sets its new replies from 3 to 0 in the list's own record, without another
    // load of the meeting.
    EXPECT_EQ((*list->themes())[0]->amountNewReply.intValue(), 0);  // the badge is cleared
    // Two negations in one: the meeting block has to be hidden on a theme's own page.
    EXPECT_FALSE(detail->outlets().meetingView.lock()->isHidden() == false);
    snapshot("meeting_theme_detail");
}

TEST_F(GGMeetingDetailViewControllerTest, DeletedMeetingAlertsAndCloses) {
    // The code 20150 is treated as a deleted meeting and gets its own alert; the server's own
    // words are not the ones shown.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(R"({"code":"20150","desc":"已删除"})")));
    open();
    waitFor("/pm/get.do", 1);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "该家长会主题已被删除");
    // The header goes as well, so nothing of the deleted meeting stays visible behind the alert.
    EXPECT_FALSE(screen->tableView()->tableHeaderView());
    ui::test::pressAlertButton("返回");
    settle();
    EXPECT_EQ(nav->topViewController(), root);
}

// A meeting opened from the outside platform hands the user back to it once closed; one
// opened from a push only closes.
TEST_F(GGMeetingDetailViewControllerTest, ClosingAMeetingFromTheOutsidePlatformGoesBackToIt) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    // Lets the app believe that any address can be opened, so a missing entry in the log means
    // that the screen did not try.
    ui::Application::shared().setCanOpenURLPredicate([](const std::string&) { return true; });
    for (const bool fromZEZ : {false, true}) {
        SCOPED_TRACE(fromZEZ ? "from the platform" : "from a push");
        // The application's log of opened addresses is shared and grows over both rounds, so each
        // one counts from where it started.
        const std::size_t opened = ui::Application::shared().openedURLs().size();
        auto topic = std::make_shared<GGTopicItem>();
        topic->topicId = Value("m1");
        screen = ui::make<GGMeetingDetailViewController>();
        screen->setTopic(topic);
        // This screen is presented in a navigation controller of its own, not pushed, so going
        // back has to dismiss it instead of popping it.
        screen->setShouldDismiss(true);
        screen->setIsFromZEZ(fromZEZ);
        present(ui::make<QVNavigationController>(screen), nav);
        screen->backBtnAction(nullptr);
        settle();
        EXPECT_FALSE(nav->presentedViewController());
        const auto& urls = ui::Application::shared().openedURLs();
        // Exactly one address more when the meeting came from the outside platform, and none after
        // a push. The dismissal happens in both.
        ASSERT_EQ(urls.size(), opened + (fromZEZ ? 1 : 0));
        if (fromZEZ) {
            EXPECT_EQ(urls.back(), services::OutsidePlatform::baseUrl());
        }
    }
}

TEST_F(GGMeetingDetailViewControllerTest, OtherRefusalKeepsTheContentAndSaysWhy) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(R"({"code":"40000","desc":"服务繁忙"})")));
    open();
    waitFor("/pm/get.do", 1);
    ASSERT_TRUE(pump([&] { return widgets::ProgressPrompt::lastAppPrompt() != nullptr; }));
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "服务繁忙");
    // The bare record had only the loading text, so the refusal's words take its place. A meeting
    // opened with real content keeps that content, as the test of a theme that could not be had
    // shows.
    EXPECT_EQ(screen->outlets().contentLabel.lock()->text(), "服务繁忙");
}

// A long refusal of a meeting opened from its id alone shows whole in its header: the header
// grows to the words' lines, and the table's rows start below them.
TEST_F(GGMeetingDetailViewControllerTest, ALongRefusalOfABareRecordShowsWholeInItsHeader) {
    // Twelve times 18 characters make 216, enough to need several lines at the label's width.
    std::string desc;
    for (int i = 0; i < 12; ++i) desc += "这次家长会暂时不能查看，请稍后再试。";
    const auto refusal = parseJson(fmt::format(R"({{"code":"40000","desc":"{}"}})", desc));
    server.on("GET", "/pm/get.do", StubReply::json(refusal));
    open();
    waitFor("/pm/get.do", 1);
    auto content = screen->outlets().contentLabel.lock();
    // A server's words are shown as far as a prompt takes them.
    const std::string shown = ReplyEnvelope(refusal).desc();
    ASSERT_TRUE(pump([&] { return content->text() == shown; }));
    settle();
    // Measured at the label's real width with practically no limit on height, which gives the
    // height that the whole text needs.
    const double needed = content->sizeThatFits({content->frame().width(), 1e6}).height;
    // Guards the test itself: if the words fitted on one or two lines, the checks on growth below
    // would prove little.
    EXPECT_GT(needed, 2 * content->font().lineHeight()) << "the words take several lines";
    EXPECT_GE(content->frame().height(), needed) << "no line is cut";
    auto block = screen->outlets().contentView.lock();
    // The label has to fit into its block and the block into the table's header. If either link
    // breaks, the text runs into the rows even though the label itself is tall enough.
    EXPECT_GE(block->frame().height(), content->frame().maxY());
    auto header = screen->tableView()->tableHeaderView();
    ASSERT_TRUE(header);
    EXPECT_GE(header->frame().height(), block->frame().maxY()) << "the header holds the words";
    advance(3);  // the kit's prompt of the refusal fades
    settle();
    snapshot("meeting_bare_long_refusal");
}

// A meeting opened from its id alone never keeps "加载中..." once its load has failed: the
// header says so, and a pull brings the meeting.
TEST_F(GGMeetingDetailViewControllerTest, BareRecordWhoseLoadFailedSaysSoInItsHeaderUntilAPull) {
    // The shared list of bad replies is extended by two that are well formed and report success,
    // yet do not bring the meeting asked for.
    auto replies = tolvane::test::hostileLoadReplies();
    replies.push_back({"an empty meeting", StubReply::json(parseJson(R"({"code":"00000","pm":{}})"))});
    // The screen asked for m1, so a meeting with the id m9 counts as a failed load and its text
    // must not appear.
    replies.push_back(
        {"another meeting", StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"m9","title":"另一场",)"
                                                      R"("content":"别的家长会","themes":[]}})"))});
    for (const auto& hostile : replies) {
        SCOPED_TRACE(hostile.name);
        server.clearRequests();
        server.on("GET", "/pm/get.do", hostile.reply);
        open();
        waitFor("/pm/get.do", 1);
        auto content = screen->outlets().contentLabel.lock();
        // First waits for any text other than the loading one and then compares it, so that wrong
        // words fail with both texts shown instead of running into a timeout.
        ASSERT_TRUE(pump([&] { return content->text() != GGMeetingDetailViewController::kLoadingText; }));
        EXPECT_EQ(content->text(), GGMeetingDetailViewController::kLoadFailed);

        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
        // The same screen recovers: the pull has to work from a state in which no meeting was ever
        // loaded.
        screen->pullingTableViewDidStartRefreshing(*screen->tableView());
        ASSERT_TRUE(pump([&] { return content->text() == "欢迎各位家长"; }));
    }
}

// Questions three at a time; the footer row offers more while there are more.
TEST_F(GGMeetingDetailViewControllerTest, QuestionsRevealThreeAtATime) {
    // With 7 questions the steps are 3, 6 and 7: each tap adds three or what is left. With exactly
    // 3 or 6 the last step is a full one, and the footer must still know that nothing follows.
    struct Case {
        int questions;
        std::vector<int> shownAfterTaps;  // before any tap, then after each tap
        bool footerHiddenAtEnd;
    };
    for (const Case& c : {Case{3, {3}, true}, Case{4, {3, 4}, true}, Case{6, {3, 6}, true}, Case{7, {3, 6, 7}, true}}) {
        SCOPED_TRACE(c.questions);
        server.clearRequests();
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(0, c.questions))));
        open();
        waitFor("/theme/get.do", 1);
        for (std::size_t step = 0; step < c.shownAfterTaps.size(); ++step) {
            const int shown = c.shownAfterTaps[step];
            // The screen's list holds only the questions revealed so far, not all that the server
            // sent.
            ASSERT_EQ(static_cast<int>(screen->quesions()->size()), shown);
            // The footer comes right after the last question shown, so its row number equals their
            // count and moves with each tap.
            auto footer = std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(cell(0, shown));
            ASSERT_TRUE(footer);
            const bool last = step + 1 == c.shownAfterTaps.size();
            // The row still exists at the end and is only hidden, so the cell can be fetched in
            // both states.
            EXPECT_EQ(footer->isHidden(), last && c.footerHiddenAtEnd);
            if (!last) {
                EXPECT_EQ(footer->titleLabel()->text(), "查看更多留言");
                screen->didSelectRowAtIndexPath(*screen->tableView(), ui::IndexPath{0, shown});
                settle();
            }
        }
        // With 3 questions the row at index 3 is the footer, so a fourth question is looked for
        // only from 4 on.
        if (c.questions >= 4) {
            auto fourth = std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(cell(0, 3));
            EXPECT_EQ(fourth->numberLabel()->text(), "4");
            EXPECT_TRUE(fourth->iconImageView()->isHidden());
        }
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGMeetingDetailViewControllerTest, NoQuestionsFooterByRoleAndAskButtonForParentsOnly) {
    // Role 0 is a parent, who is invited to ask and has the button; role 1 is a teacher, who only
    // reads that there are no questions.
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        signIn(role);
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(0, 0))));
        server.clearRequests();
        open();
        waitFor("/theme/get.do", 1);
        auto footer = std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(cell(0, 0));
        EXPECT_EQ(footer->titleLabel()->text(), role == 0 ? "有问题，马上提" : "暂时没有留言");
        auto header = screen->tableView()->headerViewForSection(0);
        ASSERT_TRUE(header);
        // The search is limited to this section's header, so the same words elsewhere on the
        // screen would not count.
        EXPECT_EQ(ui::test::isTextShown("+我要提问", header), role == 0);
        nav->popToRootViewController(false);
        settle();
    }
}

// A meeting opened where its theme cannot be had must not read as one nobody asked or spoke
// in: the rows that would say so say the network failed, or what the server said, until a pull
// brings the theme.
TEST_F(GGMeetingDetailViewControllerTest, AThemeThatCouldNotBeHadIsNotShownAsEmpty) {
    // Makes a new record on each call, so a case cannot start with what the pull of the case
    // before it loaded. Unlike the bare record it has real content, which the screen must not
    // lose.
    const auto feedRecord = [] { return GGTopicItem::createByParameter(parseJson(meetingJson(1))["pm"]); };
    struct Case {
        const char* name;
        bool offline;
        StubReply reply;
        std::string rows;
    };
    // Each reply is given to both the meeting and the theme request. Where the server gives a
    // reason, the rows show its words; in the other cases they show the general text for a failed
    // load. The reply in the offline case is only a filler, since nothing gets through.
    std::vector<Case> cases = {
        {"offline", true, StubReply::text("", 502), GGMeetingDetailViewController::kLoadFailed},
        {"refused", false, StubReply::json(parseJson(R"({"code":"10003","desc":"您不在这次家长会的范围内"})")),
         "您不在这次家长会的范围内"},
        {"a success without the theme", false, StubReply::json(parseJson(R"({"code":"00000","theme":[]})")),
         GGMeetingDetailViewController::kLoadFailed},
        // Records that name nothing: the header the opener gave stays.
        {"an empty meeting and theme", false, StubReply::json(parseJson(R"({"code":"00000","pm":{},"theme":{}})")),
         GGMeetingDetailViewController::kLoadFailed},
        {"a meeting without its id", false,
         StubReply::json(parseJson(R"({"code":"00000","pm":{"content":"","themes":[]},"theme":{"id":""}})")),
         GGMeetingDetailViewController::kLoadFailed},
    };
    // Whatever else came instead of the meeting and its theme.
    for (const auto& hostile : tolvane::test::hostileReplies())
        cases.push_back({hostile.name, false, hostile.reply, GGMeetingDetailViewController::kLoadFailed});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The check on prompts further down looks at the log, so what earlier cases left there has
        // to be removed first.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        server.on("GET", "/pm/get.do", c.reply);
        server.on("GET", "/theme/get.do", c.reply);
        setNetworkReachable(!c.offline);
        open(feedRecord());
        // Offline no request reaches the server, so waiting for one would only time out.
        if (!c.offline) waitFor("/theme/get.do", 1);
        ASSERT_TRUE(pump([&] {
            settle();
            return ui::test::isTextShown(c.rows, screen->tableView());
        }));
        auto footer = std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(cell(0, 0));
        ASSERT_TRUE(footer);
        EXPECT_EQ(footer->titleLabel()->text(), c.rows);
        // The same words stand in both places that could claim emptiness: the footer of the
        // questions and the single row of the discussion.
        EXPECT_EQ(cell(1, 0)->textLabel()->text(), c.rows);
        // These two are the texts of a theme that really has no replies and no questions, and they
        // may appear only after a successful load.
        EXPECT_FALSE(ui::test::isTextShown("暂无发言", screen->tableView()));
        EXPECT_FALSE(ui::test::isTextShown("有问题，马上提", screen->tableView()));
        EXPECT_EQ(screen->outlets().contentLabel.lock()->text(), "欢迎各位家长") << "what the opener had stays";
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        // Back online, a pull brings the theme; a theme truly without questions or replies
        // then says so.
        setNetworkReachable(true);
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(0, 0))));
        // The number of theme requests so far differs between the offline case and the others, so
        // the pull is recognised by one more than before.
        const auto themeAsks = server.requestsTo("/theme/get.do").size();
        // Looking up the cells has scrolled the table. A pull only counts from the top, so the
        // offset is set back first.
        screen->tableView()->setContentOffset(ui::Point(0, 0), false);
        // A real drag beyond the top edge, in two steps to 30 and then 80 points, instead of a
        // direct call of the refresh method.
        ASSERT_TRUE(ui::test::dragScroll(*screen->tableView(), {{0, -30}, {0, -80}}));
        waitFor("/theme/get.do", themeAsks + 1);
        ASSERT_TRUE(pump([&] {
            settle();
            return ui::test::isTextShown("暂无发言", screen->tableView());
        }));
        EXPECT_EQ(std::dynamic_pointer_cast<GGMeetingDetailQesionCell>(cell(0, 0))->titleLabel()->text(),
                  "有问题，马上提");
        // The words of the failure have to leave both sections once the theme is there.
        EXPECT_FALSE(ui::test::isTextShown(c.rows, screen->tableView()));
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGMeetingDetailViewControllerTest, DiscussionCellsByAuthorRoleAndHeaderCount) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(3, 0))));
    open();
    waitFor("/theme/get.do", 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<GGMeetingCommentLeftCell>(cell(1, 0)));
    // Row 2 is r3, the one reply of three that themeJson gives to a head teacher; r1 in row 0 is
    // by a parent and uses the left cell.
    auto staff = std::dynamic_pointer_cast<GGMeetingCommentRightCell>(cell(1, 2));
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->markLabel()->text(), "班主任");
    // The button shows the reply's index as the server sent it, which replyJson sets to the
    // reply's number.
    EXPECT_EQ(staff->flooterButton()->currentTitle(), "3");
    EXPECT_TRUE(ui::test::isTextShown("家长讨论区3", screen->tableView()->headerViewForSection(1)));
}

TEST_F(GGMeetingDetailViewControllerTest, ReplyAppendsBelowAFullPageOnlyAndARefusalKeepsTheText) {
    struct Case {
        int loaded;
        std::string code;
        std::size_t after;
        bool boxEmptied;
    };
    // A page holds 15 replies. With 14 loaded the new one is appended and makes 15; with 15 loaded
    // it is accepted and the box emptied, but the list stays as it is. In the third case the
    // refusal leaves both the list and the text alone.
    for (const Case& c : {Case{14, "00000", 15, true}, Case{15, "00000", 15, true}, Case{2, "30002", 2, false}}) {
        SCOPED_TRACE(c.loaded);
        server.clearRequests();
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(c.loaded, 0))));
        // The new reply is number 99, far from those loaded, so it cannot be taken for one already
        // listed.
        server.on("POST", "/theme/reply.do",
                  StubReply::json(parseJson(
                      fmt::format(R"({{"code":"{}","desc":"不能发言","reply":{}}})", c.code, replyJson(99)))));
        open();
        waitFor("/theme/get.do", 1);
        auto box = screen->textView();
        ASSERT_TRUE(box);
        ASSERT_TRUE(ui::test::typeText(*box->internalTextView(), "  "));
        settle();
        ui::test::tap(screen->outlets().sendButton.lock());
        waitFor("/theme/reply.do", 1);
        const auto sent = server.requestsTo("/theme/reply.do")[0].json;
        EXPECT_EQ(sent["content"].description(), "  ");  // blanks are sent as they are
        EXPECT_EQ(sent["themeId"].description(), "t1");
        EXPECT_EQ(screen->comments()->size(), c.after);
        EXPECT_EQ(box->text().empty(), c.boxEmptied);
        // The count goes up only where the reply was also added to the list: 14 becomes 15, while
        // 15 and 2 stay.
        EXPECT_EQ(screen->theme()->amountReply.intValue(), c.loaded == 14 ? 15 : c.loaded);
        nav->popToRootViewController(false);
        settle();
    }
}

// A reply that never reached the server, or whose answer was broken, says that the send
// failed; the text stays in the box for another try.
TEST_F(GGMeetingDetailViewControllerTest, AReplyTheServerNeverHadSaysItFailedAndKeepsTheText) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(2, 0))));
    open();
    waitFor("/theme/get.do", 1);
    // A reply that would be a success if it arrived whole. Cut off after 4, it cannot be read,
    // which has to count as a failed send just like the status 502.
    StubReply broken = StubReply::json(parseJson(fmt::format(R"({{"code":"00000","reply":{}}})", replyJson(99))));
    broken.truncateAfter = 4;
    const StubReply failures[] = {StubReply::text("", 502), broken};
    // The requests are not cleared between the two failures, so the number to wait for goes up
    // with each send.
    std::size_t sent = 0;
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.status);
        server.on("POST", "/theme/reply.do", failure);
        auto box = screen->textView();
        ASSERT_TRUE(box);
        // The first failure left its text in the box on purpose; without emptying it the second
        // round would type behind it and the comparison below would fail.
        box->setText("");
        ASSERT_TRUE(ui::test::typeText(*box->internalTextView(), "谢谢老师"));
        settle();
        // Both failures show the same words, so the last prompt alone could still be the first
        // one's. Only a log that has grown proves a new prompt.
        const auto before = widgets::ProgressPrompt::appPromptLog().size();
        ui::test::tap(screen->outlets().sendButton.lock());
        waitFor("/theme/reply.do", ++sent);
        ASSERT_TRUE(pump([&] {
            const auto& said = widgets::ProgressPrompt::appPromptLog();
            return said.size() > before && said.back().text == GGMeetingDetailViewController::kSendFailedWarning;
        }));
        EXPECT_EQ(box->text(), "谢谢老师");
        EXPECT_EQ(screen->comments()->size(), 2u);
    }
}

TEST_F(GGMeetingDetailViewControllerTest, EmptyReplyIsNotSent) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(0, 0))));
    open();
    waitFor("/theme/get.do", 1);
    // The action is called directly with nothing typed, so its own check for an empty text is
    // tested, whatever the button's state.
    screen->sendButtonAction(nullptr);
    settle();
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "请输入内容");
    EXPECT_TRUE(server.requestsTo("/theme/reply.do").empty());
}

TEST_F(GGMeetingDetailViewControllerTest, NextPageAsksFromTheLastReplyAndAShortPageEndsTheList) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(15, 0))));
    // Two replies are fewer than the 15 asked for, which is how the screen learns that the list
    // has ended.
    std::string page = R"({"code":"00000","replies":[)" + replyJson(16) + "," + replyJson(17) + "]}";
    server.on("GET", "/theme/listReplies.do", StubReply::json(parseJson(page)));
    open();
    waitFor("/theme/get.do", 1);
    // The first page came full with 15 replies, so more may follow and the end must not be assumed
    // yet.
    EXPECT_FALSE(screen->tableView()->reachedTheEnd());
    screen->pullingTableViewDidStartLoading(*screen->tableView());
    waitFor("/theme/listReplies.do", 1);
    const auto request = server.requestsTo("/theme/listReplies.do")[0];
    // The next page starts from the time of the last reply loaded, here r15 with 1400000015000,
    // and not from a page number.
    EXPECT_EQ(request.queryValue("time"), std::to_string(1400000000000LL + 15 * 1000));
    EXPECT_EQ(request.queryValue("size"), "15");
    EXPECT_EQ(request.queryValue("themeId"), "t1");
    EXPECT_EQ(screen->comments()->size(), 17u);
    EXPECT_TRUE(screen->tableView()->reachedTheEnd());
}

// A next page that lists replies already shown (replies came in meanwhile) shows each once, as
// the page that listed it first made it, and the page after it asks from the last one shown.
TEST_F(GGMeetingDetailViewControllerTest, AReplyListedAgainOnALaterPageShowsOnce) {
    for (const auto& c : tolvane::test::repeatingPages()) {
        SCOPED_TRACE(c.name);
        // The second page request is picked by its position further down, so the list of requests
        // has to start empty for each case.
        server.clearRequests();
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(10, 0))));
        std::string page;
        // The page is put together from the reply numbers of the case, some of them already on the
        // first page of 10.
        for (int n : c.listed) page += (page.empty() ? "" : ",") + replyJson(n);
        server.on("GET", "/theme/listReplies.do",
                  StubReply::json(parseJson(R"({"code":"00000","replies":[)" + page + "]}")));
        open();
        waitFor("/theme/get.do", 1);
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitFor("/theme/listReplies.do", 1);
        std::vector<std::string> ids;
        for (const auto& reply : *screen->comments()) ids.push_back(reply->replyId.description());
        // Compares the order as well as the number, so a repeated reply that moved to a later
        // place would also fail.
        EXPECT_EQ(ids, tolvane::test::idsOf(c.shown, "r"));
        // The table has to agree with the list behind it; dropping a repeat from only one of them
        // would put rows and replies out of step.
        EXPECT_EQ(screen->tableView()->numberOfRowsInSection(1), static_cast<int>(c.shown.size()));
        // The server answers with the same page again, but only the request matters now: its time
        // has to be that of the last reply shown.
        screen->pullingTableViewDidStartLoading(*screen->tableView());
        waitFor("/theme/listReplies.do", 2);
        EXPECT_EQ(server.requestsTo("/theme/listReplies.do")[1].queryValue("time"),
                  std::to_string(1400000000000LL + c.shown.back() * 1000));
        nav->popToRootViewController(false);
        settle();
    }
}

TEST_F(GGMeetingDetailViewControllerTest, ReportedReplyLeavesOnlyForStaff) {
    for (int role : {0, 1}) {
        SCOPED_TRACE(role);
        signIn(role);
        server.clearRequests();
        server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
        server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(2, 0))));
        server.on("GET", "/theme/report.do", StubReply::json(parseJson(R"({"code":"00000"})")));
        open();
        waitFor("/theme/get.do", 1);
        // Row 1 is r2, which is by a parent and so has the left cell. The long press belongs to
        // its bubble, not to the whole row.
        auto bubble = std::dynamic_pointer_cast<GGMeetingCommentLeftCell>(cell(1, 1))->bgImageView();
        ui::test::longPress(bubble);
        settle();
        ASSERT_TRUE(ui::test::topAlert());
        EXPECT_EQ(ui::test::topAlert()->message(), "是否举报该评论？");
        ui::test::pressAlertButton("举报");
        waitFor("/theme/report.do", 1);
        EXPECT_EQ(server.requestsTo("/theme/report.do")[0].queryValue("replyId"), "r2");
        // The report is sent for both roles, but only staff see the reply go: a parent keeps 2
        // replies and a teacher is left with 1.
        EXPECT_EQ(screen->comments()->size(), role == 0 ? 2u : 1u);
        nav->popToRootViewController(false);
        settle();
    }
}

// The discussion changed while the report was on its way: the reported reply leaves, not
// the one now in its row.
TEST_F(GGMeetingDetailViewControllerTest, AReportRemovesTheReportedReplyWhereverItIsNow) {
    // Staff, because for a parent the reported reply would stay in the list and there would be no
    // removal to check.
    signIn(1);
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(1))));
    server.on("GET", "/theme/get.do", StubReply::json(parseJson(themeJson(3, 0))));
    server.on("GET", "/theme/report.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    open();
    waitFor("/theme/get.do", 1);
    auto bubble = std::dynamic_pointer_cast<GGMeetingCommentLeftCell>(cell(1, 1))->bgImageView();
    ui::test::longPress(bubble);
    settle();
    ui::test::pressAlertButton("举报");
    // A newer comment came in at the top before the report's reply.
    screen->comments()->insert(screen->comments()->begin(), GGReplyMsgItem::createByparameter(parseJson(replyJson(9))));
    waitFor("/theme/report.do", 1);
    EXPECT_EQ(server.requestsTo("/theme/report.do")[0].queryValue("replyId"), "r2");
    std::vector<std::string> left;
    for (const auto& comment : *screen->comments()) left.push_back(comment->replyId.description());
    // The insertion moved r2 from row 1 to row 2. Removing by the row remembered from the long
    // press would have taken r1 and left r9, r2 and r3.
    EXPECT_EQ(left, (std::vector<std::string>{"r9", "r1", "r3"}));
}

TEST_F(GGMeetingDetailViewControllerTest, UnreadTipOnlyForAParentWhoStays) {
    // The added key marks the meeting as unread, overriding the 1 of the standard meeting.
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2, R"(,"isRead":0)"))));
    open();
    waitFor("/pm/get.do", 1);
    // The flag is already set when the meeting has loaded, long before the alert itself comes up.
    EXPECT_TRUE(screen->hasShowTips());
    advance(10);
    EXPECT_FALSE(ui::test::topAlert());
    // 10 and 5.5 seconds make 15.5, just past the 15 after which the tip appears; the check before
    // it shows that it does not come early.
    advance(5.5);
    settle();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), screen->topic()->topicUser->userName().description() + "提示您");
    EXPECT_EQ(alert->message(), "李妈妈您好！这期家长会主题，您的看法是什么？举手发言吧！让我们在这里交流。");
    ui::test::pressAlertButton("我知道了");
    settle();

    // Leaving before 15 seconds drops the tip.
    open();
    // The second request of this test, as the first screen's load still counts.
    waitFor("/pm/get.do", 2);
    advance(10);
    // The fixture still holds this screen, so it lives on after the pop. The tip has to be dropped
    // because the screen was left, and not because it was destroyed.
    nav->popViewController(false);
    settle();
    // 20 seconds in all since the load, well past the 15, so a tip that was still waiting would
    // have come up by now.
    advance(10);
    EXPECT_FALSE(ui::test::topAlert());
}

// Collects every call instead of only the last one, so a deletion reported twice would show up as
// two entries.
class DeleteRecorder : public GGMeetingDetailViewControllerDelegate {
  public:
    void didSuccessfullyDeleteTopicWithIndex(int index) override { deleted.push_back(index); }
    std::vector<int> deleted;
};

TEST_F(GGMeetingDetailViewControllerTest, PublisherDeletesAndTheOpenerIsTold) {
    // The id u9 is that of the meeting's publisher, so the person signed in is deleting a meeting
    // of their own.
    signIn(5, "u9");
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
    server.on("GET", "/pm/del.do", StubReply::json(parseJson(R"({"code":"00000"})")));
    auto recorder = std::make_shared<DeleteRecorder>();
    open();
    screen->setDelegate(recorder);
    screen->setTopicIndex(2);
    waitFor("/pm/get.do", 1);
    // Starts the deletion as the share sheet's button would, without opening the sheet. Nothing is
    // sent until the alert is confirmed.
    screen->didClickDeletebuttonWithTopic(screen->topic());
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您确定删除？");
    ui::test::pressAlertButton("删除");
    waitFor("/pm/del.do", 1);
    EXPECT_EQ(server.requestsTo("/pm/del.do")[0].queryValue("id"), "m1");
    // The opener is told the index it gave the screen, 2, once and only after the server agreed,
    // so it can remove the right row.
    EXPECT_EQ(recorder->deleted, std::vector<int>{2});
    EXPECT_EQ(nav->topViewController(), root);
}

// Every target gets the meeting's text and its page: a text message and microblogs with
// the link, WeChat and QQ as a titled link with the meeting's picture.
TEST_F(GGMeetingDetailViewControllerTest, SharesTheMeetingToEveryTarget) {
    server.on("GET", "/pm/get.do",
              StubReply::json(parseJson(meetingJson(2, R"(,"image":[{"url":"img/m1.jpg","width":4,"height":3}])"))));
    open();
    waitFor("/pm/get.do", 1);
    // The shared page is addressed by the meeting's id, here m1.
    const std::string link = foundation::Config::sharePageBase() + "ts/m1";
    const std::string text = "王老师班主任发布了【期中家长会】家长会，快来参加吧！";  // the name with its role
    // The kit is one object for the whole process, so shares and settings left by other tests are
    // cleared first.
    auto& kit = services::SharingKit::shared();
    kit.reset();
    // The networks' apps are on this device: each share waits for the answer given here.
    kit.setAppInstalled(ShareTypeWeChatSession, true);
    kit.setAppInstalled(ShareTypeQQ, true);
    services::MessageComposeViewController::setCanSendText(true);

    screen->didClickShareType(ShareTypeSMS, screen->topic());
    settle();
    ASSERT_TRUE(services::MessageComposeViewController::lastMade());
    // A text message has no field for a link, so the address is written into the body after the
    // text and the app's name.
    EXPECT_EQ(services::MessageComposeViewController::lastMade()->body(), text + "分享自【Tolvane】 " + link);
    // The message composer has to go before the next target, because a screen can present only one
    // other at a time.
    screen->presentedViewController()->dismissViewController(false);
    settle();

    struct Case {
        ShareType type;
        const char* event;
        std::string title;
    };
    // The friend share and QQ carry a fixed title with the text below it, while the timeline share
    // has the meeting's text itself as its title.
    const Case cases[] = {{ShareTypeWeChatSession, "meeting_share_weixin", "Tolvane"},
                          {ShareTypeWeChatTimeline, "meeting_share_wxcircle", text},
                          {ShareTypeQQ, "meeting_share_qq", "Tolvane"}};
    for (const auto& c : cases) {
        screen->didClickShareType(c.type, screen->topic());
        settle();
        EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), c.event);
        ASSERT_FALSE(kit.shares().empty());
        const auto& shared = kit.shares().back();
        EXPECT_EQ(shared.network, c.type);
        EXPECT_EQ(shared.content.title, c.title);
        EXPECT_EQ(shared.content.content, text);
        EXPECT_EQ(shared.content.url, link);
        ASSERT_TRUE(shared.content.image);
        // The server sends the picture's path relative to itself, so the address shared has to
        // have the server's base put before it.
        EXPECT_EQ(shared.content.image->url, ServerAddress::base() + "img/m1.jpg");
    }
    // A QQ error always asks for QQ; a WeChat error says what the kit said.
    kit.finishShare(2, "x");  // the WeChat friend share
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "x");
    // The shares still waiting are answered in the order they were made: this one is the timeline
    // share and the next is QQ, whose prompt replaces the kit's own words.
    kit.finishShare(2, "x");
    kit.finishShare(2, "x");
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, "需要安装和登录QQ");

    // With the account already authorized the share goes straight to the editor, and no sign-in
    // comes in between.
    kit.setAuthorized(ShareTypeSinaWeibo, true);
    screen->didClickShareType(ShareTypeSinaWeibo, screen->topic());
    settle();
    // The editor is presented inside a navigation controller of its own, so it has to be taken
    // from there.
    auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
    ASSERT_TRUE(wrapper);
    auto editor = std::dynamic_pointer_cast<ShareEditViewController>(wrapper->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->defaultText(), text + "分享自【Tolvane】 " + link);
    EXPECT_EQ(services::AnalyticsReporter::shared().eventIds().back(), "meeting_share_weibo");
}

// On a desktop, which cannot show a microblog's sign-in page: 新浪微博 chosen in the share
// sheet says so and ends, with no editor and nothing waiting for a sign-in.
TEST_F(GGMeetingDetailViewControllerTest, AMicroblogInTheShareSheetSaysWhenItCannotSignIn) {
    server.on("GET", "/pm/get.do", StubReply::json(parseJson(meetingJson(2))));
    open();
    waitFor("/pm/get.do", 1);
    // Goes through the real share sheet, unlike the test before it, because the sheet's own
    // closing is part of what is checked. The account is not authorized here either.
    ui::test::tapBarButtonItem(screen->navigationItem()->rightBarButtonItem());
    settle();
    const auto title = ui::test::findByText("新浪微博");
    ASSERT_TRUE(title) << "the sheet offers it";
    ui::test::tap(title->superview());  // its icon: the title hangs below the item
    settle();
    const auto* said = widgets::ProgressPrompt::lastAppPrompt();
    ASSERT_TRUE(said);
    EXPECT_EQ(said->text, "设备无法登录新浪微博");
    // No sign-in may be left waiting in the shared kit, where it could be answered later although
    // the person was told that it cannot work.
    EXPECT_EQ(services::SharingKit::shared().pendingAuthorizationCount(), 0u);
    EXPECT_FALSE(screen->presentedViewController());
    // Gives the sheet's closing animation time to end before its title is looked for.
    advance(1);
    EXPECT_FALSE(ui::test::isTextShown("分享到")) << "the sheet has closed";
    snapshot("GGMeetingDetailViewController_no_microblog_sign_in");
}

}  // namespace
