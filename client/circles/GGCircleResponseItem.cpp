/*
 * Builds replies from their records and decides what may be shown of them. Both builders work in
 * the same order: a mapping table fills the plain values, fillNested adds the pictures and the
 * answered reply, and the author's id is tidied last. The getters then apply the rules: type masks
 * an anonymous author, and flag replaces deleted content and withholds pictures. Views should go
 * through them, because the fields keep the raw values.
 */
#include "circles/GGCircleResponseItem.h"

#include "circles/CirclePostRules.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"

using R = GGCircleResponseItem;

// Here "id" is the reply's own id and goes to circlePostId, while the author has a key of their
// own.
const ModelMapping<R>& GGCircleResponseItem::mappingDict() {
    static const ModelMapping<R> table{
        {"id", "circlePostId", &R::circlePostId},
        {"content", "content", &R::content},
        {"authorHeadImage", "authorHeadImage", &R::authorHeadImage},
        {"authorId", "authorId", &R::authorId},
        {"authorRole", "authorRole", &R::authorRole},
        {"authorName", "authorName", &R::authorName},
        {"attachInfo", "schoolName", &R::schoolName},
        {"type", "type", &R::type},
        {"time", "time", &R::time},
        {"flag", "flag", &R::flag},
        {"index", "index", &R::index},
    };
    return table;
}

// Here "id" means the author and "circlePostId" has its own key, the reverse of mappingDict, so
// the two tables cannot be swapped. Head image, name, role, school and flag have no row and stay
// unset.
const ModelMapping<R>& GGCircleResponseItem::responseDict() {
    static const ModelMapping<R> table{
        {"circlePostId", "circlePostId", &R::circlePostId},
        {"content", "content", &R::content},
        {"id", "authorId", &R::authorId},
        {"index", "index", &R::index},
        {"time", "time", &R::time},
        {"type", "type", &R::type},
    };
    return table;
}

void GGCircleResponseItem::fillNested(const foundation::Value& dictionary) {
    const foundation::Value& images = dictionary["image"];
    // The local names hide the members, so "this->" is needed to store the result. A value that is
    // not an array leaves the member null.
    if (images.isArray()) this->images = GGImageItem::createArrayByArray(images);
    const foundation::Value& parent = dictionary["parent"];
    if (parent.isDictionary()) this->parent = GGCircleResponseParent::createByParameter(parent);
}

std::shared_ptr<R> GGCircleResponseItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<R>();
    mappingDict().apply(*item, dictionary);
    // The tables cover plain values alone, so both builders need this call; without it a reply
    // would lose its pictures and parent.
    item->fillNested(dictionary);
    // One's own reply is known as hers whatever surrounds the author's id.
    item->authorId = outside_text::keptId(item->authorId);
    return item;
}

std::shared_ptr<R> GGCircleResponseItem::responseByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<R>();
    responseDict().apply(*item, dictionary);
    item->fillNested(dictionary);
    // One's own reply is known as hers whatever surrounds the author's id.
    item->authorId = outside_text::keptId(item->authorId);
    return item;
}

MutableList<R> GGCircleResponseItem::createArrayByArray(const foundation::Value& array) {
    auto list = makeMutableList<R>();
    models::appendEach(list, array, createByParameter);
    return list;
}

std::string GGCircleResponseItem::getSendTime() const { return circle_post::relativeTime(time); }

foundation::Value GGCircleResponseItem::getAuthorName() const {
    if (circle_post::isAnonymous(type)) return foundation::Value(GGUtil::getAnonymouseName(authorName));
    return authorName;
}

// Any role above 0 counts, so an expert, role 6, is a teacher as well. Callers that tell them
// apart should ask isExpert first.
bool GGCircleResponseItem::isTeacher() const { return !authorRole.isNilOrNull() && authorRole.doubleValue() > 0; }

bool GGCircleResponseItem::isExpert() const {
    return !authorRole.isNilOrNull() && authorRole.integerValue() == kExpertRole;
}

foundation::Value GGCircleResponseItem::getContent() const {
    // The deletion text replaces the content on display, while the content field stays as it was.
    if (circle_post::isDeleted(flag)) return foundation::Value(kDeletedText);
    return content;
}

std::optional<std::string> GGCircleResponseItem::getAuthorImages() const {
    if (circle_post::isAnonymous(type)) return circle_post::onServer(foundation::Value(circle_post::kAnonymousHead));
    return circle_post::pictureOnServer(authorHeadImage);
}

std::optional<foundation::Value> GGCircleResponseItem::getParentContent() const {
    // No value means that this reply answers no other. A parent whose content is unset still gives
    // a value, so the two cases stay distinct.
    if (!parent) return std::nullopt;
    return parent->getContent();
}

std::optional<foundation::Value> GGCircleResponseItem::getParentName() const {
    if (!parent) return std::nullopt;
    return parent->getAuthorName();
}

// Floors count from 1, so 0 can stand for "no parent".
long GGCircleResponseItem::getParentIndex() const { return parent ? parent->index.intValue() : 0; }

MutableList<GGImageItem> GGCircleResponseItem::getImages() const {
    // An unset flag counts as normal, as does the number 0. Any other number, and a flag that is
    // not a number, gives null, so callers must test the result before using it.
    if (flag.isNilOrNull() || (flag.isNumber() && flag.doubleValue() == 0)) return images;
    return nullptr;
}

std::optional<std::string> GGCircleResponseItem::getImageUrlAtIndex(long index) const {
    return circle_post::imageUrlAt(images, index);
}

bool GGCircleResponseItem::getIsReported() const { return circle_post::isReported(flag); }
