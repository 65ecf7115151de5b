#pragma once
// One member of a circle in the more-circles lists.

#include <memory>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGgetMoreCircleImformationUser : public foundation::Object {
  public:
    foundation::Value compName;  // text
    foundation::Value imageUrl;  // text, relative to the server base
    foundation::Value name;      // text

    static std::shared_ptr<GGgetMoreCircleImformationUser> createByParameter(const foundation::Value& dictionary);
    // One record per element, in order; an empty list for anything but an array.
    static MutableList<GGgetMoreCircleImformationUser> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGgetMoreCircleImformationUser>& mappingDict();
};
