#pragma once
// One question put to the school's experts, as the question lists and the school page
// show it. Its time is milliseconds since 1970.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGUserItem;

class GGAsk : public foundation::Object {
  public:
    std::shared_ptr<GGUserItem> asker;
    foundation::Value content;
    foundation::Value createTime;  // milliseconds since 1970
    foundation::Value createrId;
    foundation::Value askId;  // "id"

    // Values are taken as they come; a null leaves its field empty.
    static std::shared_ptr<GGAsk> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGAsk>& mappingDict();
};
