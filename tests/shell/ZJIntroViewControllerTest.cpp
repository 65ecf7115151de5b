// The root screen as the app starts: what a stored session leads to (the landing view or
// the tabs after a silent sign-in), logout, the me tab's badge from the three unread
// counts, the tab bar's hiding, the in-house version check and a device token that
// arrives while signed in.

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "campus/GGCircleViewController.h"
#include "circles/GGGroupMainView.h"
#include "circles/GGGroupMainViewController.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "kit/GGLoadingView.h"
#include "me/GGMyViewController.h"
#include "services/PushService.h"
#include "shell/ZJIntroMainView.h"
#include "shell/ZJLoginViewController.h"
#include "shell/ZJRegisteringViewController.h"
#include "tests/shell/LaunchFixture.h"
#include "tests/support/HostileReplies.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/TabBar.h"
#include "ui/TabBarItem.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Value;
using tolvane::test::StubReply;

// Collects the notifications of one name.
struct IntroHeard {
    // The callback captures this, so an IntroHeard has to stay where it was built; a copy or a
    // move would leave the observer writing into the old object. It hears only what is posted
    // after its construction, which is why the tests create it just before the step they watch.
    explicit IntroHeard(const char* name)
        : token(foundation::NotificationCenter::defaultCenter().addObserver(
              name, [this](const foundation::Notification& note) { objects.push_back(note.object); })) {}
    std::vector<Value> objects;
    // Declared after objects so that the list exists before the observer is registered and is
    // still there when the token is destroyed.
    foundation::ObserverToken token;
};

class ZJIntroViewControllerTest : public tolvane::test::LaunchTest {
  protected:
    // Tab 0 is the campus, 1 the circles and 2 the me tab. The index is not checked, and the cast
    // gives null if the tab holds some other kind of controller.
    std::shared_ptr<QVNavigationController> tab(std::size_t index) const {
        return std::dynamic_pointer_cast<QVNavigationController>(root()->tabbarController()->viewControllers()[index]);
    }
    // Takes the bottom of the tab's stack, so the me screen is found even while another screen is
    // pushed over it.
    std::shared_ptr<GGMyViewController> meScreen() const {
        return std::dynamic_pointer_cast<GGMyViewController>(tab(2)->viewControllers().front());
    }
    // The me-tab badge as the user sees it: nullopt when hidden or empty, "dot" for the
    // plain dot, else its number.
    std::optional<std::string> badge() const {
        auto view = root()->myBadgeView();
        if (view->isHidden() || !view->value() || view->value()->empty()) return std::nullopt;
        // A value of "0" is how the plain dot is told from a number, so a count of zero can never
        // be read back from here as "0".
        return view->value() == "0" ? std::string("dot") : *view->value();
    }
};

// A stored registered user with or without a stored device token.
struct SilentSignIn {
    std::optional<std::string> token;        // stored, as hex text
    std::optional<std::string> deviceToken;  // what myInfo.do sends; nullopt: no parameters
};

// Lets a failing case print its token instead of raw bytes. GoogleTest finds it by
// argument-dependent lookup, so it must stay in the namespace of SilentSignIn.
void PrintTo(const SilentSignIn& c, std::ostream* os) { *os << c.token.value_or("no token"); }

class SilentSignInTest : public ZJIntroViewControllerTest, public ::testing::WithParamInterface<SilentSignIn> {};

