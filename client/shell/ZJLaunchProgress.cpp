/*
 * Runs the app shell's start-up and gives the screens one object to ask for shell services.
 * setUpAction comes first: it configures the platform services, opens the database and builds the
 * root screen, to which the unread flags, the tab bar calls and the in-house version check are
 * then passed on. Before that those calls do nothing or answer NO or 0. The static operations need
 * no root screen; they work on shared services, the configuration and the user defaults, where the
 * device token and the last seen version are kept between launches. Avatar and image calls go on
 * to core's classes.
 */
#include "shell/ZJLaunchProgress.h"

#include <cctype>
#include <mutex>
#include <optional>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "core/UserAvatar.h"
#include "core/ViewImageLoader.h"
#include "foundation/Bundle.h"
#include "foundation/Config.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "services/AnalyticsReporter.h"
#include "services/PushService.h"
#include "services/ShareContent.h"
#include "services/SharingKit.h"
#include "services/StoreVersionChecker.h"
#include "services/WiFiBox.h"
#include "shell/ZJIntroViewController.h"
#include "ui/Application.h"
#include "ui/Device.h"
#include "widgets/BlockAlertView.h"
#include "widgets/ModalPopup.h"

using foundation::Value;

namespace {

// Holds the shared pointer in a function-local static and returns it by reference, so that
// sharedInstance and the test reset change the same slot.
std::shared_ptr<ZJLaunchProgress>& launchProgressInstance() {
    static std::shared_ptr<ZJLaunchProgress> shared;
    return shared;
}

}  // namespace

std::shared_ptr<ZJLaunchProgress> ZJLaunchProgress::sharedInstance() {
    static std::once_flag registered;
    // The hooks are registered once per process, not once per object. After a test reset they
    // still hold, because the avatar handler asks sharedInstance() anew instead of keeping a
    // pointer to an object that may be gone.
    std::call_once(registered, [] {
        foundation::registerTestReset([] { launchProgressInstance().reset(); });
        // A saved avatar goes onto the me tab of whichever launch object holds it.
        UserAvatar::setSavedHandler([] { sharedInstance()->resetTabbarImage(); });
    });
    auto& shared = launchProgressInstance();
    // The object has to be owned by a shared_ptr: startWiFiBox and the update alert call
    // shared_from_this(), which throws without an owner.
    if (!shared) shared = std::make_shared<ZJLaunchProgress>();
    return shared;
}

std::string ZJLaunchProgress::currentChannel() { return foundation::Config::channel(); }

long ZJLaunchProgress::currentChannelType() {
    const std::string channel = currentChannel();
    if (channel == "appStore") return 0;
    if (channel == "xxtnq") return 1;
    // newVersionTasted writes the running version to the user defaults, so asking twice can give
    // two answers: a registered user who moved to a new version gets 3 the first time and 2 after
    // that. The two channels above return before this and record nothing.
    return newVersionTasted() ? 3 : 2;
}

// --- Launch ---

void ZJLaunchProgress::setUpAction() {
    // A second call returns here, so the root screen and its navigation controller are not
    // replaced while they are on show.
    if (isSetUp_) return;
    // The platform services are configured before the root screen exists, so the popup and the
    // sharing kit are ready when its code first runs.
    launchProgress();
    // Opened ahead of the root screen, so that myDatabase is already set while the controller is
    // being made.
    myDatabase = setUpDatabase();
    zjIntroViewController_ = QVViewController::controller<ZJIntroViewController>();
    zjIntroNavigationController_ = ui::make<QVNavigationController>(zjIntroViewController_);
    startWiFiBox();
    // Set last, so isSetUp() answers NO until the steps above have returned.
    isSetUp_ = true;
}

void ZJLaunchProgress::launchProgress() {
    setShowStatusBar();
    setUpAnalytics();
    setUpModalPopup();
    setUpSharingKit();
}

