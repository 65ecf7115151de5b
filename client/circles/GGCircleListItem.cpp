/*
 * Turns the records of a circle's post list into row objects and answers what a row shows.
 * createArrayByArray passes the elements through createByParameter, which relies on the mapping
 * table alone, as no nested objects are read here. The row marks come from two sources: bits of
 * type, with the constants of GGCircleDetailItem, and the separate values hasPic and hasVideo.
 */
#include "circles/GGCircleListItem.h"

#include "circles/CirclePostRules.h"
#include "circles/GGCircleDetailItem.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"

using L = GGCircleListItem;

// "attachInfo" fills schoolName; in the other rows the key and the field share one name.
const ModelMapping<L>& GGCircleListItem::mappingDict() {
    static const ModelMapping<L> table{
        {"circlePostId", "circlePostId", &L::circlePostId},
        {"authorHeadImage", "authorHeadImage", &L::authorHeadImage},
        {"title", "title", &L::title},
        {"authorName", "authorName", &L::authorName},
        {"attachInfo", "schoolName", &L::schoolName},
        {"updateTime", "updateTime", &L::updateTime},
        {"replayCount", "replayCount", &L::replayCount},
        {"type", "type", &L::type},
        {"hasPic", "hasPic", &L::hasPic},
        {"hasVideo", "hasVideo", &L::hasVideo},
    };
    return table;
}

std::shared_ptr<L> GGCircleListItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<L>();
    mappingDict().apply(*item, dictionary);
    return item;
}

// The list is created before anything is read, so the caller gets a list object rather than null.
MutableList<L> GGCircleListItem::createArrayByArray(const foundation::Value& array) {
    auto list = makeMutableList<L>();
    models::appendEach(list, array, createByParameter);
    return list;
}

std::string GGCircleListItem::getUpdateTimeString() const { return circle_post::relativeTime(updateTime); }

std::string GGCircleListItem::getReplyCountString() const { return std::to_string(replayCount.integerValue()); }

// Anonymity is decided by type, the same test as in getAuthorImage, so name and picture are masked
// together. The authorName field keeps the record's value.
foundation::Value GGCircleListItem::getAuthorName() const {
    if (circle_post::isAnonymous(type)) return foundation::Value(GGUtil::getAnonymouseName(authorName));
    return authorName;
}

std::string GGCircleListItem::getAuthorImage() const {
    if (circle_post::isAnonymous(type)) return circle_post::onServer(foundation::Value(circle_post::kAnonymousHead));
    // No address is no picture: the row keeps its placeholder.
    return circle_post::pictureOnServer(authorHeadImage).value_or("");
}

// An unset type has no marks. Type 130 is 128 + 2, so isAttach and isEssence hold while isTop,
// which tests 1, does not.
bool GGCircleListItem::hasBit(long bit) const { return !type.isNilOrNull() && (type.integerValue() & bit) != 0; }

// Bits are independent, so several marks can hold for one post at once.
bool GGCircleListItem::isTop() const { return hasBit(GGCircleDetailItem::kTypeTop); }
bool GGCircleListItem::isEssence() const { return hasBit(GGCircleDetailItem::kTypeEssence); }
bool GGCircleListItem::isFire() const { return hasBit(GGCircleDetailItem::kTypeHot); }
bool GGCircleListItem::isPicture() const { return hasPic.boolValue(); }
bool GGCircleListItem::isVideo() const { return hasVideo.boolValue(); }
bool GGCircleListItem::isAttach() const { return hasBit(GGCircleDetailItem::kTypeAttachments); }
bool GGCircleListItem::isAskForHelp() const { return hasBit(GGCircleDetailItem::kTypeSeekHelp); }