TEST_P(SilentSignInTest, TheTabsShowAtOnceAndTheUserIsFetchedAgain) {
    const auto& c = GetParam();
    // The session, the token and the observer are all in place before launch(), because the launch
    // itself acts on what is stored.
    storeSession(registeredUser());
    if (c.token) foundation::UserDefaults::standard().setObject(SessionStore::kDeviceTokenKey, *c.token);
    IntroHeard reloaded(NOII_RELOAD_USER_INFO);
    launch();

    // The tabs are there before the server answers, on the circles tab.
    ASSERT_TRUE(tabsShown());
    EXPECT_EQ(root()->tabbarController()->selectedIndex(), 1u);
    EXPECT_EQ(ui::test::visibleNavigationController(), tab(1));

    ASSERT_TRUE(awaitRequests("/user/myInfo.do", 1));
    const auto myInfo = server.requestsTo("/user/myInfo.do");
    ASSERT_EQ(myInfo.size(), 1u);
    // With "ab01" stored the query carries deviceToken=ab01&&1 and source=1. With nothing stored
    // both are absent and the address has no query at all, which hasQuery tells apart from empty
    // parameters.
    EXPECT_EQ(myInfo[0].queryValue("deviceToken"), c.deviceToken);
    EXPECT_EQ(myInfo[0].queryValue("source"), c.deviceToken ? std::optional<std::string>("1") : std::nullopt);
    EXPECT_EQ(myInfo[0].hasQuery, c.deviceToken.has_value());
    // The request goes out with the token of the stored session; token-2 takes its place once the
    // reply has been stored, as the last check shows.
    EXPECT_EQ(myInfo[0].header("accessToken"), "token-1");
    // The reply's user and token are the session now.
    EXPECT_EQ(reloaded.objects.size(), 1u);
    EXPECT_EQ(SessionStore::storedUser()["nickName"], Value("林老师"));
    EXPECT_EQ(SessionStore::accessToken(), "token-2");
}

INSTANTIATE_TEST_SUITE_P(Tokens, SilentSignInTest,
                         ::testing::Values(SilentSignIn{std::nullopt, std::nullopt}, SilentSignIn{"ab01", "ab01&&1"}),
                         [](const auto& info) { return info.param.token ? "WithAToken" : "WithoutAToken"; });

// What is stored when the app starts without a registered user.
std::string storedName(const ::testing::TestParamInfo<Value>& info) {
    // The names go by position, so they must keep the order of the values in the instantiation
    // below: index 1 is the user with isRegist "0". A value added there without a name here would
    // read past the end of the array.
    static const char* const names[] = {"Nobody", "RegistZero", "RegistFalse", "RegistMissing"};
    return names[info.index];
}

class NoRegisteredUserTest : public ZJIntroViewControllerTest, public ::testing::WithParamInterface<Value> {};

TEST_P(NoRegisteredUserTest, TheRootScreenStaysOnTopAndNothingIsSent) {
    // A nil parameter stands for a start with nothing stored, so storeSession is left out
    // altogether.
    if (!GetParam().isNil()) storeSession(GetParam());
    launch();
    // The checks below look for requests that must not come, so the app first gets the time to
    // send them; checked straight after launch() they would pass too early.
    awaitReplies();
    EXPECT_EQ(rootNavigation()->topViewController(), root());
    EXPECT_TRUE(server.requestsTo("/user/myInfo.do").empty());
    EXPECT_TRUE(server.requestsTo("/message/unreads.do").empty());
}

INSTANTIATE_TEST_SUITE_P(Stored, NoRegisteredUserTest,
                         ::testing::Values(Value(), Value{{"uId", "u2"}, {"isRegist", "0"}},
                                           Value{{"uId", "u2"}, {"isRegist", "false"}}, Value{{"uId", "u2"}}),
                         storedName);

