/*
 * Builds a class record from a reply dictionary through one table that ties reply keys to fields.
 */
#include "core/GGClassItem.h"

#include "core/ModelMapping.h"

const ModelMapping<GGClassItem>& GGClassItem::mappingDict() {
    // Made on the first call and shared by later ones. Some keys differ from the field they fill:
    // "grade" goes to gradeNumber, "teacherPhone" to headerTeacherPhoneNumber.
    static const ModelMapping<GGClassItem> table{
        {"id", "classId", &GGClassItem::classId},
        {"name", "className", &GGClassItem::className},
        {"grade", "gradeNumber", &GGClassItem::gradeNumber},
        {"index", "gradeIndex", &GGClassItem::gradeIndex},
        {"schoolId", "schoolId", &GGClassItem::schoolId},
        {"teacherUId", "teacherUId", &GGClassItem::teacherUId},
        {"teacherName", "teacherName", &GGClassItem::teacherName},
        {"isActive", "isActive", &GGClassItem::isActive},
        {"year", "year", &GGClassItem::year},
        {"dateCreate", "dateCreate", &GGClassItem::dateCreate},
        {"teacherPhone", "headerTeacherPhoneNumber", &GGClassItem::headerTeacherPhoneNumber},
    };
    return table;
}

// isJoined, headerTeacherName and zezClasss have no row in the table, so they leave here as
// constructed and are set by whoever needs them.
std::shared_ptr<GGClassItem> GGClassItem::createByParamters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGClassItem>();
    mappingDict().apply(*item, dictionary);
    return item;
}
