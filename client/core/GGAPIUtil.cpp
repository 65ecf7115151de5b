#include "core/GGAPIUtil.h"

#include "core/APIEngine.h"
#include "core/GGUserItem.h"
#include "core/ReplyEnvelope.h"
#include "core/SessionStore.h"

void GGAPIUtil::updateUserInformation() {
    APIEngine::GET(
        "user/myInfo.do", foundation::Value(), [](bool) {},
        [](const foundation::Value& reply) {
            const ReplyEnvelope envelope(reply);
            if (!envelope.test()) return;
            const foundation::Value& user = envelope.payload("user");
            if (!user.isDictionary()) return;
            SessionStore::setCurrentUser(GGUserItem::createByParamters(user));
            SessionStore::setStoredUser(user);
        },
        [](const foundation::Error&) {});
}
