/*
 * Copies a parsed query into an item without judging it, and offers the checks separately. Callers
 * therefore have to ask action() before acting and isSafeId() before using an id.
 */
#include "shell/GGXXTParamItem.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::size_t kMaxIdLength = 64;
constexpr long kActions[] = {1, 2, 3, 5, 6, 8, 9, 10, 11};

}  // namespace

// Never returns null: a query that is no dictionary gives an item with its fields untouched.
std::shared_ptr<GGXXTParamItem> GGXXTParamItem::createParameter(const foundation::Value& query) {
    auto item = std::make_shared<GGXXTParamItem>();
    if (!query.isDictionary()) return item;
    item->type = query["type"];
    item->themeId = query["themeId"];
    item->themeTitle = query["themeTitle"];
    item->pmId = query["pmId"];
    item->topicId = query["topicId"];
    item->topicTitle = query["topicTitle"];
    item->ZEZ_UID = query["ZEZ_UID"];
    item->circleId = query["circleId"];
    return item;
}

std::optional<long> GGXXTParamItem::action() const {
    long value = 0;
    if (type.isInteger()) {
        value = static_cast<long>(type.integerValue());
    } else if (type.isString()) {
        const std::string& text = type.str();
        // At most three digits keeps std::stol from throwing. "010" passes and reads as 10, while
        // "-1" and "1000" are refused.
        if (text.empty() || text.size() > 3 ||
            !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
        value = std::stol(text);
    } else {
        return std::nullopt;
    }
    // Being in range is not enough: 4 and 7 are refused too.
    if (std::find(std::begin(kActions), std::end(kActions), value) == std::end(kActions)) return std::nullopt;
    return value;
}

bool GGXXTParamItem::isSafeId(const foundation::Value& id) {
    if (!id.isString()) return false;
    const std::string& text = id.str();
    // The unsigned char parameter matters, as isalnum is undefined for negative char values.
    return !text.empty() && text.size() <= kMaxIdLength && std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-';
    });
}
