#pragma once
// A parent of a child, as the contacts list it.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGParentsItem : public foundation::Object {
  public:
    foundation::Value parentId;
    foundation::Value parentPhone;
    foundation::Value parentName;
    foundation::Value parentFollowed;
    foundation::Value parentStatusNum;
    foundation::Value isActive;
    foundation::Value isRegist;
    foundation::Value isZEZ;
    foundation::Value isVIP;
    foundation::Value role;
    foundation::Value gender;
    foundation::Value nickName;

    static std::shared_ptr<GGParentsItem> createByParamters(const foundation::Value& dictionary);
    // Takes the values out of `dictionary` instead of copying them.
    static std::shared_ptr<GGParentsItem> createByParamters(foundation::Value&& dictionary);
    static const ModelMapping<GGParentsItem>& mappingDict();
};