TEST_F(ZJIntroViewControllerTest, AFirstLaunchShowsTheLandingViewWhoseLoginLeadsToTheTabs) {
    launch();
    auto landing = root()->introMainView();
    ASSERT_NE(landing, nullptr);
    EXPECT_EQ(rootNavigation()->topViewController(), root());
    EXPECT_EQ(landing->superview().get(), root()->view().get());
    EXPECT_EQ(landing->frame(), root()->view()->bounds());
    // The channel type decides which buttons show: Other offers sign-in and registration and hides
    // the try-out button, while Experience, in the update test below, does the reverse.
    EXPECT_EQ(landing->channelType(), ZJIntroMainView::kChannelTypeOther);
    EXPECT_FALSE(landing->zjLoginButton()->isHidden());
    EXPECT_FALSE(landing->zjRegisterButton()->isHidden());
    EXPECT_FALSE(landing->zezLoginButton()->isHidden());
    EXPECT_TRUE(landing->zjVersionTasteButton()->isHidden());

    // The platform's sign-in does not lead anywhere yet.
    ui::test::tap(landing->zezLoginButton());
    settle();
    EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);

    // Registration comes in a navigation controller of its own, for the role tapped.
    for (bool isTeacher : {true, false}) {
        // Calls the landing view's callback directly, so that one loop covers both roles: true
        // must give role 1 and false role 0.
        root()->introMainViewDidClickRegisterIsTeacher(isTeacher);
        settle();
        auto nav = std::dynamic_pointer_cast<QVNavigationController>(rootNavigation()->presentedViewController());
        ASSERT_NE(nav, nullptr);
        auto registering = std::dynamic_pointer_cast<ZJRegisteringViewController>(nav->topViewController());
        ASSERT_NE(registering, nullptr);
        EXPECT_EQ(registering->role(), isTeacher ? 1 : 0);
        // Going back has to dismiss the registration's navigation controller, or the second round
        // would find the first one still presented and check the wrong screen.
        registering->didBackAction();
        settle();
        EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);
    }

    ui::test::tap(landing->zjLoginButton());
    settle();
    auto presented = std::dynamic_pointer_cast<QVNavigationController>(rootNavigation()->presentedViewController());
    ASSERT_NE(presented, nullptr);
    auto login = std::dynamic_pointer_cast<ZJLoginViewController>(presented->topViewController());
    ASSERT_NE(login, nullptr);

    // A registered user signs in: the login goes, the tabs come.
    server.on("POST", "/user/login.do", StubReply::json(userReply(registeredUser())));
    ASSERT_TRUE(ui::test::typeText(*login->accountTextField()->textField(), "13812345678"));
    ASSERT_TRUE(ui::test::typeText(*login->secretTextField()->textField(), "abc123"));
    ui::test::tap(login->loginBtn());
    ASSERT_TRUE(awaitRequests("/user/login.do", 1));
    settle();
    EXPECT_EQ(rootNavigation()->presentedViewController(), nullptr);
    EXPECT_TRUE(tabsShown());
    EXPECT_EQ(root()->tabbarController()->selectedIndex(), 1u);
    // Entering the tabs by hand asks for the unread counts too, just as a silent sign-in does.
    EXPECT_TRUE(awaitRequests("/message/unreads.do", 1));
}

TEST_F(ZJIntroViewControllerTest, AfterAnUpdateARegisteredUserEntersThroughTheTryOutButtonOnce) {
    storeSession(registeredUser());
    // Apart from this key the set-up is that of the silent sign-in without a device token, where
    // the tabs show at once. The stored "0.9" is what keeps a registered user on the landing view
    // here.
    foundation::UserDefaults::standard().setObject(SessionStore::kNewVersionTasteKey, "0.9");
    launch();
    auto landing = root()->introMainView();
    EXPECT_EQ(rootNavigation()->topViewController(), root());
    EXPECT_EQ(landing->channelType(), ZJIntroMainView::kChannelTypeExperience);
    EXPECT_FALSE(landing->zjVersionTasteButton()->isHidden());
    EXPECT_TRUE(landing->zjLoginButton()->isHidden());
    // Waits before looking for the absence of a request: the user must not be fetched until the
    // try-out button is tapped.
    awaitReplies();
    EXPECT_TRUE(server.requestsTo("/user/myInfo.do").empty());

    ui::test::tap(landing->zjVersionTasteButton());
    settle();
    EXPECT_TRUE(tabsShown());
    EXPECT_TRUE(awaitRequests("/user/myInfo.do", 1));

    // The next appearance (after logout and a new sign-in, or the next start) goes
    // straight to the tabs.
    rootNavigation()->popToRootViewController(false);
    settle();
    EXPECT_TRUE(tabsShown());
}

TEST_F(ZJIntroViewControllerTest, ASecondSignInWhileTheTabsShowDoesNotPushThemAgain) {
    storeSession(registeredUser());
    launch();
    ASSERT_TRUE(tabsShown());
    // Posts the sign-in notification by hand while the tabs are already on the stack.
    foundation::NotificationCenter::defaultCenter().post(NOTI_LOGIN_SUCCESS);
    settle();
    // Two controllers are the root screen and the tabs; a second push would make it three, and
    // tabsShown() alone might not notice.
    EXPECT_EQ(rootNavigation()->viewControllers().size(), 2u);
    EXPECT_TRUE(tabsShown());
}

