/*
 * Builds a discussion group record from a dictionary by running it through a table that ties keys
 * to fields.
 */
#include "common/GGGroupChatItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGGroupChatItem>& GGGroupChatItem::mappingDict() {
    // Built once, on first use; "id" lands in groupId and "name" in groupName.
    static const ModelMapping<GGGroupChatItem> table{
        {"createUser", "createUser", &GGGroupChatItem::createUser},
        {"id", "groupId", &GGGroupChatItem::groupId},
        {"messageCount", "messageCount", &GGGroupChatItem::messageCount},
        {"name", "groupName", &GGGroupChatItem::groupName},
    };
    return table;
}

std::shared_ptr<GGGroupChatItem> GGGroupChatItem::createByParamters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGGroupChatItem>();
    mappingDict().apply(*item, dictionary);
    return item;
}
