#pragma once
// One owner or invited expert of a circle, as the circle's detail lists them.

#include <memory>
#include <optional>
#include <string>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGGroupCDOwner : public foundation::Object {
  public:
    foundation::Value uId;
    foundation::Value imageUrl;         // relative to the server base
    foundation::Value circleOwnerDesc;  // from "remark"
    foundation::Value name;
    foundation::Value nickName;  // shown in preference to the name
    foundation::Value signature;

    std::optional<std::string> getImageUrl() const;
    // Whether the owner has a picture of their own to open (the placeholder is not one).
    bool hasImage() const;

    static MutableList<GGGroupCDOwner> createArrayWithArray(const foundation::Value& array);
    static std::shared_ptr<GGGroupCDOwner> createByParameter(const foundation::Value& dictionary);
    static const ModelMapping<GGGroupCDOwner>& mappingDict();
};