TEST_F(ZJIntroViewControllerTest, LogoutTakesEveryTabBackAndShowsTheRootScreen) {
    storeSession(registeredUser());
    // Stored so that the token check at the end means something: with no token to begin with it
    // would hold whatever logout did.
    foundation::UserDefaults::standard().setObject(SessionStore::kDeviceTokenKey, "ab01");
    launch();
    ASSERT_TRUE(tabsShown());
    awaitReplies();

    // One tab gets a pushed screen and another a presented one, because logout has to undo both:
    // it pops tab 2 to its first screen and dismisses what tab 0 presents.
    push(tab(2), QVViewController::controller<QVAFViewController>());
    present(QVViewController::controller<QVAFViewController>(), tab(0));
    // Replaces the me tab's picture, as an avatar would, so that the return of the default
    // pictures can be seen.
    tab(2)->tabBarItem()->setImage(ui::Image::filled({30, 30}, ui::Color::red(), 2));
    // The push service is shared, so the test compares with the count taken before logout and not
    // with a fixed number.
    const auto unregistrations = services::PushService::shared().unregistrationCount();

    SessionStore::logout();
    settle();

    EXPECT_EQ(rootNavigation()->topViewController(), root());
    EXPECT_EQ(tab(2)->viewControllers().size(), 1u);
    EXPECT_EQ(tab(0)->presentedViewController(), nullptr);
    // Builds the expected picture with the AlwaysOriginal mode, since the reset has to restore the
    // rendering mode along with the named image.
    const auto untinted = [](const char* name) {
        return ui::Image::named(name).withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    };
    EXPECT_EQ(tab(2)->tabBarItem()->image(), untinted("tabbar_new_my_normal"));
    EXPECT_EQ(tab(2)->tabBarItem()->selectedImage(), untinted("tabbar_new_my_selected"));
    EXPECT_FALSE(ZJLaunchProgress::isDeviceTokenAvaliable());
    EXPECT_EQ(services::PushService::shared().unregistrationCount(), unregistrations + 1);
}

struct BadgeCase {
    const char* name;
    int role;
    // The names mislead a little: messageCount is the group chat count and decides only whether
    // there is a dot, unreads is the number shown on the badge, and unSignInPMCount is the
    // meetings still to be signed.
    int messageCount, unreads, unSignInPMCount;
    std::optional<std::string> badge;
    // False for role 1, the teacher, for whom the meeting request is not sent.
    bool meetingAsked;
};

void PrintTo(const BadgeCase& c, std::ostream* os) { *os << c.name; }

class BadgeTest : public ZJIntroViewControllerTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(BadgeTest, TheMeTabBadgeFollowsTheThreeCounts) {
    const auto& c = GetParam();
    // Unread messages come first and show their number; without them a waiting group chat or
    // meeting gives the dot; with none of the three the badge is hidden. So 5, 7 and 1 give "7",
    // while 2, 0 and 0 give "dot".
    answerCounts(c.messageCount, c.unreads, c.unSignInPMCount);
    // The reply's user replaces the stored one during the launch, so both get the same role;
    // otherwise the role could change in the middle of the case.
    server.on("GET", "/user/myInfo.do", StubReply::json(userReply(registeredUser(c.role))));
    storeSession(registeredUser(c.role));
    IntroHeard messages(NOTI_RECIVE_NEW_MESSAGE);
    launch();
    ASSERT_TRUE(awaitRequests("/message/unreads.do", 1));
    // The three counts come in replies of their own, so the badge is final only after all of them
    // have been handled.
    awaitReplies();

