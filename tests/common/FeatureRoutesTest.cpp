// The door between the folders: what each route opens and how it dresses it, and that the
// app's navigation controllers put the dress on whenever the screen comes on top (pushed,
// uncovered by a pop, or presented as a root).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campus/GGCircleDetailViewController.h"
#include "campus/GGCircleViewController.h"
#include "circles/GGGroup2ListViewController.h"
#include "circles/GGGroupDetailViewController.h"
#include "common/FeatureRoutes.h"
#include "common/GGPrePostMeetingItem.h"
#include "contacts/GGMemberListViewController.h"
#include "core/GGClassItem.h"
#include "core/GGSchoolItem.h"
#include "core/GGTopicItem.h"
#include "kit/QVNavigationController.h"
#include "me/GGMessageViewController.h"
#include "me/GGModifyProfileViewController.h"
#include "me/GGMyViewController.h"
#include "meetings/GGMeetingDetailViewController.h"
#include "shell/GGUserInfoViewController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"

namespace {

using foundation::Value;

const ui::ScreenDress kBar{false, ui::StatusBarStyle::LightContent, false};
const ui::ScreenDress kOwnHeader{true, ui::StatusBarStyle::LightContent, false};

class FeatureRoutesTest : public tolvane::test::AppScreenTest {};

struct RouteCase {
    const char* route;
    std::shared_ptr<ui::ViewController> screen;
    bool ofTheRightKind;
    ui::ScreenDress dress;
};

TEST_F(FeatureRoutesTest, EachRouteOpensItsScreenDressedForIt) {
    auto topic = std::make_shared<GGTopicItem>();
    topic->topicId = Value("t1");
    auto classItem = std::make_shared<GGClassItem>();
    const auto user = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(Value("u1"), 1));
    const auto members = FeatureRoutes::memberList(classItem);
    const auto list = FeatureRoutes::circleList("c1", false, false);
    const auto post = FeatureRoutes::circlePostAtFloor("p1", 3);
    const auto pushed = FeatureRoutes::circlePost("p2", Value());
    const auto messages = FeatureRoutes::messageList();
    const auto meeting = FeatureRoutes::meetingDetailOf(topic, 2);
    const auto detail = FeatureRoutes::topicDetailOf(topic);
    const auto feed = FeatureRoutes::classFeed(classItem);
    const auto userInfo = FeatureRoutes::userInfoForm();
    const auto profile = FeatureRoutes::modifyProfile();
    const std::vector<RouteCase> cases = {
        {"userPage", user, std::dynamic_pointer_cast<GGMyViewController>(user) != nullptr, kBar},
        {"memberList", members,
         std::dynamic_pointer_cast<GGMemberListViewController>(members) &&
             std::dynamic_pointer_cast<GGMemberListViewController>(members)->classItem() == classItem,
         kBar},
        {"messageList", messages, std::dynamic_pointer_cast<GGMessageViewController>(messages) != nullptr, kBar},
        {"meetingDetailOf", meeting, std::dynamic_pointer_cast<GGMeetingDetailViewController>(meeting) != nullptr,
         kBar},
        {"topicDetailOf", detail, std::dynamic_pointer_cast<GGCircleDetailViewController>(detail) != nullptr, kBar},
        {"classFeed", feed, std::dynamic_pointer_cast<GGCircleViewController>(feed) != nullptr, kBar},
        {"circleList", list, std::dynamic_pointer_cast<GGGroup2ListViewController>(list) != nullptr, kOwnHeader},
        {"circlePostAtFloor", post, std::dynamic_pointer_cast<GGGroupDetailViewController>(post) != nullptr,
         kOwnHeader},
        {"circlePost", pushed, FeatureRoutes::isCirclePost(*pushed), kOwnHeader},
        {"userInfoForm", userInfo,
         std::dynamic_pointer_cast<GGUserInfoViewController>(userInfo) &&
             std::dynamic_pointer_cast<GGUserInfoViewController>(userInfo)->isEditProfile(),
         kBar},
        {"modifyProfile", profile, std::dynamic_pointer_cast<GGModifyProfileViewController>(profile) != nullptr, kBar},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.route);
        ASSERT_TRUE(c.screen);
        EXPECT_TRUE(c.ofTheRightKind);
        EXPECT_EQ(c.screen->dress(), c.dress);
    }
    EXPECT_TRUE(FeatureRoutes::isUserPage(*user));
    EXPECT_FALSE(FeatureRoutes::isUserPage(*members));
}

