#pragma once
// The application's delegate: launch, activity changes, URLs opened into the app, and
// remote notifications. The two URL entries answer nullopt when not implemented, so the
// application can tell which one the delegate has (the one with the source application
// wins, as on the platform).

#include <memory>
#include <optional>
#include <string>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"

namespace ui {

class Application;
class Window;

class ApplicationDelegate : public foundation::Object {
  public:
    // application:didFinishLaunchingWithOptions:. `options` is a dictionary or nil.
    virtual bool didFinishLaunchingWithOptions(Application&, const foundation::Value& /*options*/) { return true; }
    virtual void applicationWillResignActive(Application&) {}
    virtual void applicationDidEnterBackground(Application&) {}
    virtual void applicationWillEnterForeground(Application&) {}
    virtual void applicationDidBecomeActive(Application&) {}
    virtual void applicationWillTerminate(Application&) {}
    virtual void applicationDidReceiveMemoryWarning(Application&) {}

    // application:handleOpenURL:.
    virtual std::optional<bool> handleOpenURL(Application&, const std::string& /*url*/) { return std::nullopt; }
    // application:openURL:sourceApplication:annotation:.
    virtual std::optional<bool> openURL(Application&, const std::string& /*url*/,
                                        const std::string& /*sourceApplication*/,
                                        const foundation::Value& /*annotation*/) {
        return std::nullopt;
    }

    virtual void didRegisterUserNotificationSettings(Application&, unsigned /*types*/) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application&, const foundation::Bytes& /*token*/) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application&, const foundation::Error& /*error*/) {}
    virtual void didReceiveRemoteNotification(Application&, const foundation::Value& /*userInfo*/) {}

    // The delegate's window property (nullptr when it has none).
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

}  // namespace ui
