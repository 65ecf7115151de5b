#pragma once
// Told when a sender's avatar is tapped: exactly one of the two ids is set, by whether
// the sender is a parent or a member of staff.

#include <string>

class GGGroupChatCellDelegate {
  public:
    virtual ~GGGroupChatCellDelegate() = default;
    virtual void didClickHeaderImageViewWithParentId(const std::string& parentId, const std::string& teacherId) = 0;
};
