/*
 * Shows a horizontal row of items in a paging scroll view and loads just those that fall within
 * its own bounds. reloadData asks for the count and restores the position; after that, scrolling
 * drives loadVisibleItems, which moves views between itemViews_ and reusePool_, and
 * updateCurrentIndex, which derives currentIndex_ from the offset. Layout goes the other way and
 * derives the offset from currentIndex_. Item size comes from the delegate on each request, so its
 * answer has to stay steady within a pass.
 */
#include "widgets/SwipeView.h"

#include <algorithm>
#include <cmath>

#include "ui/Animation.h"
#include "ui/TapGestureRecognizer.h"

namespace widgets {

SwipeView::SwipeView() { setClipsToBounds(true); }

SwipeView::~SwipeView() = default;

void SwipeView::setUp() {
    View::setUp();
    scrollView_ = ui::make<ui::ScrollView>(bounds());
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    // Neighbouring items lie outside the one-item-wide scroll view and must still be drawn; this
    // view does the clipping instead.
    scrollView_->setClipsToBounds(false);
    scrollView_->setScrollsToTop(false);
    scrollView_->setDelegate(std::static_pointer_cast<SwipeView>(self()));
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        auto self = std::static_pointer_cast<SwipeView>(weak.lock());
        if (!self || g.state() != ui::GestureState::Ended) return;
        const ui::Point p = g.locationInView(self->scrollView_.get());
        const double w = self->itemSize().width;
        if (w <= 0 || p.x < 0) return;
        // The point is in the scroll view's content coordinates, so with items 100 wide an x of
        // 250 is item 2. A tap past the last item gives an index that tapItem rejects.
        self->tapItem(static_cast<long>(std::floor(p.x / w)));
    });
    tap->setCancelsTouchesInView(false);
    scrollView_->addGestureRecognizer(tap);
    addSubview(scrollView_);
}

// Before setUp there is no scroll view and reloadData returns at once, so a source set that early
// is only stored until a later reloadData.
void SwipeView::setDataSource(std::weak_ptr<SwipeViewDataSource> d) {
    dataSource_ = std::move(d);
    reloadData();
}

void SwipeView::setDelegate(std::weak_ptr<SwipeViewDelegate> d) {
    delegate_ = std::move(d);
    // The delegate decides the item size, so a new one can change every frame.
    setNeedsLayout();
}

ui::Size SwipeView::itemSize() const {
    if (auto d = delegate()) {
        if (auto s = d->swipeViewItemSize(const_cast<SwipeView&>(*this))) return *s;
    }
    return bounds().size;
}

// These accessors keep no copy of their own and go straight to the scroll view, so they need setUp
// to have run.
bool SwipeView::isPagingEnabled() const { return scrollView_->isPagingEnabled(); }
void SwipeView::setPagingEnabled(bool on) { scrollView_->setPagingEnabled(on); }
bool SwipeView::bounces() const { return scrollView_->bounces(); }
void SwipeView::setBounces(bool on) { scrollView_->setBounces(on); }
bool SwipeView::isScrollEnabled() const { return scrollView_->isScrollEnabled(); }
void SwipeView::setScrollEnabled(bool on) { scrollView_->setScrollEnabled(on); }

ui::Rect SwipeView::frameForItem(long index) const {
    const ui::Size s = itemSize();
    return ui::Rect(static_cast<double>(index) * s.width, (scrollView_->bounds().height() - s.height) / 2, s.width,
                    s.height);
}

void SwipeView::updateContentSize() {
    const ui::Size s = itemSize();
    // One item per page: the scroll view is one item wide, centred, and shows its
    // neighbours beside it when they are narrower than this view.
    scrollView_->setFrame(ui::Rect(std::round((bounds().width() - s.width) / 2), 0, s.width, bounds().height()));
    scrollView_->setContentSize(ui::Size(static_cast<double>(numberOfItems_) * s.width, bounds().height()));
}

void SwipeView::reloadData() {
    if (!scrollView_ || reloading_) return;
    // While this is set, a nested reloadData returns at once and loadVisibleItems does nothing, so
    // no items are loaded while count, size and offset are still changing.
    reloading_ = true;
    auto keep = self();
    for (auto& [index, view] : itemViews_) {
        view->removeFromSuperview();
        reusePool_.push_back(view);
    }
    itemViews_.clear();
    auto ds = dataSource();
    numberOfItems_ = ds ? std::max(ds->numberOfItemsInSwipeView(*this), 0L) : 0;
    updateContentSize();
    // With index 7 and a new count of 5 the target is 4. Zero items are handled apart because
    // std::clamp needs its upper bound not to be below the lower one.
    const long target = numberOfItems_ == 0 ? 0 : std::clamp(currentIndex_, 0L, numberOfItems_ - 1);
    scrollView_->setContentOffset(ui::Point(static_cast<double>(target) * itemSize().width, 0));
    reloading_ = false;
    loadVisibleItems();
    updateCurrentIndex();
}

