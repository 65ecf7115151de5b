/*
 * Keeps the current user, refreshes it from the server and fetches a few message and meeting
 * counts; the picture methods pass straight through to UserAvatar. A refresh tests the reply,
 * hands its user dictionary to setUserInfoByDictionary, then stores the token and the user id and
 * reports the outcome. The counts share countRequest, which turns an error or a reply without a
 * number into 0 and false, so their callers see no separate failure.
 */
#include "core/ZJUserManager.h"

#include <cstdint>
#include <mutex>

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"
#include "core/UserAvatar.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

using foundation::Value;

namespace {

std::shared_ptr<ZJUserManager>& userManagerInstance() {
    static std::shared_ptr<ZJUserManager> shared;
    return shared;
}

// A count read from the top level of a reply: a number as it came, anything else 0.
void countRequest(std::string_view path, Value parameters, std::string key, ZJUserManager::CountBlock completion) {
    auto answer = [completion](const Value& count) {
        if (!completion) return;
        // The flag says whether the count is nonzero: 3 gives (3, true), 0 gives (0, false), and a
        // missing key gives (0, false) as well.
        if (count.isNumber()) {
            completion(count, count.doubleValue() != 0);
        } else {
            completion(Value(0), false);
        }
    };
    APIEngine::GET(
        path, parameters, [](bool) {}, [answer, key](const Value& reply) { answer(reply[key]); },
        [answer](const foundation::Error&) { answer(Value()); });
}

}  // namespace

std::shared_ptr<ZJUserManager> ZJUserManager::sharedInstance() {
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { userManagerInstance().reset(); }); });
    auto& shared = userManagerInstance();
    // Built on first use, and again after a test reset has emptied the pointer.
    if (!shared) shared = std::make_shared<ZJUserManager>();
    return shared;
}

void ZJUserManager::setUserInfoByDictionary(const Value& dictionary) {
    currentUser_ = GGUserItem::createByParamters(dictionary);
    // The session store gets the parsed user, and next the dictionary it was parsed from, so both
    // describe the same reply.
    SessionStore::setCurrentUser(currentUser_);
    SessionStore::setStoredUser(dictionary);
    foundation::UserDefaults::standard().synchronize();
}

void ZJUserManager::updateUserInformation(std::function<void(bool)> completion) {
    auto finish = [completion](bool ok) {
        if (completion) completion(ok);
    };
    // The manager must be owned by a shared_ptr, as sharedInstance makes it. Otherwise this
    // pointer is empty and even a good reply ends in finish(false).
    std::weak_ptr<ZJUserManager> weak = std::static_pointer_cast<ZJUserManager>(weak_from_this().lock());
    // Taken before the request goes out, so that the reply can be matched with the session that
    // asked for it.
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::GET(
        "user/myInfo.do", Value(),
        [finish](bool reachable) {
            if (!reachable) finish(false);
        },
        [weak, finish, generation](const Value& reply) {
            // A reply for a session that has ended since (logout) stores nothing.
            if (!SessionStore::isGeneration(generation)) {
                finish(false);
                return;
            }
            auto self = weak.lock();
            const ReplyEnvelope envelope(reply);
            if (!self || !envelope.test()) {
                finish(false);
                return;
            }
            // The user comes before the token: setUserInfoByDictionary replaces currentUser_, and
            // a token set earlier would stay behind on the old object. A reply without a user
            // dictionary keeps the present user and can still renew the token.
            if (envelope.payload("user").isDictionary()) self->setUserInfoByDictionary(envelope.payload("user"));
            const Value token = envelope.payload("accessToken").stringValue();
            if (token.isString() && !token.str().empty()) {
                if (self->currentUser_) self->currentUser_->accessToken = token;
                // The session store's user need not be the object held here, so each of them gets
                // the token.
                if (auto current = SessionStore::currentUser()) current->accessToken = token;
                SessionStore::setAccessToken(token.str());
            }
            auto& defaults = foundation::UserDefaults::standard();
            // Read after the user may have been replaced, so the id stored is that of the new
            // user. Without an id the stored one is left as it is.
            const Value userId = self->currentUser_ ? self->currentUser_->userId.stringValue() : Value();
            if (!userId.isNil()) defaults.setObject(SessionStore::kUserIdKey, userId);
            defaults.synchronize();
            finish(true);
        },
        [finish](const foundation::Error&) { finish(false); });
}

void ZJUserManager::saveUserImageByUrlStirng(const Value& url, const Value& key) {
    UserAvatar::saveUserImageByUrlStirng(url, key);
}

void ZJUserManager::saveUserImage(const ui::Image& image, const Value& key) { UserAvatar::saveUserImage(image, key); }

ui::Image ZJUserManager::userImage() {
    auto user = sharedInstance()->currentUser();
    // Without a current user the key is nil, which gives a null image.
    return userImageWithKey(user ? user->userId : Value());
}

ui::Image ZJUserManager::userImageWithKey(const Value& key) { return UserAvatar::userImageWithKey(key); }

ui::Image ZJUserManager::circleImage(const ui::Image& image, const ui::EdgeInsets& insets) {
    return UserAvatar::circleImage(image, insets);
}

ui::Image ZJUserManager::reSizeImage(const ui::Image& image, ui::Size size) {
    return UserAvatar::reSizeImage(image, size);
}

void ZJUserManager::getGroupChatCount(CountBlock completion) {
    countRequest("groupChat/count.do", Value(), "messageCount", std::move(completion));
}

void ZJUserManager::loadMessageType(long long type, CountBlock completion) {
    countRequest("message/unreads.do", Value{{"type", Value(type)}}, "unreads", std::move(completion));
}

void ZJUserManager::loadUnJoinedMeeting(CountBlock completion) {
    auto user = sharedInstance()->currentUser();
    // Only role 0, the parent, or a missing user goes on to the server. Other roles get their
    // answer at once, before this method returns.
    if (user && user->role.integerValue() != 0) {
        if (completion) completion(Value(0), false);
        return;
    }
    const Value userId = user ? user->userId : Value();
    // A missing id is sent as an empty text, so the parameter is never nil or null.
    const Value uId = userId.isNilOrNull() ? Value("") : userId;
    countRequest("contacts/user/get.do", Value{{"uId", uId}}, "unSignInPMCount", std::move(completion));
}
