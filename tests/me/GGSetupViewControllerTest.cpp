// The settings: the push switch and its keeping at activation, the cache size, the version
// check's answers, and the logout with its four notifications in order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/AppDatabase.h"
#include "core/NotificationNames.h"
#include "core/TbUser.h"
#include "foundation/AppHome.h"
#include "foundation/test/BundleAccess.h"
#include "me/GGChangePassWordViewController.h"
#include "me/GGSetupViewController.h"
#include "services/FeedbackViewController.h"
#include "services/PushService.h"
#include "services/StoreVersionChecker.h"
#include "shell/GGAppDelegate.h"
#include "tests/me/MeFixture.h"
#include "ui/AlertView.h"
#include "ui/Application.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationItem.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"

namespace {

using namespace me_test;

// Signs in as user 7 and leaves the screen closed, so a test can set up the bundle or the store
// checker before it calls open().
class GGSetupViewControllerTest : public MeScreenTest {
  protected:
    GGSetupViewControllerTest() {
        // Comes first, so the tables exist before the sign-in and before the screen reads the push
        // switch.
        AppDatabase::initWithMigrations();
        signIn(R"({"uId":"7","name":"王芳","role":1,"isRegist":1})");
    }
    // The settings are pushed above a plain root controller. The cache size is filled in by
    // background work, so the wait is for its label to have text; settling alone could return
    // while it is still empty.
    void open() {
        auto root = ui::make<ui::ViewController>();
        nav = showInNavigation(root);
        setup = ui::make<GGSetupViewController>();
        push(nav, setup);
        pumpWithBackground([&] { return !setup->cacheLabel()->text().empty(); });
        settle();
    }
    // Sets the state before calling the action by hand, because the action receives the switch
    // itself as its sender and the new state has to be in place by then.
    void flip(bool on) {
        setup->notificationSwitchView()->setOn(on);
        setup->notificationSwitch(setup->notificationSwitchView().get());
    }
    std::string prompt() {
        auto p = widgets::ProgressPrompt::appPrompt();
        return p ? p->labelText() : std::string("<none>");
    }

