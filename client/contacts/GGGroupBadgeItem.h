#pragma once
// The current user's discussion-group counts, read from the whole count reply (the two
// keys sit beside "code").

#include <memory>

#include "core/ModelMapping.h"
#include "foundation/Value.h"

class GGGroupBadgeItem : public foundation::Object {
  public:
    foundation::Value groupCount;
    foundation::Value messageCount;

    static std::shared_ptr<GGGroupBadgeItem> creatByParameters(const foundation::Value& reply);
    static const ModelMapping<GGGroupBadgeItem>& mappingDict();
};
