#pragma once
// One member avatar of a joined circle.

#include <memory>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGGroupUserItem : public foundation::Object {
  public:
    foundation::Value uId;       // text
    foundation::Value imageUrl;  // text, relative to the server base

    static std::shared_ptr<GGGroupUserItem> createByParameter(const foundation::Value& dictionary);
    // One record per element, in order; an empty list for anything but an array.
    static MutableList<GGGroupUserItem> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGGroupUserItem>& mappingDict();
};
