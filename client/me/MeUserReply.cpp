#include "me/MeUserReply.h"

#include "core/GGUserItem.h"
#include "core/SessionStore.h"

namespace MeUserReply {

bool storeUser(std::uint64_t generation, const foundation::Value& user) {
    if (!user.isDictionary() || !SessionStore::isGeneration(generation)) return false;
    SessionStore::setStoredUser(user);
    SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
    return true;
}

}  // namespace MeUserReply
