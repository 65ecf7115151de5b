#pragma once
// What the meeting detail tells its opener: the meeting was deleted on the detail.

class GGMeetingDetailViewControllerDelegate {
  public:
    virtual ~GGMeetingDetailViewControllerDelegate() = default;
    // `index` is the detail's topicIndex: the meeting's row in the opener's list.
    virtual void didSuccessfullyDeleteTopicWithIndex(int index) = 0;
};
