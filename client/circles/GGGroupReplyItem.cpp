/*
 * Decides whether a written reply may be sent and packs it into the JSON object of the request.
 */
#include "circles/GGGroupReplyItem.h"

#include <algorithm>

#include "foundation/Value.h"

bool GGGroupReplyItem::avaliableCheck() const {
    if (!content || content->empty()) return false;
    if (std::all_of(content->begin(), content->end(), [](char c) { return c == ' '; })) return false;
    // An exact match only: the placeholder with one more character counts as a text.
    if (defaultReplyText && !defaultReplyText->empty() && *content == *defaultReplyText) return false;
    return true;
}

foundation::Value GGGroupReplyItem::postDictionary() const {
    foundation::Dictionary dictionary;
    dictionary["circlePostId"] = foundation::Value(circlePostId);
    if (parentId && !parentId->empty()) dictionary["parentId"] = foundation::Value(*parentId);
    // The key is written even without a text, as an empty string.
    dictionary["content"] = foundation::Value(content.value_or(""));
    dictionary["type"] = foundation::Value(static_cast<long long>(type));
    return foundation::Value(std::move(dictionary));
}