// Every other route answers a screen in its dress: the circles' own-header screens without
// the bar, the meeting chooser with its light bar, all others with the green one.
TEST_F(FeatureRoutesTest, EveryRouteDressesItsScreen) {
    auto classItem = std::make_shared<GGClassItem>();
    auto school = std::make_shared<GGSchoolItem>();
    auto theme = std::make_shared<GGPrePostMeetingItem>();
    const std::vector<std::pair<const char*, std::shared_ptr<ui::ViewController>>> withBar = {
        {"meetingDetail", FeatureRoutes::meetingDetail("m1", false)},
        {"topicDetail", FeatureRoutes::topicDetail("t1")},
        {"topicComposer", FeatureRoutes::topicComposer(true, "z1")},
        {"meetingComposer", FeatureRoutes::meetingComposer("a1", "读书", "z1")},
        {"userInfoForm", FeatureRoutes::userInfoForm()},
        {"meetingList", FeatureRoutes::meetingList(classItem, 1)},
        {"invitation", FeatureRoutes::invitation()},
        {"modifyProfile", FeatureRoutes::modifyProfile()},
        {"addChild", FeatureRoutes::addChild()},
        {"classChooser", FeatureRoutes::classChooser(school, std::nullopt, true)},
        {"schoolChooser", FeatureRoutes::schoolChooser({})},
        {"expertQuestion", FeatureRoutes::expertQuestion("q1", "孩子不爱读书")},
        {"chatWith", FeatureRoutes::chatWith(Value("u1"), Value("王老师"))},
        {"addressBook", FeatureRoutes::addressBook()},
        {"receiverChooser", FeatureRoutes::receiverChooser({})},
        {"inviteeChooser", FeatureRoutes::inviteeChooser({}, {"u1"})},
        {"meetingComposerFor", FeatureRoutes::meetingComposerFor(theme, std::nullopt)},
        {"subjectComposer", FeatureRoutes::subjectComposer(false, {})},
        {"teacherList", FeatureRoutes::teacherList()},
        {"followList", FeatureRoutes::followList("u1", 0)},
        {"userMeetings", FeatureRoutes::userMeetings("u1", 1)},
        {"inviteParent", FeatureRoutes::inviteParent(true)},
        {"invitationPassword", FeatureRoutes::invitationPassword("13800000001")},
    };
    for (const auto& [route, screen] : withBar) {
        SCOPED_TRACE(route);
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->dress(), kBar);
    }
    const auto platformPost = FeatureRoutes::circlePostFromPlatform("p1", true, false);
    ASSERT_TRUE(platformPost);
    EXPECT_TRUE(FeatureRoutes::isCirclePost(*platformPost));
    EXPECT_EQ(platformPost->dress(), kOwnHeader);
    // The meeting chooser's light bar takes the status bar's dark text.
    EXPECT_EQ(FeatureRoutes::meetingChooser()->dress(), (ui::ScreenDress{false, ui::StatusBarStyle::Default, false}));
}

// A user's page opened from a screen that draws its own header (a circle's experts, a post's
// author) has its bar, so its back button; back on the circle screen the bar goes again.
TEST_F(FeatureRoutesTest, AUserPagePushedOverAScreenWithoutTheBarShowsItsBar) {
    // A screen dressed as the circles' screens are.
    auto below = ui::make<ui::ViewController>();
    below->setDress(kOwnHeader);
    auto nav = showInNavigation(below);
    ASSERT_TRUE(nav->isNavigationBarHidden());
    ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::Default);

    auto page = FeatureRoutes::userPage(FeatureRoutes::UserPageIds::ofRole(Value("u1"), 1));
    nav->pushViewController(page, true);
    settle();
    EXPECT_FALSE(nav->isNavigationBarHidden());
    EXPECT_EQ(ui::Application::shared().statusBarStyle(), ui::StatusBarStyle::LightContent);
    EXPECT_EQ(page->view()->frame().y(), 64) << "the page starts below the bar";

    // Its back button is the bar's left item.
    auto back = page->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(back && back->itemView() && back->itemView()->window());
    ui::test::tapBarButtonItem(back);
    settle();
    EXPECT_EQ(nav->topViewController(), below);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    EXPECT_EQ(below->view()->frame(), nav->view()->bounds());
}

// The meeting chooser, presented over the campus feed in its own navigation controller,
// shows the status bar's dark text over its light bar; leaving it gives the feed its light
// text back.
TEST_F(FeatureRoutesTest, TheMeetingChooserPresentedAndCancelledSwapsTheStatusBar) {
    // A screen dressed as the feed is.
    auto feed = ui::make<ui::ViewController>();
    feed->setDress({std::nullopt, ui::StatusBarStyle::LightContent, std::nullopt});
    auto nav = showInNavigation(feed);
    auto& application = ui::Application::shared();
    ASSERT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);

    auto chooser = FeatureRoutes::meetingChooser();
    nav->presentViewController(ui::make<QVNavigationController>(chooser), true);
    settle();
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::Default);
    EXPECT_FALSE(chooser->navigationController()->isNavigationBarHidden());

    auto cancel = chooser->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(cancel);
    ui::test::tapBarButtonItem(cancel);
    settle();
    EXPECT_FALSE(nav->presentedViewController());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
}

// A screen presented in its own navigation controller (a push or a wake-up address) puts on
// its dress as the root; one without a dress leaves the bar alone.
TEST_F(FeatureRoutesTest, ARouteScreenAsARootPutsOnItsDress) {
    auto post = FeatureRoutes::circlePost("p1", Value());
    auto nav = ui::make<QVNavigationController>(post);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    auto plain = ui::make<QVNavigationController>(ui::make<ui::ViewController>());
    EXPECT_FALSE(plain->isNavigationBarHidden());
}

}  // namespace
