#pragma once
// The current user's discussion-group counts, read from the whole count reply (the two
// keys sit beside "code").

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGGroupBadgeItem : public foundation::Object {
  public:
    foundation::Value groupCount;
    foundation::Value messageCount;

    static std::shared_ptr<GGGroupBadgeItem> creatByParameters(const foundation::Value& reply);
    static const ModelMapping<GGGroupBadgeItem>& mappingDict();
};
