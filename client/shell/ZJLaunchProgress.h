#pragma once
// The launch object of the app shell: runs the launch steps once (platform services, the
// local database, the root screen inside its navigation controller, the Wi-Fi box), keeps
// the root screen for the process's life, and offers what every screen uses of the shell:
// the channel of the build, push registration and the device-token text, the unread
// flags and the tab bar's hiding (passed on to the root screen), the version check, image
// loading into image views, the avatar file of the signed-in user and the me tab's
// picture, the nickname change and the new-version test.
// The channel is the configuration's (APIClient reads it there itself); image loading and
// the avatar files are core's work (core/ViewImageLoader, core/UserAvatar), and the
// operations named here forward to it.

#include <functional>
#include <memory>
#include <string>

#include "core/AppDatabase.h"
#include "foundation/ValueDecl.h"
#include "kit/QVNavigationController.h"
#include "services/WiFiBoxDelegate.h"
#include "ui/Application.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/TabBarItem.h"

class ZJIntroViewController;

class ZJLaunchProgress : public foundation::Object, public services::WiFiBoxDelegate {
  public:
    // Made once, on the first ask from any thread; a test reset forgets it.
    static std::shared_ptr<ZJLaunchProgress> sharedInstance();

    // --- Launch ---
    // The launch steps, at most once per process: launchProgress(), the database, the root
    // screen inside a kit navigation controller, the Wi-Fi box.
    void setUpAction();
    bool isSetUp() const { return isSetUp_; }
    // The window's root: a kit navigation controller around the root screen (nullptr until
    // setUpAction ran).
    const std::shared_ptr<QVNavigationController>& zjIntroNavigationController() const {
        return zjIntroNavigationController_;
    }
    const std::shared_ptr<ZJIntroViewController>& zjIntroViewController() const { return zjIntroViewController_; }

    // The platform set-up steps, in this order: status bar, analytics, modal popup,
    // sharing kit.
    static void launchProgress();
    // Shows the status bar; light content from system 7.0 on.
    static void setShowStatusBar();
    // Starts the analytics reporter (report policy 1, the build's channel) and gives it the
    // app version.
    static void setUpAnalytics();
    // The shared modal popup: clear ground, no close button, no rotation.
    static void setUpModalPopup();
    // Registers the sharing kit and connects, in order, Sina Weibo, QQ, WeChat moments,
    // WeChat friends and Tencent Weibo.
    static void setUpSharingKit();

    // Starts the Wi-Fi box SDK with this object as its delegate; its callbacks are ignored.
    void startWiFiBox();
    void boxConnected(int status, int wanTime) override;
    void boxDisconnected() override;
    void wanTimeup() override;

    // --- Push registration ---
    // Asks for badge, sound and alert pushes (user-notification settings from system 8.0
    // on), unless a device token is stored already.
    static void registPushNotificationServer();
    // Forgets the stored device token and withdraws the registration.
    static void unRegistPushNotificationServer();

    // --- URLs opened into the app (ZJLaunchProgress+WakeUp.cpp) ---
    // A URL on the system's web-site host is a wake-up URL; any other belongs to the
    // sharing kit. This form takes no wake-up (it cannot tell who opened the URL): YES.
    static bool application(ui::Application& application, const std::string& url);
    // A wake-up URL is acted on only when the outside platform's app opened it: with a
    // `token`, the root screen's hand-over sign-in; otherwise, for a registered user, its
    // action; for nobody signed in, the "please sign in" alert. YES for every wake-up URL.
    bool application(ui::Application& application, const std::string& url, const std::string& sourceApplication,
                     const foundation::Value& annotation);
    // The sharing kit's answer for a URL that is not a wake-up URL.
    static bool handleOpenUrl(const std::string& url, const foundation::Value& wxDelegate);
    static bool handleOpenUrl(const std::string& url, const std::string& sourceApplication,
                              const foundation::Value& annotation, const foundation::Value& wxDelegate);
    // The query's pieces split at "&", each at its first "=" (a piece without "=" is a key
    // with an empty value; text after a second "=" is dropped), percent escapes decoded; a
    // later key replaces an earlier one. A dictionary of texts, empty for no query.
    foundation::Value parseQueryString(const std::string& query) const;
    // The host of the system's web site (the share pages' host).
    static std::string webSiteHost();
    // Back to the outside platform's app.
    static void popToZEZ();
    // Shares to the platform's app: one "key=value" piece per entry, in order.
    static void shareToZEZWithParams(const foundation::Value& params);

    // --- Unread flags and the tab bar, passed on to the root screen ---
    // Without a root screen the questions answer NO or 0 and the actions do nothing.
    bool isGroupChatHasMore() const;
    void didReadGroupChat();
    void groupChatHasMoreInfomation();
    bool isMessageHasMore() const;
    void didReadMessage();
    int getMessageCount() const;
    bool isMeetingHasMore() const;
    void didReadMeeting();
    int getUnJoinedMeetingCount() const;
    void hideTabbarCompletion(std::function<void()> completion);
    void showTabbarCompletion(std::function<void()> completion);
    bool isTabbarHidden() const;
    void initMyBadgeBehavior();

