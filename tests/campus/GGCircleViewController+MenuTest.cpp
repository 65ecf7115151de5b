// The campus tab's class menu, its no-class placeholder, its prompts and its meeting
// banner, as the signed-in user's role and classes decide them.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleViewController.h"
#include "campus/GGPostMenuView.h"
#include "contacts/GGInviteViewController.h"
#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "foundation/NotificationCenter.h"
#include "kit/GGLoadingView.h"
#include "me/GGModifyProfileViewController.h"
#include "me/ZJAddChildViewController.h"
#include "meetings/GGMeetingListViewController.h"
#include "meetings/GGSelectMeetingViewController.h"
#include "net/NetworkActivity.h"
#include "shell/GGChooseClassViewController.h"
#include "tests/campus/FeedFixture.h"
#include "tests/support/HostileReplies.h"
#include "tests/support/ReplyGate.h"
#include "ui/AlertView.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace campus_test;

constexpr const char* kMeetings = "/pm/list.do";
constexpr const char* kMeetingGet = "/pm/get.do";

class GGCircleViewControllerMenuTest : public FeedTest {
  protected:
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (auto& e : screen->menuArray()) names.push_back(e->typeName.isString() ? e->typeName.str() : "<none>");
        return names;
    }
    // Opens the tab and waits until its menu was built from the refreshed user.
    void openAndSettle() {
        openTab();
        ASSERT_TRUE(pumpWithBackground([&] { return !server.requestsTo(kMyInfo).empty() && !spinnerShows(); }));
        settle();
    }
    bool postMenuShown() const { return GGPostMenuView::shareInstance()->superview() != nullptr; }
};

TEST_F(GGCircleViewControllerMenuTest, EntriesPerRole) {
    struct Case {
        const char* name;
        const char* user;
        std::vector<std::string> entries;
        const char* chosen;  // nullptr: none
    };
    const std::vector<Case> cases{
        // First, so that no earlier screen's request is still on its way. A counsellor gets
        // no entry even with the school's name and a class of her own.
        {"counsellor",
         R"({"uId":"u1","role":4,"school":{"id":"7","name":"实验中学"},"classObj":[{"id":"c9","name":"初三(9)班"}]})",
         {},
         nullptr},
        {"someone of no known role", R"({"uId":"u1","role":7})", {}, nullptr},
        {"parent with two joined and one pending class",
         R"({"uId":"u1","role":0,"classObj":[{"id":"c1","name":"一班"},{"id":"c2","name":"二班"}],
             "classNew":[{"id":"c3","name":"三班"}]})",
         {"一班", "二班", "三班", "同年级", "同校", "我关注的人"},
         "一班"},
        {"teacher without classes", R"({"uId":"u1","role":1})", {"同年级", "同校", "我关注的人"}, "同年级"},
        {"grade head", R"({"uId":"u1","role":2,"grades":[7]})", {"初一年级", "同校", "我关注的人", "查找"}, "初一年级"},
        {"grade head without grades", R"({"uId":"u1","role":2})", {"<none>", "同校", "我关注的人", "查找"}, nullptr},
        {"principal",
         R"({"uId":"u1","role":3,"school":{"id":"7","name":"实验中学"}})",
         {"实验中学", "我关注的人", "查找"},
         "实验中学"},
    };
    server.on("GET", kFeed, page("[]"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        signIn(k.user);
        server.clearRequests();
        openAndSettle();
        EXPECT_EQ(entryNames(), k.entries);
        if (k.chosen) {
            ASSERT_TRUE(screen->statusType());
            EXPECT_EQ(screen->titleLabel()->text(), k.chosen);
            EXPECT_FALSE(screen->arrowImageView()->isHidden());
        }
        if (k.entries.empty()) {
            EXPECT_FALSE(screen->statusType());
            EXPECT_EQ(screen->titleLabel()->text(), "");
            pump([] { return false; }, 0.3);
            EXPECT_TRUE(server.requestsTo(kFeed).empty()) << "no entry, no feed";
        }
    }
}

TEST_F(GGCircleViewControllerMenuTest, ChoosingAnEntryRefetchesWithTheClassKept) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    openTab();
    // Each wait is for the reply shown, not for the request sent.
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 2; }));
    settle();
    auto school = screen->menuArray()[2];
    ASSERT_EQ(school->typeName.str(), "同校");
    screen->didSelectTopicType(school);
    ASSERT_TRUE(
        pumpWithBackground([&] { return server.requestsTo(kFeed).size() == 2 && screen->topics().size() == 2; }));
    settle();
    auto request = server.requestsTo(kFeed).back();
    EXPECT_EQ(q(request, "type"), "3");
    EXPECT_EQ(q(request, "classObjId"), "c1") << "the school entry takes the chosen class";
    EXPECT_EQ(screen->titleLabel()->text(), "同校");
    screen->didSelectTopicType(school);
    pump([] { return false; }, 0.3);
    EXPECT_EQ(server.requestsTo(kFeed).size(), 2u) << "the chosen entry again does nothing";
}

TEST_F(GGCircleViewControllerMenuTest, OfflineTheUserRefreshClaimsNoFailedRequest) {
    signIn(kParent);
    setNetworkReachable(false);
    openTab();
    settle();
    EXPECT_TRUE(server.requestsTo(kMyInfo).empty());
    EXPECT_FALSE(spinnerShows());
    const auto* prompt = widgets::ProgressPrompt::lastAppPrompt();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->text, APIEngine::kOfflineWarning);
}

TEST_F(GGCircleViewControllerMenuTest, TheTitleOpensTheDropDownAndItsSearchPushesTheClassChooser) {
    signIn(R"({"uId":"u1","role":2,"school":{"id":"7","name":"实验中学"}})");
    server.on("GET", kFeed, page("[]"));
    server.on("GET", "/basic/class/query.do", page("[]", "classObj"));
    openAndSettle();
    ASSERT_TRUE(screen->menuView());
    ui::test::tap(std::static_pointer_cast<ui::View>(screen->navigationItem()->titleView()));
    settle();
    EXPECT_FALSE(screen->menuView()->isHidden());
    ASSERT_TRUE(ui::test::selectRow(*screen->menuView()->menuTableView(), {0, 3}));
    settle();
    auto chooser = std::dynamic_pointer_cast<GGChooseClassViewController>(nav->topViewController());
    ASSERT_TRUE(chooser);
    EXPECT_EQ(chooser->gradeIndex(), std::nullopt) << "a grade head without grades";
    EXPECT_EQ(chooser->school()->schoolId.description(), "7");
    EXPECT_TRUE(chooser->hidesBottomBarWhenPushed());
    auto events = services::AnalyticsReporter::shared().eventIds();
    EXPECT_NE(std::find(events.begin(), events.end(), "circle_droplist_find"), events.end());
}

