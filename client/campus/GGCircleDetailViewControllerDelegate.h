#pragma once
// What the topic detail tells the list it was opened from. The list finds the row by the
// topic's id, not by the index alone: the list may have changed while the detail showed.

#include <optional>
#include <string>

class GGTopicItem;

class GGCircleDetailViewControllerDelegate {
  public:
    virtual ~GGCircleDetailViewControllerDelegate() = default;
    // The topic shown at `index` when the detail opened was deleted.
    virtual void didSuccessfullyDeleteTopicWithIndex(long index) = 0;
    // A reply was sent; optional: false when the list does not take it.
    virtual bool didSuccessfullyReplyTopic(GGTopicItem& topic, long index) {
        (void)topic;
        (void)index;
        return false;
    }
};
