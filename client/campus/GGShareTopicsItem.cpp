/*
 * Turns a dictionary into a topic item, copying the four values unconverted.
 */
#include "campus/GGShareTopicsItem.h"

#include <string>

#include "foundation/Value.h"

std::shared_ptr<GGShareTopicsItem> GGShareTopicsItem::createByParameter(const foundation::Value& dictionary) {
    const auto* entries = dictionary.asDictionary();
    if (!entries) return nullptr;
    // Only foreign keys reject: "id" with "title" passes, "id" with "url" gives nullptr. Absent
    // keys are not checked, so even an empty dictionary yields an item.
    for (const auto& [key, value] : *entries) {
        if (key != "id" && key != "articleId" && key != "time" && key != "title") return nullptr;
    }
    auto item = std::make_shared<GGShareTopicsItem>();
    item->topicId = dictionary["id"];
    item->articleId = dictionary["articleId"];
    item->time = dictionary["time"];
    item->title = dictionary["title"];
    return item;
}