TEST_F(GGCircleViewControllerMenuTest, NoClassPlaceholderComesAndGoesWithTheClasses) {
    signIn(R"({"uId":"u1","role":0})");
    server.on("GET", kFeed, page("[]"));
    openAndSettle();
    auto placeholder = screen->noneClassView();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->superview(), screen->view());
    EXPECT_EQ(placeholder->contentLabel()->text(), GGCircleViewController::kNoClassParentText);
    EXPECT_EQ(placeholder->addClassBtn()->currentTitle(), std::optional<std::string>("加入我孩子的班级"));
    EXPECT_EQ(screen->navLabel()->text(), "校 园");
    snapshot("GGCircleViewController_noClass");

    // A teacher's longer text: its lines break by Chinese rules, none starts with "，".
    signIn(R"({"uId":"u1","role":1})");
    openAndSettle();
    ASSERT_TRUE(screen->noneClassView());
    EXPECT_EQ(screen->noneClassView()->contentLabel()->text(), GGCircleViewController::kNoClassStaffText);
    snapshot("GGCircleViewController_noClassStaff");
    signIn(R"({"uId":"u1","role":0})");
    openAndSettle();
    placeholder = screen->noneClassView();
    ASSERT_TRUE(placeholder);

    // The class was verified meanwhile (a child added): the next appearance drops the
    // placeholder and builds the menu again at once, the class first, and asks for its feed.
    signIn(kParent);
    server.clearRequests();
    screen->viewDidAppear(false);
    EXPECT_EQ(placeholder->superview(), nullptr);
    EXPECT_EQ(screen->navLabel()->superview(), nullptr);
    ASSERT_TRUE(screen->statusType());
    EXPECT_EQ(screen->titleLabel()->text(), "初一(1)班");
    ASSERT_TRUE(pumpWithBackground([&] {
        auto asked = server.requestsTo(kFeed);
        return std::any_of(asked.begin(), asked.end(),
                           [](const RecordedRequest& r) { return q(r, "classObjId") == "c1"; });
    }));
    EXPECT_TRUE(pumpWithBackground([&] { return screen->liuchengImageView() != nullptr; }))
        << "the class not open yet shows its steps";
    settle();

    // A counsellor without a class gets it, with words of what she does here.
    signIn(R"({"uId":"u1","role":4})");
    openAndSettle();
    ASSERT_TRUE(screen->noneClassView());
    EXPECT_EQ(screen->noneClassView()->superview(), screen->view());
    EXPECT_EQ(screen->noneClassView()->contentLabel()->text(), GGCircleViewController::kNoClassCounsellorText);
    snapshot("GGCircleViewController_noClassCounsellor");
    // Once she holds a class she has no placeholder, and still no feed: the empty tab says
    // what she does here.
    signIn(R"({"uId":"u1","role":4,"classObj":[{"id":"c9","name":"初三(9)班","isActive":1}]})");
    openAndSettle();
    EXPECT_FALSE(screen->noneClassView() && screen->noneClassView()->superview());
    EXPECT_TRUE(screen->menuArray().empty());
    EXPECT_TRUE(ui::test::isTextShown(GGCircleViewController::kCounsellorCampusText))
        << ::testing::PrintToString(ui::test::shownTexts());
    snapshot("GGCircleViewController_counsellorCampus");

    // Grade heads and principals never get it.
    for (const char* staff : {R"({"uId":"u1","role":3})", R"({"uId":"u1","role":2})"}) {
        SCOPED_TRACE(staff);
        signIn(staff);
        openAndSettle();
        EXPECT_FALSE(screen->noneClassView());
    }
}

TEST_F(GGCircleViewControllerMenuTest, PostButtonGatesInteraction) {
    // A teacher without a joined class sees no post button, but its gate is the same when
    // a tips bar of type 0 opens the menu without it.
    signIn(R"({"uId":"u1","role":1,"classNew":[{"id":"c3","name":"三班"}]})");
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    openTab();
    waitFor(kFeed, 1);
    EXPECT_FALSE(screen->navigationItem()->rightBarButtonItem()) << "staff without a joined class";
    EXPECT_FALSE(screen->isApproveToInterAction());
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "您没有通过班级验证，暂时不能互动哦！");
    EXPECT_EQ(alert->title(), "提示");
    ui::test::pressAlertButton(0);
    settle();
    screen->didClickMessageViewWithLoadType(1);
    settle();
    EXPECT_FALSE(postMenuShown());
    ASSERT_TRUE(ui::test::pressAlertButton(0));
    settle();
    screen->tapTipsViewWithType(0);
    EXPECT_TRUE(postMenuShown()) << "a type 0 tips bar opens the menu unchecked";
    GGPostMenuView::shareInstance()->hide();

    // A teacher with a joined class gets the button, and it opens the menu.
    signIn(R"({"uId":"u1","role":1,"classObj":[{"id":"c1","name":"一班","isActive":1}]})");
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":1,"PMStatus":[]})")));
    openTab();
    waitFor(kFeed, 2);
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    ui::test::tapBarButtonItem(item);
    EXPECT_TRUE(postMenuShown());
    snapshot("GGCircleViewController_postMenu");
    ui::test::tap(GGPostMenuView::shareInstance()->shareButton());
    auto events = services::AnalyticsReporter::shared().eventIds();
    EXPECT_NE(std::find(events.begin(), events.end(), "publish_topic"), events.end());
}

