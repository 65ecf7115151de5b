// The me page as its four kinds of user meet it: what it asks the server, which header and
// rows it shows, and where its rows and header buttons lead.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NotificationNames.h"
#include "kit/GGLoadingView.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyProfileCell.h"
#include "me/GGMyViewController.h"
#include "me/GGSetupViewController.h"
#include "services/AnalyticsReporter.h"
#include "shell/GGUserInfoViewController.h"
#include "tests/me/MeFixture.h"
#include "tests/support/HostileReplies.h"
#include "ui/AlertView.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "widgets/ProgressPrompt.h"
#include "widgets/test/ProgressPromptAccess.h"

namespace {

using namespace me_test;

// The signed-in teacher as kept on the device. Her follows and fans are in it, so a page whose
// record fails can still show 12 and 30; the remark and the row counts come with the server's
// reply.
constexpr const char* kMyTeacher =
    R"({"uId":"7","name":"王芳","role":1,"nickName":"","compName":"杭州学军小学","cityName":"杭州","isRegist":1,
        "followed":12,"fans":30})";
constexpr const char* kExpert = R"({"uId":"7","name":"李专家","role":6,"isRegist":1})";
constexpr const char* kParentWithChild =
    R"({"uId":"20","name":"陈静","role":0,"nickName":"静妈","isRegist":1,"student":[{"sId":"300","name":"陈小雨"}]})";
// The grade and the city are here because the header of a parent without children is written from
// them.
constexpr const char* kParentWithoutChild =
    R"({"uId":"21","name":"赵亮","role":0,"nickName":"亮爸","cityName":"杭州","grades":[3],"isRegist":1})";

// PMCount and shareCount stand beside the user, not inside it. They become the counts of the
// second and third rows, 4 and 9.
constexpr const char* kTeacherReply =
    R"({"code":"00000","user":{"uId":"7","name":"王芳","role":1,"compName":"杭州学军小学","followed":12,"fans":30,
        "remark":"数学教研组"},"isFollow":false,"canCalled":false,"PMCount":4,"shareCount":9})";
// statusNum says 5 but the list holds one topic, and the tests expect one: the page's topics are
// the entries that came, not the number announced.
constexpr const char* kStatusReply = R"({"code":"00000","statusNum":5,"status":[{"id":"1","content":"早安"}]})";

// Opens the page in one of two ways, as the tab's own page or pushed for another person, and reads
// back what it shows. A test signs in and sets its answers before opening, because the page loads
// as soon as it appears.
class GGMyViewControllerTest : public MeScreenTest {
  protected:
    // Topics come back good unless a test says otherwise. A test about failing topics registers
    // its own reply for the same path, which takes the place of this one.
    GGMyViewControllerTest() { answer("GET", "/status/listByCId_SchId.do", kStatusReply); }

    // The page is the root of its navigation and gets neither a user id nor a child id, which is
    // what makes it the signed-in person's own. Each call builds a new page and a new navigation,
    // and the helpers below then read the new one.
    std::shared_ptr<GGMyViewController> openTab() {
        page = ui::make<GGMyViewController>();
        nav = showInNavigation(page);
        return page;
    }
    // configure runs before the push, so the id and the delegate are in place when the page first
    // loads.
    std::shared_ptr<GGMyViewController> pushPage(const std::function<void(GGMyViewController&)>& configure) {
        auto root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        page = ui::make<GGMyViewController>();
        configure(*page);
        push(nav, page);
        return page;
    }
    // Walks the rows of the data source, not those on screen, so a row folded away to height 0 is
    // still in the result. Tests that care whether a row can be seen also check its height.
    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        auto table = page->tableView();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<GGMyProfileCell>(page->cellForRowAtIndexPath(*table, {0, row}));
            titles.push_back(cell ? cell->titleLabel()->text() : "?");
        }
        return titles;
    }
    // A hidden count gives "<hidden>" rather than its text, so a label that holds the right number
    // but is not shown fails the comparison.
    std::string rowCount(int row) {
        auto cell =
            std::dynamic_pointer_cast<GGMyProfileCell>(page->cellForRowAtIndexPath(*page->tableView(), {0, row}));
        return cell && !cell->countLabel()->isHidden() ? cell->countLabel()->text() : "<hidden>";
    }
    // Null when the table has no header or one of another class. Two header objects exist, one for
    // pages with a child or a teacher and one for parents without children; this returns whichever
    // is in use.
    std::shared_ptr<GGProfileView> header() {
        return std::dynamic_pointer_cast<GGProfileView>(page->tableView()->tableHeaderView());
    }

    std::shared_ptr<GGMyViewController> page;
    std::shared_ptr<QVNavigationController> nav;
};

