#pragma once
// The list that shows message rows: told when a sender's name or avatar is tapped.

#include <string>

class GGMessageCellDelegate {
  public:
    virtual ~GGMessageCellDelegate() = default;
    virtual void didClickUserNameWithUserId(const std::string& userId, bool isTeacher) = 0;
};