TEST_F(GGCircleViewControllerMenuTest, FailedClassesAreNamedInOneAlert) {
    signIn(R"({"uId":"u1","role":0,"classFail":[{"id":"c7","name":"初一(7)班"},{"id":"c8","name":"初二(8)班"}]})");
    server.on("GET", kFeed, page("[]"));
    openAndSettle();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "初一(7)班、初二(8)班验证失败，班主任手机号码不正确，请重新验证");
    ui::test::pressAlertButton("取消");
    settle();
    screen->viewDidAppear(false);
    EXPECT_FALSE(ui::test::topAlert()) << "once per setting of the flag";
}

// The failed-class alert comes at the tab's first appearance and after each reload of the
// list (a class changed, the message list, a log-out), never at a plain visit.
TEST_F(GGCircleViewControllerMenuTest, TheFailedClassAlertComesOncePerReloadNotAtEveryVisit) {
    signIn(R"({"uId":"u1","role":1,"classFail":[{"id":"c7","name":"初一(7)班"}]})");
    server.on("GET", kFeed, page("[]"));
    auto told = [&] {
        settle();
        auto alert = ui::test::topAlert();
        const std::string message = alert ? alert->message() : std::string();
        if (alert) ui::test::pressAlertButton("取消");
        settle();
        return message;
    };
    auto visitAnotherScreen = [&] {
        nav->pushViewController(ui::make<ui::ViewController>(), false);
        settle();
        nav->popViewController(false);
        settle();
    };
    const std::string alert = "初一(7)班验证失败，班主任手机号码不正确，请重新验证";
    openAndSettle();
    EXPECT_EQ(told(), alert) << "the first appearance";
    visitAnotherScreen();
    EXPECT_EQ(told(), "") << "a plain visit";
    visitAnotherScreen();
    EXPECT_EQ(told(), "");
    foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_TOPIC_LIST);
    visitAnotherScreen();
    EXPECT_EQ(told(), alert) << "after a reload of the list";
    visitAnotherScreen();
    EXPECT_EQ(told(), "");
}

// A teacher's class that waits for the school shows its steps, and the server's refusal of its
// feed (she is no member yet) is not put over them. When the school opens it, her next visit
// to the tab brings the refreshed user, and the class shows open: the steps go, its rows and
// its meeting banner's section come, under the same title.
TEST_F(GGCircleViewControllerMenuTest, AClassTheSchoolOpensShowsOpenOnTheNextVisitWithNoRefusalOverItsSteps) {
    server.on("GET", kFeed, StubReply::json(parseJson(R"({"code":"10001","desc":"您不是该班级的成员"})")));
    // An open class she waits to be let into says so in its tips, and nothing more.
    signIn(R"({"uId":"u1","role":1,"classNew":[{"id":"c3","name":"初一(3)班","isActive":1}]})");
    openAndSettle();
    waitFor(kFeed, 1);
    EXPECT_TRUE(ui::test::isTextShown("身份验证中，请等待。审核结果请留意新消息"))
        << ::testing::PrintToString(ui::test::shownTexts());

    const char* waiting = R"({"uId":"u1","role":1,"classNew":[{"id":"c4","name":"初一(5)班","isActive":0}]})";
    signIn(waiting);
    server.clearRequests();
    openAndSettle();
    waitFor(kFeed, 1);
    EXPECT_EQ(screen->titleLabel()->text(), "初一(5)班");
    ASSERT_TRUE(screen->liuchengImageView());
    EXPECT_EQ(screen->liuchengImageView()->superview(), screen->view());
    for (const auto& prompt : widgets::ProgressPrompt::appPromptLog())
        EXPECT_NE(prompt.text, "您不是该班级的成员") << "nothing over the steps";

    // The school confirms the class.
    server.on("GET", kMyInfo,
              StubReply::json(parseJson(
                  R"({"code":"00000","user":{"uId":"u1","role":1,
                                      "classObj":[{"id":"c4","name":"初一(5)班","isActive":1}]}})")));
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":0,"PMStatus":[]})")));
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    nav->popViewController(false);
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 2; }));
    settle();
    EXPECT_FALSE(screen->liuchengImageView());
    EXPECT_EQ(screen->topicSection(), 1) << "an open class has its banner's section";
    EXPECT_EQ(screen->titleLabel()->text(), "初一(5)班");
    // The banner's count is asked for beside the rows, not before them.
    EXPECT_TRUE(pump([&] { return !server.requestsTo(kMeetings).empty(); }));
}

TEST_F(GGCircleViewControllerMenuTest, TipsBarTypesForAClass) {
    struct Case {
        const char* user;
        const char* classId;
        bool hot;
        const char* expected;  // nullptr: no bar
    };
    const std::vector<Case> cases{
        {R"({"uId":"u1","role":1})", "c1", true, "班里静悄悄！快来发布吧！"},
        {R"({"uId":"u1","role":1})", "c1", false, nullptr},
        {R"({"uId":"u1","role":0})", "c1", true, nullptr},
        {R"({"uId":"u1","role":1,"classFail":[{"id":"c1"}]})", "c1", true, "身份验证失败,点此重新验证"},
        {R"({"uId":"u1","role":1,"classNew":[{"id":"c1"}]})", "c1", false, "身份验证中，请等待。审核结果请留意新消息"},
        {R"({"uId":"u1","role":1,"classNew":[{"id":"c2"}]})", "c1", true, nullptr},
    };
    server.on("GET", kFeed, page("[]"));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user);
        signIn(k.user);
        openAndSettle();
        screen->removeTipsView();
        auto cls = GGClassItem::createByParamters(Value{{"id", k.classId}, {"isActive", 1}});
        screen->showTopTipsViewWithClassItem(cls, k.hot);
        auto bar = screen->tipsView();
        if (!k.expected) {
            EXPECT_FALSE(bar);
            continue;
        }
        ASSERT_TRUE(bar);
        EXPECT_EQ(screen->tableView()->tableHeaderView(), bar);
        EXPECT_TRUE(ui::test::isTextShown(k.expected, bar));
        EXPECT_DOUBLE_EQ(bar->frame().height(), 60);
    }
}

