#include "contacts/GGGroupChatListItem.h"

#include "core/GGUserItem.h"
#include "core/ModelMapping.h"
#include "core/OutsideText.h"

const ModelMapping<GGGroupChatListItem>& GGGroupChatListItem::mappingDict() {
    // When a message carries both "uId" and "senderId", "uId" is applied last and wins.
    static const ModelMapping<GGGroupChatListItem> table{
        {"content", "content", &GGGroupChatListItem::content},
        {"gId", "groupId", &GGGroupChatListItem::groupId},
        {"id", "chatId", &GGGroupChatListItem::chatId},
        {"time", "time", &GGGroupChatListItem::time},
        {"uId", "uId", &GGGroupChatListItem::uId},
        {"senderId", "uId", &GGGroupChatListItem::uId},
        {"type", "type", &GGGroupChatListItem::type},
    };
    return table;
}

std::shared_ptr<GGGroupChatListItem> GGGroupChatListItem::creatByparameter(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGGroupChatListItem>();
    const foundation::Value& sender = dictionary["user"];
    if (sender.isDictionary()) {
        item->userName = sender["name"];
        item->userRole = sender["role"];
        item->imageUrl = sender["imageUrl"];
        item->uId = sender["uId"];
        item->user = GGUserItem::createByParamters(sender);
    }
    mappingDict().apply(*item, dictionary);
    // One's own messages are known as hers whatever surrounds the sender's id.
    item->uId = outside_text::keptId(item->uId);
    return item;
}
