/*
 * Turns the dictionary of an answered reply into an object and gives the texts to show for it. The
 * table fills the plain fields by key, with "id" landing in postId, and the pictures are read
 * apart from it. The getters put in the anonymous name or the deleted text at reading time, so the
 * fields keep what was sent.
 */
#include "circles/GGCircleResponseParent.h"

#include "circles/CirclePostRules.h"
#include "core/GGUtil.h"
#include "core/ModelMapping.h"

const ModelMapping<GGCircleResponseParent>& GGCircleResponseParent::mappingDict() {
    using P = GGCircleResponseParent;
    static const ModelMapping<P> table{
        {"id", "postId", &P::postId},
        {"content", "content", &P::content},
        {"authorHeadImage", "authorHeadImage", &P::authorHeadImage},
        {"authorRole", "authorRole", &P::authorRole},
        {"authorName", "authorName", &P::authorName},
        {"schoolName", "schoolName", &P::schoolName},
        {"type", "type", &P::type},
        {"time", "time", &P::time},
        {"index", "index", &P::index},
        {"flag", "flag", &P::flag},
    };
    return table;
}

std::shared_ptr<GGCircleResponseParent> GGCircleResponseParent::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGCircleResponseParent>();
    mappingDict().apply(*item, dictionary);
    const foundation::Value& images = dictionary["images"];
    // A missing or non-array "images" leaves the list as the constructor made it.
    if (images.isArray()) item->images = GGImageItem::createArrayByArray(images);
    return item;
}

foundation::Value GGCircleResponseParent::getAuthorName() const {
    // type decides this and flag decides the content, so a reply can be anonymous and deleted at
    // once.
    if (circle_post::isAnonymous(type)) return foundation::Value(GGUtil::getAnonymouseName(authorName));
    return authorName;
}

foundation::Value GGCircleResponseParent::getContent() const {
    if (circle_post::isDeleted(flag)) return foundation::Value(kDeletedText);
    return content;
}