TEST_F(GGCircleViewControllerMenuTest, AnInactiveClassShowsTheInvitationEvenWithTopics) {
    signIn(kParent);  // its class is not active
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    openTab();
    waitFor(kFeed, 1);
    auto picture = screen->liuchengImageView();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->superview(), screen->view());
    EXPECT_TRUE(ui::test::isTextShown("马上邀请", picture));
    // The picture that tells what happens before a class opens, at its own size.
    auto shown = std::dynamic_pointer_cast<ui::ImageView>(picture);
    ASSERT_TRUE(shown);
    ASSERT_TRUE(shown->image()) << "the invitation picture is missing";
    EXPECT_EQ(shown->image().size(), (ui::Size{320, 465}));
    EXPECT_EQ(picture->frame(), (ui::Rect{0, -10, 320, 465}));
    snapshot("GGCircleViewController_invitation");
    screen->didSelectTopicType(screen->menuArray()[1]);
    EXPECT_FALSE(screen->liuchengImageView()) << "another entry's first page request removes it";
    waitFor(kFeed, 2);
}

TEST_F(GGCircleViewControllerMenuTest, APullPutsUpTheSameDecodedInvitationPicture) {
    signIn(kParent);  // its class is not active
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    openTab();
    waitFor(kFeed, 1);
    // A mark on the decoded pixels: a picture read again from its file has none.
    static cairo_user_data_key_t mark;
    const std::shared_ptr<ui::View> before = screen->liuchengImageView();
    {
        auto shown = std::dynamic_pointer_cast<ui::ImageView>(screen->liuchengImageView());
        ASSERT_TRUE(shown && shown->image());
        cairo_surface_set_user_data(shown->image().surface(), &mark, &mark, nullptr);
    }
    screen->pullingTableViewDidStartRefreshing(*screen->tableView());
    EXPECT_FALSE(screen->liuchengImageView()) << "the pull takes it down until the answer";
    waitFor(kFeed, 2);
    auto shown = std::dynamic_pointer_cast<ui::ImageView>(screen->liuchengImageView());
    ASSERT_TRUE(shown && shown->image()) << "the answer puts it up again";
    EXPECT_EQ(shown, before) << "the view and its button are not made again";
    EXPECT_EQ(shown->superview(), screen->view());
    EXPECT_EQ(shown->frame(), (ui::Rect{0, -10, 320, 465}));
    EXPECT_EQ(cairo_surface_get_user_data(shown->image().surface(), &mark), &mark)
        << "the picture was decoded again for the pull";
    EXPECT_TRUE(ui::test::isTextShown("马上邀请", shown));
}

class GGCircleViewControllerBannerTest : public FeedTest {
  protected:
    // A class teacher in an active class: the feed has the banner section.
    const char* kTeacher = R"({"uId":"u1","name":"王","role":5,
        "classObj":[{"id":"c1","name":"初一(1)班","isActive":1}]})";
};

TEST_F(GGCircleViewControllerBannerTest, PagesInOrderWithTheirTitlesAndTheTimerWraps) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":3,"existsUnread":0,
        "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王","role":5}},
                    {"id":"m2","title":"安全教育","curStatus":1,"user":{"name":"李","role":3}}],
        "willPMStatus":[{"id":"m3","title":"下周"}]})")));
    openTab();
    waitFor(kMeetings, 1);
    ASSERT_TRUE(pump([&] { return screen->parentMeetings().size() == 4; }));
    auto& pages = screen->parentMeetings();
    EXPECT_EQ(pages[0]->meetingTitle.str(), "3个 点此回顾>");
    EXPECT_EQ(pages[0]->typeString.str(), "往期回顾");
    EXPECT_EQ(pages[1]->typeString.str(), "班级家长会");
    EXPECT_EQ(pages[2]->typeString.str(), "全校家长会");
    EXPECT_EQ(pages[3]->meetingTitle.str(), "1个 点此了解>");
    EXPECT_EQ(screen->pageControl()->numberOfPages(), 4);
    EXPECT_EQ(q(server.requestsTo(kMeetings)[0], "classObjId"), "c1");
    EXPECT_EQ(screen->tableView()->numberOfSections(), 2);
    settle();
    snapshot("GGCircleViewController_banner");

    auto swipe = screen->bannerView();
    for (int i = 0; i < 3; ++i) advance(5.4);
    EXPECT_EQ(swipe->currentItemIndex(), 3);
    advance(5.4);
    EXPECT_EQ(swipe->currentItemIndex(), 0) << "from the last page back to the first";
}

// A meeting's title and publisher from the reply are drawn isolated, so a right-to-left
// override in them never turns the page's other words; the banner's requests wait on no one,
// so a reply that is no envelope says nothing and leaves the banner as it was.
TEST_F(GGCircleViewControllerBannerTest, AMeetingsTextsAreIsolatedAndAMalformedReplySaysNothing) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":0,"existsUnread":0,
        "PMStatus":[{"id":"m1","title":"\u202Eabc","curStatus":2,"user":{"name":"\u05D3\u05D5\u05D3","role":0}}]})")));
    openTab();
    waitFor(kMeetings, 1);
    ASSERT_TRUE(pump([&] { return !screen->parentMeetings().empty(); }));
    settle();
    auto banner = screen->bannerView();
    std::vector<std::string> texts;
    for (long i = 0; i < static_cast<long>(screen->parentMeetings().size()); ++i)
        for (const auto& text : ui::test::shownTexts(screen->viewForItemAtIndex(*banner, i, nullptr)))
            texts.push_back(text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\u2068\u202Eabc\u202C\u2069"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "\u2068\u05D3\u05D5\u05D3\u2069"), texts.end());

    for (const auto& hostile : tolvane::test::hostileReplies()) {
        const std::string name = hostile.name;
        if (name == "a 500" || name.starts_with("refused")) continue;
        SCOPED_TRACE(name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", kMeetings, hostile.reply);
        const auto asked = server.requestCount(kMeetings);
        screen->pullingTableViewDidStartRefreshing(*screen->tableView());
        waitFor(kMeetings, asked + 1);
        settle();
        for (const auto& prompt : widgets::ProgressPrompt::appPromptLog())
            EXPECT_EQ(prompt.kind, widgets::AppPromptKind::Spinner) << prompt.text;
        EXPECT_FALSE(screen->parentMeetings().empty());
    }
}

// A banner load that brings no pages leaves no bare band over the feed: whatever came instead
// (a refusal's words aside, which the kit's prompt says), the feed starts with its rows; a pull
// brings the pages and the band, and one that fails after it keeps them.
TEST_F(GGCircleViewControllerBannerTest, ABannerThatCouldNotBeHadLeavesNoBareBand) {
    const auto meetings =
        StubReply::json(parseJson(R"({"code":"00000","amountHisPM":2,"existsUnread":0,"PMStatus":[]})"));
    const auto band = [&] {
        auto table = screen->tableView();
        return table->headerViewForSection(0) ? table->rectForHeaderInSection(0).height() : 0.0;
    };
    const auto pull = [&] {
        const auto asked = server.requestCount(kMeetings);
        ASSERT_TRUE(ui::test::dragScroll(*screen->tableView(), {{0, -30}, {0, -80}}));
        waitFor(kMeetings, asked + 1);
    };
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        server.on("GET", kMeetings, hostile.reply);
        const auto asked = server.requestCount(kMeetings);
        openTab();
        waitFor(kMeetings, asked + 1);
        ASSERT_TRUE(pump([&] { return screen->topics().size() == 2u; }));
        settle();
        EXPECT_TRUE(screen->parentMeetings().empty());
        EXPECT_EQ(band(), 0.0) << "no empty band";
        if (std::string(hostile.name) == "not JSON") snapshot("GGCircleViewController_bannerFailed");

        server.on("GET", kMeetings, meetings);
        pull();
        ASSERT_TRUE(pump([&] { return screen->parentMeetings().size() == 1u; }));
        EXPECT_EQ(band(), GGCircleViewController::kBannerHeight);

        server.on("GET", kMeetings, hostile.reply);
        pull();
        EXPECT_EQ(screen->parentMeetings().size(), 1u) << "the pages shown stay";
        EXPECT_EQ(band(), GGCircleViewController::kBannerHeight);
    }
}

