/*
 * Builds the recommended circles from the server's array and collects the ids of those chosen for
 * joining. defaultType carries the choice: it is filled from "defaultChecked", and
 * getCircleIdsOfJoinGourps reads its value at the time of the call, so later changes to it count.
 */
#include "circles/GGCircleInitItem.h"

#include "circles/CirclePostRules.h"
#include "circles/GGMyGroupItem.h"
#include "core/ModelMapping.h"
#include "core/ServerAddress.h"

// A new item starts as not chosen, so a record without the key joins nothing.
GGCircleInitItem::GGCircleInitItem() : defaultType(false) {}

const ModelMapping<GGCircleInitItem>& GGCircleInitItem::mappingDict() {
    static const ModelMapping<GGCircleInitItem> table{
        {"circleId", "circleId", &GGCircleInitItem::circleId},
        {"circleName", "circleName", &GGCircleInitItem::circleName},
        {"defaultChecked", "defaultType", &GGCircleInitItem::defaultType},
    };
    return table;
}

std::shared_ptr<GGCircleInitItem> GGCircleInitItem::createByParameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGCircleInitItem>();
    mappingDict().apply(*item, dictionary);
    // A null preselection reads as "not chosen", as an absent one does.
    if (item->defaultType.isNil()) item->defaultType = false;
    const foundation::Value& image = dictionary["image"];
    if (image.isDictionary()) item->image = GGImageItem::createByParameter(image);
    return item;
}

MutableList<GGCircleInitItem> GGCircleInitItem::arrayWithArray(const foundation::Value& array) {
    auto list = makeMutableList<GGCircleInitItem>();
    models::appendEach(list, array, createByParameter);
    return list;
}

std::string GGCircleInitItem::imageUrl() const {
    // The default picture serves both a circle without an image and one whose image gives no
    // usable address.
    if (auto url = image ? circle_post::pictureOnServer(image->imageUrl) : std::nullopt) return *url;
    return ServerAddress::base() + GGMyGroupItem::kDefaultCircleImage;
}

std::vector<std::string> GGCircleInitItem::getCircleIdsOfJoinGourps(
    const std::vector<std::shared_ptr<GGCircleInitItem>>& items) {
    std::vector<std::string> ids;
    for (const auto& item : items) {
        // Null items, circles not chosen and circles without an id are skipped, so the result can
        // be shorter than the input, or empty. The null test must come first, as the others
        // dereference the item.
        if (!item || !item->defaultType.boolValue() || item->circleId.isNilOrNull()) continue;
        ids.push_back(item->circleId.description());
    }
    return ids;
}
