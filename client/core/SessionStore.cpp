#include "core/SessionStore.h"

#include <atomic>
#include <mutex>

#include "core/APIClient.h"
#include "core/GGUserItem.h"
#include "core/NotificationNames.h"
#include "core/UserAvatar.h"
#include "foundation/AppHome.h"
#include "foundation/Keychain.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "widgets/StatusBarBanner.h"

using foundation::Value;

namespace {

std::shared_ptr<GGUserItem>& heldUser() {
    static std::shared_ptr<GGUserItem> held;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { held.reset(); }); });
    return held;
}

// Only the main loop moves it; atomic so that a reader elsewhere never tears it.
std::atomic<std::uint64_t> sessionGeneration{0};
// Held while the generation moves on, and by work that stores for a session.
std::mutex generationMutex;

}  // namespace

std::uint64_t SessionStore::generation() { return sessionGeneration.load(); }

std::unique_lock<std::mutex> SessionStore::holdGeneration(std::uint64_t generation) {
    std::unique_lock lock(generationMutex);
    if (sessionGeneration.load() != generation) lock.unlock();
    return lock;
}

std::optional<std::string> SessionStore::accessToken() {
    // The keychain outlives a reinstall and the defaults do not: a token with no stored
    // user is left over from a former installation and is not sent.
    if (!storedUser().isDictionary()) return std::nullopt;
    return foundation::Keychain::shared().item(kKeychainService, kAccessTokenKey);
}

bool SessionStore::setAccessToken(std::string_view token) {
    return foundation::Keychain::shared().setItem(kKeychainService, kAccessTokenKey, token);
}

void SessionStore::removeAccessToken() { foundation::Keychain::shared().removeItem(kKeychainService, kAccessTokenKey); }

Value SessionStore::storedUser() { return foundation::UserDefaults::standard().objectForKey(kCurrentUserKey); }

void SessionStore::setStoredUser(const Value& user) {
    foundation::UserDefaults::standard().setObject(kCurrentUserKey, user);
}

bool SessionStore::isRegisteredUserStored() {
    const Value stored = storedUser();
    return stored.isDictionary() && GGUserItem::createByParamters(stored)->isRegist.boolValue();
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

foundation::Result<void> SessionStore::storeSignIn(const Value& reply) {
    const Value& user = reply["user"];
    if (!user.isDictionary()) return foundation::Error(kErrorDomain, kNoUserError, "The sign-in reply holds no user.");
    const Value token = reply["accessToken"].stringValue();
    const bool hasToken = token.isString() && !token.str().empty();
    // The token first: a user stored without it would count as signed in while every
    // request went out without a session.
    if (hasToken && !setAccessToken(token.str())) {
        return foundation::Error(kErrorDomain, kTokenNotKeptError,
                                 "The sign-in could not be saved: the keychain did not keep "
                                 "the access token.");
    }
    setCurrentUser(GGUserItem::createByParamters(user));
    setStoredUser(user);
    if (hasToken) {
        // Only for the caller that still holds this object; the next ask rebuilds it.
        if (auto current = currentUser()) current->accessToken = token;
    }
    auto current = currentUser();
    const Value userId = current ? current->userId.stringValue() : Value();
    auto& defaults = foundation::UserDefaults::standard();
    if (!userId.isNil()) defaults.setObject(kUserIdKey, userId);
    defaults.synchronize();
    return {};
}

void SessionStore::logout() {
    // Whatever the ended session still has on its way changes nothing from here on; work
    // storing for it off the main loop ends first.
    {
        std::lock_guard hold(generationMutex);
        ++sessionGeneration;
    }
    APIClient::cancelSessionRequests();
    auto& defaults = foundation::UserDefaults::standard();
    removeAccessToken();
    defaults.removeObject(kCurrentUserKey);
    defaults.removeObject(kUserIdKey);
    defaults.setBool(kShouldReloadContactKey, true);
    defaults.removeObject(kNewVersionTasteKey);
    defaults.synchronize();
    // Killed writes leave copies beside the files they were writing; the keychain's hold
    // tokens of this and earlier sessions.
    foundation::Keychain::shared().removeStaleTempFiles();
    foundation::AppHome::removeStaleTempFiles();
    // A spinner on the status bar stands for work of the ended session (a share handed out,
    // a post on its way) whose answer changes nothing now: it stops with the session.
    if (widgets::StatusBarBanner::isSpinning()) widgets::StatusBarBanner::dismiss();
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.post(NOTI_RELOAD_TOPIC_LIST);
    center.post(NOTI_RELOAD_SCHOOL);
    center.post(NOTI_CIRCLE_MAINVIEW_REFRESH, Value(false));
    center.post(NOTI_LOGOUT_ACTION);
}