TEST_F(GGMyViewControllerTest, ATeachersOwnPageShowsTheRecordItsCountsAndTheFourRows) {
    signIn(kMyTeacher);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    // The listener has to be there before the page opens, because the notification is posted
    // during the first load.
    Heard refresh(NOTI_REFRESH_USER_INFO);
    openTab();
    // A load is two requests, the record and the topics. The counts in the tests below build on
    // this: 2 after opening, 4 after a second load.
    awaitRequests(2, page->view());

    // One load for the first display, not two.
    EXPECT_EQ(server.requestCount("/contacts/user/get.do"), 1u);
    EXPECT_EQ(server.requestCount("/status/listByCId_SchId.do"), 1u);
    EXPECT_EQ(server.requestsTo("/contacts/user/get.do")[0].queryValue("uId"), "7");
    const auto status = server.requestsTo("/status/listByCId_SchId.do")[0];
    EXPECT_EQ(status.queryValue("uId"), "7");
    EXPECT_EQ(status.queryValue("size"), "10");
    EXPECT_EQ(status.queryValue("timestamp"), "");

    // The page works out its kind from who is signed in and which id it was given: 2 is a
    // teacher's own page, 3 another teacher's, 0 a parent's own and 1 a family page opened by
    // child id.
    EXPECT_EQ(page->userType(), 2);
    EXPECT_EQ(refresh.objects.size(), 1u);
    EXPECT_EQ(page->navigationItem()->title(), "我的");
    auto h = header();
    // A teacher's page uses the same header object as a parent with a child, whatever its name
    // suggests.
    ASSERT_EQ(h, page->hasStudentsProfile());
    EXPECT_EQ(h->nameLabel()->text(), "王芳老师");
    EXPECT_TRUE(h->addfollowButton()->isHidden());
    EXPECT_FALSE(h->messageButton()->isHidden());
    EXPECT_TRUE(h->callButton()->isHidden());
    EXPECT_EQ(h->firstButton()->titleForState(ui::ControlState::Normal), "关注12");
    EXPECT_EQ(h->secondButton()->titleForState(ui::ControlState::Normal), "粉丝30");
    // The remark is not in the signed-in record, so seeing it proves that the server's record
    // reached the header.
    EXPECT_EQ(h->vipDesriptionLabel()->text(), "数学教研组");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通讯录", "发布的家长会", "发布的分享", "邀请朋友使用"}));
    EXPECT_EQ(rowCount(1), "4");
    EXPECT_EQ(rowCount(2), "9");
    EXPECT_EQ(page->topics().size(), 1u);
    snapshot("me_teacher_own_page");
}

// A topic list that could not be had is not a page without topics: whatever came instead, the
// page's spinner goes, the list says so after the kit's prompt, a pull asks again and brings
// it, and a pull that fails after it keeps the topics shown.
TEST_F(GGMyViewControllerTest, ATopicListThatCouldNotBeHadSaysSoUntilAPullBringsIt) {
    signIn(kMyTeacher);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    // Looks the table up at each call, because every pass of the loop opens a new page.
    const auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(page->tableView()); };
    const auto shown = [&](const std::function<bool()>& done) {
        return pump([&] {
            settle();
            return !widgets::ProgressPrompt::promptForView(*page->view()) && done();
        });
    };
    const auto pullToRefresh = [&] { return ui::test::dragScroll(*page->tableView(), {{0, -30}, {0, -70}}); };
    for (const auto& hostile : tolvane::test::hostileReplies()) {
        SCOPED_TRACE(hostile.name);
        // The prompt log belongs to the app, not to the page, so each pass empties it before its
        // reply can add to it.
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.on("GET", "/status/listByCId_SchId.do", hostile.reply);
        openTab();
        ASSERT_TRUE(shown([&] { return !placeholders().empty(); }));
        EXPECT_TRUE(page->topics().empty());
        EXPECT_EQ(placeholders()[0]->showTip()->text(), "服务器君开小差了，暂时没有数据！");
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        // Replaces the bad reply before the pull, so that the pull is what brings the topic and
        // takes the placeholder away.
        answer("GET", "/status/listByCId_SchId.do", kStatusReply);
        ASSERT_TRUE(pullToRefresh());
        ASSERT_TRUE(shown([&] { return page->topics().size() == 1u; }));
        EXPECT_TRUE(placeholders().empty());

        server.on("GET", "/status/listByCId_SchId.do", hostile.reply);
        // One topic is shown before and after this pull, so the list cannot tell when the pull has
        // run. A request count above this one does.
        const auto asked = server.requestCount("/status/listByCId_SchId.do");
        ASSERT_TRUE(pullToRefresh());
        ASSERT_TRUE(shown([&] { return server.requestCount("/status/listByCId_SchId.do") > asked; }));
        settle();
        EXPECT_EQ(page->topics().size(), 1u) << "the topics shown stay";
        EXPECT_TRUE(placeholders().empty());
    }
}

