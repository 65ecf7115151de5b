#pragma once
// One discussion group as the group list shows it; its id goes out as "gId" in every group
// and chat request.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGGroupChatItem : public foundation::Object {
  public:
    foundation::Value createUser;
    foundation::Value groupId;
    foundation::Value messageCount;  // unread messages; absent reads as none
    foundation::Value groupName;

    static std::shared_ptr<GGGroupChatItem> createByParamters(const foundation::Value& dictionary);
    static const ModelMapping<GGGroupChatItem>& mappingDict();
};
