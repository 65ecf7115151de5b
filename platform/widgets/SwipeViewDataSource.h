#pragma once
// Where a paged swipe view gets its items.

#include <memory>

namespace ui {
class View;
}

namespace widgets {

class SwipeView;

class SwipeViewDataSource {
  public:
    virtual ~SwipeViewDataSource() = default;
    virtual long numberOfItemsInSwipeView(SwipeView& swipeView) = 0;
    // `reusingView` is an item view that went out of sight (or nullptr); return it
    // refilled, or a new view. A null answer leaves the item empty.
    virtual std::shared_ptr<ui::View> viewForItemAtIndex(SwipeView& swipeView, long index,
                                                         std::shared_ptr<ui::View> reusingView) = 0;
};

}  // namespace widgets