// Every kind of page says so when its topics could not be had, where a person sees it: a
// parent's own page, another teacher's and a child's page opened from elsewhere.
TEST_F(GGMyViewControllerTest, EveryKindOfPageSaysSoWhenItsTopicsCouldNotBeHad) {
    struct Kind {
        const char* name;
        const char* user;
        const char* path;
        const char* reply;
        // Takes the page before it is pushed and sets whose it is.
        std::function<void(GGMyViewController&)> configure;  // empty: the tab's own page
    };
    const std::vector<Kind> kinds{
        {"a parent's own page",
         kParentWithChild,
         "/contacts/user/get.do",
         R"({"code":"00000","user":{"uId":"20","student":[{"sId":"300","name":"陈小雨","sex":1,
            "mother":{"uId":"20","name":"陈静","followed":3}}]},"PMCount":2})",
         {}},
        {"a parent without children",
         kParentWithoutChild,
         "/contacts/user/get.do",
         R"({"code":"00000","user":{"uId":"21","name":"赵亮","role":0,"nickName":"亮爸","grades":[3]}})",
         {}},
        {"another teacher's page", kParentWithoutChild, "/contacts/user/get.do", kTeacherReply,
         [](GGMyViewController& p) { p.setUid(Value("7")); }},
        {"a child's page", kMyTeacher, "/contacts/student/get.do",
         R"({"code":"00000","student":{"sId":"301","name":"林一","mother":{"uId":"40","name":"林母"}},"PMCount":1})",
         [](GGMyViewController& p) { p.setSid(Value("301")); }},
    };
    const auto placeholders = [&] { return GGLoadingView::allLoadingViewForView(page->tableView()); };
    for (const auto& kind : kinds) {
        for (const auto& hostile : tolvane::test::hostileReplies()) {
            SCOPED_TRACE(std::string(kind.name) + ": " + hostile.name);
            // The wait below asks for a topics request greater than zero, which means something
            // only if the earlier passes' requests are gone.
            server.clearRequests();
            signIn(kind.user);
            answer("GET", kind.path, kind.reply);
            server.on("GET", "/status/listByCId_SchId.do", hostile.reply);
            // An empty std::function tests false, so the kinds without a configure step open as
            // the tab's own page.
            if (kind.configure) pushPage(kind.configure);
            else openTab();
            // Before the page has asked for anything, no network activity is under way either. The
            // request count is therefore checked first, so an idle start is not taken for a
            // finished load.
            ASSERT_TRUE(pump([&] {
                settle();
                return server.requestCount("/status/listByCId_SchId.do") > 0 &&
                       net::NetworkActivity::shared().count() == 0 &&
                       !widgets::ProgressPrompt::promptForView(*page->view()) && !placeholders().empty();
            }));
            advance(1);
            settle();
            // A placeholder in the table is not enough: it could lie below the visible part or
            // behind the header. This looks for the words as shown on the page, and on failure
            // prints the texts that are shown.
            EXPECT_TRUE(ui::test::isTextShown("服务器君开小差了，暂时没有数据！", page->view()))
                << ::testing::PrintToString(ui::test::shownTexts(page->view()));
        }
    }
}

// The failure words take the topics' place below the rows, never the rows' own: every row of
// one's own page stays shown and takes its tap while the page says its topics could not be had.
TEST_F(GGMyViewControllerTest, TopicsThatCouldNotBeHadLeaveTheRowsUncovered) {
    struct Kind {
        const char* name;
        const char* user;
        const char* reply;
        const char* picture;
    };
    const std::vector<Kind> kinds{
        {"a teacher's own page", kMyTeacher, kTeacherReply, "me_teacher_topics_failed"},
        {"a parent's own page", kParentWithChild,
         R"({"code":"00000","user":{"uId":"20","student":[{"sId":"300","name":"陈小雨","sex":1,
            "mother":{"uId":"20","name":"陈静","followed":3}}]},"PMCount":2})",
         "me_parent_topics_failed"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        server.clearRequests();
        signIn(kind.user);
        answer("GET", "/contacts/user/get.do", kind.reply);
        // The body carries the success code, but the status is 500 and there is no list in it. The
        // page must take this as a failure and not as a person without topics.
        server.on("GET", "/status/listByCId_SchId.do", StubReply::text(R"({"code":"00000"})", 500, "application/json"));
        openTab();
        // Back on the page it loads again, under its spinner.
        const auto loaded = [&] {
            // The ASSERT leaves only this lambda. If the wait fails, the test goes on to its next
            // check with the failure already recorded.
            ASSERT_TRUE(pump([&] {
                settle();
                return net::NetworkActivity::shared().count() == 0 &&
                       !widgets::ProgressPrompt::promptForView(*page->view()) &&
                       !GGLoadingView::allLoadingViewForView(page->tableView()).empty();
            }));
            advance(1);
            settle();
        };
        loaded();
        EXPECT_TRUE(ui::test::isTextShown("服务器君开小差了，暂时没有数据！", page->view()))
            << ::testing::PrintToString(ui::test::shownTexts(page->view()));
        snapshot(kind.picture);
        auto table = page->tableView();
        const auto placeholders = GGLoadingView::allLoadingViewForView(table);
        ASSERT_EQ(placeholders.size(), 1u);
        // The words sit below the rows, so their centre is compared with the window's height to be
        // sure they do not start off screen.
        EXPECT_LT(ui::test::centerInRoot(*placeholders[0]->showTip()).y, window->bounds().height())
            << "the words show without a scroll";
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            // Rows a kind of user does not get stay in the table at height 0. There is nothing to
            // tap on them.
            if (table->rectForRowAtIndexPath({0, row}).height() == 0) continue;
            // This asks the table, not the controller, because the test needs the cell that is
            // really on screen with its frame. The table gives none for a row out of view, and the
            // assert catches that.
            auto cell = table->cellForRowAtIndexPath({0, row});
            ASSERT_TRUE(cell) << "row " << row;
            SCOPED_TRACE(std::dynamic_pointer_cast<GGMyProfileCell>(cell)->titleLabel()->text());
            EXPECT_TRUE(ui::test::tapReaches(cell));
            EXPECT_FALSE(placeholders[0]->frame().intersects(cell->frame()));
            // A tap that opened a screen is undone here. The page then appears again and starts
            // another load, so the next row has to wait until that has failed too.
            if (nav->topViewController() != page) nav->popViewController(false);
            loaded();
        }
    }
}

