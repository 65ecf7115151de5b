/*
 * Checks how the push service records registration calls, passes them on to the application, and
 * routes tokens, failures and payloads. Direct deliveries reach the application delegate unless a
 * handler is installed, and the tests read the result straight after the call. A scripted token
 * instead waits for the main run loop, so those tests must drain it before looking. The service
 * and application are process-wide singletons, and several checks compare whole logs, so each such
 * test relies on starting with empty ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "services/PushService.h"
#include "tests/support/TestFixture.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Device.h"

namespace {

using services::PushService;
namespace NT = services::NotificationType;

// Keeps what the application hands its delegate in arrival order, so a test can check both the
// number of deliveries and their contents.
class RecordingAppDelegate : public ui::ApplicationDelegate {
  public:
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const foundation::Bytes& token) override {
        tokens.push_back(token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const foundation::Error& error) override {
        errors.push_back(error);
    }
    void didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo) override {
        payloads.push_back(userInfo);
    }
    std::vector<foundation::Bytes> tokens;
    std::vector<foundation::Error> errors;
    std::vector<foundation::Value> payloads;
};

class PushServiceTest : public tolvane::test::TolvaneTest {
  protected:
    PushService& push = PushService::shared();
    // Initialised before the constructor body runs, so the recorder exists when it is installed as
    // delegate; this pointer keeps it alive for the whole test.
    std::shared_ptr<RecordingAppDelegate> appDelegate = std::make_shared<RecordingAppDelegate>();
    PushServiceTest() { ui::Application::shared().setDelegate(appDelegate); }
};

TEST_F(PushServiceTest, SettingsRoadExistsFromSystemEightOn) {
    // "10.0" guards against comparing versions as text, where it would sort before "8.0" and give
    // false.
    const std::vector<std::pair<std::string, bool>> cases{{"6.1", false}, {"7.0", false}, {"7.1.2", false},
                                                          {"8.0", true},  {"8.1", true},  {"10.0", true}};
    for (const auto& [version, expected] : cases) {
        ui::Device::current().setSystemVersion(version);
        EXPECT_EQ(PushService::supportsUserNotificationSettings(), expected) << version;
    }
}

TEST_F(PushServiceTest, RegistrationsAreRecordedAndReachTheApplication) {
    const unsigned mask = NT::Badge | NT::Sound | NT::Alert;
    ASSERT_EQ(mask, 7u);
    push.registerUserNotificationSettings(mask);
    push.registerForRemoteNotifications();
    EXPECT_TRUE(push.isRegisteredForRemoteNotifications());
    // The plain remote registration carries no mask, so the 7 seen here comes from the settings
    // call before it.
    EXPECT_EQ(push.enabledTypes(), mask);
    push.unregisterForRemoteNotifications();
    push.registerForRemoteNotificationTypes(mask);

    using K = PushService::Call::Kind;
    const std::vector<PushService::Call> expected{
        {K::RegisterSettings, 7}, {K::RegisterForRemote, 0}, {K::Unregister, 0}, {K::RegisterTypes, 7}};
    EXPECT_EQ(push.calls(), expected);
    // Of the four calls, RegisterForRemote and RegisterTypes count as registrations;
    // RegisterSettings is logged but not counted.
    EXPECT_EQ(push.registrationCount(), 2);
    EXPECT_EQ(push.unregistrationCount(), 1);

    auto& app = ui::Application::shared();
    EXPECT_EQ(app.registrationLog(), (std::vector<std::string>{"settings:7", "register", "unregister", "types:7"}));
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
}

TEST_F(PushServiceTest, UnregisteringClearsTheEnabledTypes) {
    push.registerForRemoteNotificationTypes(7);
    push.unregisterForRemoteNotifications();
    EXPECT_FALSE(push.isRegisteredForRemoteNotifications());
    // Unregistering must take the mask from 7 back to 0 as well as drop the registered flag, in
    // the service and in the application.
    EXPECT_EQ(push.enabledTypes(), 0u);
    EXPECT_FALSE(ui::Application::shared().isRegisteredForRemoteNotifications());
}

TEST_F(PushServiceTest, WithoutHooksDeliveriesGoToTheApplicationDelegate) {
    const foundation::Bytes token(32, 0xAB);
    push.deliverToken(token);
    push.deliverRegistrationFailure({"push", 3010, "no aps environment"});
    const foundation::Value payload{{"type", "2"}, {"id", 55}};
    push.deliverRemoteNotification(payload);

    // Stops the test here if nothing arrived, since indexing an empty vector below would be
    // undefined.
    ASSERT_EQ(appDelegate->tokens.size(), 1u);
    EXPECT_EQ(appDelegate->tokens[0], token);
    EXPECT_EQ(appDelegate->errors, (std::vector<foundation::Error>{{"push", 3010, "no aps environment"}}));
    ASSERT_EQ(appDelegate->payloads.size(), 1u);
    EXPECT_EQ(appDelegate->payloads[0], payload);
}

TEST_F(PushServiceTest, InstalledHooksTakeTheDeliveriesInstead) {
    std::vector<foundation::Bytes> tokens;
    std::vector<foundation::Value> payloads;
    // The handlers capture local vectors by reference, so deliveries must happen while this test
    // body is still running.
    push.setTokenHandler([&](const foundation::Bytes& t) { tokens.push_back(t); });
    push.setNotificationHandler([&](const foundation::Value& p) { payloads.push_back(p); });
    push.deliverToken({1, 2, 3});
    push.deliverRemoteNotification(foundation::Value{{"type", 1}});
    EXPECT_EQ(tokens, (std::vector<foundation::Bytes>{{1, 2, 3}}));
    EXPECT_EQ(payloads.size(), 1u);
    EXPECT_TRUE(appDelegate->tokens.empty());
    EXPECT_TRUE(appDelegate->payloads.empty());
}

TEST_F(PushServiceTest, NoTokenArrivesUnlessScripted) {
    push.registerForRemoteNotificationTypes(7);
    // Draining the loop gives a wrongly queued token its chance to arrive; without it the empty
    // check would prove nothing.
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(appDelegate->tokens.empty());

    const foundation::Bytes token{0xDE, 0xAD, 0xBE, 0xEF};
    push.setScriptedToken(token);
    push.registerForRemoteNotificationTypes(7);
    EXPECT_TRUE(appDelegate->tokens.empty()) << "the token comes on a later turn of the main loop";
    foundation::RunLoop::main().runUntilIdle();
    // Two registrations but exactly one token: the first, made before the script was set, does not
    // produce one afterwards.
    EXPECT_EQ(appDelegate->tokens, std::vector<foundation::Bytes>{token});
}

TEST_F(PushServiceTest, AScriptedTokenQueuedBeforeAResetIsDropped) {
    push.setScriptedToken(foundation::Bytes{1});
    push.registerForRemoteNotificationTypes(7);
    // The reset falls between queuing and delivery, so the loop run that follows must not hand
    // over the token from before it.
    push.reset();
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(appDelegate->tokens.empty());
    EXPECT_TRUE(push.calls().empty());
}

}  // namespace
