/*
 * A school record: plain values beside a list of image records, with a factory that fills both
 * from a reply.
 */
#pragma once
// A school.

#include <memory>

#include "core/GGImageItem.h"
#include "core/MutableList.h"
#include "foundation/ValueDecl.h"

// Declared only, which is enough for the reference mappingDict returns; code that uses the table
// includes core/ModelMapping.h.
template <class T>
class ModelMapping;

class GGSchoolItem : public foundation::Object {
  public:
    foundation::Value schoolId;
    foundation::Value schoolName;
    foundation::Value schoolDesc;
    MutableList<GGImageItem> schoolImages;
    foundation::Value cityCode;
    foundation::Value cityName;
    foundation::Value districtCode;
    foundation::Value districtName;
    foundation::Value provinceCode;
    foundation::Value provinceName;
    foundation::Value schoolType;

    static std::shared_ptr<GGSchoolItem> createByParamters(const foundation::Value& dictionary);
    static const ModelMapping<GGSchoolItem>& mappingDict();
};
