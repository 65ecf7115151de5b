#pragma once
// One image reference of a reply: its address (relative to the server base, as sent) and
// its pixel size.

#include <memory>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGImageItem : public foundation::Object {
  public:
    ~GGImageItem() override;

    foundation::Value imageUrl;     // text
    foundation::Value imageHeight;  // number
    foundation::Value imageWidth;   // number

    static std::shared_ptr<GGImageItem> createByParameter(const foundation::Value& dictionary);
    // Takes the values out of `dictionary` instead of copying them.
    static std::shared_ptr<GGImageItem> createByParameter(foundation::Value&& dictionary);
    // One image per element, in order; an empty list (never absent) for anything else.
    static MutableList<GGImageItem> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGImageItem>& mappingDict();
};
