/*
 * Turns a reply dictionary into a topic item. Plain fields are kept as the raw values that came,
 * leaving conversion to the reader, and the two picture lists go through imagesOf.
 */
#include "campus/GGShareTopicsDetailItem.h"

namespace {

// Anything but an array gives an empty list. Entries that are not dictionaries or yield no image
// are skipped, the rest keep their order.
std::vector<std::shared_ptr<GGImageItem>> imagesOf(const foundation::Value& list) {
    std::vector<std::shared_ptr<GGImageItem>> out;
    if (const auto* entries = list.asArray()) {
        for (const auto& entry : *entries) {
            if (!entry.isDictionary()) continue;
            if (auto image = GGImageItem::createByParameter(entry)) out.push_back(image);
        }
    }
    return out;
}

}  // namespace

std::shared_ptr<GGShareTopicsDetailItem> GGShareTopicsDetailItem::createByParameter(
    const foundation::Value& dictionary) {
    if (!dictionary.isDictionary()) return nullptr;
    auto item = std::make_shared<GGShareTopicsDetailItem>();
    item->topicId = dictionary["id"];
    item->articleId = dictionary["articleId"];
    item->grades = dictionary["grades"];
    item->title = dictionary["title"];
    item->content = dictionary["content"];
    item->time = dictionary["time"];
    item->image = imagesOf(dictionary["image"]);
    item->smallImage = imagesOf(dictionary["smallImage"]);
    return item;
}
