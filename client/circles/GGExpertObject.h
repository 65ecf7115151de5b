#pragma once
// One expert of a circle, as "circle/postDetail.do" lists them under "experts".

#include <memory>

#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGExpertObject : public foundation::Object {
  public:
    foundation::Value imageUrl;  // as sent
    foundation::Value name;
    foundation::Value nickName;
    foundation::Value operationFlag;  // number
    foundation::Value playedCircle;   // number
    foundation::Value signature;      // shown under the name
    foundation::Value uId;            // the expert's user id
    foundation::Value userStatus;     // number

    static std::shared_ptr<GGExpertObject> createByParameter(const foundation::Value& dictionary);
    // Nothing when the value is no array.
    static MutableList<GGExpertObject> createArrayByArray(const foundation::Value& array);
    static const ModelMapping<GGExpertObject>& mappingDict();
};