TEST_F(GGMyViewControllerTest, AnExpertSeesNoAddressBookRow) {
    signIn(kExpert);
    answer("GET", "/contacts/user/get.do", R"({"code":"00000","user":{"uId":"7","name":"李专家","role":6}})");
    openTab();
    awaitRequests(2, page->view());
    // The address book row is folded to height 0 and not taken out, so the rows after it keep
    // their numbers: the second row is still row 1, at its usual 50.
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), 0);
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRowAtIndexPath({0, 1}).height(), 50);
    EXPECT_EQ(header()->idLabel()->text(), "专家");
    EXPECT_FALSE(header()->idLabel()->isHidden());
}

TEST_F(GGMyViewControllerTest, AParentsOwnPageShowsTheFirstChildAndInvitesAMissingFather) {
    signIn(kParentWithChild);
    // The record names a mother, who is the signed-in parent, and no father. That gap is what
    // turns the first button into an invitation.
    answer("GET", "/contacts/user/get.do", R"({"code":"00000","user":{"uId":"20","student":[
        {"sId":"300","name":"陈小雨","sex":1,"canCalled":1,"school":{"id":"1","name":"学军小学"},
         "classObj":{"id":"9","name":"三(2)班"},"mother":{"uId":"20","name":"陈静","followed":3}}]},"PMCount":2})");
    Heard refresh(NOTI_REFRESH_USER_INFO);
    openTab();
    awaitRequests(2, page->view());

    EXPECT_EQ(page->userType(), 0);
    EXPECT_EQ(server.requestsTo("/contacts/user/get.do")[0].queryValue("uId"), "20");
    // A parent's topics are asked for by the child's id, while the record is asked for by the
    // parent's own.
    EXPECT_EQ(server.requestsTo("/status/listByCId_SchId.do")[0].queryValue("sId"), "300");
    EXPECT_EQ(refresh.objects.size(), 1u);
    auto h = header();
    ASSERT_TRUE(page->student());
    // The reply gives the mother as 陈静 and holds no nickname, so 静妈 can only come from the
    // signed-in record.
    EXPECT_EQ(h->nameLabel()->text(), "静妈");
    EXPECT_EQ(h->firstButton()->titleForState(ui::ControlState::Normal), "邀请爸爸");
    // Red marks an invitation that can be tapped. On another family's page the same place holds
    // grey words about the missing father.
    EXPECT_EQ(h->firstButton()->titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(255, 49, 49));
    EXPECT_EQ(h->secondButton()->titleForState(ui::ControlState::Normal), "妈妈关注3");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通讯录", "我的家长会", "邀请朋友使用"}));
    // The parent's list has no shares row, but the meetings row is still row 1 and takes PMCount,
    // here 2.
    EXPECT_EQ(rowCount(1), "2");
    snapshot("me_parent_own_page");

    // No class yet: the invitation is refused with the father's name in it.
    ui::test::tap(h->firstButton());
    settle();
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "你还没通过班级验证，暂时不能为孩子爸爸创建帐号");
}

TEST_F(GGMyViewControllerTest, AParentWithoutChildrenGetsTheirOwnHeader) {
    signIn(kParentWithoutChild);
    answer(
        "GET", "/contacts/user/get.do",
        R"({"code":"00000","user":{"uId":"21","name":"赵亮","role":0,"nickName":"亮爸","cityName":"杭州","grades":[3]}})");
    openTab();
    awaitRequests(2, page->view());
    EXPECT_EQ(server.requestsTo("/status/listByCId_SchId.do")[0].queryValue("sId"), "");
    auto h = header();
    ASSERT_EQ(h, page->noStudentsProfile());
    EXPECT_EQ(h->nameLabel()->text(), "亮爸");
    // City and grade make the line: grade 3 is written 小三, after the city and a space.
    EXPECT_EQ(h->desciptionLabel()->text(), "杭州 小三");
    EXPECT_TRUE(h->bottomView()->isHidden());
    snapshot("me_parent_without_child");
}

