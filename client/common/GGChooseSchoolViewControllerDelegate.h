#pragma once
// What the school chooser tells the screen that opened it in choose mode.

#include <memory>
#include <string>

#include "core/GGSchoolItem.h"

class GGChooseSchoolViewControllerDelegate {
  public:
    virtual ~GGChooseSchoolViewControllerDelegate() = default;
    // The user chose this school.
    virtual void didSelectSchool(const std::shared_ptr<GGSchoolItem>& school) = 0;
    // A school with a class name. Optional: answers whether this delegate handles it (the
    // base does not). The school chooser itself never sends it.
    virtual bool didSelectSchool(const std::shared_ptr<GGSchoolItem>& school, const std::string& className) {
        (void)school, (void)className;
        return false;
    }
};
