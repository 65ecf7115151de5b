#include "me/MeUserReply.h"

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "widgets/ProgressPrompt.h"

namespace MeUserReply {

bool storeUser(std::uint64_t generation, const foundation::Value& user) {
    if (!user.isDictionary() || !SessionStore::isGeneration(generation)) return false;
    SessionStore::setStoredUser(user);
    SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
    return true;
}

bool accepted(const foundation::Value& reply) {
    if (!reply.isDictionary()) return false;
    if (reply["code"].isEqualToString("00000")) return true;
    widgets::ProgressPrompt::showWarning(reply["desc"].description());
    return false;
}

void reloadUser(std::string_view path, std::function<void()> stored) {
    const std::uint64_t generation = SessionStore::generation();
    APIEngine::GET(
        path, foundation::Value(), [](bool) {},
        [generation, stored = std::move(stored)](const foundation::Value& reply) {
            if (accepted(reply) && storeUser(generation, reply["user"]) && stored) stored();
        },
        [](const foundation::Error&) {});
}

}  // namespace MeUserReply
