// The app delegate: the launch through the platform application (the launch steps once,
// the window around the root navigation controller, what each activation does, the device
// token's text, the network warning at launch), and its named operations over what the
// lower layers own: its window is the one the platform application hands the kit, its
// current user is the session store's, its share view delegate is sharing's one instance.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/Config.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/test/BundleAccess.h"
#include "foundation/test/SharedInstances.h"
#include "services/AnalyticsReporter.h"
#include "services/PushService.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "services/StoreVersionChecker.h"
#include "services/WiFiBox.h"
#include "sharing/AGViewDelegate.h"
#include "shell/GGAppDelegate.h"
#include "tests/shell/LaunchFixture.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "ui/Window.h"
#include "widgets/ModalPopup.h"
#include "widgets/ProgressPrompt.h"

namespace {

using foundation::Value;
using services::PushService;

// Adds to the launch fixture a way to swap the bundle's identity, on which the version check and
// the device token's suffix depend.
class GGAppDelegateTest : public tolvane::test::LaunchTest {
  protected:
    // Runs the rest of the test as a build with this bundle identifier (nullopt: none).
    void useBundleIdentifier(const std::optional<std::string>& identifier) {
        const auto root = tempDir() / "bundle";
        std::filesystem::create_directories(root);
        // An empty dictionary stands for a build without an identifier; the key is left out
        // altogether, not set to an empty string.
        std::string info = "{}";
        if (identifier)
            info = "{\"CFBundleIdentifier\": \"" + *identifier + "\", \"CFBundleShortVersionString\": \"1.0\"}";
        foundation::writeFileAtomically(root / "Info.json", info, 0600);
        foundation::test::BundleAccess::setRoot(root);
    }
    // The bundle root is set through a static call and outlasts the fixture, so it is put back
    // here. Otherwise later tests would go on reading this test's Info.json.
    ~GGAppDelegateTest() override { foundation::test::BundleAccess::setRoot({}); }
};

// Walks through what one launch leaves behind in each shared service, then repeats the triggers to
// show that the setup runs once.
TEST_F(GGAppDelegateTest, TheLaunchSetsUpThePlatformOnceAndShowsTheRootScreen) {
    launch();
    auto app = GGAppDelegate::sharedDelegate();
    auto launchObject = ZJLaunchProgress::sharedInstance();
    ASSERT_TRUE(launchObject->isSetUp());
    // Fatal because the following checks dereference the window.
    ASSERT_NE(app->window(), nullptr);
    EXPECT_EQ(ui::Application::shared().keyWindow(), app->window());
    EXPECT_EQ(app->window()->frame(), ui::Screen::main().bounds());
    EXPECT_EQ(app->window()->rootViewController(), launchObject->zjIntroNavigationController());
    EXPECT_EQ(launchObject->zjIntroNavigationController()->viewControllers().front(),
              launchObject->zjIntroViewController());
    EXPECT_NE(launchObject->myDatabase, nullptr);

    auto& application = ui::Application::shared();
    EXPECT_FALSE(application.isStatusBarHidden());
    EXPECT_EQ(application.statusBarStyle(), ui::StatusBarStyle::LightContent);

    const auto& analytics = services::AnalyticsReporter::shared();
    EXPECT_TRUE(analytics.startedWithKey(foundation::Config::analyticsKey()));
    EXPECT_EQ(analytics.reportPolicy(), 1);
    EXPECT_EQ(analytics.channel(), "elseiOS");
    EXPECT_EQ(analytics.appVersion(), foundation::Bundle::shortVersion());

    auto popup = widgets::ModalPopup::sharedInstance();
    EXPECT_EQ(popup->modalBackgroundColor(), ui::Color::clear());
    EXPECT_FALSE(popup->showCloseButton());
    EXPECT_FALSE(popup->shouldRotate());

    namespace Net = services::ShareNetwork;
    const auto& kit = services::SharingKit::shared();
    EXPECT_TRUE(kit.registeredWithKey(foundation::Config::sharingKitKey()));
    // Compared as a vector, so the order of connection counts as well as the set of networks.
    EXPECT_EQ(kit.connectedNetworks(),
              (std::vector<int>{Net::SinaWeibo, Net::QQ, Net::WeChatTimeline, Net::WeChatSession, Net::TencentWeibo}));
    EXPECT_EQ(kit.connection(Net::TencentWeibo)->redirectUri, foundation::Config::redirectUrl());

    const auto& box = services::WiFiBox::shared();
    EXPECT_EQ(box.startCount(), 1);
    EXPECT_EQ(box.source(), "box");
    EXPECT_EQ(box.delegate(), launchObject);

    // A URL opened later, or the steps asked for again, build nothing new.
    const auto window = app->window();
    const auto root = launchObject->zjIntroViewController();
    // The false result says that the delegate did not take the URL. It matters here because
    // opening a URL also leads to the setup steps, which must notice that they have already run.
    EXPECT_EQ(application.deliverOpenURL("tolvane://open?type=1", "other.app"), false);
    launchObject->setUpAction();
    // The same window and root object as before, and a start count still at 1, show that neither
    // call built anything a second time.
    EXPECT_EQ(app->window(), window);
    EXPECT_EQ(launchObject->zjIntroViewController(), root);
    EXPECT_EQ(box.startCount(), 1);
}

TEST_F(GGAppDelegateTest, AURLBeforeTheLaunchBuildsTheWindowOnce) {
    auto& application = ui::Application::shared();
    // launch() has not run yet, so the delegate is installed by hand; otherwise the URL would have
    // nobody to go to.
    application.setDelegate(GGAppDelegate::sharedDelegate());
    EXPECT_EQ(application.deliverOpenURL("tolvane://open?type=1", "other.app"), false);
    const auto window = GGAppDelegate::sharedDelegate()->window();
    ASSERT_NE(window, nullptr);
    // The launch now finds the setup done by the URL and must keep that window. A second one would
    // replace the screen the user already sees.
    launch();
    EXPECT_EQ(GGAppDelegate::sharedDelegate()->window(), window);
    EXPECT_EQ(services::WiFiBox::shared().startCount(), 1);
}

TEST_F(GGAppDelegateTest, EachActivationClearsTheBadgeChecksTheVersionAndAsksForPushesUntilATokenCame) {
    auto& application = ui::Application::shared();
    auto& push = PushService::shared();
    // Set before the launch, so that the zero below is the work of the first activation and not
    // just the starting value.
    application.setApplicationIconBadgeNumber(4);
    launch();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    EXPECT_EQ(push.registrationCount(), 1);
    // A store build: the store's checker looks, the server is not asked.
    const auto& checker = services::StoreVersionChecker::shared();
    EXPECT_EQ(checker.applicationBundleId(), foundation::Config::appStoreBundleId());
    EXPECT_TRUE(checker.checkAtLaunch());
    EXPECT_EQ(checker.checkCount(), 1);

    application.resignActive();
    application.setApplicationIconBadgeNumber(2);
    application.becomeActive();
    EXPECT_EQ(application.applicationIconBadgeNumber(), 0);
    // No token has arrived yet, so the second activation asks again and the count goes from 1 to
    // 2.
    EXPECT_EQ(push.registrationCount(), 2);

    // From here on a token is known. The next activation must leave the count at 2.
    application.deliverDeviceToken({0x01, 0x02});
    application.resignActive();
    application.becomeActive();
    EXPECT_EQ(push.registrationCount(), 2);
    // Lets requests already under way come in first; an empty list checked too early would prove
    // nothing.
    awaitReplies();
    EXPECT_TRUE(server.requestsTo("/upgrade/check.do").empty());
}

TEST_F(GGAppDelegateTest, AnInHouseBuildAsksTheServerAtEachActivation) {
    // Must come before launch(), because the first activation already chooses between the store's
    // checker and the server by the bundle identifier.
    useBundleIdentifier("com.tolvane.inhouse");
    launch();
    // The counts are running totals: one request from the launch itself, a second after the app
    // has gone inactive and active again.
    ASSERT_TRUE(awaitRequests("/upgrade/check.do", 1));
    ui::Application::shared().resignActive();
    ui::Application::shared().becomeActive();
    ASSERT_TRUE(awaitRequests("/upgrade/check.do", 2));
    EXPECT_EQ(services::StoreVersionChecker::shared().checkCount(), 0);
}

// Follows a token from delivery to its two forms: the plain hex text in the user defaults, and the
// text sent, which adds "&&" and a digit for the kind of build.
TEST_F(GGAppDelegateTest, TheDeviceTokenText) {
    struct Case {
        foundation::Bytes token;
        std::optional<std::string> bundle;
        std::string stored;  // "" : nothing stored
        std::string sent;
        bool available;
    };
    foundation::Bytes full(32);
    // Gives 32 different bytes from 0x07 (i = 0) through 0x0f (i = 1) to 0xff (i = 31, 31 * 8 + 7
    // = 255), so none overflows, and a swapped or dropped byte would change the text.
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<std::uint8_t>(i * 8 + 7);
    const std::string fullText = "070f171f272f373f474f575f676f777f878f979fa7afb7bfc7cfd7dfe7eff7ff";
    // The suffix is 1 for "cn.tolvane.client" and 2 for the other identifiers and for none. The
    // bytes 00 ff must give "00ff", with leading zeros kept. An empty token stores nothing and
    // counts as unavailable, yet the sent text still carries its suffix.
    const Case cases[] = {
        {full, "cn.tolvane.client", fullText, fullText + "&&1", true},
        {full, "com.tolvane.inhouse", fullText, fullText + "&&2", true},
        {{0x00, 0xff}, std::nullopt, "00ff", "00ff&&2", true},
        {{}, "cn.tolvane.client", "", "&&1", false},
        {{}, "tolvane.cn", "", "&&2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle.value_or("no identifier") + " " + c.stored);
        // Removes the text stored by the case before, which would otherwise make the empty-token
        // cases find a value where none is expected.
        foundation::UserDefaults::standard().removeObject(SessionStore::kDeviceTokenKey);
        useBundleIdentifier(c.bundle);
        bool refreshed = false;
        auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            NOTI_REFRESH_USER_INFO, [&](const foundation::Notification&) { refreshed = true; });
        ui::Application::shared().setDelegate(GGAppDelegate::sharedDelegate());
        ui::Application::shared().deliverDeviceToken(c.token);
        // The refresh notification is expected for an empty token too, not just for a usable one.
        EXPECT_TRUE(refreshed);
        EXPECT_EQ(foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey),
                  c.stored.empty() ? Value() : Value(c.stored));
        EXPECT_EQ(ZJLaunchProgress::isDeviceTokenAvaliable(), c.available);
        EXPECT_EQ(ZJLaunchProgress::deviceToken(), c.sent);
    }
}

