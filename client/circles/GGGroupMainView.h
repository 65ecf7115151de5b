#pragma once
// The circles tab's content: a banner carousel as the table header (while there are
// banners), the list of joined circles with pull-to-refresh, and a footer button that
// leads to more circles. Its data comes from its delegate, the tab's screen.
//
// reloadData, refreshing, launchRefreshing and reloadTopBanner always act on a later turn
// of the main loop. While the list is dragged the root tab bar slides away; it comes back
// when the drag (or its deceleration) ends.

#include <functional>
#include <memory>
#include <optional>

#include "circles/GGGroupMainFooter.h"
#include "circles/GGGroupMainViewDelegate.h"
#include "kit/QVBaseView.h"
#include "kit/QVSwipe.h"
#include "kit/QVSwipeDelegate.h"
#include "kit/QVTable.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class GGGroupMainView : public QVBaseView,
                        public QVSwipeDelegate,
                        public ui::TableViewDataSource,
                        public ui::TableViewDelegate,
                        public QVTableLazyLoadDelegate {
  public:
    static constexpr const char* kCellIdentifier = "GGGROUPMAINVIEWCELLIDENTIFIER";
    static constexpr double kBannerHeight = 123.5;
    // How near the list's end a drag must stop for the list to be scrolled to its very
    // end once the tab bar is back.
    static constexpr double kNearEndDistance = 50;
    // Seconds after an appearance before the carousel turns again.
    static constexpr double kResumeDelay = 4.0;

    ~GGGroupMainView() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;
    void initDiscoverBtn();
    void initSwipe();
    void initTableView();
    void preparedData();

    // --- The carousel's data ---
    long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) override;
    std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) override;
    void qvSwipe(QVSwipe& swipe, long didSelectedIndex) override;
    using QVSwipeDelegate::qvSwipe;

    // --- Scrolling ---
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;
    void showTabbar(ui::ScrollView& scrollView);

    // --- The list ---
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;
    int numberOfRowsInSection(ui::TableView& table, int section) override;
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) override;
    bool qvTableRefreshChokeAction(Completion completion) override;
    void qvTableRefreshActionDone() override {}
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) override;

    void discoverMoreAction();

    // --- Commands ---
    void reloadData();
    void refreshing();
    void launchRefreshing();
    void reloadTopBanner();
    // A placeholder the list shows (its load failed) lies below the discovery button, where
    // both are seen and tapped, with its words light on the tab's blue.
    void placePlaceholders();
    void pauseTimer();
    void resumeTimer();

    // --- Accessors ---
    const std::shared_ptr<GGGroupMainFooter>& footer() const { return footer_; }
    const std::shared_ptr<QVSwipe>& swipe() const { return swipe_; }
    const std::shared_ptr<QVTable>& qvTable() const { return qvTable_; }
    std::shared_ptr<GGGroupMainViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupMainViewDelegate> delegate) { delegate_ = std::move(delegate); }

  private:
    std::shared_ptr<GGGroupMainView> selfView() { return std::static_pointer_cast<GGGroupMainView>(self()); }
    // Runs `fn` on this view on a later turn of the main loop, while the view lives.
    void later(std::function<void(GGGroupMainView&)> fn);

    std::shared_ptr<GGGroupMainFooter> footer_;
    std::shared_ptr<QVSwipe> swipe_;
    std::shared_ptr<QVTable> qvTable_;
    std::weak_ptr<GGGroupMainViewDelegate> delegate_;
};
