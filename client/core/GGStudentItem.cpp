/*
 * Builds a child together with the school, class and parents nested in its dictionary. Each nested
 * record is made by its own type's factory, then the table fills the plain fields and the id goes
 * through outside_text::keptId.
 */
#include "core/GGStudentItem.h"

#include "core/ModelMapping.h"
#include "core/OutsideText.h"

const ModelMapping<GGStudentItem>& GGStudentItem::mappingDict() {
    // topicNum, meetingNum and compName have no row, so the factory leaves them as constructed.
    static const ModelMapping<GGStudentItem> table{
        {"sId", "studnetId", &GGStudentItem::studnetId},
        {"name", "studentName", &GGStudentItem::studentName},
        {"sex", "studentGender", &GGStudentItem::studentGender},
        {"imageUrl", "imageUrl", &GGStudentItem::imageUrl},
        {"teacherName", "teacherName", &GGStudentItem::teacherName},
        {"canCalled", "isCanCall", &GGStudentItem::isCanCall},
    };
    return table;
}

std::shared_ptr<GGStudentItem> GGStudentItem::createByParamters(const foundation::Value& dictionary) {
    auto item = std::make_shared<GGStudentItem>();
    // A school that is missing or not a dictionary leaves schoolItem null. The class and the
    // parents are treated alike: a child sent with only a mother has a null fatherItem.
    if (const auto& school = dictionary["school"]; school.isDictionary()) {
        item->schoolItem = GGSchoolItem::createByParamters(school);
    }
    if (const auto& classObj = dictionary["classObj"]; classObj.isDictionary()) {
        item->classItem = GGClassItem::createByParamters(classObj);
    }
    // `father` is const, which picks the copying factory of GGParentsItem and keeps the dictionary
    // whole for the table below.
    if (const auto& father = dictionary["father"]; father.isDictionary()) {
        item->fatherItem = GGParentsItem::createByParamters(father);
    }
    if (const auto& mother = dictionary["mother"]; mother.isDictionary()) {
        item->motherItem = GGParentsItem::createByParamters(mother);
    }
    mappingDict().apply(*item, dictionary);
    // The child is the one a selection or a page names whatever surrounds the id.
    item->studnetId = outside_text::keptId(item->studnetId);
    return item;
}