// A pull while the server is down: the rows and the banner stay, the pull says it failed, a
// finger on the rows still reaches the table (as the window picks what a drag moves), and
// the next pull, with the server back, brings the new page.
TEST_F(GGCircleViewControllerBannerTest, APullThatFailsKeepsTheRowsAndTheBannerAndTheNextPullWorks) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 3)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":3,"existsUnread":0,
        "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王","role":5}}]})")));
    openTab();
    waitFor(kMeetings, 1);
    ASSERT_TRUE(pump([&] { return screen->parentMeetings().size() == 2 && screen->topics().size() == 3; }));
    settle();

    auto table = screen->tableView();
    const ui::Point onRows = ui::test::centerInRoot(*table);
    auto reachesTable = [&] {
        for (auto v = ui::test::window()->hitTest(onRows); v; v = v->superview())
            if (v == table) return true;
        return false;
    };
    auto pull = [&] {
        ASSERT_TRUE(reachesTable()) << "a finger on the rows moves the table";
        ASSERT_TRUE(ui::test::dragScroll(*table, {{0, -30}, {0, -80}}));
    };

    const std::size_t feeds = server.requestsTo(kFeed).size();
    server.on("GET", kFeed, StubReply::text("Service Unavailable", 503));
    server.on("GET", kMeetings, StubReply::text("Service Unavailable", 503));
    pull();
    waitFor(kFeed, feeds + 1);
    ASSERT_TRUE(pump([&] { return server.requestsTo(kMeetings).size() == 2; }));
    settle();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题1", "话题2", "话题3"}));
    EXPECT_TRUE(GGLoadingView::allLoadingViewForView(screen->view()).empty()) << "nothing drawn over the rows";
    ASSERT_TRUE(widgets::ProgressPrompt::lastAppPrompt());
    EXPECT_EQ(widgets::ProgressPrompt::lastAppPrompt()->text, GGCircleViewController::kRequestFailedText);
    EXPECT_FALSE(table->headerView()->isLoading());
    snapshot("GGCircleViewController_pullFailed");

    // Away and back (another tab, a pushed screen): the banner still has its pages.
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    nav->popViewController(false);
    settle();
    // Coming back refreshes the user, which may set the feed loading again: all of that ends
    // before the next pull, so the pull's page is the one that shows.
    ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
    EXPECT_EQ(screen->parentMeetings().size(), 2u);
    EXPECT_EQ(screen->bannerView()->numberOfItems(), 2);

    server.on("GET", kFeed, page(topicsJson(4, 2)));
    pull();
    waitFor(kFeed, feeds + 2);
    ASSERT_TRUE(pump([&] { return screen->topics().size() == 2; }));
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题4", "话题5"}));
}

TEST_F(GGCircleViewControllerBannerTest, NoFuturePageWithoutItsList) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":2,"PMStatus":[]})")));
    openTab();
    waitFor(kMeetings, 1);
    ASSERT_TRUE(pump([&] { return !screen->parentMeetings().empty(); }));
    ASSERT_EQ(screen->parentMeetings().size(), 1u) << "no future page without willPMStatus";
    EXPECT_EQ(screen->parentMeetings()[0]->meetingTitle.str(), "2个 点此回顾>");
}

// A pull whose meetings did not come (no list of current meetings in the reply, or a server
// error) keeps the pages shown, with their counts, and the unread reminder above the feed.
TEST_F(GGCircleViewControllerBannerTest, AMeetingsLoadThatBroughtNoListKeepsThePagesAndTheReminder) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":3,"existsUnread":1,
        "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王","role":5}}],
        "willPMStatus":[{"id":"m3","title":"下周"}]})")));
    const auto reminds = [&] {
        return screen->tipsView() && ui::test::isTextShown("本周家长会主题提醒", screen->tipsView());
    };
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& item : screen->parentMeetings()) out.push_back(item->meetingTitle.str());
        return out;
    };
    openTab();
    waitFor(kMeetings, 1);
    ASSERT_TRUE(pump([&] { return screen->parentMeetings().size() == 3 && reminds(); }));
    settle();
    const std::vector<std::string> shown = titles();
    const std::pair<const char*, StubReply> cases[] = {
        {"{}", StubReply::json(parseJson("{}"))},
        {"no list", StubReply::json(parseJson(R"({"code":"00000","desc":""})"))},
        {"a 500", StubReply::text("Internal Server Error", 500)},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.on("GET", kMeetings, reply);
        const auto asked = server.requestCount(kMeetings);
        screen->tableView()->launchRefreshing();
        waitFor(kMeetings, asked + 1);
        ASSERT_TRUE(pump([] { return net::NetworkActivity::shared().count() == 0; }));
        settle();
        EXPECT_EQ(titles(), shown);
        EXPECT_EQ(screen->bannerView()->numberOfItems(), 3);
        EXPECT_TRUE(reminds()) << "the reminder stays";
        EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->tipsView());
    }
}

