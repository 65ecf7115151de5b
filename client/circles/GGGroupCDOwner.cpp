/*
 * Maps one owner's dictionary onto an object through a static table, and a list of them by running
 * the same factory for its elements.
 */
#include "circles/GGGroupCDOwner.h"

#include "circles/CirclePostRules.h"
#include "core/ModelMapping.h"

using O = GGGroupCDOwner;

const ModelMapping<O>& GGGroupCDOwner::mappingDict() {
    // The reply's "remark" fills circleOwnerDesc; the other keys match their members.
    static const ModelMapping<O> table{
        {"uId", "uId", &O::uId},
        {"imageUrl", "imageUrl", &O::imageUrl},
        {"remark", "circleOwnerDesc", &O::circleOwnerDesc},
        {"name", "name", &O::name},
        {"nickName", "nickName", &O::nickName},
        {"signature", "signature", &O::signature},
    };
    return table;
}

std::shared_ptr<O> GGGroupCDOwner::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<O>();
    mappingDict().apply(*item, dictionary);
    return item;
}

MutableList<O> GGGroupCDOwner::createArrayWithArray(const foundation::Value& array) {
    auto list = makeMutableList<O>();
    models::appendEach(list, array, createByParameter);
    return list;
}

// Tests the raw value, since getImageUrl goes through pictureOnServer and its result does not show
// whether the owner has a picture.
bool GGGroupCDOwner::hasImage() const { return imageUrl.isString() && !imageUrl.str().empty(); }

std::optional<std::string> GGGroupCDOwner::getImageUrl() const { return circle_post::pictureOnServer(imageUrl); }
