#pragma once
// What a feed row tells the list behind it: its author's avatar was tapped.

#include <string>

class GGTopicTableViewCellDelegate {
  public:
    virtual ~GGTopicTableViewCellDelegate() = default;
    // The author's user id as text.
    virtual void didClickUserWithUserId(const std::string& userId) = 0;
};
