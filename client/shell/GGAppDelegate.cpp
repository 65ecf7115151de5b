/*
 * Turns the platform's launch, URL, activation and push callbacks into calls on the launch object,
 * the push analysis and the session store. The delegate itself holds just the window; the user and
 * the sharing delegate are fetched from their owners at each call. Launch and URL opening both
 * pass through windowsSetUpAction, so whichever comes first builds the window. Device tokens go to
 * the user defaults, and a notification then tells the rest of the client.
 */
#include "shell/GGAppDelegate.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/NotificationNames.h"
#include "core/SessionStore.h"
#include "core/TbUser.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "sharing/AGViewDelegate.h"
#include "shell/ZJLaunchProgress.h"
#include "shell/ZJResivedAnalysis.h"
#include "ui/Application.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

// A reference to the pointer is returned, so sharedDelegate can fill the one instance and the test
// reset can empty it.
std::shared_ptr<GGAppDelegate>& appDelegateInstance() {
    static std::shared_ptr<GGAppDelegate> shared;
    return shared;
}

}  // namespace

std::shared_ptr<GGAppDelegate> GGAppDelegate::sharedDelegate() {
    static std::once_flag registered;
    // Registered once per process, or each call would add another reset. After a reset the pointer
    // is empty, and the next call makes and installs a new delegate.
    std::call_once(registered, [] { foundation::registerTestReset([] { appDelegateInstance().reset(); }); });
    auto& shared = appDelegateInstance();
    if (!shared) {
        shared = std::make_shared<GGAppDelegate>();
        ui::Application::shared().setDelegate(shared);
    }
    return shared;
}

std::shared_ptr<GGUserItem> GGAppDelegate::currentUser() { return SessionStore::currentUser(); }

void GGAppDelegate::setCurrentUser(std::shared_ptr<GGUserItem> user) { SessionStore::setCurrentUser(std::move(user)); }

std::shared_ptr<AGViewDelegate> GGAppDelegate::agViewDelegte() { return AGViewDelegate::sharedInstance(); }

// The window has to come first, so that a push handled on the next line finds the launch object
// set up and a window on screen.
bool GGAppDelegate::didFinishLaunchingWithOptions(ui::Application&, const foundation::Value& options) {
    windowsSetUpAction();
    ZJResivedAnalysis::doAnalysisWithNotificationDictionary(options[ui::kLaunchOptionsRemoteNotificationKey]);
    checkNetConnected();
    return true;
}

void GGAppDelegate::checkNetConnected() {
    // The stored user is looked up only when the network is missing; with a connection the method
    // ends here.
    if (GGUtil::checkNetworkConnection()) return;
    if (SessionStore::isRegisteredUserStored()) return;
    widgets::ProgressPrompt::showWarning(kNoNetworkWarning);
}

void GGAppDelegate::windowsSetUpAction() {
    // The guard makes repeated calls harmless: a URL that arrives before the launch builds the
    // window, and the launch then finds it and leaves it alone.
    if (window_) return;
    auto launch = ZJLaunchProgress::sharedInstance();
    // Has to run before the root navigation controller is asked for below.
    launch->setUpAction();
    window_ = ui::make<ui::Window>(ui::Screen::main().bounds());
    window_->setRootViewController(launch->zjIntroNavigationController());
    window_->makeKeyAndVisible();
}

std::optional<bool> GGAppDelegate::handleOpenURL(ui::Application& application, const std::string& url) {
    return ZJLaunchProgress::application(application, url);
}

std::optional<bool> GGAppDelegate::openURL(ui::Application& application, const std::string& url,
                                           const std::string& sourceApplication, const foundation::Value& annotation) {
    windowsSetUpAction();
    return ZJLaunchProgress::sharedInstance()->application(application, url, sourceApplication, annotation);
}

void GGAppDelegate::applicationDidBecomeActive(ui::Application& application) {
    application.setApplicationIconBadgeNumber(0);
    ZJLaunchProgress::sharedInstance()->versionChecker();
    // A signed-in user who switched pushes off in the settings keeps them off: activation
    // registers again only while that user's switch is on (no row reads on).
    auto user = SessionStore::isSignedIn() ? SessionStore::currentUser() : nullptr;
    // With nobody signed in the user is null and registration goes ahead too; the switch is read
    // only for a signed-in user.
    if (!user || TbUser::switchStateWithUserId(user->userId).boolValue())
        ZJLaunchProgress::registPushNotificationServer();
}

void GGAppDelegate::didReceiveRemoteNotification(ui::Application&, const foundation::Value& userInfo) {
    ZJResivedAnalysis::doAnalysisWithNotificationDictionary(userInfo);
}

std::string GGAppDelegate::deviceTokenText(const foundation::Bytes& token) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(token.size() * 2);
    for (const std::uint8_t byte : token) {
        // The high half of the byte goes first, then the low half. Byte 0x0A gives 0 and 10, so
        // "0a", and the bytes 0A F3 give "0af3". Leading zeros stay, so the text is exactly twice
        // as long as the token.
        text.push_back(kDigits[byte >> 4]);
        text.push_back(kDigits[byte & 0xF]);
    }
    return text;
}

void GGAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const foundation::Bytes& token) {
    // An empty token is no token: storing it would stop every later registration.
    if (!token.empty()) {
        auto& defaults = foundation::UserDefaults::standard();
        defaults.setObject(SessionStore::kDeviceTokenKey, deviceTokenText(token));
        defaults.synchronize();
    }
    // Posted for an empty token as well, although nothing was stored then.
    foundation::NotificationCenter::defaultCenter().post(NOTI_REFRESH_USER_INFO);
}
