/*
 * Turns a dictionary into a meeting item. The mapping table fills the plain fields, then
 * createByParameter adds what the table does not cover: the user and the two image lists. Those
 * lists are created on first access and stored in the item, so appending to the returned handle
 * fills the item itself.
 */
#include "common/GGMeetingItem.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"

using foundation::Value;

// typeString and meetingType have no row here, so they keep their defaults until a caller sets
// them.
const ModelMapping<GGMeetingItem>& GGMeetingItem::mappingDict() {
    static const ModelMapping<GGMeetingItem> table{
        {"id", "meetingId", &GGMeetingItem::meetingId},
        {"time", "meetingTime", &GGMeetingItem::meetingTime},
        {"title", "meetingTitle", &GGMeetingItem::meetingTitle},
        {"articleId", "articleId", &GGMeetingItem::articleId},
        {"content", "meetingContent", &GGMeetingItem::meetingContent},
        {"type", "type", &GGMeetingItem::type},
        {"amountReplyMsg", "amountReplyMsg", &GGMeetingItem::amountReplyMsg},
        {"amountHisPM", "amountHisPM", &GGMeetingItem::amountHisPM},
        {"liveDays", "liveDays", &GGMeetingItem::liveDays},
        {"curStatus", "curStatus", &GGMeetingItem::curStatus},
        {"startTime", "startTime", &GGMeetingItem::startTime},
    };
    return table;
}

MutableList<GGImageItem> GGMeetingItem::images() {
    if (!images_) images_ = makeMutableList<GGImageItem>();
    return images_;
}

MutableList<GGImageItem> GGMeetingItem::smallImages() {
    if (!smallImages_) smallImages_ = makeMutableList<GGImageItem>();
    return smallImages_;
}

// Two items that both lack an id compare equal, since their ids give the same text.
bool GGMeetingItem::isEqual(const GGMeetingItem& other) const {
    return meetingId.description() == other.meetingId.description();
}

// Roles 1 and 5 share the class scope, 2 and 4 the grade scope.
std::string GGMeetingItem::typeStringForRole(const Value& role) {
    switch (role.intValue()) {
        case 1:
        case 5: return "班级家长会";
        case 2:
        case 4: return "年级家长会";
        case 3: return "全校家长会";
        default: return "";
    }
}

std::shared_ptr<GGMeetingItem> GGMeetingItem::createByParameter(const Value& dictionary) {
    auto meeting = std::make_shared<GGMeetingItem>();
    mappingDict().apply(*meeting, dictionary);
    // Without a dictionary under "user" the pointer stays null, so readers must check it.
    if (dictionary["user"].isDictionary()) meeting->user = GGUserItem::createByParamters(dictionary["user"]);
    auto images = meeting->images();
    models::appendEach(images, dictionary["image"], GGImageItem::createByParameter);
    auto smallImages = meeting->smallImages();
    models::appendEach(smallImages, dictionary["smallImage"], GGImageItem::createByParameter);
    return meeting;
}