    // Both stay null until open() has run.
    std::shared_ptr<QVNavigationController> nav;
    std::shared_ptr<GGSetupViewController> setup;
};

TEST_F(GGSetupViewControllerTest, AUserWithoutARowSeesPushOnAndTheSwitchIsKeptPerUser) {
    open();
    EXPECT_EQ(setup->navigationItem()->title(), "设置");
    EXPECT_TRUE(setup->notificationSwitchView()->isOn());
    EXPECT_EQ(setup->cacheLabel()->text(), "0.0M");
    snapshot("me_settings");

    auto& push = services::PushService::shared();
    // Taken after open(), so registrations made while signing in or opening the screen do not
    // count.
    const int before = push.registrationCount();
    flip(false);
    // The state is kept as text under the user's id: "0" for off, "1" for on.
    EXPECT_EQ(TbUser::switchStateWithUserId(Value("7")), Value("0"));
    ASSERT_FALSE(push.calls().empty());
    EXPECT_EQ(push.calls().back().kind, services::PushService::Call::Kind::Unregister);

    // Switched off stays off when the app becomes active again.
    GGAppDelegate::sharedDelegate()->applicationDidBecomeActive(ui::Application::shared());
    // An unchanged count shows that becoming active did not register the device again behind the
    // user's choice.
    EXPECT_EQ(push.registrationCount(), before);

    flip(true);
    EXPECT_EQ(TbUser::switchStateWithUserId(Value("7")), Value("1"));
    // Asks for an increase and not an exact number, so how often switching on registers is left
    // open.
    EXPECT_GT(push.registrationCount(), before);
}

// Puts three answers to the same button in turn: a server error, type 0 for up to date and type 1
// for a newer version.
TEST_F(GGSetupViewControllerTest, TheInHouseCheckSaysUpToDateOnlyWhenTheServerSaysSo) {
    // An in-house build: its bundle identifier does not begin with "cn.".
    const auto bundle = tempDir() / "bundle";
    std::filesystem::create_directories(bundle);
    foundation::writeFileAtomically(bundle / "Info.json", R"({"CFBundleIdentifier": "org.tolvane.inhouse"})", 0600);
    foundation::test::BundleAccess::setRoot(bundle);
    // Puts the bundle root back when the test ends, also when a failed ASSERT returns early.
    // Otherwise the in-house identifier would stay in force for tests that follow in the same
    // process.
    struct Restore {
        ~Restore() { foundation::test::BundleAccess::setRoot({}); }
    } restore;
    open();
    server.on("GET", "/upgrade/check.do", StubReply::text("down", 503));
    setup->checkUpdateButtonAction(nullptr);
    // The number is the total for the whole test, so it rises to 2 and 3 with the later checks.
    awaitRequests(1, nullptr);
    EXPECT_EQ(prompt(), "检查更新失败，请稍后再试");
    EXPECT_EQ(server.requestsTo("/upgrade/check.do")[0].queryValue("versionCode"), "7");

    answer("GET", "/upgrade/check.do", R"({"code":"00000","type":0})");
    setup->checkUpdateButtonAction(nullptr);
    awaitRequests(2, nullptr);
    EXPECT_EQ(prompt(), "已是最新版本");
    // Clears "已是最新版本" from the screen. If it were still up, the last expectation would fail on the
    // old prompt, whatever the third check said.
    widgets::ProgressPrompt::dismiss();
    settle();

    // Type 1 must lead to the upgrade alert.
    answer("GET", "/upgrade/check.do",
           R"({"code":"00000","type":1,"versionDesc":"新版本","dlUrl":"https://example.org/app.plist"})");
    setup->checkUpdateButtonAction(nullptr);
    awaitRequests(3, nullptr);
    auto alert = ui::test::topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "版本升级");
    EXPECT_NE(prompt(), "已是最新版本");
}

// The identifier begins with "cn.", so the check goes to the store: one request to the lookup
// address and none to the in-house one.
TEST_F(GGSetupViewControllerTest, TheStoreBuildAsksTheStoreAndHearsItsAnswer) {
    auto& checker = services::StoreVersionChecker::shared();
    checker.setLookupUrl(server.url("lookup"));
    checker.setApplicationBundleId("cn.tolvane.client");
    server.on("GET", "/lookup", StubReply::json(parseJson(R"({"resultCount":0,"results":[]})")));
    open();
    setup->checkUpdateButtonAction(nullptr);
    // Waits for the checker as well as the request, since the server counts a request before its
    // answer has been handled.
    ASSERT_TRUE(pump([&] { return server.requestCount() >= 1 && !checker.isChecking(); }));
    settle();
    EXPECT_EQ(server.requestCount("/upgrade/check.do"), 0u);
    EXPECT_EQ(server.requestCount("/lookup"), 1u);
}

// A tap on 检查更新 in a store build always ends in a word: the newest version, or that the
// check could not be made (a desktop has no store to answer).
TEST_F(GGSetupViewControllerTest, ATapOnCheckForUpdateAlwaysSaysHowItWent) {
    auto& checker = services::StoreVersionChecker::shared();
    checker.setLookupUrl(server.url("lookup"));
    checker.setApplicationBundleId("cn.tolvane.client");
    open();
    struct Case {
        const char* name;
        StubReply store;
        const char* said;
    };
    // A reply without results is treated as a failed check and gets the same words as the 404. The
    // up-to-date message needs a result, here with version "1.0".
    const Case cases[] = {
        {"no store", StubReply::text("not found", 404), "检查更新失败，请稍后再试"},
        {"not in the store", StubReply::json(parseJson(R"({"resultCount":0,"results":[]})")),
         "检查更新失败，请稍后再试"},
        {"the newest", StubReply::json(parseJson(R"({"resultCount":1,"results":[{"version":"1.0"}]})")),
         "已是最新版本"},
    };
    // Counts the finished rounds. Each wait needs one lookup more than that, so in the second
    // round the first request does not satisfy it.
    std::size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on("GET", "/lookup", c.store);
        const auto row = ui::test::findByText("检查更新");
        ASSERT_TRUE(row);
        ui::test::tap(row);
        ASSERT_TRUE(pump([&] { return server.requestCount("/lookup") > asked && !checker.isChecking(); }));
        ++asked;
        settle();
        EXPECT_EQ(prompt(), c.said);
        if (asked == 1) snapshot("me_settings_update_unchecked");
        // Moves time on before the next tap. The first two cases expect the same words, so a
        // prompt left from the first would let the second pass without saying anything.
        advance(3);
    }
}

