#pragma once
// What the teacher choice tells the ask screen: the chosen teacher's display name.

#include <string>

class GGVipTeacherViewControllerDelegate {
  public:
    virtual ~GGVipTeacherViewControllerDelegate() = default;
    virtual void didSelectedVipTeacher(const std::string& name) = 0;
};