TEST_F(GGCircleViewControllerBannerTest, ReminderForStaffWithUnreadMeetings) {
    struct Case {
        const char* user;
        bool reminded;
    };
    // The screen's other prompts (an invitation, a profile to finish) share the tips place
    // and may come up on their own while it loads: only the reminder counts here.
    auto reminds = [&] {
        return screen->tipsView() && ui::test::isTextShown("本周家长会主题提醒", screen->tipsView());
    };
    const std::vector<Case> cases{
        {R"({"uId":"u1","role":5,"classObj":[{"id":"c1","isActive":1}]})", true},
        {R"({"uId":"u1","role":0,"classObj":[{"id":"c1","isActive":1}]})", false},
        {R"({"uId":"u1","role":2,"grades":[7]})", true},
    };
    // Each screen first runs its own loading to the end (the refreshed user stored, the
    // feed request failed), so that no reply of it lands over the next case's user.
    auto openSettled = [&](const char* user) {
        signIn(user);
        server.clearRequests();
        screen = ui::make<GGCircleViewController>();
        nav = showInNavigation(screen);
        ASSERT_TRUE(pumpWithBackground([&] {
            return !server.requestsTo(kMyInfo).empty() && !spinnerShows() &&
                   ui::test::isTextShown("服务器君开小差了，暂时没有数据！", screen->view());
        }));
        settle();
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.user);
        openSettled(k.user);
        GGPostMenuView::setBadeImageViewHidden(true);
        screen->handleMeetingData(parseJson(R"({"code":"00000","existsUnread":1})"));
        EXPECT_EQ(reminds(), k.reminded);
        EXPECT_EQ(!GGPostMenuView::shareInstance()->badeImageView()->isHidden(), k.reminded);
    }
    // A teacher without joined classes is never reminded.
    openSettled(R"({"uId":"u1","role":1})");
    screen->handleMeetingData(parseJson(R"({"code":"00000","existsUnread":2})"));
    EXPECT_FALSE(reminds());
}

TEST_F(GGCircleViewControllerBannerTest, AMeetingRowIsRefreshedByItsId) {
    signIn(kParent);
    server.on("GET", kFeed, page(R"([{"id":"t1","type":0},{"id":"m9","type":1,"title":"旧"}])"));
    server.on("GET", kMeetingGet, StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"m9","title":"新",
        "themes":[{"id":"a","amountNewReply":2},{"id":"b","amountNewReply":3}]}})")));
    openTab();
    waitFor(kFeed, 1);
    auto meeting = screen->topics()[1];
    // A record that names no meeting leaves the row as it was.
    server.on("GET", kMeetingGet, StubReply::json(parseJson(R"({"code":"00000","pm":{}})")));
    foundation::NotificationCenter::defaultCenter().post(NOTI_LOAD_TOPIC_DETAIL, Value(),
                                                         Value{{"TOPIC", Value(meeting)}, {"INDEX", 1}});
    waitFor(kMeetingGet, 1);
    EXPECT_EQ(screen->topics()[1], meeting);
    EXPECT_TRUE(screen->topics()[1]->topicTitle.isEqualToString("旧"));
    server.on("GET", kMeetingGet, StubReply::json(parseJson(R"({"code":"00000","pm":{"id":"m9","title":"新",
        "themes":[{"id":"a","amountNewReply":2},{"id":"b","amountNewReply":3}]}})")));
    // The index the detail was given is stale: a row was inserted meanwhile.
    foundation::NotificationCenter::defaultCenter().post(
        NOTI_SUCCEES_POST_TOPIC, Value(),
        Value{{"TOPIC", Value(GGTopicItem::createByParameter(parseJson(R"({"id":"n","type":0})")))}});
    foundation::NotificationCenter::defaultCenter().post(NOTI_LOAD_TOPIC_DETAIL, Value(),
                                                         Value{{"TOPIC", Value(meeting)}, {"INDEX", 1}});
    ASSERT_TRUE(pump([&] { return screen->topics()[2]->topicTitle.isEqualToString("新"); }));
    EXPECT_EQ(screen->topics()[2]->amountNewReply.integerValue(), 5);
    EXPECT_TRUE(screen->topics()[2]->topicType.isEqualToString("1"));
    EXPECT_EQ(screen->topics()[1]->topicId.description(), "t1");
}

// Every link of the campus tab opens its screen on top, tapped as a user taps it.
class GGCircleViewControllerLinksTest : public FeedTest {
  protected:
    // A class teacher in an active class, so the feed has the banner and the post button.
    const char* kStaff = R"({"uId":"u1","name":"王","role":5,
        "classObj":[{"id":"c1","name":"初一(1)班","isActive":1,"isJoined":1}]})";

    template <class T>
    std::shared_ptr<T> pushedOnTop() {
        settle();
        return std::dynamic_pointer_cast<T>(nav->topViewController());
    }
    // The screen presented over the feed in its own navigation controller.
    template <class T>
    std::shared_ptr<T> presentedOnTop() {
        settle();
        auto wrapper = std::dynamic_pointer_cast<ui::NavigationController>(screen->presentedViewController());
        return wrapper ? std::dynamic_pointer_cast<T>(wrapper->topViewController()) : nullptr;
    }
    void openStaffFeed() {
        signIn(kStaff);
        server.on("GET", kFeed, page(topicsJson(1, 1)));
        server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":2,"existsUnread":0,
            "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王","role":5}}],
            "willPMStatus":[{"id":"m3","title":"下周"}]})")));
        openTab();
        ASSERT_TRUE(
            pumpWithBackground([&] { return screen->topics().size() == 1 && screen->parentMeetings().size() == 3; }));
        settle();
    }
    // Opens the tab as `user` and waits until its menu was built from the refreshed user.
    void openSettled(const char* user) {
        signIn(user);
        server.on("GET", kFeed, page("[]"));
        openTab();
        ASSERT_TRUE(pumpWithBackground([&] { return !server.requestsTo(kMyInfo).empty() && !spinnerShows(); }));
        settle();
    }
    bool postMenuShown() const { return GGPostMenuView::shareInstance()->superview() != nullptr; }
};