TEST_F(GGMyViewControllerTest, AnotherTeachersPageFollowsAndUnfollowsAndTellsItsDelegate) {
    // Writes each call down as state and id. std::to_string turns the bool into 1 or 0, so
    // following teacher 7 is heard as "1:7" and unfollowing as "0:7".
    struct Listener : GGMyViewControllerDelegate {
        bool didChangeFollowState(bool state, const std::string& id) override {
            heard.push_back(std::to_string(state) + ":" + id);
            return true;
        }
        std::vector<std::string> heard;
    };
    auto listener = std::make_shared<Listener>();
    signIn(kParentWithoutChild);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    answer("GET", "/friendship/create.do", R"({"code":"00000"})");
    answer("GET", "/friendship/destroy.do", R"({"code":"00000"})");
    pushPage([&](GGMyViewController& p) {
        p.setUid(Value("7"));
        p.setDelegate(listener);
    });
    awaitRequests(2, page->view());
    EXPECT_EQ(page->userType(), 3);
    EXPECT_EQ(page->navigationItem()->title(), "王芳老师");
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通讯录", "发布的家长会", "发布的分享"}));
    // rowTitles lists 通讯录 for this page too, because it reads the data source. The height of 0 is
    // what keeps the row from a visitor.
    EXPECT_DOUBLE_EQ(page->tableView()->rectForRowAtIndexPath({0, 0}).height(), 0);
    auto h = header();
    ASSERT_FALSE(h->addfollowButton()->isHidden());
    EXPECT_TRUE(h->messageButton()->isHidden());
    EXPECT_TRUE(h->callButton()->isHidden());  // canCalled false
    snapshot("me_other_teacher_page");

    // The two loads made requests 1 and 2, so following is the third and unfollowing the fourth.
    // The second tap has to wait for the first answer, because the button's state decides which of
    // the two is asked.
    ui::test::tap(h->addfollowButton());
    awaitRequests(3, page->view());
    EXPECT_TRUE(h->followToggleState());
    ui::test::tap(h->addfollowButton());
    awaitRequests(4, page->view());
    EXPECT_FALSE(h->followToggleState());
    EXPECT_EQ(server.requestsTo("/friendship/create.do")[0].queryValue("uId"), "7");
    EXPECT_EQ(server.requestsTo("/friendship/destroy.do").size(), 1u);
    // The delegate hears one call for each change, in order, with the id of the teacher whose page
    // it is.
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"1:7", "0:7"}));
}

// A teacher's page pushed over a screen that draws its own header shows its title on the bar;
// the follows list it opens shows the bar too, and going back leaves the page its bar.
TEST_F(GGMyViewControllerTest, ThePageKeepsItsBarOnTheWayBackFromTheFollowsList) {
    signIn(kParentWithoutChild);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    answer("GET", "/friendship/list.do", R"({"code":"00000","users":[]})");
    auto below = ui::make<ui::ViewController>();
    // The first value hides the bar for this screen, as the assert after it shows. The page pushed
    // above must bring the bar back by itself.
    below->setDress({true, std::nullopt, std::nullopt});
    nav = showInNavigation(below);
    ASSERT_TRUE(nav->isNavigationBarHidden());
    // Built by hand because pushPage would put a plain root underneath, and this test needs the
    // screen without a bar there.
    page = ui::make<GGMyViewController>();
    page->setUid(Value("7"));
    push(nav, page);
    awaitRequests(2, page->view());
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the page's title is on the bar";

    // On another teacher's page the first button opens the follows list. On a parent's own page
    // without a father it is the invitation.
    ui::test::tap(header()->firstButton());
    settle();
    auto list = nav->topViewController();
    ASSERT_NE(list, page);
    EXPECT_FALSE(nav->isNavigationBarHidden());
    ui::test::tapBarButtonItem(list->navigationItem()->leftBarButtonItem());
    settle();
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_FALSE(nav->isNavigationBarHidden()) << "the page's title and back button stay";

    // Leaving the page must give the screen below its own look again, without a bar.
    nav->popViewController(false);
    settle();
    EXPECT_TRUE(nav->isNavigationBarHidden());
}

TEST_F(GGMyViewControllerTest, AFamilyPageByChildIdAsksForTheChildAndPostsNoRefresh) {
    signIn(kMyTeacher);
    // The follow count comes as the text "6" here and as a number in the other replies; the header
    // must read both. canCalled is in the child's record, and it is what shows the call button.
    answer("GET", "/contacts/student/get.do", R"({"code":"00000","student":{"sId":"301","name":"林一","canCalled":1,
        "mother":{"uId":"40","name":"林母","nickName":"一一妈","followed":"6"}},"PMCount":1})");
    Heard refresh(NOTI_REFRESH_USER_INFO);
    pushPage([](GGMyViewController& p) { p.setSid(Value("301")); });
    awaitRequests(2, page->view());
    EXPECT_EQ(page->userType(), 1);
    EXPECT_EQ(server.requestsTo("/contacts/student/get.do")[0].queryValue("sId"), "301");
    EXPECT_EQ(server.requestsTo("/status/listByCId_SchId.do")[0].queryValue("sId"), "301");
    // The notification tells the app that the signed-in person's record is new. Loading someone
    // else's family must not post it.
    EXPECT_TRUE(refresh.objects.empty());
    EXPECT_EQ(page->navigationItem()->title(), "林一");
    auto h = header();
    EXPECT_EQ(h->nameLabel()->text(), "一一妈");
    // On another family's page a missing father is stated, not invited, and the line break is part
    // of the title.
    EXPECT_EQ(h->firstButton()->titleForState(ui::ControlState::Normal), "爸爸没来\n");
    EXPECT_EQ(h->firstButton()->titleColorForState(ui::ControlState::Normal), ui::Color::rgb255(162, 162, 162));
    EXPECT_EQ(h->secondButton()->titleForState(ui::ControlState::Normal), "妈妈关注6");
    EXPECT_FALSE(h->callButton()->isHidden());
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"通讯录", "参加的家长会"}));
}

