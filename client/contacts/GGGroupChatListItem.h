#pragma once
// One chat message, of a discussion group or of a one-to-one conversation. The sender comes
// from the message's "user" dictionary; a top-level "uId" or "senderId" names the sender
// instead when the message carries one.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGGroupChatListItem : public foundation::Object {
  public:
    foundation::Value content;
    foundation::Value groupId;
    foundation::Value chatId;
    foundation::Value time;  // milliseconds since 1970
    foundation::Value uId;   // the sender
    foundation::Value userName;
    foundation::Value userRole;  // as decoded, number or text
    foundation::Value type;
    foundation::Value imageUrl;
    std::shared_ptr<GGUserItem> user;

    // A sender whose role reads false (0, "0", empty, absent) is a parent.
    bool isFromStaff() const { return userRole.boolValue(); }

    static std::shared_ptr<GGGroupChatListItem> creatByparameter(const foundation::Value& dictionary);
    static const ModelMapping<GGGroupChatListItem>& mappingDict();
};