// The logout asks for confirmation first, and the session and its token must survive a refusal.
TEST_F(GGSetupViewControllerTest, CancellingTheLogoutChangesNothing) {
    open();
    ui::test::tap(ui::test::findByText("退出登录"));
    settle();
    ASSERT_TRUE(ui::test::topAlert());
    EXPECT_EQ(ui::test::topAlert()->message(), "您确定退出？");
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    settle();
    EXPECT_TRUE(SessionStore::isSignedIn());
    EXPECT_EQ(SessionStore::accessToken(), "token-1");
}

TEST_F(GGSetupViewControllerTest, LoggingOutClearsTheSessionAndTellsTheAppInOrder) {
    open();
    // Stores "off" on purpose: a user without a row sees push on, so reading "0" at the end shows
    // that the row was kept and not merely defaulted.
    TbUser::saveSwithState(Value("0"), Value("7"));
    auto& defaults = foundation::UserDefaults::standard();
    // These keys are filled first, so finding them nil afterwards proves that the logout removed
    // them.
    defaults.setObject(SessionStore::kNewVersionTasteKey, Value("1.0"));
    defaults.setObject(SessionStore::kUserIdKey, Value("7"));
    // Declared before the tokens and so destroyed after them, because the observers write into
    // this list by reference.
    std::vector<std::string> order;
    std::vector<foundation::ObserverToken> tokens;
    for (const char* name :
         {NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH, NOTI_LOGOUT_ACTION})
        tokens.push_back(foundation::NotificationCenter::defaultCenter().addObserver(
            name, [&order, name](const foundation::Notification&) { order.push_back(name); }));

    ui::test::tap(ui::test::findByText("退出登录"));
    settle();
    ASSERT_TRUE(ui::test::pressAlertButton("退出"));
    settle();
    // Comparing whole lists fixes the order and also fails if one of the four is posted twice or
    // left out.
    EXPECT_EQ(order, (std::vector<std::string>{NOTI_RELOAD_TOPIC_LIST, NOTI_RELOAD_SCHOOL, NOTI_CIRCLE_MAINVIEW_REFRESH,
                                               NOTI_LOGOUT_ACTION}));
    EXPECT_FALSE(SessionStore::accessToken());
    EXPECT_TRUE(defaults.objectForKey(SessionStore::kCurrentUserKey).isNil());
    EXPECT_TRUE(defaults.objectForKey(SessionStore::kUserIdKey).isNil());
    EXPECT_TRUE(defaults.objectForKey(SessionStore::kNewVersionTasteKey).isNil());
    // This flag is raised by the logout, unlike the keys above, which are removed.
    EXPECT_TRUE(defaults.boolForKey(SessionStore::kShouldReloadContactKey));
    // The push switch is the device's and outlives the session.
    EXPECT_EQ(TbUser::switchStateWithUserId(Value("7")), Value("0"));
}

TEST_F(GGSetupViewControllerTest, ThePasswordRowPresentsTheChangeScreen) {
    open();
    ui::test::tap(ui::test::findByText("修改密码"));
    settle();
    // The change screen arrives inside a navigation controller of its own, so the test unwraps
    // that first and then looks at its top controller.
    auto presented = std::dynamic_pointer_cast<QVNavigationController>(ui::test::topPresentedController());
    ASSERT_TRUE(presented);
    EXPECT_TRUE(std::dynamic_pointer_cast<GGChangePassWordViewController>(presented->topViewController()));
}

TEST_F(GGSetupViewControllerTest, TheFeedbackRowPresentsTheFeedbackScreenWithTheAppsWhiteTitleOnGreen) {
    open();
    ui::test::tap(ui::test::findByText("意见反馈"));
    settle();
    auto feedback = std::dynamic_pointer_cast<services::FeedbackViewController>(ui::test::topPresentedController());
    ASSERT_TRUE(feedback);
    // The search is limited to the feedback screen's bar, because the settings row that was just
    // tapped carries the same text and could be found instead.
    auto title = std::dynamic_pointer_cast<ui::Label>(
        ui::test::findByText("意见反馈", std::shared_ptr<ui::View>(feedback->bar())));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->textColor(), ui::Color::white());
    EXPECT_EQ(feedback->bar()->itemTintColor(), ui::Color::white()) << "its buttons read as the title";
}

}  // namespace
