#pragma once
// What a paged swipe view asks and tells its delegate; every method optional.

#include <optional>

#include "ui/Geometry.h"

namespace widgets {

class SwipeView;

class SwipeViewDelegate {
  public:
    virtual ~SwipeViewDelegate() = default;
    // The size of one item; nullopt (not implemented): the swipe view's own size.
    virtual std::optional<ui::Size> swipeViewItemSize(SwipeView&) { return std::nullopt; }
    virtual void swipeViewDidScroll(SwipeView&) {}
    virtual void swipeViewCurrentItemIndexDidChange(SwipeView&) {}
    virtual void swipeViewWillBeginDragging(SwipeView&) {}
    virtual void swipeViewDidEndDragging(SwipeView&, bool /*willDecelerate*/) {}
    virtual void swipeViewDidEndDecelerating(SwipeView&) {}
    virtual void swipeViewDidEndScrollingAnimation(SwipeView&) {}
    // A tap on an item.
    virtual void didSelectItemAtIndex(SwipeView&, long /*index*/) {}
};

}  // namespace widgets
