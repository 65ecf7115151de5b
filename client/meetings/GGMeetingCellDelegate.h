#pragma once
// What a subject row of the chooser reports: its add button was tapped.

#include <memory>

#include "common/GGMeetingItem.h"

class GGMeetingCellDelegate {
  public:
    virtual ~GGMeetingCellDelegate() = default;
    virtual void didClickAddButtonWithMeetingItem(const std::shared_ptr<GGMeetingItem>& meeting) = 0;
};