    EXPECT_EQ(badge(), c.badge);
    const auto meetings = server.requestsTo("/contacts/user/get.do");
    ASSERT_EQ(meetings.size(), c.meetingAsked ? 1u : 0u);
    if (c.meetingAsked) {
        EXPECT_EQ(meetings[0].queryValue("uId"), "u1");
    }
    EXPECT_EQ(server.requestsTo("/message/unreads.do")[0].queryValue("type"), "0");
    EXPECT_EQ(server.requestsTo("/groupChat/count.do")[0].hasQuery, false);
    ASSERT_FALSE(messages.objects.empty());
    // Looks at the last notification because the launch may post more than one; its object is the
    // unread message count, without the group chats or meetings.
    EXPECT_EQ(messages.objects.back(), Value(c.unreads));
    const auto launch = launchObject();
    EXPECT_EQ(launch->getMessageCount(), c.unreads);
    EXPECT_EQ(launch->isGroupChatHasMore(), c.messageCount > 0);
    // A teacher's count stays 0 although the server would have answered 9, because the question is
    // never put.
    EXPECT_EQ(launch->getUnJoinedMeetingCount(), c.meetingAsked ? c.unSignInPMCount : 0);
    EXPECT_EQ(launch->isMeetingHasMore(), c.meetingAsked && c.unSignInPMCount > 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, BadgeTest,
                         ::testing::Values(BadgeCase{"MessagesShowTheirNumber", 0, 0, 3, 0, "3", true},
                                           BadgeCase{"AGroupChatAloneIsADot", 0, 2, 0, 0, "dot", true},
                                           BadgeCase{"AMeetingToSignIsADot", 0, 0, 0, 4, "dot", true},
                                           BadgeCase{"MessagesWinOverTheDot", 0, 5, 7, 1, "7", true},
                                           BadgeCase{"NothingWaitingShowsNothing", 0, 0, 0, 0, std::nullopt, true},
                                           BadgeCase{"ATeacherIsNotAskedForMeetings", 1, 0, 0, 9, std::nullopt, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZJIntroViewControllerTest, ReadMessagesLeaveTheDotOfAWaitingGroupChatAndNoCount) {
    // Two group chats, three messages and no meeting: the badge starts as "3" with a dot waiting
    // beneath it.
    answerCounts(2, 3, 0);
    storeSession(registeredUser());
    launch();
    ASSERT_TRUE(awaitRequests("/contacts/user/get.do", 1));
    awaitReplies();
    ASSERT_EQ(badge(), "3");
    // The me tab loads when first shown, and asks for the counts again.
    ASSERT_TRUE(ui::test::tapTab(2));
    // The total is counted from the launch, so 2 means one further round of questions after the
    // tap.
    ASSERT_TRUE(awaitRequests("/contacts/user/get.do", 2));
    awaitReplies();
    ASSERT_EQ(meScreen()->newMessageCount(), 3);

    // Created only after the second round of replies is in. Any earlier, and the notifications of
    // that round would be counted with the single one expected from didReadMessage().
    IntroHeard messages(NOTI_RECIVE_NEW_MESSAGE);
    // Clears the messages only. The two group chats still wait, so the badge falls from "3" to the
    // dot and goes away when they are read as well.
    launchObject()->didReadMessage();
    settle();
    EXPECT_EQ(badge(), "dot");
    ASSERT_EQ(messages.objects.size(), 1u);
    EXPECT_EQ(messages.objects[0], Value(0));
    EXPECT_EQ(meScreen()->newMessageCount(), 0);
    EXPECT_EQ(launchObject()->getMessageCount(), 0);

    launchObject()->didReadGroupChat();
    settle();
    EXPECT_EQ(badge(), std::nullopt);
}

TEST_F(ZJIntroViewControllerTest, TheTabBarHidesOnceAndAnyTabBringsItBack) {
    storeSession(registeredUser());
    launch();
    // The two blocks add different amounts, so the sum tells which of them ran: 1 is the first
    // alone, 10 the second alone and 11 both. A request to hide a bar already hidden must drop its
    // block.
    int ran = 0;
    launchObject()->hideTabbarCompletion([&] { ++ran; });
    settle();
    launchObject()->hideTabbarCompletion([&] { ran += 10; });
    settle();
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(launchObject()->isTabbarHidden());

    // A hidden bar cannot be touched; the tap as the bar reports it.
    root()->tabbarController()->userSelectedIndex(0);
    settle();
    EXPECT_FALSE(launchObject()->isTabbarHidden());
    EXPECT_EQ(root()->tabbarController()->selectedIndex(), 0u);
}

// A tab tapped puts on the dress of the screen it shows: a status bar changed meanwhile (a
// picker's end leaves the default style) comes back as that screen wears it.
TEST_F(ZJIntroViewControllerTest, ATabTappedPutsItsScreensDressOn) {
    storeSession(registeredUser());
    launch();
    auto& application = ui::Application::shared();
    // The app starts on tab 1, so going to 2 and then back to 1 makes each tap a real change of
    // tab.
    for (std::size_t index : {2u, 1u}) {
        SCOPED_TRACE(index);
        // Spoiled again in each round, because the first tap has already put the status bar right
        // and would hide a second tap that did nothing.
        application.setStatusBarStyle(ui::StatusBarStyle::Default);
        application.setStatusBarHidden(true);
        ASSERT_TRUE(ui::test::tapTab(index));
        settle();
        const auto& shown = tab(index)->topViewController()->dress();
        ASSERT_TRUE(shown.statusBarStyle);
        EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);
        EXPECT_FALSE(application.isStatusBarHidden());
        // A dress that says nothing about the navigation bar counts as showing it.
        EXPECT_EQ(tab(index)->isNavigationBarHidden(), shown.navigationBarHidden.value_or(false));
    }
}

TEST_F(ZJIntroViewControllerTest, ADeviceTokenAfterSignInRefreshesTheUserThenTheAvatar) {
    storeSession(registeredUser());
    launch();
    // Waits for the fetch made at launch, so that the second request can only be the one the
    // device token causes.
    ASSERT_TRUE(awaitRequests("/user/myInfo.do", 1));
    IntroHeard images(NOTI_RECIVE_NEW_IMAGE);

    // Each byte becomes two lower-case hex digits with its leading zero kept: 0f, a0 and 33 give
    // "0fa033", where unpadded digits would give "fa033". The next line reads the stored text at
    // once, so it has to be written during the delivery.
    ui::Application::shared().deliverDeviceToken({0x0f, 0xa0, 0x33});
    EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey), Value("0fa033"));
    ASSERT_TRUE(awaitRequests("/user/myInfo.do", 2));
    const auto myInfo = server.requestsTo("/user/myInfo.do");
    ASSERT_EQ(myInfo.size(), 2u);
    EXPECT_EQ(myInfo[1].queryValue("deviceToken"), "0fa033&&1");
    EXPECT_EQ(myInfo[1].queryValue("source"), "1");
    EXPECT_EQ(images.objects.size(), 1u);
}