// One's own page whose record could not be had (refused, or answered with anything but the
// record) shows the person kept on the device: name, school and counts, no button to follow
// oneself, and says so; a pull brings the record.
TEST_F(GGMyViewControllerTest, AnOwnRecordThatCouldNotBeHadShowsTheKeptPersonAndSaysSo) {
    // Besides a refusal these are replies with the success code and a user that cannot be this
    // person: empty, with a blank id, or with id 0 where 7 was asked for. The code alone must not
    // decide; the record has to carry the right id.
    std::vector<tolvane::test::HostileReply> cases{
        {"refused", StubReply::json(foundation::parseJson(R"({"code":"10001","desc":"用户不存在"})"))},
        {"an empty record",
         StubReply::json(foundation::parseJson(R"({"code":"00000","user":{},"PMCount":0,"shareCount":0})"))},
        {"a record without its id",
         StubReply::json(foundation::parseJson(R"({"code":"00000","user":{"uId":" ","name":"某人","role":1}})"))},
        {"someone else's record",
         StubReply::json(foundation::parseJson(
             R"({"code":"00000","user":{"uId":0,"name":"某人","role":1},"isFollow":false,"PMCount":0})"))}};
    for (auto& hostile : tolvane::test::hostileLoadReplies()) cases.push_back(std::move(hostile));
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        signIn(kMyTeacher);
        server.on("GET", "/contacts/user/get.do", hostile.reply);
        openTab();
        // The record fails, but the topics are still asked for, so the count reaches 2 all the
        // same.
        awaitRequests(2, page->view());
        // The teacher is filled in from the signed-in record, so it is set even though the server
        // sent nothing usable.
        ASSERT_TRUE(pump([&] { return page->teacher() != nullptr; }));
        settle();
        auto h = header();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->nameLabel()->text(), "王芳老师");
        // 12 and 30 are the numbers in the signed-in record; the failed reply brought none.
        EXPECT_EQ(h->firstButton()->titleForState(ui::ControlState::Normal), "关注12");
        EXPECT_EQ(h->secondButton()->titleForState(ui::ControlState::Normal), "粉丝30");
        EXPECT_TRUE(h->addfollowButton()->isHidden()) << "no following oneself";
        EXPECT_FALSE(h->messageButton()->isHidden());
        // The bar at the bottom of the header must begin at or below the lower edge of the
        // picture.
        EXPECT_GE(h->bottomView()->frame().y(), h->avatarImageView()->frame().maxY())
            << "the bar leaves the face whole";
        EXPECT_TRUE(ui::test::isTextShown(GGMyViewController::kKeptUserText, page->view()))
            << "the page says so too, after the prompt is gone";
        // Time moves on and the words must still be there, which shows they belong to the page and
        // not to a passing prompt.
        advance(5);
        settle();
        EXPECT_TRUE(ui::test::isTextShown(GGMyViewController::kKeptUserText, page->view()));
        // One case is enough for the picture, as the page looks for the same words and counts in
        // every pass.
        if (std::string(hostile.name) == "a 500") snapshot("my_page_kept_user");
        EXPECT_TRUE(ui::test::tapReaches(h->messageButton()));
        const auto& said = widgets::ProgressPrompt::appPromptLog();
        // The log also holds spinners, which tell the person nothing about a failure. At least one
        // entry has to be of another kind.
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [](const auto& shown) {
            return shown.kind != widgets::AppPromptKind::Spinner;
        })) << "the failure is said";
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        answer("GET", "/contacts/user/get.do", kTeacherReply);
        page->tableView()->launchRefreshing();
        // The kept counts already read 9, so the page is done once its words are gone.
        ASSERT_TRUE(pump([&] { return !ui::test::isTextShown(GGMyViewController::kKeptUserText, page->view()); }));
        EXPECT_EQ(rowCount(2), "9");
        EXPECT_EQ(h->nameLabel()->text(), "王芳老师");
    }
}

// A parent's own page whose record, with the child in it, could not be had says so on the page
// (never a bare header that seems to be all there is), and a pull brings the child.
TEST_F(GGMyViewControllerTest, AParentsRecordThatCouldNotBeHadSaysSoOnThePage) {
    const char* good = R"({"code":"00000","user":{"uId":"20","student":[{"sId":"300","name":"陈小雨","sex":1,
        "mother":{"uId":"20","name":"陈静","followed":3}}]},"PMCount":2})";
    for (const auto& hostile : tolvane::test::hostileLoadReplies()) {
        SCOPED_TRACE(hostile.name);
        widgets::test::ProgressPromptAccess::resetAppPrompts();
        server.clearRequests();
        signIn(kParentWithChild);
        server.on("GET", "/contacts/user/get.do", hostile.reply);
        openTab();
        // Waits for the record request alone; the failure text in the next wait is what shows that
        // its reply has been dealt with.
        awaitRequests(1, page->view());
        ASSERT_TRUE(pump([&] { return !page->userFailureText().empty(); }));
        settle();
        // The signed-in record does name a child, yet the page does not show that child as if it
        // had been loaded. This differs from a teacher's own page, which falls back on the kept
        // person.
        EXPECT_FALSE(page->student());
        EXPECT_TRUE(ui::test::isTextShown(GGMyViewController::kNoUserText, page->view()));
        EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});

        answer("GET", "/contacts/user/get.do", good);
        page->tableView()->launchRefreshing();
        ASSERT_TRUE(pump([&] { return page->student() != nullptr; }));
        settle();
        // Both the stored text and the words on the page have to go, since a label left behind
        // would still claim a failure above a loaded child.
        EXPECT_TRUE(page->userFailureText().empty());
        EXPECT_FALSE(ui::test::isTextShown(GGMyViewController::kNoUserText, page->view()));
    }
}