void SwipeView::loadVisibleItems() {
    if (reloading_) return;
    const double w = itemSize().width;
    std::vector<long> wanted;
    if (w > 0 && numberOfItems_ > 0) {
        // What of the content shows through this view (wider than the scroll view when the
        // items are narrower than it).
        const double left = scrollView_->contentOffset().x - scrollView_->frame().x();
        const double right = left + bounds().width();
        // With a view 320 wide, items of 200, the scroll view at x 60 and an offset of 200, left
        // is 140 and right 460, which gives items 0 to 2. Taking ceil minus 1 leaves out an item
        // that starts exactly at the right edge.
        const long first = std::max(0L, static_cast<long>(std::floor(left / w)));
        const long last = std::min(numberOfItems_ - 1, static_cast<long>(std::ceil(right / w)) - 1);
        for (long i = first; i <= last; ++i) wanted.push_back(i);
    }
    // Items out of sight are released before new ones are requested, so their views can be reused
    // in this same pass.
    for (auto it = itemViews_.begin(); it != itemViews_.end();) {
        if (std::find(wanted.begin(), wanted.end(), it->first) == wanted.end()) {
            it->second->removeFromSuperview();
            reusePool_.push_back(it->second);
            it = itemViews_.erase(it);
        } else {
            ++it;
        }
    }
    auto ds = dataSource();
    if (!ds) return;
    for (long i : wanted) {
        if (itemViews_.count(i)) {
            // A view that stays still gets a fresh frame, as the item size may have changed.
            itemViews_[i]->setFrame(frameForItem(i));
            continue;
        }
        std::shared_ptr<ui::View> reuse;
        if (!reusePool_.empty()) {
            reuse = reusePool_.back();
            reusePool_.pop_back();
        }
        auto view = ds->viewForItemAtIndex(*this, i, reuse);
        // A reuse view the source did not return goes back to the pool. After a null answer
        // nothing is recorded for the item, so the next pass asks for it again.
        if (reuse && view != reuse) reusePool_.push_back(reuse);
        if (!view) continue;
        view->setFrame(frameForItem(i));
        scrollView_->addSubview(view);
        itemViews_[i] = view;
    }
}

void SwipeView::updateCurrentIndex() {
    long index = 0;
    const double w = itemSize().width;
    if (numberOfItems_ > 0 && w > 0) {
        // Rounds to the nearest item: with items of 200, an offset of 290 gives 1 and 310 gives 2.
        index = std::clamp(std::lround(scrollView_->contentOffset().x / w), 0L, numberOfItems_ - 1);
    }
    if (index == currentIndex_) return;
    currentIndex_ = index;
    if (auto d = delegate()) d->swipeViewCurrentItemIndexDidChange(*this);
}

// Moves the offset and leaves currentIndex_ alone; updateCurrentIndex derives that from the
// offset. A duration of 0 or less skips the end-of-animation callback.
void SwipeView::scrollToItemAtIndex(long index, double duration) {
    const long target = numberOfItems_ == 0 ? 0 : std::clamp(index, 0L, numberOfItems_ - 1);
    const ui::Point offset(static_cast<double>(target) * itemSize().width, 0);
    if (duration <= 0) {
        scrollView_->setContentOffset(offset);
        return;
    }
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    auto sv = scrollView_;
    ui::animate(
        duration, [sv, offset] { sv->setContentOffset(offset); },
        [weak](bool) {
            auto self = std::static_pointer_cast<SwipeView>(weak.lock());
            if (!self) return;
            if (auto d = self->delegate()) d->swipeViewDidEndScrollingAnimation(*self);
        });
}

std::shared_ptr<ui::View> SwipeView::itemViewAtIndex(long index) const {
    auto it = itemViews_.find(index);
    return it == itemViews_.end() ? nullptr : it->second;
}

// The indices come out ascending, because the map is ordered by index.
std::vector<long> SwipeView::indexesForVisibleItems() const {
    std::vector<long> out;
    for (const auto& [index, view] : itemViews_) out.push_back(index);
    return out;
}

long SwipeView::indexOfItemView(const ui::View* view) const {
    for (const auto& [index, v] : itemViews_) {
        if (v.get() == view) return index;
    }
    return -1;
}

void SwipeView::tapItem(long index) {
    if (index < 0 || index >= numberOfItems_) return;
    if (auto d = delegate()) d->didSelectItemAtIndex(*this, index);
}

void SwipeView::layoutSubviews() {
    View::layoutSubviews();
    if (!scrollView_) return;
    updateContentSize();
    const ui::Point offset(static_cast<double>(currentIndex_) * itemSize().width, 0);
    // Puts the current item back in place after a size change: for item 2, a width going from 320
    // to 480 moves the offset from 640 to 960. A drag or deceleration in progress is left alone.
    if (!scrollView_->isDragging() && !scrollView_->isDecelerating() && scrollView_->contentOffset() != offset) {
        scrollView_->setContentOffset(offset);
    }
    loadVisibleItems();
}

// Loading comes before the index update, so a delegate told of a new current item can already get
// its view if the source supplied one. The local reference keeps this view alive through those
// callbacks.
void SwipeView::scrollViewDidScroll(ui::ScrollView&) {
    auto keep = self();
    loadVisibleItems();
    updateCurrentIndex();
    if (auto d = delegate()) d->swipeViewDidScroll(*this);
}

// The drag callbacks are passed on without touching any state; loading and index changes belong to
// scrollViewDidScroll.
void SwipeView::scrollViewWillBeginDragging(ui::ScrollView&) {
    if (auto d = delegate()) d->swipeViewWillBeginDragging(*this);
}

void SwipeView::scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) {
    if (auto d = delegate()) d->swipeViewDidEndDragging(*this, decelerate);
}

void SwipeView::scrollViewDidEndDecelerating(ui::ScrollView&) {
    if (auto d = delegate()) d->swipeViewDidEndDecelerating(*this);
}

}  // namespace widgets
