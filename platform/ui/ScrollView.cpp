/*
 * Scrolls by moving the origin of the view's own bounds, so the content offset has no storage of
 * its own. The offset setters, dragging and the spring-back all end in setBounds, which on a
 * changed origin runs contentOffsetDidChange and then the delegate. A drag must start with
 * beginDragging, since dragTo and endDragging do nothing without one. The spring-back runs to its
 * end inside endDragging, with no timer.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "foundation/Value.h"
#include "ui/Animation.h"
#include "ui/ScrollViewDelegate.h"

namespace ui {

ScrollView::ScrollView() { setClipsToBounds(true); }
ScrollView::~ScrollView() = default;

void ScrollView::setBounds(const Rect& b) {
    Point old = bounds().origin;
    View::setBounds(b);
    // Compares the origin read back from the view, not the argument, so a change of size alone
    // reports no scroll.
    if (bounds().origin != old) {
        contentOffsetDidChange(old);
        notifyDidScroll();
    }
}

void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    if (animated && areAnimationsEnabled()) {
        // Goes through the one-argument virtual setter, so subclass overrides of it see animated
        // moves too.
        animate(0.3, 0, AnimationOption::CurveEaseInOut, [this, offset] { setContentOffset(offset); });
    } else {
        setContentOffset(offset);
    }
}

void ScrollView::contentOffsetDidChange(Point) { setNeedsLayout(); }

void ScrollView::notifyDidScroll() {
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

namespace {

foundation::Value sizeValue(Size s) {
    return foundation::Value(
        foundation::Dictionary{{"width", foundation::Value(s.width)}, {"height", foundation::Value(s.height)}});
}

}  // namespace

void ScrollView::setContentSize(Size size) {
    Size old = contentSize_;
    contentSize_ = size;
    // Sent after the new size is stored, so an observer that reads contentSize() already gets it.
    observers_.notify("contentSize", sizeValue(old), sizeValue(size));
}

void ScrollView::setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }

KeyValueObservers::Token ScrollView::observeContentSize(ContentSizeObserver observer) {
    // The handler lives in this view's observer list, so `this` is alive whenever it runs.
    return observers_.observe("contentSize",
                              [this, observer = std::move(observer)](const std::string&, const foundation::Value&,
                                                                     const foundation::Value& now) {
                                  // Unpacks the dictionary built by sizeValue; the keys must stay
                                  // the same in both places.
                                  observer(*this, Size{now["width"].doubleValue(), now["height"].doubleValue()});
                              });
}

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

Point ScrollView::maximumContentOffset() const {
    Point min = minimumContentOffset();
    Size size = bounds().size;
    // Content 1000 high with a bottom inset of 50 in a 568-high view gives 482. Content shorter
    // than the view would give less than the minimum, so the minimum is used and the range is
    // never reversed, which std::clamp requires of its callers.
    return {std::max(min.x, contentSize_.width + contentInset_.right - size.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - size.height)};
}

Point ScrollView::restingOffset(Point offset) const {
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    Point p = offset;
    if (pagingEnabled_) {
        Size page = bounds().size;
        // With pages 320 wide, an offset of 500 is 1.56 pages and goes to page 2, at 640. A view
        // without width or height skips the step, which would divide by zero.
        if (page.width > 0) p.x = std::round(p.x / page.width) * page.width;
        if (page.height > 0) p.y = std::round(p.y / page.height) * page.height;
    }
    // Clamped after the rounding, so a last page that is only partly filled rests at the content's
    // end, not beyond it.
    p.x = std::clamp(p.x, min.x, max.x);
    p.y = std::clamp(p.y, min.y, max.y);
    return p;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect visible = bounds();
    Point offset = visible.origin;
    if (rect.maxX() > visible.maxX()) offset.x = rect.maxX() - visible.width();
    // Tested against the offset already moved, so the leading edge wins when the rect is larger
    // than the view: with 0 to 320 visible, a rect from 100 to 500 first gives 180, then 100.
    if (rect.minX() < offset.x) offset.x = rect.minX();
    if (rect.maxY() > visible.maxY()) offset.y = rect.maxY() - visible.height();
    if (rect.minY() < offset.y) offset.y = rect.minY();
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    offset.x = std::clamp(offset.x, min.x, max.x);
    offset.y = std::clamp(offset.y, min.y, max.y);
    setContentOffset(offset, animated);
}

bool ScrollView::beginDragging() {
    if (!scrollEnabled_) return false;
    tracking_ = true;
    dragging_ = true;
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    return true;
}

void ScrollView::dragTo(Point offset) {
    if (!dragging_) return;
    if (!bounces_) {
        Point min = minimumContentOffset();
        Point max = maximumContentOffset();
        offset.x = std::clamp(offset.x, min.x, max.x);
        offset.y = std::clamp(offset.y, min.y, max.y);
    }
    setContentOffset(offset);
}

void ScrollView::endDragging() {
    if (!dragging_) return;
    tracking_ = false;
    dragging_ = false;
    // Settled before the delegate is called. springBack tests again, so a delegate that changes
    // the inset or offset may leave it nothing to do.
    bool decelerate = restingOffset(contentOffset()) != contentOffset();
    // Keeps the view alive while the delegate runs (it may drop the last owner).
    auto keep = self();
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, decelerate);
    if (decelerate) springBack();
}

void ScrollView::springBack() {
    // The target is taken again at every step: the delegate may change the inset
    // (a refresh header that stays open) while the content moves.
    if (restingOffset(contentOffset()) == contentOffset()) return;
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    for (int step = kSpringBackSteps; step >= 1; --step) {
        Point current = contentOffset();
        Point target = restingOffset(current);
        if (step == 1) {
            setContentOffset(target);
        } else {
            // Fractions of the remaining way, 1/4, 1/3 and 1/2, make equal steps towards a fixed
            // target: from -100 to 0 the offsets are -75, -50, -25. The last step sets the target
            // itself, so no rounding error remains.
            double f = 1.0 / step;
            setContentOffset({current.x + (target.x - current.x) * f, current.y + (target.y - current.y) * f});
        }
    }
    decelerating_ = false;
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

}  // namespace ui