// The counts of one's own page come with its record; a page that cannot be had after a new
// launch shows the last ones heard, not nothing, and never a follow of oneself.
TEST_F(GGMyViewControllerTest, AKeptPageShowsTheLastCountsHeard) {
    signIn(kMyTeacher);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    openTab();
    awaitRequests(2, page->view());
    // The counts have to be on the page before the second opening, because they are what the next
    // page is expected to show.
    ASSERT_TRUE(pump([&] { return rowCount(2) == "9"; }));

    // The reply has the success code and counts of 0, but no person in it. If its counts were
    // believed, the rows would drop from 4 and 9 to 0.
    answer("GET", "/contacts/user/get.do", R"({"code":"00000","user":{},"PMCount":0,"shareCount":0})");
    // A new page object stands for the new launch: it holds nothing of the first page, so its
    // counts must come from what was kept outside it.
    openTab();
    awaitRequests(4, page->view());
    ASSERT_TRUE(pump([&] { return page->teacher() != nullptr; }));
    settle();
    EXPECT_EQ(header()->nameLabel()->text(), "王芳老师");
    EXPECT_TRUE(header()->addfollowButton()->isHidden());
    EXPECT_EQ(rowCount(1), "4");
    EXPECT_EQ(rowCount(2), "9");
    EXPECT_EQ(server.requestCount("/friendship/create.do"), 0u);
}

// Another person's page whose record did not come shows none of the signed-in person's own
// buttons: her "n条新消息" stood on the bar of a stranger's empty page. The record coming
// later, on a pull, brings that person's buttons, and taps land on them where drawn.
TEST_F(GGMyViewControllerTest, AnotherPersonsPageWithoutItsRecordShowsNoneOfTheViewersButtons) {
    signIn(kMyTeacher);
    // The signed-in teacher is 7 and the page is for person 5, whose record is refused.
    answer("GET", "/contacts/user/get.do", R"({"code":"10001","desc":"用户不存在"})");
    pushPage([](GGMyViewController& p) { p.setUid(Value("5")); });
    awaitRequests(2, page->view());
    auto h = header();
    ASSERT_TRUE(h);
    // No kept person may fill in here. The fallback of one's own page would show the viewer under
    // a stranger's id.
    EXPECT_FALSE(page->teacher());
    EXPECT_TRUE(h->messageButton()->isHidden());
    EXPECT_TRUE(h->callButton()->isHidden());
    EXPECT_TRUE(h->sendMessageButton()->isHidden());
    EXPECT_TRUE(h->addfollowButton()->isHidden());

    answer("GET", "/contacts/user/get.do",
           R"({"code":"00000","user":{"uId":"5","name":"孙辅导员","role":4,"compName":"实验小学"},)"
           R"("isFollow":false,"canCalled":true})");
    // The same page and the same header object are used on, so the buttons must change in place
    // when the record arrives.
    page->tableView()->launchRefreshing();
    awaitRequests(4, page->view());
    // The buttons may still be moving to their places; the tap below has to aim at where they come
    // to rest.
    ui::test::finishAnimations();
    ASSERT_TRUE(page->teacher());
    // The messages button belongs to one's own page, so it stays hidden after the record has come.
    // canCalled true is what brings the call button.
    EXPECT_TRUE(h->messageButton()->isHidden());
    EXPECT_FALSE(h->callButton()->isHidden());
    EXPECT_FALSE(h->sendMessageButton()->isHidden());
    // The tap really presses the follow button, so the request it sends needs an answer first.
    answer("GET", "/friendship/create.do", R"({"code":"00000"})");
    EXPECT_TRUE(ui::test::tapReaches(h->addfollowButton()));
}

TEST_F(GGMyViewControllerTest, TheSettingsButtonAndTheMessagesButtonOpenTheirScreens) {
    signIn(kMyTeacher);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    // The messages screen asks for its first page when it opens, so its answer is set before the
    // button is tapped.
    answer("POST", "/message/paging.do", R"({"code":"00000","messages":[]})");
    openTab();
    awaitRequests(2, page->view());
    page->onClickRight();
    settle();
    auto setup = std::dynamic_pointer_cast<GGSetupViewController>(nav->topViewController());
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->hidesBottomBarWhenPushed());
    nav->popViewController(false);
    // Each appearance loads the page again.
    awaitRequests(4, page->view());
    EXPECT_EQ(server.requestCount("/contacts/user/get.do"), 2u);
    ui::test::tap(header()->messageButton());
    settle();
    auto messages = std::dynamic_pointer_cast<GGMessageViewController>(nav->topViewController());
    ASSERT_TRUE(messages);
    EXPECT_TRUE(messages->hidesBottomBarWhenPushed());
}

