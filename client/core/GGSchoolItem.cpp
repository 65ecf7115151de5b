/*
 * Builds a school from a reply dictionary: the images come from its "image" array, the plain
 * fields through the key table.
 */
#include "core/GGSchoolItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGSchoolItem>& GGSchoolItem::mappingDict() {
    // The images have no row, as they are records and not plain values. "id", "name", "desc" and
    // "type" fill the fields with the school prefix; the place keys keep their names.
    static const ModelMapping<GGSchoolItem> table{
        {"id", "schoolId", &GGSchoolItem::schoolId},
        {"name", "schoolName", &GGSchoolItem::schoolName},
        {"desc", "schoolDesc", &GGSchoolItem::schoolDesc},
        {"cityCode", "cityCode", &GGSchoolItem::cityCode},
        {"cityName", "cityName", &GGSchoolItem::cityName},
        {"districtCode", "districtCode", &GGSchoolItem::districtCode},
        {"districtName", "districtName", &GGSchoolItem::districtName},
        {"provinceCode", "provinceCode", &GGSchoolItem::provinceCode},
        {"provinceName", "provinceName", &GGSchoolItem::provinceName},
        {"type", "schoolType", &GGSchoolItem::schoolType},
    };
    return table;
}

std::shared_ptr<GGSchoolItem> GGSchoolItem::createByParamters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGSchoolItem>();
    // The list starts absent; GGImageItem::createArrayByArray still tests for that after the same
    // call, so readers of schoolImages should too.
    models::appendEach(item->schoolImages, dictionary["image"], GGImageItem::createByParameter);
    mappingDict().apply(*item, dictionary);
    return item;
}
