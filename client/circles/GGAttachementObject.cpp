/*
 * Gathers the parts of a post's attachment set into one object and builds the link of its share
 * page. objectWithId checks the kind of value it is given, so a wrong or missing part becomes an
 * empty text, 0 or an unset list. The share link takes the post id from the caller and the user id
 * from the session at the time of the call.
 */
#include "circles/GGAttachementObject.h"

#include <fmt/format.h>

#include "circles/CircleLinks.h"
#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"

std::shared_ptr<GGAttachementObject> GGAttachementObject::objectWithId(const foundation::Value& attachementId,
                                                                       const foundation::Value& downloadCount,
                                                                       const foundation::Value& downloadBaseUrl,
                                                                       const foundation::Value& attachementArray) {
    auto object = std::make_shared<GGAttachementObject>();
    object->attachementId = attachementId.isString() ? attachementId.str() : "";
    object->attachementShareDownLoadCount = downloadCount.isNumber() ? downloadCount : foundation::Value(0);
    object->downloadBaseUrl = downloadBaseUrl.isString() ? downloadBaseUrl.str() : "";
    if (attachementArray.isArray()) {
        // Uses the base stored above, so one that is not text arrives as an empty string, not as
        // an absent base.
        object->attachementArray = GGAttachementItem::arrayWithArray(attachementArray, object->downloadBaseUrl);
    }
    return object;
}

std::string GGAttachementObject::getShareContentWithResourceUrlStringWithDetailId(
    const foundation::Value& detailId) const {
    foundation::Value userId;
    // With nobody signed in the link is still built, from an unset id.
    if (auto user = SessionStore::currentUser()) userId = user->userId;
    const std::string link =
        fmt::format("{}circle/post-details.html?postId={}&userId={}", circle_links::sharePageBase(),
                    GGUtil::urlEncodeValue(detailId.description()), GGUtil::urlEncodeValue(userId.description()));
    return circle_links::escapeAddress(link);
}
