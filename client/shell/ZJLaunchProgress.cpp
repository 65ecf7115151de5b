#include "shell/ZJLaunchProgress.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "core/UserAvatar.h"
#include "core/ViewImageLoader.h"
#include "foundation/Bundle.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

using foundation::Value;

namespace {

std::shared_ptr<ZJLaunchProgress>& instance() {
    static std::shared_ptr<ZJLaunchProgress> shared;
    return shared;
}

}  // namespace

std::shared_ptr<ZJLaunchProgress> ZJLaunchProgress::sharedInstance() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        foundation::registerTestReset([] { instance().reset(); });
        // A saved avatar goes onto the me tab of whichever launch object holds it.
        UserAvatar::setSavedHandler([] { sharedInstance()->resetTabbarImage(); });
    });
    auto& shared = instance();
    if (!shared) shared = std::make_shared<ZJLaunchProgress>();
    return shared;
}

std::string ZJLaunchProgress::currentChannel() { return foundation::Config::channel(); }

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
    auto item = meTabItem_.lock();
    if (!item) return;
    ui::Image avatar = userImage();
    if (!avatar) return;
    avatar = avatar.withRenderingMode(ui::ImageRenderingMode::AlwaysOriginal);
    item->setImage(avatar);
    item->setSelectedImage(avatar);
}

std::shared_ptr<AppDatabase> ZJLaunchProgress::setUpDatabase() { return AppDatabase::initWithMigrations(); }

void ZJLaunchProgress::setCurrentUserHadSetNickname(const Value& nickName) {
    if (auto user = SessionStore::currentUser()) user->nickName = nickName;
    Value stored = SessionStore::storedUser();
    if (!stored.isDictionary()) return;
    stored.set("nickName", nickName);
    SessionStore::setStoredUser(stored);
    foundation::UserDefaults::standard().synchronize();
}

bool ZJLaunchProgress::newVersionTasted() {
    auto& defaults = foundation::UserDefaults::standard();
    const std::string version = foundation::Config::version();
    const Value seen = defaults.objectForKey(SessionStore::kNewVersionTasteKey);
    if (seen.isNil()) {
        defaults.setObject(SessionStore::kNewVersionTasteKey, version);
        return false;
    }
    if (seen.isEqualToString(version)) return false;
    // A different version: remember it; only a registered user sees the intro again.
    defaults.setObject(SessionStore::kNewVersionTasteKey, version);
    const Value stored = SessionStore::storedUser();
    return stored.isDictionary() && GGUserItem::createByParamters(stored)->isRegist.boolValue();
}

bool ZJLaunchProgress::isDeviceTokenAvaliable() {
    return foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey).isString();
}

std::string ZJLaunchProgress::deviceToken() {
    const Value stored = foundation::UserDefaults::standard().objectForKey(SessionStore::kDeviceTokenKey);
    std::string text = stored.isString() ? stored.str() : std::string();
    return text + (isEnterpriseApp() ? "&&2" : "&&1");
}

bool ZJLaunchProgress::isEnterpriseApp() { return !foundation::Bundle::identifier().starts_with("cn."); }
