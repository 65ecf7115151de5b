#include "core/SessionStore.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/UserAvatar.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

using foundation::Value;

namespace {

std::shared_ptr<GGUserItem>& heldUser() {
    static std::shared_ptr<GGUserItem> held;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { held.reset(); }); });
    return held;
}

}  // namespace

std::optional<std::string> SessionStore::accessToken() {
    // The keychain outlives a reinstall and the defaults do not: a token with no stored
    // user is left over from a former installation and is not sent.
    if (!storedUser().isDictionary()) return std::nullopt;
    return foundation::Keychain::shared().item(kKeychainService, kAccessTokenKey);
}

void SessionStore::setAccessToken(std::string_view token) {
    foundation::Keychain::shared().setItem(kKeychainService, kAccessTokenKey, token);
}

void SessionStore::removeAccessToken() { foundation::Keychain::shared().removeItem(kKeychainService, kAccessTokenKey); }

Value SessionStore::storedUser() { return foundation::UserDefaults::standard().objectForKey(kCurrentUserKey); }

void SessionStore::setStoredUser(const Value& user) {
    foundation::UserDefaults::standard().setObject(kCurrentUserKey, user);
}

std::shared_ptr<GGUserItem> SessionStore::currentUser() {
    auto& held = heldUser();
    const Value stored = storedUser();
    if (!stored.isNil()) held = GGUserItem::createByParamters(stored);
    return held;
}

void SessionStore::setCurrentUser(std::shared_ptr<GGUserItem> user) {
    auto& held = heldUser();
    if (user != held) held = user;
    if (!user) return;
    if (auto avatar = user->getImageUrl()) {
        UserAvatar::saveUserImageByUrlStirng(Value(*avatar), user->userId);
    }
}

void SessionStore::storeSignIn(const Value& reply) {
    const Value& user = reply["user"];
    if (!user.isDictionary()) return;
    setCurrentUser(GGUserItem::createByParamters(user));
    setStoredUser(user);
    const Value token = reply["accessToken"].stringValue();
    if (token.isString() && !token.str().empty()) {
        // Only for the caller that still holds this object; the next ask rebuilds it.
        if (auto current = currentUser()) current->accessToken = token;
        setAccessToken(token.str());
    }
    auto current = currentUser();
    const Value userId = current ? current->userId.stringValue() : Value();
    auto& defaults = foundation::UserDefaults::standard();
    if (!userId.isNil()) defaults.setObject(kUserIdKey, userId);
    defaults.synchronize();
}

void SessionStore::logout() {
    auto& defaults = foundation::UserDefaults::standard();
    removeAccessToken();
    defaults.removeObject(kCurrentUserKey);
    defaults.removeObject(kUserIdKey);
    defaults.setBool(kShouldReloadContactKey, true);
    defaults.removeObject(kNewVersionTasteKey);
    defaults.synchronize();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOTI_RELOAD_TOPIC_LIST);
    center.post(NOTI_RELOAD_SCHOOL);
    center.post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(false));
    center.post(NOTI_LOGOUT_ACTION);
}
