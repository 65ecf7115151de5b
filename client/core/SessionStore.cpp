#include "core/SessionStore.h"

#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"
#include "shell/GGAppDelegate.h"

using foundation::Value;

std::optional<std::string> SessionStore::accessToken() {
    // The keychain outlives a reinstall and the defaults do not: a token with no stored
    // user is left over from a former installation and is not sent.
    if (!storedUser().isDictionary()) return std::nullopt;
    return foundation::Keychain::shared().item(kKeychainService, kAccessTokenKey);
}

void SessionStore::setAccessToken(std::string_view token) {
    foundation::Keychain::shared().setItem(kKeychainService, kAccessTokenKey, token);
}

void SessionStore::removeAccessToken() {
    foundation::Keychain::shared().removeItem(kKeychainService, kAccessTokenKey);
}

Value SessionStore::storedUser() {
    return foundation::UserDefaults::standard().objectForKey(kCurrentUserKey);
}

void SessionStore::setStoredUser(const Value& user) {
    foundation::UserDefaults::standard().setObject(kCurrentUserKey, user);
}

void SessionStore::storeSignIn(const Value& reply) {
    const Value& user = reply["user"];
    if (!user.isDictionary()) return;
    auto delegate = GGAppDelegate::sharedDelegate();
    delegate->setCurrentUser(GGUserItem::createByParamters(user));
    setStoredUser(user);
    const Value token = reply["accessToken"].stringValue();
    if (token.isString() && !token.str().empty()) {
        // Only for the caller that still holds this object; the next ask rebuilds it.
        if (auto current = delegate->currentUser()) current->accessToken = token;
        setAccessToken(token.str());
    }
    auto current = delegate->currentUser();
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
