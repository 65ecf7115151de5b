#pragma once
// Where a swipe banner gets its pages. The count and the page views are required; the
// others are optional (their defaults do nothing).

#include <memory>

namespace ui {
class View;
}
namespace widgets {
class ExtendedPageControl;
class SwipeView;
}  // namespace widgets

class QVSwipe;

class QVSwipeDelegate {
  public:
    virtual ~QVSwipeDelegate() = default;

    // The number of pages.
    virtual long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) = 0;
    // The view of page `index`; `reusingView` is a page view that went out of sight (or
    // nullptr), to be refilled and returned, or replaced by a new view.
    virtual std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) = 0;
    // A tap on page `index`.
    virtual void qvSwipe(QVSwipe& swipe, long didSelectedIndex) {
        (void)swipe;
        (void)didSelectedIndex;
    }
    // At every reload, before the page count is set: style the dots here.
    virtual void qvSwipe(QVSwipe& swipe, widgets::ExtendedPageControl& pageControl) {
        (void)swipe;
        (void)pageControl;
    }
    // At every reload, after the page-control call: the pager's own options.
    virtual void qvSwipe(QVSwipe& swipe, widgets::SwipeView& swipeView) {
        (void)swipe;
        (void)swipeView;
    }
};
