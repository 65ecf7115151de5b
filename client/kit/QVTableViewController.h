#pragma once
// A screen of one full-screen table with pull-to-refresh and load-more. It runs the lazy
// table's machine (the same header and footer indicators, thresholds and begin and end
// steps) on a plain table it makes itself, with the refresh and load-more hooks as its own
// methods. Being a photo album screen, it can also pick and upload photos.
//
// A subclass overrides configTableView() (to choose its supports, colours and cells; the
// supports it leaves decide which indicators are made), the data-source and delegate
// methods, and either the choke hooks (which start the work and call the completion once
// on the main loop) or the plain hooks (run on the global background queue; the end is
// handled on the main loop). It starts the first refresh itself, e.g. with refreshing()
// from willAppear().
//
// Differences from the lazy table: the header lies in the screen's view just under the
// header bar, behind the clear table; the footer is always a subview of the table kept
// under the content; the footer awakens 45 points past the end; the end steps hold the
// screen weakly (a screen that has gone skips them).

#include <memory>
#include <optional>

#include "kit/QVLoadMore.h"
#include "kit/QVPhotoAlbumViewController.h"
#include "kit/QVRefresh.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/KeyValueObservers.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

class QVTableViewController : public QVPhotoAlbumViewController,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate,
                              public QVTableLazyLoadDelegate {
  public:
    // The completion a choke hook calls (not a presentation's).
    using Completion = QVTableLazyLoadDelegate::Completion;

    static constexpr double kInsetDuration = 0.2;
    static constexpr double kRefreshingDuration = 0.25;
    // How long the default plain hooks block their background thread.
    static constexpr double kDefaultActionSeconds = 3;

    using QVPhotoAlbumViewController::QVPhotoAlbumViewController;
    ~QVTableViewController() override;

    // The base screen's, then both supports on, the table, no extended edges,
    // configTableView(), prepared().
    void initLoadedView() override;
    // A plain table over the screen's view; rows start under the header bar, and the
    // table rests with its first row just below it.
    virtual void initTableView();
    // Both supports on; this screen becomes the table's delegate and data source.
    virtual void configTableView(ui::TableView& table);
    // Refresh by code: the content is pulled just past the threshold and let go.
    void refreshing();
    // The supported indicators, the table in front and the header bar in front of it, a
    // reload.
    virtual void prepared();
    void preparedRefresh();
    ui::Rect getRefreshRect();
    void preparedLoadMore();
    ui::Rect getLoadMoreRect() const;
    // The footer follows the content's end (or the table's height for short content).
    void observeValueForKeyPath();

    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) override;

    void qvTableBeginRefreshAction();
    void qvTableEndRefreshBlockAction();
    void qvTableEndRefreshAction();
    void qvTableBeginLoadMoreAction();
    void qvTableEndLoadMoreBlockAction();
    void qvTableEndLoadMoreAction();
    // Only with load-more: true puts the footer into forcedSpecial, false back to normal.
    void makeLoadMoreNotMore(bool notMore);

    // --- The hooks (defaults) ---
    // Blocks the background thread for 3 seconds.
    void qvTableRefreshAction() override;
    void qvTableRefreshActionDone() override {}
    void qvTableLoadMoreAction() override;
    void qvTableLoadMoreActionDone() override {}
    std::optional<bool> qvTableLoadNotAnyMore() override { return false; }
    // Answers no; nothing consults it (the begin step asks the one-argument form).
    bool qvTableRefreshChokeAction() const { return false; }
    using QVTableLazyLoadDelegate::qvTableRefreshChokeAction;

    // --- Table (defaults: one empty section) ---
    std::optional<int> numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return nullptr;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 0.0; }

    // --- Accessors ---
    const std::shared_ptr<QVRefresh>& refresh() const { return refresh_; }
    void setRefresh(std::shared_ptr<QVRefresh> r) { refresh_ = std::move(r); }
    const std::shared_ptr<QVLoadMore>& loadMore() const { return loadMore_; }
    void setLoadMore(std::shared_ptr<QVLoadMore> l) { loadMore_ = std::move(l); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    void setTableView(std::shared_ptr<ui::TableView> table) { tableView_ = std::move(table); }
    const ui::EdgeInsets& tEdgeInsets() const { return tEdgeInsets_; }
    void setTEdgeInsets(const ui::EdgeInsets& insets) { tEdgeInsets_ = insets; }
    bool supportRefresh() const { return supportRefresh_; }
    void setSupportRefresh(bool on) { supportRefresh_ = on; }
    bool supportLoadMore() const { return supportLoadMore_; }
    void setSupportLoadMore(bool on) { supportLoadMore_ = on; }
    bool isInLazyEvent() const { return isInLazyEvent_; }
    void setIsInLazyEvent(bool on) { isInLazyEvent_ = on; }

  private:
    std::shared_ptr<QVTableViewController> selfTable();
    std::shared_ptr<QVTableLazyLoadDelegate> selfLazy();
    // Sets the table's content inset over 0.2 s, bringing a content offset left outside
    // the new resting range back into it when no finger holds the content.
    void animateContentInset(const ui::EdgeInsets& inset, bool rest);

    bool supportRefresh_ = false;
    bool supportLoadMore_ = false;
    bool isInLazyEvent_ = false;
    std::shared_ptr<QVRefresh> refresh_;
    std::shared_ptr<QVLoadMore> loadMore_;
    std::shared_ptr<ui::TableView> tableView_;
    ui::EdgeInsets tEdgeInsets_;
    ui::KeyValueObservers::Token contentSizeToken_;
};