// The grey line under a person's name keeps the name whole: where the school and the name do
// not fit on one line, the name begins the next one; where it fits after the school's last
// line, it stays there.
TEST_F(GGMyViewControllerTest, TheGreyLineUnderTheNameKeepsTheNameWhole) {
    signIn(kParentWithoutChild);
    struct Case {
        const char* school;
        const char* shown;
    };
    // The school names have 4, 10 and 18 characters, the person's name 4. The first pair fits on
    // one line. In the second the school fits but the name does not, so a line break takes the
    // place of the space. In the third the school itself runs onto a second line, where the name
    // still fits, so the space stays.
    const Case cases[] = {
        {"实验小学", "实验小学 孙辅导员"},
        {"杭州市西湖区实验小学", "杭州市西湖区实验小学\n孙辅导员"},
        {"杭州市西湖区第一实验小学教育集团总校", "杭州市西湖区第一实验小学教育集团总校 孙辅导员"},
    };
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.school);
        answer("GET", "/contacts/user/get.do",
               std::string(R"({"code":"00000","user":{"uId":"5","name":"孙辅导员","role":4,"compName":")") + c.school +
                   R"("},"isFollow":false,"canCalled":true})");
        pushPage([](GGMyViewController& p) { p.setUid(Value("5")); });
        // The requests are not cleared between pages, and each page adds two: the waits are for 2,
        // 4 and 6, and the parent's page at the end waits for 8.
        awaitRequests(asked += 2, page->view());
        EXPECT_EQ(header()->desciptionLabel()->text(), c.shown);
        // Wrapping the text in std::string compares the words and not the pointers. The picture is
        // taken for the second case, where the line is broken.
        if (c.shown == std::string(cases[1].shown)) snapshot("me_contact_page_name_whole");
    }

    // A parent's own page: the school and class, then her name.
    signIn(R"({"uId":"20","name":"刘妈妈","role":0,"nickName":"刘妈妈","isRegist":1,"student":[{"sId":"300"}]})");
    answer("GET", "/contacts/user/get.do", R"({"code":"00000","user":{"uId":"20","student":[
        {"sId":"300","name":"刘小宇","canCalled":1,"school":{"id":"1","name":"杭州实验小学"},
         "classObj":{"id":"9","name":"三年一班"},"mother":{"uId":"20","name":"刘妈妈"}}]}})");
    openTab();
    awaitRequests(asked += 2, page->view());
    // School and class are joined without a space, 6 + 4 characters, and the name no longer fits
    // after them, so it begins the next line.
    EXPECT_EQ(header()->desciptionLabel()->text(), "杭州实验小学三年一班\n刘妈妈");
    snapshot("me_parent_own_page_name_whole");
}

// A principal with no notices opens 我的消息 and is told the list is empty, not shown a blank
// page.
TEST_F(GGMyViewControllerTest, APrincipalsEmptyMessagesSayTheyAreEmpty) {
    signIn(R"({"uId":"8","name":"周校长","role":3,"compName":"杭州学军小学","isRegist":1})");
    answer("GET", "/contacts/user/get.do",
           R"({"code":"00000","user":{"uId":"8","name":"周校长","role":3,"compName":"杭州学军小学"}})");
    answer("POST", "/message/paging.do", R"({"code":"00000","messages":[]})");
    openTab();
    awaitRequests(2, page->view());
    ui::test::tap(header()->messageButton());
    settle();
    auto messages = std::dynamic_pointer_cast<GGMessageViewController>(nav->topViewController());
    ASSERT_TRUE(messages);
    // The third request is the one for the messages, after the record and the topics. The list can
    // call itself empty only when that answer is in.
    awaitRequests(3, messages->view());
    EXPECT_TRUE(ui::test::isTextShown(GGMessageViewController::kEmptyText));
    snapshot("me_messages_empty");
}

TEST_F(GGMyViewControllerTest, TheHeaderOpensTheProfileEditorAndTheEditActionTheProfileFormInEditMode) {
    signIn(kMyTeacher);
    answer("GET", "/contacts/user/get.do", kTeacherReply);
    openTab();
    awaitRequests(2, page->view());
    // Calls the header's delegate method directly, as a tap on its picture would.
    page->didClickTopImageView();
    settle();
    auto editor = std::dynamic_pointer_cast<GGModifyProfileViewController>(nav->topViewController());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->hidesBottomBarWhenPushed());
    nav->popViewController(false);
    settle();

    // The editor opened above and the page's return may have reported events of their own.
    // Clearing them makes the first event after this the one from the edit action.
    services::AnalyticsReporter::shared().reset();
    page->editButtonAction(nullptr);
    settle();
    // The form reports its own events once it shows; the action's comes first.
    const auto events = services::AnalyticsReporter::shared().eventIds();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "me_edit");
    auto form = std::dynamic_pointer_cast<GGUserInfoViewController>(nav->topViewController());
    ASSERT_TRUE(form);
    EXPECT_TRUE(form->isEditProfile());
    EXPECT_TRUE(form->hidesBottomBarWhenPushed());
}

}  // namespace
