#pragma once
// What the composer in meeting mode hands to the meeting composer that opened it: the
// custom theme the user wrote.

#include <memory>

class GGPrePostMeetingItem;

class GGPostViewControllerDelegate {
  public:
    virtual ~GGPostViewControllerDelegate() = default;
    virtual void didClikNextWithMeetingItem(const std::shared_ptr<GGPrePostMeetingItem>& item) = 0;
};
