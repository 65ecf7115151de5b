/*
 * Writes a reply's user into the session store if the session that asked is still current.
 * reloadUser notes the generation when it asks, and storeUser compares it when the reply lands.
 */
#include "me/MeUserReply.h"

#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "kit/ScreenRequest.h"

namespace MeUserReply {

bool storeUser(std::uint64_t generation, const foundation::Value& user) {
    // Both tests come before either write, so a refused reply leaves the raw dictionary and the
    // current user as they were.
    if (!user.isDictionary() || !SessionStore::isGeneration(generation)) return false;
    SessionStore::setStoredUser(user);
    SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
    return true;
}

void reloadUser(ui::ViewController& screen, std::string_view path, std::function<void()> stored) {
    // Read before sending: read inside the reply handler, it would match whatever session is
    // current by then.
    const std::uint64_t generation = SessionStore::generation();
    ScreenRequest::get(std::string(path))
        .heardAfterClose()
        .send(screen, [generation, stored = std::move(stored)](ReplyEnvelope& reply) {
            if (storeUser(generation, reply.payload("user")) && stored) stored();
        });
}

}  // namespace MeUserReply
