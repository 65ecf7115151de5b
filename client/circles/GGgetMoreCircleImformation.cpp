/*
 * Turns reply dictionaries into circle models. A shared table fills the plain fields, then the
 * cover address and the users are read from nested values, and the list builder applies the same
 * conversion to an array.
 */
#include "circles/GGgetMoreCircleImformation.h"

#include "core/GGImageItem.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"
#include "core/ReplyTime.h"

namespace {

// A setter in the table instead of a member pointer, so that the reply's value passes through
// boolValue.
void setJoined(GGgetMoreCircleImformation& item, foundation::Value value) { item.isJoined = value.boolValue(); }

}  // namespace

// Each row names the reply's key first, then the field: "replayCount" fills todayReplyNum. The
// keys must keep the reply's spelling. The table is built on the first call and shared afterwards.
const ModelMapping<GGgetMoreCircleImformation>& GGgetMoreCircleImformation::mappingDict() {
    static const ModelMapping<GGgetMoreCircleImformation> table{
        {"circleId", "circleID", &GGgetMoreCircleImformation::circleID},
        {"circleName", "circleName", &GGgetMoreCircleImformation::circleName},
        {"newReplayTitle", "replyNewMessage", &GGgetMoreCircleImformation::replyNewMessage},
        {"replayCount", "todayReplyNum", &GGgetMoreCircleImformation::todayReplyNum},
        {"userCount", "memberNum", &GGgetMoreCircleImformation::memberNum},
        {"hasEnter", "isJoined", &setJoined},
        {"postCount", "todayPostCount", &GGgetMoreCircleImformation::todayPostCount},
        {"circleUpdateTime", "time", &GGgetMoreCircleImformation::time},
    };
    return table;
}

std::shared_ptr<GGgetMoreCircleImformation> GGgetMoreCircleImformation::createByParamters(
    const foundation::Value& dictionary) {
    auto item = std::make_shared<GGgetMoreCircleImformation>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& image = dictionary["image"];
    // The cover and the users are read only when their values have the expected type; otherwise
    // those fields keep their defaults.
    if (image.isDictionary()) item->circleCover = GGImageItem::createByParameter(image)->imageUrl;
    const foundation::Value& users = dictionary["users"];
    if (users.isArray()) item->users = GGgetMoreCircleImformationUser::createArrayByArray(users);
    return item;
}

MutableList<GGgetMoreCircleImformation> GGgetMoreCircleImformation::createArrayByArray(const foundation::Value& array) {
    auto list = makeMutableList<GGgetMoreCircleImformation>();
    models::appendEach(list, array, createByParamters);
    return list;
}

// Worked out from the stored time on each call, so nothing needs refreshing when time changes.
std::string GGgetMoreCircleImformation::getUpdateTimeString() const { return reply_time::text(time); }
