/*
 * A child's record: plain values beside shared pointers to the school, class and parents that came
 * with it.
 */
#pragma once
// A child of a parent account.

#include <memory>

#include "core/GGClassItem.h"
#include "core/GGParentsItem.h"
#include "core/GGSchoolItem.h"
#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGStudentItem : public foundation::Object {
  public:
    // The mapping table uses this same spelling for the member and for its name string, so a
    // rename has to reach both.
    foundation::Value studnetId;
    foundation::Value studentName;
    foundation::Value studentGender;
    foundation::Value imageUrl;
    foundation::Value teacherName;
    foundation::Value isCanCall;  // whether the child's parents may be called
    foundation::Value topicNum;
    foundation::Value meetingNum;
    // Null when the reply held no dictionary for it; the same goes for the three pointers after
    // it, so test before use.
    std::shared_ptr<GGSchoolItem> schoolItem;
    std::shared_ptr<GGClassItem> classItem;
    std::shared_ptr<GGParentsItem> fatherItem;
    std::shared_ptr<GGParentsItem> motherItem;
    foundation::Value compName;

    static std::shared_ptr<GGStudentItem> createByParamters(const foundation::Value& dictionary);
    static const ModelMapping<GGStudentItem>& mappingDict();
};
