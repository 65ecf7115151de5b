#pragma once
// The application's delegate: it runs the launch (the window around the launch object's
// root navigation controller, the push that started the app, the network warning), and at
// each activation clears the icon badge, checks the version and asks for pushes while no
// device token is stored; a device token that arrives is stored and the signed-in user
// refreshed so that the server learns it.
// What the rest of the client uses of it: the current user, rebuilt from the stored user
// dictionary on every ask, the one main window, and the view delegate of the
// social-sharing kit's screens. The layers below reach none of this through the shell: the current user is core's
// (SessionStore), the window is found through the platform application (whose delegate
// this is), the view delegate is sharing's (AGViewDelegate::sharedInstance); the named
// operations here forward to them.

#include <memory>
#include <optional>
#include <string>

#include "ui/ApplicationDelegate.h"
#include "ui/Window.h"

class GGUserItem;

class AGViewDelegate;

class GGAppDelegate : public ui::ApplicationDelegate {
  public:
    // The app's one delegate, made on first use and then installed as the platform
    // application's delegate, so that lower layers find its window there. Tests get a
    // fresh one after the shared reset.
    static std::shared_ptr<GGAppDelegate> sharedDelegate();

    static constexpr const char* kNoNetworkWarning = "网络环境不给力，检查下您的网络吧";

    // --- Launch and the application's callbacks ---
    // The window, then the push of the launch options (when the app was started by one),
    // then the network warning; answers YES.
    bool didFinishLaunchingWithOptions(ui::Application& application, const foundation::Value& options) override;
    // Warns of a missing network, unless a registered user is stored (the silent sign-in
    // then reports its own failure).
    void checkNetConnected();
    // Once: the launch steps, then a key, visible window of the main screen's bounds with
    // the root navigation controller as its root.
    void windowsSetUpAction();
    std::optional<bool> handleOpenURL(ui::Application& application, const std::string& url) override;
    // Builds the window first when the URL comes before the launch.
    std::optional<bool> openURL(ui::Application& application, const std::string& url,
                                const std::string& sourceApplication, const foundation::Value& annotation) override;
    void applicationDidBecomeActive(ui::Application& application) override;
    void didReceiveRemoteNotification(ui::Application& application, const foundation::Value& userInfo) override;
    // Stores the token as lower-case hex, then posts NOTI_REFRESH_USER_INFO.
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application& application,
                                                          const foundation::Bytes& token) override;
    // The lower-case hexadecimal text of a device token, two digits a byte.
    static std::string deviceTokenText(const foundation::Bytes& token);

    // SessionStore::currentUser: a user built anew from the stored user dictionary
    // whenever one is stored (and then held); otherwise the user held last: nil after a
    // fresh start, the former user after a logout in the same run. A change made on the
    // answer is lost at the next ask unless it is also written into the stored dictionary.
    std::shared_ptr<GGUserItem> currentUser();
    // SessionStore::setCurrentUser: holds `user` (unless it is the one held already); when
    // it has an avatar, starts saving it as the avatar file keyed by its user id.
    void setCurrentUser(std::shared_ptr<GGUserItem> user);

    // The main window, made once in the launch sequence and kept for the app's lifetime.
    std::shared_ptr<ui::Window> window() const override { return window_; }
    void setWindow(std::shared_ptr<ui::Window> window) { window_ = std::move(window); }

    // The app's one view delegate for the social-sharing kit's screens
    // (AGViewDelegate::sharedInstance): made on the first ask, kept for the app's
    // lifetime, never null. Every share road puts it into the kit's authorisation options.
    std::shared_ptr<AGViewDelegate> agViewDelegte();

  private:
    std::shared_ptr<ui::Window> window_;
};