TEST_F(GGAppDelegateTest, NoNetworkAtLaunchWarnsOnlyWithoutARegisteredUser) {
    struct Case {
        bool reachable;
        Value user;
        bool warned;
    };
    // What counts is the registration flag, not the presence of a user: a stored user with
    // "isRegist" of "0" is warned like nobody at all. With a network there is no warning, even
    // without a user.
    const Case cases[] = {
        {true, Value(), false},
        {false, Value(), true},
        {false, Value{{"uId", "u1"}, {"isRegist", "0"}}, true},
        {false, Value{{"uId", "u1"}, {"isRegist", "1"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user.description() + (c.reachable ? " online" : " offline"));
        setNetworkReachable(c.reachable);
        if (c.user.isNil()) {
            foundation::UserDefaults::standard().removeObject(SessionStore::kCurrentUserKey);
        } else {
            SessionStore::setStoredUser(c.user);
        }
        // The prompt log grows across the cases, so a warning is recognised by the log getting
        // longer, not by its being non-empty.
        const auto before = widgets::ProgressPrompt::appPromptLog().size();
        GGAppDelegate::sharedDelegate()->checkNetConnected();
        const auto* last = widgets::ProgressPrompt::lastAppPrompt();
        const bool warned = widgets::ProgressPrompt::appPromptLog().size() > before;
        EXPECT_EQ(warned, c.warned);
        // Without a new entry, `last` could be null or belong to an earlier case, so it is read
        // just when this case has warned.
        if (warned) {
            EXPECT_EQ(last->kind, widgets::AppPromptKind::Warning);
            EXPECT_EQ(last->text, "网络环境不给力，检查下您的网络吧");
        }
    }
}

TEST_F(GGAppDelegateTest, ItIsTheApplicationsDelegateSoItsWindowIsTheOneBelowTheShellFinds) {
    auto& application = ui::Application::shared();
    auto app = GGAppDelegate::sharedDelegate();
    // No launch has run: obtaining the shared delegate is enough to install it as the
    // application's delegate.
    EXPECT_EQ(application.delegate(), app);
    EXPECT_EQ(application.delegateWindow(), nullptr);

    auto window = ui::make<ui::Window>(ui::Screen::main().bounds());
    app->setWindow(window);
    EXPECT_EQ(application.delegateWindow(), window);

    // After the shared reset the next delegate is installed in its turn.
    foundation::test::SharedInstances::reset();
    EXPECT_EQ(application.delegate(), nullptr);
    auto fresh = GGAppDelegate::sharedDelegate();
    // `app` still holds the old delegate, so its address cannot be reused and the comparison
    // really tells the two objects apart.
    EXPECT_NE(fresh, app);
    EXPECT_EQ(application.delegate(), fresh);
    // The window was set on the old delegate and does not carry over to the new one.
    EXPECT_EQ(application.delegateWindow(), nullptr);
}

TEST_F(GGAppDelegateTest, TheCurrentUserAndTheShareViewDelegateAreTheLowerLayersOwn) {
    auto app = GGAppDelegate::sharedDelegate();
    auto user = GGUserItem::createByParamters(Value{{"uId", "u3"}});
    app->setCurrentUser(user);
    EXPECT_EQ(SessionStore::currentUser(), user);  // nothing stored: the user held
    // Cleared through the store and read through the delegate, the reverse of the step above, so a
    // separate copy in either would show.
    SessionStore::setCurrentUser(nullptr);
    EXPECT_EQ(app->currentUser(), nullptr);

    // A stored user is picked up by both ways of asking without setCurrentUser() being called.
    SessionStore::setStoredUser(Value{{"uId", "u4"}});
    EXPECT_EQ(app->currentUser()->userId, Value("u4"));
    EXPECT_EQ(SessionStore::currentUser()->userId, Value("u4"));

    auto viewDelegate = app->agViewDelegte();
    ASSERT_NE(viewDelegate, nullptr);
    EXPECT_EQ(viewDelegate, AGViewDelegate::sharedInstance());
    EXPECT_EQ(app->agViewDelegte(), viewDelegate);
}

}  // namespace