TEST_F(ZJIntroViewControllerTest, TheSignedInUsersAvatarBecomesTheMeTabsPicture) {
    const auto bytes = ui::Image::filled({120, 120}, ui::Color::green(), 1).pngData();
    server.on("GET", "/avatar/u1.png", StubReply::text(std::string(bytes.begin(), bytes.end()), 200, "image/png"));
    Value user = registeredUser();
    // The address is added to the reply's user and not to the one stored below, so the picture has
    // to come by way of the fetched user.
    user.set("imageUrl", "avatar/u1.png");
    server.on("GET", "/user/myInfo.do", StubReply::json(userReply(user)));
    // Two unread messages, so that there is a badge for the new picture to cover if the order of
    // the views went wrong.
    answerCounts(0, 2, 0);
    storeSession(registeredUser());
    launch();
    auto item = tab(2)->tabBarItem();
    // Kept as a value, so the wait below can tell when the item's picture has been replaced.
    const ui::Image defaultImage = item->image();

    // The background queue has to be run along with the main loop, because the avatar is decoded,
    // cropped and written there before it reaches the tab.
    ASSERT_TRUE(pumpWithBackground([&] { return item->image() != defaultImage; }));
    // The picture sent is 120 pixels wide, so 60 shows that the tab got the reduced avatar and not
    // the download as it came.
    EXPECT_EQ(item->image().pixelWidth(), 60);
    EXPECT_EQ(item->image().renderingMode(), ui::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(item->selectedImage(), item->image());
    // The badge stays over the new picture.
    awaitReplies();
    // The last subview is drawn on top, so the badge must still be the last one after the tab item
    // has changed.
    EXPECT_EQ(root()->tabbarController()->tabBar()->subviews().back(), root()->myBadgeView());
}

TEST_F(ZJIntroViewControllerTest, TheInHouseVersionCheck) {
    struct Case {
        const char* name;
        Value reply;
        std::optional<bool> answer;  // nullopt: the block is not called
        std::optional<std::string> message;
        std::vector<std::string> buttons;
        std::optional<std::string> opened;  // after "立即升级"
    };
    // The address holds a question mark, an equals sign, an ampersand and a space, which would all
    // be misread if it were put into another address unescaped.
    const std::string manifest = "https://dl.tolvane.example/app.plist?v=2&k=a b";
    // The whole address is escaped as one parameter: "?v=2&k=a b" becomes "%3Fv%3D2%26k%3Da%20b".
    // With a bare "&" the manifest's address would end at v=2 and k would become a parameter of
    // the install link.
    const std::string installLink =
        "itms-services://"
        "?action=download-manifest&url=https%3A%2F%2Fdl.tolvane.example%2Fapp.plist%3Fv%3D2%26k%3Da%20b";
    // Type 0 answers false, 1 asks with a way out and 2 asks without one; any other type, or a
    // type sent as text, leaves the block uncalled. A missing address still asks but opens
    // nothing, while one that is present and not https, or not text, turns the answer into false.
    const Case cases[] = {
        {"no update", Value{{"type", 0}}, false, std::nullopt, {}, std::nullopt},
        {"optional",
         Value{{"type", 1}, {"versionDesc", "新功能"}, {"dlUrl", manifest}},
         true,
         "新功能",
         {"取消", "立即升级"},
         installLink},
        {"forced",
         Value{{"type", 2}, {"versionDesc", "必须升级"}, {"dlUrl", manifest}},
         true,
         "必须升级",
         {"立即升级"},
         installLink},
        {"no description",
         Value{{"type", 1}, {"dlUrl", manifest}},
         true,
         "为了更好的体验，请您升级Tolvane",
         {"取消", "立即升级"},
         installLink},
        {"no address", Value{{"type", 1}}, true, "为了更好的体验，请您升级Tolvane", {"取消", "立即升级"}, std::nullopt},
        {"an address in the clear is no update",
         Value{{"type", 2}, {"dlUrl", "http://dl.tolvane.example/a.plist"}},
         false,
         std::nullopt,
         {},
         std::nullopt},
        {"not an address is no update", Value{{"type", 2}, {"dlUrl", 7}}, false, std::nullopt, {}, std::nullopt},
        {"a type as text says nothing", Value{{"type", "1"}}, std::nullopt, std::nullopt, {}, std::nullopt},
        {"an unknown type says nothing", Value{{"type", 3}}, std::nullopt, std::nullopt, {}, std::nullopt},
    };
    launch();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one launch, so the earlier requests are cleared; otherwise the wait
        // would be met at once and index 0 would be the first case's request.
        server.clearRequests();
        Value reply = c.reply;
        reply.set("code", "00000");
        reply.set("desc", "");
        server.on("GET", "/upgrade/check.do", StubReply::json(reply));
        // A new optional for each case, so that nullopt after settling means this case's block was
        // not called.
        std::optional<bool> answer;
        launchObject()->enterpriseVersionCheckerComplete([&](bool update) { answer = update; });
        ASSERT_TRUE(awaitRequests("/upgrade/check.do", 1));
        settle();

        const auto request = server.requestsTo("/upgrade/check.do")[0];
        EXPECT_EQ(request.queryValue("osType"), "1");
        EXPECT_EQ(request.queryValue("channel"), "elseiOS");
        EXPECT_EQ(request.queryValue("versionCode"), "7");
        EXPECT_EQ(answer, c.answer);
        auto alert = ui::test::topAlert();
        if (!c.message) {
            EXPECT_EQ(alert, nullptr);
            continue;
        }
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title(), "版本升级");
        EXPECT_EQ(alert->message(), *c.message);
        std::vector<std::string> buttons;
        // Collected in index order, so the comparison checks the order of the buttons as well as
        // their titles.
        for (long i = 0; i < alert->numberOfButtons(); ++i) buttons.push_back(*alert->buttonTitleAtIndex(i));
        EXPECT_EQ(buttons, c.buttons);
        // The opened addresses pile up over the cases, so only the growth since this point counts.
        const auto openedBefore = ui::Application::shared().openedURLs().size();
        ASSERT_TRUE(ui::test::pressAlertButton("立即升级"));
        settle();
        // The alert has to be gone before the next round, whose topAlert() would otherwise find
        // this one.
        EXPECT_EQ(ui::test::topAlert(), nullptr);
        const auto& opened = ui::Application::shared().openedURLs();
        if (c.opened) {
            ASSERT_EQ(opened.size(), openedBefore + 1);
            EXPECT_EQ(opened.back(), *c.opened);
        } else {
            EXPECT_EQ(opened.size(), openedBefore);
        }
    }

    // A failed request answers NO.
    server.on("GET", "/upgrade/check.do", StubReply::text("", 500));
    std::optional<bool> answer;
    launchObject()->enterpriseVersionCheckerComplete([&](bool update) { answer = update; });
    EXPECT_TRUE(pump([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
}

TEST_F(ZJIntroViewControllerTest, TheTabBarWithAMessageBadge) {
    answerCounts(0, 12, 0);
    storeSession(registeredUser());
    launch();
    // Waits for the last of the counts and its reply before the picture is taken, so that a late
    // badge cannot change it from run to run.
    ASSERT_TRUE(awaitRequests("/contacts/user/get.do", 1));
    awaitReplies();
    ASSERT_EQ(badge(), "12");
    snapshot("ZJIntroViewController_tabs_badge");
}

// The app started again against a server that answers anything but what was asked: the
// circles tab and the campus tab each say their list could not be had, in the list their pull
// reaches, rather than show no circles or a blank page.
class FailingServerRestartTest : public ZJIntroViewControllerTest,
                                 public ::testing::WithParamInterface<tolvane::test::HostileReply> {};

TEST_P(FailingServerRestartTest, TheCirclesAndCampusTabsSayTheirListsCouldNotBeHad) {
    Value user = registeredUser();
    user.set("classObj",
             foundation::Array{Value{{"id", "c1"}, {"name", "初一(1)班"}, {"isActive", 1}, {"isJoined", 1}}});
    storeSession(user);
    // A copy, taken by value into the fallback too: the handler is kept by the server beyond this
    // function, where a reference to a local would dangle.
    const StubReply hostile = GetParam().reply;
    server.on("GET", "/user/myInfo.do", hostile);
    server.on("GET", "/circle/myCircleList.do", hostile);
    server.setFallback([hostile](const tolvane::test::RecordedRequest&) { return hostile; });
    launch();
    ASSERT_TRUE(tabsShown());
    ASSERT_TRUE(awaitRequests("/circle/myCircleList.do", 1));
    // Gives the tip of every loading view found in the host. If none turns up in time the list
    // comes back empty, and the comparison with the expected text fails; so does a second tip
    // beside the first.
    auto failedLoadTexts = [this](const std::shared_ptr<ui::View>& host) {
        std::vector<std::string> texts;
        // The campus reads its kept page on the background queue first.
        pumpWithBackground([&] {
            settle();
            // The condition runs many times while pumping, so each try starts afresh and does not
            // add the same tips again.
            texts.clear();
            for (const auto& p : GGLoadingView::allLoadingViewForView(host)) texts.push_back(p->showTip()->text());
            return !texts.empty();
        });
        return texts;
    };
    const std::vector<std::string> failed{"服务器君开小差了，暂时没有数据！"};
    auto circles = std::dynamic_pointer_cast<GGGroupMainViewController>(tab(1)->viewControllers().front());
    ASSERT_TRUE(circles);
    EXPECT_EQ(failedLoadTexts(circles->mainView()->qvTable()), failed);

    ASSERT_TRUE(ui::test::tapTab(0));
    // The campus list is asked for when its tab is shown, so this wait comes after the tap and not
    // after the launch.
    ASSERT_TRUE(awaitRequests("/status/list.do", 1));
    auto campus = std::dynamic_pointer_cast<GGCircleViewController>(tab(0)->viewControllers().front());
    ASSERT_TRUE(campus);
    EXPECT_EQ(failedLoadTexts(campus->view()), failed);
    // The failure belongs in the list alone: no prompt without words, or with the transport's own,
    // may come up beside it.
    EXPECT_EQ(tolvane::test::wordlessOrTransportPrompts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Replies, FailingServerRestartTest, ::testing::ValuesIn(tolvane::test::hostileReplies()),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a case
                             // name, so everything else is dropped. Two replies whose names differ
                             // only in punctuation would end up with the same name, which it
                             // refuses.
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             // A name made up of punctuation alone ends empty, which is not
                             // allowed either.
                             return name.empty() ? "EmptyObject" : name;
                         });

}  // namespace
