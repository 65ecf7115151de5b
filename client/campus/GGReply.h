#pragma once
// One answer to a question put to the experts.

#include <memory>

#include "foundation/ValueDecl.h"

class GGUserItem;

class GGReply : public foundation::Object {
  public:
    foundation::Value content;
    foundation::Value createTime;  // milliseconds since 1970
    foundation::Value createId;
    foundation::Value replyId;    // "id"
    foundation::Value replyTime;  // milliseconds since 1970
    std::shared_ptr<GGUserItem> replyer;
    foundation::Value replyerId;
    foundation::Value assignIds;

    // nullptr for anything but a dictionary; null values leave their field empty.
    static std::shared_ptr<GGReply> createByParameter(const foundation::Value& dictionary);
};
