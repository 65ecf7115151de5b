#pragma once
// A school class.

#include <memory>

#include "foundation/ValueDecl.h"

template <class T>
class ModelMapping;

class GGClassItem : public foundation::Object {
  public:
    foundation::Value classId;
    foundation::Value className;
    foundation::Value gradeNumber;  // the grade code
    foundation::Value gradeIndex;   // the class's number within its grade
    foundation::Value isActive;
    // Only for a class listed inside a user: 1 joined, 2 newly requested, 0 refused.
    foundation::Value isJoined;
    foundation::Value year;
    foundation::Value schoolId;
    foundation::Value dateCreate;
    foundation::Value teacherUId;
    foundation::Value teacherName;
    foundation::Value headerTeacherName;
    foundation::Value headerTeacherPhoneNumber;
    // A class taken over from the outside school platform (set by profile completion).
    bool zezClasss = false;

    static std::shared_ptr<GGClassItem> createByParamters(const foundation::Value& dictionary);
    static const ModelMapping<GGClassItem>& mappingDict();
};
