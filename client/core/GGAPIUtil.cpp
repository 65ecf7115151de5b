/*
 * Asks the server for the user and writes the answer into SessionStore, in this order: session
 * check, envelope test, shape check, store, then the caller's block.
 */
#include "core/GGAPIUtil.h"

#include <cstdint>

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"

void GGAPIUtil::updateUserInformation(std::function<void()> stored) {
    // Taken before the request goes out, so the reply can tell whether the session it was asked
    // for still stands.
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::GET(
        "user/myInfo.do", foundation::Value(), [](bool) {},
        [generation, stored = std::move(stored)](const foundation::Value& reply) {
            // A reply for a session that has ended since (logout) stores nothing.
            if (!SessionStore::isGeneration(generation)) return;
            const ReplyEnvelope envelope(reply);
            if (!envelope.test()) return;
            const foundation::Value& user = envelope.payload("user");
            if (!user.isDictionary()) return;
            // Both copies are replaced before `stored` runs, so a screen redrawing there finds the
            // new user.
            SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
            SessionStore::setStoredUser(user);
            if (stored) stored();
        },
        [](const foundation::Error&) {});
}
