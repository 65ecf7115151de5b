#pragma once
// What the grade-and-class picker reports to the screen that showed it.

#include <optional>
#include <string>

#include "ui/IndexPath.h"

class GGPickerClassViewDelegate {
  public:
    virtual ~GGPickerClassViewDelegate() = default;

    // The user pressed OK: the shown name (grade title then class title, "小一(3)班"), the
    // grade code and the class number as decimal text, and the index path the picker was
    // shown with, unchanged.
    virtual void didSelectedClassName(const std::string& className, const std::string& gradeCode,
                                      const std::string& classsIndex,
                                      const std::optional<ui::IndexPath>& indexPath) = 0;
    // The user pressed cancel. Optional: answers whether this delegate handles it (the
    // base does not).
    virtual bool didClickCancelButton() { return false; }
};