    // --- Version check ---
    // At each activation: the in-house check in an enterprise build, else the store's.
    void versionChecker();
    // The class operation of the same name: sets the store-version checker's bundle
    // identifier and turns on its check at launch, which checks and prompts by itself.
    static void storeVersionChecker();
    // The in-house check, sent by the root screen; `complete` hears whether an update
    // exists (not at all when the reply says nothing readable).
    void enterpriseVersionCheckerComplete(std::function<void(bool)> complete);
    // Reads the reply of "upgrade/check.do": `type` 0 none, 1 optional, 2 forced. An update
    // whose download address is given but is not https counts as none: nothing is shown
    // that could only lead to a page fetched in the clear.
    void enterpriseVersionCheckResult(const foundation::Value& reply, std::function<void(bool)> complete);
    // The "版本升级" alert; a forced update has no "取消".
    void enterpriseVersionHadNewWithContent(const foundation::Value& content, const foundation::Value& updateUrl,
                                            bool isForce);
    // Opens the in-house installation address for the manifest at `urlString`, which goes
    // into the address as one percent-encoded value; nothing when it cannot be opened.
    void enterpriseVersionUpdateNowWithURLString(const std::string& urlString);

    // The build's distribution channel ("elseiOS", foundation::Config::channel): the
    // `channel` header of every request.
    static std::string currentChannel();
    // The landing view's layout for the build: 0 for the app store's channel "appStore",
    // 1 for "xxtnq", otherwise 3 while newVersionTasted() answers YES and 2 when it
    // answers NO (so 2 or 3 for "elseiOS"). Asking records the running version.
    static long currentChannelType();
    // Asks the outside platform's app to sign the user in for this app (or opens its
    // installation page when it is missing).
    static void getAuthorFromZEZ();

    // Shows the named bundle image (none without a name) in the view, then the picture at
    // `url` once it has loaded (a failed load leaves the placeholder). A relative address
    // is joined to the server base; one with a scheme is used as it is. A nil or empty
    // address shows only the placeholder. The view is held weakly; a later call for the
    // same view wins over a load still under way.
    static void setImageForView(const std::shared_ptr<ui::ImageView>& view, const foundation::Value& url,
                                const foundation::Value& placeHolderImageName);

    // --- The avatar file: documents/<MD5 of the key's text>@2x, a 60 x 60 round JPEG ---
    // Downloads the picture through the image cache, resizes it to 60 x 60 and saves it
    // under the key. Nothing for a nil address; a failed download does nothing.
    static void saveUserImageByUrlStirng(const foundation::Value& url, const foundation::Value& key);
    // Crops, encodes and writes the file on the background queue, then puts the avatar on
    // the me tab on the main loop. Nothing for a null image or a nil key.
    static void saveUserImage(const ui::Image& image, const foundation::Value& key);
    // The avatar file of the current user's id (SessionStore::currentUser, which the app
    // delegate's current user is).
    static ui::Image userImage();
    // The avatar file of the key; a null image for a nil key or when no file loads.
    static ui::Image userImageWithKey(const foundation::Value& key);
    // The image clipped to the ellipse inscribed in its bounds inset by `insets`, in a
    // bitmap of its size at scale 1.
    static ui::Image circleImage(const ui::Image& image, const ui::EdgeInsets& insets);
    // The image drawn to fill `size` at scale 1 (aspect not kept).
    static ui::Image reSizeImage(const ui::Image& image, ui::Size size);
    // The file name of a key's avatar; nullopt for a nil or null key.
    static std::optional<std::string> userImageFileName(const foundation::Value& key);

    // Shows userImage() (when there is one) as both images of the me tab's item, in its
    // original colours: the root screen's resetTabbarImage when there is a root screen,
    // else on the item handed over with setMeTabBarItem.
    void resetTabbarImage();
    void setMeTabBarItem(std::weak_ptr<ui::TabBarItem> item) { meTabItem_ = std::move(item); }

    // Opens the local database with its migrations (AppDatabase::initWithMigrations).
    static std::shared_ptr<AppDatabase> setUpDatabase();
    std::shared_ptr<AppDatabase> myDatabase;

    // Sets the current user's nickname and rewrites only `nickName` in the stored user
    // dictionary, then writes user defaults.
    static void setCurrentUserHadSetNickname(const foundation::Value& nickName);

    // Whether the intro must be shown again because a registered user runs a new version;
    // records the version seen (see the implementation for the cases).
    static bool newVersionTasted();

    // --- Push device token ---
    // Whether a device token is stored (SessionStore::kDeviceTokenKey).
    static bool isDeviceTokenAvaliable();
    // The device-token text the server expects: the stored token (or nothing) followed by
    // "&&2" in an enterprise build, "&&1" in an app-store build.
    static std::string deviceToken();
    // An in-house build: the bundle identifier is missing or does not begin with "cn.".
    static bool isEnterpriseApp();

  private:
    std::weak_ptr<ui::TabBarItem> meTabItem_;
    bool isSetUp_ = false;
    std::shared_ptr<QVNavigationController> zjIntroNavigationController_;
    std::shared_ptr<ZJIntroViewController> zjIntroViewController_;
};