void ZJLaunchProgress::setShowStatusBar() {
    auto& application = ui::Application::shared();
    application.setStatusBarHidden(false);
    if (ui::Device::current().systemVersionAtLeast("7.0"))
        application.setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void ZJLaunchProgress::setUpAnalytics() {
    auto& reporter = services::AnalyticsReporter::shared();
    // The channel is handed over at the start, so it must already be right in the configuration;
    // the app version follows as a separate call.
    reporter.start(foundation::Config::analyticsKey(), 1, currentChannel());
    reporter.setAppVersion(foundation::Bundle::shortVersion());
}

void ZJLaunchProgress::setUpModalPopup() {
    auto popup = widgets::ModalPopup::sharedInstance();
    popup->setModalBackgroundColor(ui::Color::clear());
    popup->setShowCloseButton(false);
    popup->setShouldRotate(false);
}

void ZJLaunchProgress::setUpSharingKit() {
    using foundation::Config;
    namespace Net = services::ShareNetwork;
    auto& kit = services::SharingKit::shared();
    // The kit is registered under its own key before the networks are connected to it.
    kit.registerApp(Config::sharingKitKey());
    kit.connect({Net::SinaWeibo, Config::sinaWeiboAppKey(), Config::sinaWeiboAppSecret(), Config::redirectUrl(), ""});
    kit.connect({Net::QQ, Config::qqAppId(), "", "", "QQApi"});
    // Both WeChat entries use the same app id; they differ in the target, the timeline or a chat
    // session.
    kit.connect({Net::WeChatTimeline, Config::wechatAppId(), "", "", "WXApi"});
    kit.connect({Net::WeChatSession, Config::wechatAppId(), "", "", "WXApi"});
    kit.connect({Net::TencentWeibo, Config::tencentWeiboAppKey(), Config::tencentWeiboAppSecret(),
                 Config::redirectUrl(), "WeiboApi"});
}

void ZJLaunchProgress::startWiFiBox() {
    // Passes this object as the delegate, so it must be owned by a shared_ptr when this runs.
    services::WiFiBox::shared().start(foundation::Config::wifiBoxGroupId(), foundation::Config::wifiBoxPlatformId(),
                                      "box", std::static_pointer_cast<ZJLaunchProgress>(shared_from_this()));
}

// The box's state means nothing to this app.
void ZJLaunchProgress::boxConnected(int, int) {}
void ZJLaunchProgress::boxDisconnected() {}
void ZJLaunchProgress::wanTimeup() {}

// --- Push registration ---

void ZJLaunchProgress::registPushNotificationServer() {
    // A stored token ends the call before the system is asked. unRegistPushNotificationServer
    // removes that token, which is what lets a later call register again.
    if (isDeviceTokenAvaliable()) return;
    using namespace services::NotificationType;
    auto& push = services::PushService::shared();
    // System 8.0 split the request in two: the kinds of notification are settings of their own,
    // and the remote registration no longer takes them. Older systems take both in one call.
    if (ui::Device::current().systemVersionAtLeast("8.0")) {
        push.registerUserNotificationSettings(Badge | Sound | Alert);
        push.registerForRemoteNotifications();
    } else {
        push.registerForRemoteNotificationTypes(Badge | Sound | Alert);
    }
}

void ZJLaunchProgress::unRegistPushNotificationServer() {
    auto& defaults = foundation::UserDefaults::standard();
    // Tests for any stored value, while isDeviceTokenAvaliable accepts just a text, so an entry of
    // another type is removed here too.
    if (!defaults.objectForKey(SessionStore::kDeviceTokenKey).isNil())
        defaults.removeObject(SessionStore::kDeviceTokenKey);
    services::PushService::shared().unregisterForRemoteNotifications();
}

// --- URLs opened into the app ---

// --- Unread flags and the tab bar ---

bool ZJLaunchProgress::isGroupChatHasMore() const {
    return zjIntroViewController_ && zjIntroViewController_->isGroupChatHasMore();
}
void ZJLaunchProgress::didReadGroupChat() {
    if (zjIntroViewController_) zjIntroViewController_->setIsGroupChatHasMore(false);
}
void ZJLaunchProgress::groupChatHasMoreInfomation() {
    if (zjIntroViewController_) zjIntroViewController_->setIsGroupChatHasMore(true);
}
bool ZJLaunchProgress::isMessageHasMore() const {
    return zjIntroViewController_ && zjIntroViewController_->isMessageHasMore();
}
void ZJLaunchProgress::didReadMessage() {
    if (zjIntroViewController_) zjIntroViewController_->setIsMessageHasMore(false);
}
int ZJLaunchProgress::getMessageCount() const {
    return zjIntroViewController_ ? zjIntroViewController_->messageMessCount() : 0;
}
bool ZJLaunchProgress::isMeetingHasMore() const {
    return zjIntroViewController_ && zjIntroViewController_->isMeetingHasMore();
}
void ZJLaunchProgress::didReadMeeting() {
    if (zjIntroViewController_) zjIntroViewController_->setIsMeetingHasMore(false);
}
int ZJLaunchProgress::getUnJoinedMeetingCount() const {
    return zjIntroViewController_ ? zjIntroViewController_->meetingMessCount() : 0;
}
void ZJLaunchProgress::hideTabbarCompletion(std::function<void()> completion) {
    if (zjIntroViewController_) zjIntroViewController_->hideTabbar(std::move(completion));
}
void ZJLaunchProgress::showTabbarCompletion(std::function<void()> completion) {
    if (zjIntroViewController_) zjIntroViewController_->showTabbar(std::move(completion));
}
bool ZJLaunchProgress::isTabbarHidden() const {
    // Both the root screen and its tab bar controller may be missing; either way the answer is NO.
    return zjIntroViewController_ && zjIntroViewController_->tabbarController() &&
           zjIntroViewController_->tabbarController()->isTabbarHidden();
}
void ZJLaunchProgress::initMyBadgeBehavior() {
    if (zjIntroViewController_) zjIntroViewController_->initMyBadgeBehavior();
}

// --- Version check ---

void ZJLaunchProgress::versionChecker() {
    if (isEnterpriseApp()) {
        // Passes an empty block: at activation no caller waits for the answer, and a new version
        // shows itself through the alert.
        enterpriseVersionCheckerComplete({});
    } else {
        storeVersionChecker();
    }
}

void ZJLaunchProgress::storeVersionChecker() {
    auto& checker = services::StoreVersionChecker::shared();
    checker.setApplicationBundleId(foundation::Config::appStoreBundleId());
    checker.setCheckAtLaunch(true);
}

void ZJLaunchProgress::enterpriseVersionCheckerComplete(std::function<void(bool)> complete) {
    if (zjIntroViewController_) zjIntroViewController_->enterpriseVersionCheckerComplete(std::move(complete));
}

namespace {

// Only an address fetched over TLS may say what gets installed.
bool isHttpsAddress(const std::string& address) {
    constexpr std::string_view scheme = "https://";
    if (address.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
    }
    return address[scheme.size()] != '/';
}

}  // namespace

void ZJLaunchProgress::enterpriseVersionCheckResult(const Value& reply, std::function<void(bool)> complete) {
    const Value& type = reply["type"];
    // A reply without a numeric type, or with a number other than 0, 1 or 2, ends without calling
    // the block. Callers must not count on being called back.
    if (!type.isNumber()) return;
    const long long kind = type.integerValue();
    if (kind != 0 && kind != 1 && kind != 2) return;
    const Value& url = reply["dlUrl"];
    const bool unsafe = !url.isNil() && !(url.isString() && isHttpsAddress(url.str()));
    if (kind == 0 || unsafe) {
        if (complete) complete(false);
        return;
    }
    // The block hears the result before the alert is put up, not after the user has answered it.
    if (complete) complete(true);
    enterpriseVersionHadNewWithContent(reply["versionDesc"], url, kind == 2);
}

void ZJLaunchProgress::enterpriseVersionHadNewWithContent(const Value& content, const Value& updateUrl, bool isForce) {
    const std::string message = content.isString() ? content.str() : std::string("为了更好的体验，请您升级Tolvane");
    std::optional<std::string> cancel;
    // A forced update leaves cancel at nullopt, so the alert is shown without that button.
    if (!isForce) cancel = "取消";
    const std::optional<std::string> url = updateUrl.isString() ? std::optional(updateUrl.str()) : std::nullopt;
    // The alert's block holds the launch object weakly and the address by value: an open alert
    // does not keep the object alive, and a tap after it has gone does nothing.
    std::weak_ptr<ZJLaunchProgress> weak = std::static_pointer_cast<ZJLaunchProgress>(shared_from_this());
    widgets::BlockAlertView::show("版本升级", message, cancel, {"立即升级"},
                                  [weak, url](long) {
                                      auto self = weak.lock();
                                      if (self && url) self->enterpriseVersionUpdateNowWithURLString(*url);
                                  },
                                  {});
}

void ZJLaunchProgress::enterpriseVersionUpdateNowWithURLString(const std::string& urlString) {
    // Encoding the whole address keeps its own "?" and "&" from being read as parts of the outer
    // itms-services query: "&" goes in as "%26".
    const std::string address = "itms-services://?action=download-manifest&url=" + foundation::percentEncode(urlString);
    auto& application = ui::Application::shared();
    if (application.canOpenURL(address)) application.openURL(address);
}

void ZJLaunchProgress::setImageForView(const std::shared_ptr<ui::ImageView>& view, const Value& url,
                                       const Value& placeHolderImageName) {
    ViewImageLoader::setImageForView(view, url, placeHolderImageName);
}

std::optional<std::string> ZJLaunchProgress::userImageFileName(const Value& key) {
    return UserAvatar::userImageFileName(key);
}

void ZJLaunchProgress::saveUserImageByUrlStirng(const Value& url, const Value& key) {
    UserAvatar::saveUserImageByUrlStirng(url, key);
}

void ZJLaunchProgress::saveUserImage(const ui::Image& image, const Value& key) {
    UserAvatar::saveUserImage(image, key);
}

ui::Image ZJLaunchProgress::userImage() {
    auto user = SessionStore::currentUser();
    // With nobody signed in the key is nil, which leads to a null image; resetTabbarImage tests
    // for that.
    return UserAvatar::userImageWithKey(user ? user->userId : Value());
}

ui::Image ZJLaunchProgress::userImageWithKey(const Value& key) { return UserAvatar::userImageWithKey(key); }

ui::Image ZJLaunchProgress::circleImage(const ui::Image& image, const ui::EdgeInsets& insets) {
    return UserAvatar::circleImage(image, insets);
}

ui::Image ZJLaunchProgress::reSizeImage(const ui::Image& image, ui::Size size) {
    return UserAvatar::reSizeImage(image, size);
}

void ZJLaunchProgress::resetTabbarImage() {
    // With a root screen the work is left to it, and an item handed over through setMeTabBarItem
    // is not touched.
    if (zjIntroViewController_) {
        zjIntroViewController_->resetTabbarImage();
        return;
    }
    // The item is held weakly, so one whose tab bar has gone is skipped.
    auto item = meTabItem_.lock();
    if (!item) return;
    ui::Image avatar = userImage();
    // Without an avatar file the item keeps the picture it has.
    if (!avatar) return;
    // A tab bar draws its images as tinted templates by default, which would turn a photo into a
    // plain coloured shape.
    avatar = avatar.withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    item->setImage(avatar);
    item->setSelectedImage(avatar);
}

std::shared_ptr<AppDatabase> ZJLaunchProgress::setUpDatabase() { return AppDatabase::initWithMigrations(); }

void ZJLaunchProgress::setCurrentUserHadSetNickname(const Value& nickName) {
    // Changes the user object in memory first; the stored copy is a separate dictionary and is
    // rewritten below.
    if (auto user = SessionStore::currentUser()) user->nickName = nickName;
    Value stored = SessionStore::storedUser();
    // With no stored user dictionary the call stops here, so no entry holding just a nickname is
    // created.
    if (!stored.isDictionary()) return;
    stored.set("nickName", nickName);
    SessionStore::setStoredUser(stored);
    foundation::UserDefaults::standard().synchronize();
}

bool ZJLaunchProgress::newVersionTasted() {
    auto& defaults = foundation::UserDefaults::standard();
    const std::string version = foundation::Config::version();
    const Value seen = defaults.objectForKey(SessionStore::kNewVersionTasteKey);
    // First run: the version is recorded and the answer is NO, since there is no earlier version
    // to compare with.
    if (seen.isNil()) {
        defaults.setObject(SessionStore::kNewVersionTasteKey, version);
        return false;
    }
    if (seen.isEqualToString(version)) return false;
    // A different version: remember it; only a registered user sees the intro again.
    defaults.setObject(SessionStore::kNewVersionTasteKey, version);
    // The version was recorded before this test, so YES comes once per change. With "1.0" stored
    // and "1.1" running, a registered user gets YES, and the next call finds "1.1" and answers NO.
    // Someone not registered gets NO, and registering later does not bring the intro back for that
    // version.
    return SessionStore::isRegisteredUserStored();
}

bool ZJLaunchProgress::isDeviceTokenAvaliable() {
    return foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey).isString();
}

std::string ZJLaunchProgress::deviceToken() {
    const Value stored = foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey);
    // Without a stored token the text is not empty but just the suffix, "&&1" or "&&2"; callers
    // who need a real token ask isDeviceTokenAvaliable first.
    std::string text = stored.isString() ? stored.str() : std::string();
    return text + (isEnterpriseApp() ? "&&2" : "&&1");
}

// Also decides which version check runs and which suffix deviceToken adds, so a changed bundle
// identifier moves both. A missing identifier reads as an empty text, which lacks the prefix and
// so counts as enterprise.
bool ZJLaunchProgress::isEnterpriseApp() { return !foundation::Bundle::identifier().starts_with("cn."); }
