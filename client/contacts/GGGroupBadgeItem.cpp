/*
 * Builds a badge item from a count reply: the table pairs each reply key with a field, and
 * creatByParameters applies it to a new item.
 */
#include "contacts/GGGroupBadgeItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGGroupBadgeItem>& GGGroupBadgeItem::mappingDict() {
    static const ModelMapping<GGGroupBadgeItem> table{
        {"count", "groupCount", &GGGroupBadgeItem::groupCount},
        {"messageCount", "messageCount", &GGGroupBadgeItem::messageCount},
    };
    return table;
}

std::shared_ptr<GGGroupBadgeItem> GGGroupBadgeItem::creatByParameters(const foundation::Value& reply) {
    auto item = std::make_shared<GGGroupBadgeItem>();
    mappingDict().apply(*item, reply);
    return item;
}
