#pragma once
// What the child row of the parent profile form reports. Every operation is optional: each
// answers whether this delegate handles it (the base does not).

#include <memory>
#include <string>

#include "core/GGSchoolItem.h"

class GGUserInfoCellDelegate {
  public:
    virtual ~GGUserInfoCellDelegate() = default;
    // The class picker is about to open.
    virtual bool didclickChooseClassbutton() { return false; }
    // The child's name after editing.
    virtual bool didInputChildName(const std::string& name) {
        (void)name;
        return false;
    }
    // A class was picked: the class index first, then the grade code.
    virtual bool didChooseClassWithClassIndex(const std::string& classIndex, const std::string& gradeIndex,
                                              const std::string& className) {
        (void)classIndex, (void)gradeIndex, (void)className;
        return false;
    }
    virtual bool didChooseSchoolWithSchool(const std::shared_ptr<GGSchoolItem>& school) {
        (void)school;
        return false;
    }
    // 1 for the first gender button, 0 for the second.
    virtual bool didChooseChildGender(int gender) {
        (void)gender;
        return false;
    }
};
