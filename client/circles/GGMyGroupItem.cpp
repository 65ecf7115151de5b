/*
 * Turns one circle of the server's list into an object and derives the strings its row shows.
 * Plain fields are filled through a shared mapping table, while the picture and the members become
 * objects of their own. The getters compute from those fields at each call, so they follow later
 * changes.
 */
#include "circles/GGMyGroupItem.h"

#include <fmt/format.h>

#include "circles/CirclePostRules.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"
#include "core/ReplyTime.h"
#include "core/ServerAddress.h"

GGMyGroupItem::GGMyGroupItem() : todayReplaySendCount(0), userCount(0), postCount(0), replayCount(0) {}

const ModelMapping<GGMyGroupItem>& GGMyGroupItem::mappingDict() {
    // Built once, at the first call, and shared after that. Keys and members differ in places:
    // "circleUpdateTime" fills replyTime.
    static const ModelMapping<GGMyGroupItem> table{
        {"circleId", "circleId", &GGMyGroupItem::circleId},
        {"circleName", "name", &GGMyGroupItem::name},
        {"type", "type", &GGMyGroupItem::type},
        {"newReplayTitle", "replyTitle", &GGMyGroupItem::replyTitle},
        {"circleUpdateTime", "replyTime", &GGMyGroupItem::replyTime},
        {"todayReplayCount", "todayReplaySendCount", &GGMyGroupItem::todayReplaySendCount},
        {"todayPostCount", "todayPostCount", &GGMyGroupItem::todayPostCount},
        {"userCount", "userCount", &GGMyGroupItem::userCount},
        {"postCount", "postCount", &GGMyGroupItem::postCount},
        {"replayCount", "replayCount", &GGMyGroupItem::replayCount},
    };
    return table;
}

std::shared_ptr<GGMyGroupItem> GGMyGroupItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGMyGroupItem>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& image = dictionary["image"];
    // Anything but a dictionary leaves the image null, and getGroupImage then falls back to the
    // logo. Users that are not an array leave the empty list in place.
    if (image.isDictionary()) item->image = GGImageItem::createByParameter(image);
    const foundation::Value& users = dictionary["users"];
    if (users.isArray()) item->users = GGGroupUserItem::createArrayByArray(users);
    return item;
}

MutableList<GGMyGroupItem> GGMyGroupItem::createArrayByArray(const foundation::Value& array) {
    auto list = makeMutableList<GGMyGroupItem>();
    models::appendEach(list, array, createByParameter);
    return list;
}

std::vector<std::string> GGMyGroupItem::usersImagesArray() const {
    std::vector<std::string> urls;
    // The result follows the order of the members, so entry i belongs to member i.
    if (!users) return urls;
    // A member without an address keeps a place, shown as the placeholder.
    for (const auto& user : *users) urls.push_back(circle_post::pictureOnServer(user->imageUrl).value_or(""));
    return urls;
}

std::string GGMyGroupItem::getGroupImage() const {
    if (auto url = image ? circle_post::pictureOnServer(image->imageUrl) : std::nullopt) return *url;
    return ServerAddress::base() + kDefaultCircleImage;
}

std::string GGMyGroupItem::getReplyTitle() const {
    const std::string title = outside_text::shown(replyTitle);
    // Without this check an empty title would show as a bare pair of quotes.
    if (title.empty()) return "";
    return fmt::format("\"{}\"", title);
}

std::optional<std::string> GGMyGroupItem::getReplyTime() const {
    // An unusable time gives no value at all, so callers can tell it from a text.
    if (!reply_time::date(replyTime)) return std::nullopt;
    return reply_time::text(replyTime);
}

std::string GGMyGroupItem::getTotalTopicNumber() const {
    // 3 posts and 4 replies today give "7".
    return std::to_string(todayPostCount.intValue() + todayReplaySendCount.intValue());
}

std::string GGMyGroupItem::getPostAndReplyCount() const {
    return std::to_string(replayCount.intValue() + postCount.intValue());
}