TEST_F(GGCircleViewControllerLinksTest, ThePencilAnswersOverItsWholePictureAndItsMeetingButtonOpensTheChooser) {
    openStaffFeed();
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    auto pencil = std::dynamic_pointer_cast<ui::Button>(item->itemView());
    ASSERT_TRUE(pencil);
    // The bar draws the picture partly past the button's frame, nearer the screen's edge.
    auto picture = pencil->imageView();
    const ui::Rect drawn = picture->convertRectToView(picture->bounds(), nullptr);
    ui::test::tapAt({drawn.maxX() - 2, drawn.midY()});
    settle();
    EXPECT_TRUE(postMenuShown()) << "the right half of the pencil answers too";

    ui::test::tap(GGPostMenuView::shareInstance()->meetingButton());
    auto chooser = presentedOnTop<GGSelectMeetingViewController>();
    ASSERT_TRUE(chooser) << "发起家长会 opens the meeting chooser";
    EXPECT_FALSE(chooser->shouldDismiss()) << "a subject taken there starts a new meeting";
}

TEST_F(GGCircleViewControllerLinksTest, TheBannersSummaryPagesOpenTheMeetingList) {
    openStaffFeed();
    auto swipe = screen->bannerView();
    struct Case {
        long page;
        int meetingType;
    };
    for (const Case& k : {Case{0, 1}, Case{2, 2}}) {
        SCOPED_TRACE(k.page);
        swipe->setCurrentItemIndex(k.page);
        settle();
        ui::test::tap(swipe);
        auto list = pushedOnTop<GGMeetingListViewController>();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->meetingType(), k.meetingType);
        ASSERT_TRUE(list->classItem());
        EXPECT_EQ(list->classItem()->classId.description(), "c1");
        EXPECT_TRUE(list->hidesBottomBarWhenPushed());
        nav->popViewController(false);
        settle();
    }
}

// A past count the reply does not say is no number on the past page, never a "0个" nobody
// said; the page still leads to the past meetings. A count it says, as a number or as digits,
// shows as before.
TEST_F(GGCircleViewControllerLinksTest, APastCountTheReplyDoesNotSayShowsNoNumberAndThePageStillOpens) {
    openStaffFeed();
    struct Case {
        const char* name;
        const char* count;
        const char* title;
    };
    const Case cases[] = {
        {"missing", "", "点此回顾>"},
        {"empty text", R"("amountHisPM":"",)", "点此回顾>"},
        {"a list", R"("amountHisPM":[],)", "点此回顾>"},
        {"a record", R"("amountHisPM":{},)", "点此回顾>"},
        {"a word", R"("amountHisPM":"x",)", "点此回顾>"},
        {"null", R"("amountHisPM":null,)", "点此回顾>"},
        {"digits and a word", R"("amountHisPM":"3x",)", "点此回顾>"},
        {"a zero said", R"("amountHisPM":0,)", "0个 点此回顾>"},
        {"digits", R"("amountHisPM":" 4 ",)", "4个 点此回顾>"},
    };
    auto swipe = screen->bannerView();
    int round = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each reply's meeting tells its pages from the last case's.
        const std::string meeting = fmt::format("家长会{}", ++round);
        server.on("GET", kMeetings,
                  StubReply::json(parseJson(fmt::format(
                      R"({{"code":"00000",{}"existsUnread":0,"PMStatus":[{{"id":"m1","title":"{}","curStatus":2,
                      "user":{{"name":"王","role":5}}}}]}})",
                      k.count, meeting))));
        screen->pullingTableViewDidStartRefreshing(*screen->tableView());
        ASSERT_TRUE(pumpWithBackground([&] {
            const auto& pages = screen->parentMeetings();
            return pages.size() == 2 && pages[1]->meetingTitle.str() == meeting;
        }));
        settle();
        EXPECT_EQ(screen->parentMeetings()[0]->meetingTitle.str(), k.title);
        const auto texts = ui::test::shownTexts(screen->viewForItemAtIndex(*swipe, 0, nullptr));
        EXPECT_EQ(texts, (std::vector<std::string>{"往期回顾", k.title}));

        swipe->setCurrentItemIndex(0);
        settle();
        ui::test::tap(swipe);
        auto list = pushedOnTop<GGMeetingListViewController>();
        ASSERT_TRUE(list) << "the past page opens the past meetings";
        EXPECT_EQ(list->meetingType(), 1);
        nav->popViewController(false);
        settle();
    }
}

TEST_F(GGCircleViewControllerLinksTest, TheMeetingReminderOpensTheChooser) {
    openStaffFeed();
    screen->handleMeetingData(parseJson(R"({"code":"00000","existsUnread":1})"));
    auto bar = screen->tipsView();
    ASSERT_TRUE(bar && ui::test::isTextShown("本周家长会主题提醒", bar));
    ui::test::tap(bar);
    EXPECT_TRUE(presentedOnTop<GGSelectMeetingViewController>());
    EXPECT_FALSE(screen->tableView()->tableHeaderView()) << "the reminder goes once tapped";
}

TEST_F(GGCircleViewControllerLinksTest, TheInvitationPictureOpensTheInvitation) {
    signIn(kParent);  // its class is not active
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return screen->liuchengImageView() != nullptr; }));
    settle();
    ui::test::tap(ui::test::findByText("马上邀请", screen->liuchengImageView()));
    EXPECT_TRUE(pushedOnTop<GGInviteViewController>());
}

