#pragma once
// What the child row of the profile editor reports to it. Every operation is optional: it
// answers whether the delegate took it, the base answering false.

#include <memory>
#include <string>

#include "core/GGSchoolItem.h"
#include "core/GGStudentItem.h"
#include "foundation/ValueDecl.h"

class GGClassTableViewCellDelegate {
  public:
    virtual ~GGClassTableViewCellDelegate() = default;
    // The head photo was tapped.
    virtual bool didClickUserHeaderImageView() { return false; }
    // The class button: the child and, when the class field was emptied after a change of
    // school, the former class's id (nil otherwise).
    virtual bool didClickClassButtonWithStudent(const std::shared_ptr<GGStudentItem>& student,
                                                const foundation::Value& classId) {
        (void)student, (void)classId;
        return false;
    }
    // A school was chosen in the chooser the row opened.
    virtual bool didSelectedSchool(const std::shared_ptr<GGSchoolItem>& school) {
        (void)school;
        return false;
    }
};
