#pragma once
// The application object (one per process): its delegate, activity state, status bar,
// icon badge, network activity indicator, remote-notification registration, URLs the app
// opens (recorded, answered by a settable predicate) and URLs opened into the app, and
// device rotation.
//
// The "deliver" operations are the system's side: the app's main() and tests call them to
// launch, change the activity state, hand in a URL, a device token or a push.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "ui/Device.h"
#include "ui/Geometry.h"

namespace ui {

class ApplicationDelegate;
class ViewController;
class Window;

enum class ApplicationState { Active = 0, Inactive = 1, Background = 2 };
// Raw values as the platform's (black opaque is 2; 1 is light content from 7.0 on).
enum class StatusBarStyle { Default = 0, LightContent = 1, BlackOpaque = 2 };
enum class StatusBarAnimation { None = 0, Fade = 1, Slide = 2 };

// Notification types (badge 1, sound 2, alert 4).
namespace NotificationType {
enum : unsigned { None = 0, Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };
}

// Keys of the launch options dictionary.
inline constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr const char* kLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";
inline constexpr const char* kLaunchOptionsSourceApplicationKey = "UIApplicationLaunchOptionsSourceApplicationKey";

class Application {
  public:
    static Application& shared();

    std::shared_ptr<ApplicationDelegate> delegate() const { return delegate_; }
    // The application keeps its delegate for the life of the process (tests reset it).
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- The system's side ---
    // didFinishLaunchingWithOptions, then the app becomes active. Returns the delegate's
    // answer (true without delegate).
    bool launch(const foundation::Value& options = {});
    void resignActive();     // active -> inactive
    void enterBackground();  // -> inactive -> background
    void enterForeground();  // background -> inactive
    // -> active; the delegate hears it, then kDidBecomeActiveNotification is posted.
    void becomeActive();
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    void terminate();
    // Another app opens a URL into this one: openURL:sourceApplication:annotation: when the
    // delegate implements it, else handleOpenURL:; false when neither.
    bool deliverOpenURL(const std::string& url, const std::string& sourceApplication = "",
                        const foundation::Value& annotation = {});
    void deliverDeviceToken(const foundation::Bytes& token);
    void deliverRegistrationError(const foundation::Error& error);
    void deliverRemoteNotification(const foundation::Value& userInfo);
    void deliverMemoryWarning();
    ApplicationState applicationState() const { return state_; }

    // --- Opening URLs (recorded for tests) ---
    // Records the URL; answers canOpenURL.
    bool openURL(const std::string& url);
    bool canOpenURL(const std::string& url) const;
    // Default: http, https, tel, sms, mailto and itms-apps URLs can be opened.
    void setCanOpenURLPredicate(std::function<bool(const std::string&)> predicate) { canOpen_ = std::move(predicate); }
    const std::vector<std::string>& openedURLs() const { return openedURLs_; }

    // --- Remote notifications ---
    // The pre-8.0 call.
    void registerForRemoteNotificationTypes(unsigned types);
    // From 8.0: settings first (told back through the delegate), then the registration.
    void registerUserNotificationSettings(unsigned types);
    void registerForRemoteNotifications();
    void unregisterForRemoteNotifications();
    bool isRegisteredForRemoteNotifications() const { return registered_; }
    unsigned enabledRemoteNotificationTypes() const { return registered_ ? types_ : 0; }
    // Every registration call in order: "types:<mask>", "settings:<mask>", "register", "unregister".
    const std::vector<std::string>& registrationLog() const { return registrationLog_; }

    // --- Badge, status bar, activity indicator ---
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n; }
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    InterfaceOrientation statusBarOrientation() const { return statusBarOrientation_; }
    void setStatusBarOrientation(InterfaceOrientation o) { statusBarOrientation_ = o; }
    // In screen coordinates, zero when hidden.
    Rect statusBarFrame() const;
    bool isNetworkActivityIndicatorVisible() const { return networkActivityVisible_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkActivityVisible_ = visible; }

    // --- Windows ---
    std::shared_ptr<Window> keyWindow() const;
    // The delegate's window: the app's main window (nullptr without a delegate or window).
    std::shared_ptr<Window> delegateWindow() const;
    // Visible windows, in the order they became visible.
    std::vector<std::shared_ptr<Window>> windows() const;
    // Used by Window.
    void windowBecameKey(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible);

    // --- Rotation ---
    // The device turns to `o`. The key window's top controller (the last one presented
    // over the root, else the root) decides (shouldAutorotate and the supported mask from
    // 6.0, shouldAutorotateToInterfaceOrientation before). If it allows the change: the
    // rotation callbacks start, the status bar takes the orientation, the window and the
    // root views take the new size, then willAnimateRotation... runs, and
    // didRotateFromInterfaceOrientation when the rotation animation completes. Returns
    // whether the interface rotated.
    bool rotateTo(InterfaceOrientation o);
    // How long a rotation animates.
    static constexpr double kRotationDuration = 0.3;

  private:
    Application();
    void reset();
    void hookNetworkActivity();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::function<bool(const std::string&)> canOpen_;
    std::vector<std::string> openedURLs_;
    std::vector<std::string> registrationLog_;
    std::weak_ptr<Window> keyWindow_;
    std::vector<std::weak_ptr<Window>> windows_;
    ApplicationState state_ = ApplicationState::Inactive;
    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    InterfaceOrientation statusBarOrientation_ = InterfaceOrientation::Portrait;
    unsigned types_ = 0;
    long badge_ = 0;
    bool statusBarHidden_ = false;
    bool networkActivityVisible_ = false;
    bool registered_ = false;
};

}  // namespace ui
