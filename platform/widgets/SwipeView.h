#pragma once
// A paged row of items over a scroll view: the items come from a data source (with view
// reuse), one item per page, laid side by side at the item size the delegate gives (the
// view's own size by default). Only the items in sight are loaded; the others go to a
// reuse pool. The current item follows the scroll offset (the item nearest to it), and
// its change is told to the delegate, as are drags and taps on items.

#include <map>
#include <memory>
#include <vector>

#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/View.h"
#include "widgets/SwipeViewDataSource.h"
#include "widgets/SwipeViewDelegate.h"

namespace widgets {

class SwipeView : public ui::View, public ui::ScrollViewDelegate {
  public:
    SwipeView();
    ~SwipeView() override;
    void setUp() override;

    std::shared_ptr<SwipeViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<SwipeViewDataSource> d);
    std::shared_ptr<SwipeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SwipeViewDelegate> d);

    // Asks the data source again: every item view goes to the reuse pool and the items in
    // sight are loaded anew; the current item stays when it still exists.
    void reloadData();

    long numberOfItems() const { return numberOfItems_; }
    long numberOfPages() const { return numberOfItems_; }
    long currentItemIndex() const { return currentIndex_; }
    long currentPage() const { return currentIndex_; }
    // Moves to the item (clamped to the items there are). With a duration above 0 the
    // move is an animation of that length: the offset is final at once, and the
    // delegate's swipeViewDidEndScrollingAnimation runs when it completes.
    void scrollToItemAtIndex(long index, double duration);
    void scrollToPage(long page, double duration) { scrollToItemAtIndex(page, duration); }
    void setCurrentItemIndex(long index) { scrollToItemAtIndex(index, 0); }

    ui::Size itemSize() const;
    bool isPagingEnabled() const;
    void setPagingEnabled(bool on);
    bool bounces() const;
    void setBounces(bool on);
    bool isScrollEnabled() const;
    void setScrollEnabled(bool on);

    // --- Reading what shows ---
    // The loaded view of an item, or nullptr.
    std::shared_ptr<ui::View> itemViewAtIndex(long index) const;
    std::vector<long> indexesForVisibleItems() const;
    // -1 when the view is not a loaded item view.
    long indexOfItemView(const ui::View* view) const;
    std::size_t reusePoolSize() const { return reusePool_.size(); }
    // The scroll view underneath (drags in tests go through it).
    std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
    // What a tap on the item does.
    void tapItem(long index);

    void layoutSubviews() override;

    // --- As the scroll view's delegate ---
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool decelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

  private:
    void updateContentSize();
    void loadVisibleItems();
    void updateCurrentIndex();
    ui::Rect frameForItem(long index) const;

    std::weak_ptr<SwipeViewDataSource> dataSource_;
    std::weak_ptr<SwipeViewDelegate> delegate_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::map<long, std::shared_ptr<ui::View>> itemViews_;
    std::vector<std::shared_ptr<ui::View>> reusePool_;
    long numberOfItems_ = 0;
    long currentIndex_ = 0;
    bool reloading_ = false;
};

}  // namespace widgets
