#pragma once
// What the subject chooser hands back to the composer that opened it: the subject taken,
// as a pending theme.

#include <memory>

#include "common/GGPrePostMeetingItem.h"

class GGSelectMeetingViewControllerDelegate {
  public:
    virtual ~GGSelectMeetingViewControllerDelegate() = default;
    virtual void didSelectMeeting(const std::shared_ptr<GGPrePostMeetingItem>& item) = 0;
};
