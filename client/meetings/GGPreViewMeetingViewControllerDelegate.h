#pragma once
// What a subject's preview hands back to the composer: the subject taken, as a pending
// theme.

#include <memory>

#include "common/GGPrePostMeetingItem.h"

class GGPreViewMeetingViewControllerDelegate {
  public:
    virtual ~GGPreViewMeetingViewControllerDelegate() = default;
    virtual void didClickAddButtonWith(const std::shared_ptr<GGPrePostMeetingItem>& item) = 0;
};
