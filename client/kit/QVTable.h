#pragma once
// The kit's table with pull-to-refresh at the top and load-more at the bottom. It owns a
// QVRefresh header and a QVLoadMore footer, moves them through their states from the
// scroll position its owner reports, and runs the work through its lazy-load delegate.
// While the work runs (a lazy event) scroll reports change nothing, the content inset
// keeps the spinning indicator in view, and at the end the table reloads, stamps the
// indicator's time, asks the delegate again whether more can be loaded and restores its
// resting inset.
//
// Owner's order: tableWithFrame(); set supportRefresh, supportLoadMore, the two last-event
// dates, isLoadMoreInsideContent, data source and delegate, lazyLoadDelegate and
// tEdgeInsets; prepared(); add the table. The table is not its own scroll delegate: from
// its scroll callbacks the owner sends tableViewDidScroll (every scroll) and
// tableViewDidEndDragging (when the finger lifts). The three support flags are fixed once
// prepared() ran.
//
// A release while the work already runs starts nothing: the work starts only when the
// indicator really moves from awaken to respond. The plain background hooks run off the
// main thread; their end is always handled on the main loop.

#include <memory>
#include <optional>

#include "foundation/ValueDecl.h"
#include "kit/QVLoadMore.h"
#include "kit/QVRefresh.h"
#include "kit/QVTableLazyLoadDelegate.h"
#include "ui/KeyValueObservers.h"
#include "ui/TableView.h"

class QVTable : public ui::TableView {
  public:
    QVTable();
    ~QVTable() override;

    static std::shared_ptr<QVTable> tableWithFrame(const ui::Rect& frame);

    // The platform's set-up, then no separators, then initParams().
    void setUp() override;
    virtual void initParams();
    // Makes the supported indicators and applies tEdgeInsets to the content and the
    // scroll indicators.
    virtual void prepared();

    void preparedRefresh();
    ui::Rect getRefreshRect() const;
    void preparedLoadMore();
    ui::Rect getLoadMoreRect() const;

    // Only with load-more: true puts the footer into forcedSpecial, false back to normal.
    void makeLoadMoreNotMore(bool notMore);

    // The owner's two scroll callbacks.
    void tableViewDidScroll(ui::ScrollView& scrollView);
    void tableViewDidEndDragging(ui::ScrollView& scrollView);

    void qvTableBeginRefreshAction();
    void qvTableEndRefreshBlockAction();
    void qvTableEndRefreshAction();
    void qvTableBeginLoadMoreAction();
    void qvTableEndLoadMoreBlockAction();
    void qvTableEndLoadMoreAction();

    // The platform's reload; then, with load-more, the footer's running load ends, the
    // delegate is asked again whether more can be loaded and the resting inset returns.
    void reloadData() override;

    // Refresh by code: launchRefreshing acts only the first time, refreshing every time.
    void launchRefreshing();
    void refreshing();

    // --- Accessors ---
    const std::shared_ptr<QVRefresh>& refresh() const { return refresh_; }
    void setRefresh(std::shared_ptr<QVRefresh> r) { refresh_ = std::move(r); }
    const std::shared_ptr<QVLoadMore>& loadMore() const { return loadMore_; }
    void setLoadMore(std::shared_ptr<QVLoadMore> l) { loadMore_ = std::move(l); }
    std::shared_ptr<QVTableLazyLoadDelegate> lazyLoadDelegate() const { return lazyLoadDelegate_.lock(); }
    void setLazyLoadDelegate(std::weak_ptr<QVTableLazyLoadDelegate> d) { lazyLoadDelegate_ = std::move(d); }
    bool supportRefresh() const { return supportRefresh_; }
    void setSupportRefresh(bool on) { supportRefresh_ = on; }
    bool supportLoadMore() const { return supportLoadMore_; }
    void setSupportLoadMore(bool on) { supportLoadMore_ = on; }
    bool isLoadMoreInsideContent() const { return isLoadMoreInsideContent_; }
    void setIsLoadMoreInsideContent(bool on) { isLoadMoreInsideContent_ = on; }
    bool isInLazyEvent() const { return isInLazyEvent_; }
    // The header's (footer's) current last-event time, kept in the field on the way.
    std::optional<foundation::Date> refreshLastEventDate();
    void setRefreshLastEventDate(std::optional<foundation::Date> d) { refreshLastEventDate_ = d; }
    std::optional<foundation::Date> loadMoreLastEventDate();
    void setLoadMoreLastEventDate(std::optional<foundation::Date> d) { loadMoreLastEventDate_ = d; }
    const ui::EdgeInsets& tEdgeInsets() const { return tEdgeInsets_; }
    void setTEdgeInsets(const ui::EdgeInsets& insets) { tEdgeInsets_ = insets; }

  private:
    // Sets the content inset over 0.2 s; when no finger holds the content, the content
    // moves into the resting range of the new inset, as the platform's scroll view does.
    void animateContentInset(const ui::EdgeInsets& inset);
    void footerContentSizeChanged();
    std::shared_ptr<QVTable> selfTable() { return std::static_pointer_cast<QVTable>(self()); }

    bool isFirstShowed_ = true;
    bool supportRefresh_ = true;
    bool supportLoadMore_ = true;
    bool isLoadMoreInsideContent_ = true;
    bool isInLazyEvent_ = false;
    std::shared_ptr<QVRefresh> refresh_;
    std::shared_ptr<QVLoadMore> loadMore_;
    std::weak_ptr<QVTableLazyLoadDelegate> lazyLoadDelegate_;
    std::optional<foundation::Date> refreshLastEventDate_;
    std::optional<foundation::Date> loadMoreLastEventDate_;
    ui::EdgeInsets tEdgeInsets_;
    ui::KeyValueObservers::Token contentSizeToken_;
};