TEST_F(GGCircleViewControllerLinksTest, EachRoadToTheProfileEditorOpensIt) {
    struct Case {
        const char* name;
        const char* user;
        std::function<void()> tap;
    };
    const std::vector<Case> cases{
        {"重新验证 in the failed-class alert",
         R"({"uId":"u1","role":0,"classFail":[{"id":"c7","name":"初一(7)班","isActive":1}]})",
         [] { ASSERT_TRUE(ui::test::pressAlertButton("重新验证")); }},
        {"the tips bar of a failed class",
         R"({"uId":"u1","role":1,"classObj":[{"id":"c1","name":"一班","isActive":1}],
             "classFail":[{"id":"c1","name":"一班","isActive":1}]})",
         [this] {
             ASSERT_TRUE(ui::test::pressAlertButton("取消"));
             settle();
             screen->showTopTipsViewWithClassItem(screen->statusType()->classObj, true);
             ASSERT_TRUE(ui::test::isTextShown("身份验证失败,点此重新验证", screen->tipsView()));
             screen->tapTipsViewWithType(2);
         }},
        {"the staff's no-class placeholder", R"({"uId":"u1","role":1})",
         [this] {
             ASSERT_TRUE(screen->noneClassView());
             ui::test::tap(screen->noneClassView()->addClassBtn());
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        openSettled(k.user);
        k.tap();
        EXPECT_TRUE(pushedOnTop<GGModifyProfileViewController>());
    }
}

TEST_F(GGCircleViewControllerLinksTest, AParentsNoClassPlaceholderOpensAddAChild) {
    openSettled(R"({"uId":"u1","role":0})");
    ASSERT_TRUE(screen->noneClassView());
    auto button = screen->noneClassView()->addClassBtn();
    ASSERT_EQ(button->currentTitle(), std::optional<std::string>("加入我孩子的班级"));
    ui::test::tap(button);
    EXPECT_TRUE(pushedOnTop<ZJAddChildViewController>());
}

TEST_F(GGCircleViewControllerLinksTest, AReloadWithTheServerDownKeepsTheFeedAndSaysTheRequestFailed) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 2; }));
    settle();
    const std::string title = screen->titleLabel()->text();
    ASSERT_FALSE(title.empty());

    // The message list was read meanwhile (it asks the tab to reload), and the server went
    // down: the tab shows again.
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    server.on("GET", kMyInfo, StubReply::text("", 502));
    server.on("GET", kFeed, StubReply::text("", 502));
    foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_TOPIC_LIST);
    server.clearRequests();
    nav->popViewController(false);
    ASSERT_TRUE(pumpWithBackground([&] {
        auto* prompt = widgets::ProgressPrompt::lastAppPrompt();
        return prompt && prompt->text == GGCircleViewController::kRequestFailedText;
    }));
    settle();
    EXPECT_EQ(screen->topics().size(), 2u);
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(screen->topicSection()), 2);
    EXPECT_EQ(screen->titleLabel()->text(), title);
    ASSERT_TRUE(screen->statusType());
    screen->tableView()->launchRefreshing();
    ASSERT_TRUE(pumpWithBackground([&] { return !server.requestsTo(kFeed).empty(); })) << "a pull still asks";
}

// A reload asked of the tab (the message list read, a class changed) brings the feed up to
// date however it meets the page: asked while the tab shows it starts at once, not at the
// next visit; and a pull still on its way when the refreshed user comes (its page is for the
// feed forgotten, never shown) does not keep the new first page from being asked.
TEST_F(GGCircleViewControllerLinksTest, AReloadAlwaysBringsTheFeedUpToDate) {
    signIn(kParent);
    server.on("GET", kFeed, page(topicsJson(1, 2)));
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().size() == 2; }));
    settle();
    auto shows = [&](int first) {
        const std::vector<std::string> wanted{fmt::format("话题{}", first), fmt::format("话题{}", first + 1)};
        return pumpWithBackground([&] { return rowTitles() == wanted; });
    };
    auto reload = [] { foundation::NotificationCenter::defaultCenter().post(NOTI_RELOAD_TOPIC_LIST); };

    server.on("GET", kFeed, page(topicsJson(10, 2)));
    reload();
    EXPECT_TRUE(shows(10)) << "asked while the tab shows";

    auto gate = std::make_shared<tolvane::test::ReplyGate>();
    tolvane::test::ReplyGate::Opener opener{gate};
    std::atomic<int> asked = 0;
    server.on("GET", kFeed, [&asked, gate](const tolvane::test::RecordedRequest&) {
        if (++asked > 1) return page(topicsJson(30, 2));
        gate->wait();
        return page(topicsJson(20, 2));
    });
    screen->tableView()->launchRefreshing();
    ASSERT_TRUE(pumpWithBackground([&] { return asked >= 1; }));
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    reload();
    nav->popViewController(false);
    // The refreshed user has come and the feed shown was forgotten; the pull is still held.
    ASSERT_TRUE(pumpWithBackground([&] { return screen->topics().empty(); }));
    gate->release();
    EXPECT_TRUE(shows(30)) << "the first page is asked for the feed as it is now";
    foundation::BackgroundQueue::runPending();
    settle();
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"话题30", "话题31"})) << "the held pull's page never shows";
    EXPECT_EQ(asked, 2);
}

TEST_F(GGCircleViewControllerBannerTest, TheBannerWaitsWhileTheFeedIsCovered) {
    signIn(kTeacher);
    server.on("GET", kFeed, page(topicsJson(1, 1)));
    server.on("GET", kMeetings, StubReply::json(parseJson(R"({"code":"00000","amountHisPM":1,
        "PMStatus":[{"id":"m1","title":"期中家长会","curStatus":2,"user":{"name":"王","role":5}}],
        "willPMStatus":[{"id":"m3"}]})")));
    openTab();
    ASSERT_TRUE(pumpWithBackground([&] { return screen->parentMeetings().size() == 3; }));
    settle();
    auto swipe = screen->bannerView();
    ASSERT_TRUE(screen->timer());
    nav->pushViewController(ui::make<ui::ViewController>(), false);
    settle();
    EXPECT_FALSE(screen->timer()) << "no timer runs while the feed is covered";
    const long covered = swipe->currentItemIndex();
    for (int i = 0; i < 3; ++i) advance(5.4);
    EXPECT_EQ(swipe->currentItemIndex(), covered);
    nav->popViewController(false);
    settle();
    ASSERT_TRUE(screen->timer());
    advance(5.4);
    EXPECT_EQ(swipe->currentItemIndex(), (covered + 1) % 3) << "it turns again once shown";
}

}  // namespace
