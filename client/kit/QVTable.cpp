/*
 * Adds a pull-down refresh header and a load-more footer to a plain table and has a delegate do
 * their work. Scrolling feeds distances to the two indicators, and the end of a drag asks them
 * whether work starts. A begin method raises isInLazyEvent_, which stops the indicators following
 * the scroll, and hands the work to the delegate's choke call or, if that declines, to a
 * background queue. Both routes end in a block action that reloads the table, restores the insets
 * and lowers the flag.
 */
#include "kit/QVTable.h"

#include <cmath>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/RestInsideInset.h"
#include "ui/Animation.h"

namespace {

constexpr double kInsetDuration = 0.2;
constexpr double kLaunchDuration = 0.25;

}  // namespace

QVTable::QVTable() : ui::TableView(ui::TableViewStyle::Plain) {}

QVTable::~QVTable() = default;

std::shared_ptr<QVTable> QVTable::tableWithFrame(const ui::Rect& frame) { return ui::make<QVTable>(frame); }

void QVTable::setUp() {
    ui::TableView::setUp();
    setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    initParams();
}

// Sets defaults only. prepared() reads the support flags and insets to build the indicators, so
// changes to them belong before that call.
void QVTable::initParams() {
    isFirstShowed_ = true;
    supportRefresh_ = true;
    supportLoadMore_ = true;
    isLoadMoreInsideContent_ = true;
    isInLazyEvent_ = false;
    tEdgeInsets_ = ui::EdgeInsets{};
}

void QVTable::prepared() {
    if (supportRefresh_) preparedRefresh();
    if (supportLoadMore_) preparedLoadMore();
    setContentInset(tEdgeInsets_);
    setScrollIndicatorInsets(tEdgeInsets_);
}

ui::Rect QVTable::getRefreshRect() const {
    // A header 60 high spans y = -60 to 0, just above the first row, so it comes into view only
    // when the content is pulled down.
    return {0, -QVRefresh::refreshHeight(), bounds().width(), QVRefresh::refreshHeight()};
}

ui::Rect QVTable::getLoadMoreRect() const {
    return {0, bounds().height(), bounds().width(), QVLoadMore::loadMoreHeight()};
}

void QVTable::preparedRefresh() {
    if (refresh_) refresh_->removeFromSuperview();
    refresh_ = QVBaseView::viewWithFrame<QVRefresh>(getRefreshRect());
    refresh_->setLastEventTime(refreshLastEventDate_);
    refresh_->prepared();
    addSubview(refresh_);
    refresh_->dynamicSateChangeTo(QVDynamic::Normal);
    refresh_->setHidden(true);
}

void QVTable::preparedLoadMore() {
    if (loadMore_) loadMore_->removeFromSuperview();
    contentSizeToken_.reset();
    loadMore_ = QVBaseView::viewWithFrame<QVLoadMore>(getLoadMoreRect());
    loadMore_->setLastEventTime(loadMoreLastEventDate_);
    loadMore_->prepared();
    if (isLoadMoreInsideContent_) {
        setTableFooterView(loadMore_);
    } else {
        addSubview(loadMore_);
        // The handler lives in this table's observer list, so the table outlives it.
        contentSizeToken_ =
            observeContentSize([this](ui::ScrollView&, const ui::Size&) { footerContentSizeChanged(); });
    }
    loadMore_->dynamicSateChangeTo(QVDynamic::Normal);
}

std::optional<foundation::Date> QVTable::refreshLastEventDate() {
    // The live header holds the newest time. The copy updated here is what preparedRefresh() gives
    // to a new header.
    if (refresh_) refreshLastEventDate_ = refresh_->lastEventTime();
    return refreshLastEventDate_;
}

std::optional<foundation::Date> QVTable::loadMoreLastEventDate() {
    if (loadMore_) loadMoreLastEventDate_ = loadMore_->lastEventTime();
    return loadMoreLastEventDate_;
}

void QVTable::makeLoadMoreNotMore(bool notMore) {
    if (!supportLoadMore_ || !loadMore_) return;
    loadMore_->dynamicSateChangeTo(notMore ? QVDynamic::ForcedSpecial : QVDynamic::Normal);
}

void QVTable::tableViewDidScroll(ui::ScrollView& s) {
    if (supportRefresh_ && !isInLazyEvent_ && refresh_) {
        // At rest under a top inset of 64 the offset is -64 and the sum 0; pulled 30 further it is
        // -94 + 64 = -30.
        refresh_->followScroll(s.contentOffset().y + tEdgeInsets_.top);
    }

    if (supportLoadMore_ && !isInLazyEvent_ && loadMore_) {
        // A footer inside the content adds its own height to what is left below. With a footer of
        // 40 and a drag height of 20 the threshold is 60 inside the content, 20 outside.
        double threshold = isLoadMoreInsideContent_ ? QVLoadMore::loadMoreHeight() + QVLoadMore::loadMoreDragHeight()
                                                    : QVLoadMore::loadMoreDragHeight();
        loadMore_->followScroll(QVLoadMore::contentLeftBelow(s), threshold);
    }
}

void QVTable::tableViewDidEndDragging(ui::ScrollView&) {
    // Only a real move from awaken to respond starts the work: a release while it runs
    // (the indicator already in respond) must not start it a second time.
    if (supportRefresh_ && refresh_ && refresh_->releaseStartsWork()) {
        qvTableBeginRefreshAction();
    }
    if (supportLoadMore_ && loadMore_ && loadMore_->releaseStartsWork()) {
        qvTableBeginLoadMoreAction();
    }
}

void QVTable::animateContentInset(const ui::EdgeInsets& inset) {
    auto table = selfTable();
    ui::animate(kInsetDuration, [table, inset] {
        table->setContentInset(inset);
        // Runs in the same block, after the inset is set, so a move of the content animates
        // together with it.
        restInsideInset(*table);
    });
}

void QVTable::qvTableBeginRefreshAction() {
    // Raised before the delegate is asked, because a callback made at once lowers it again;
    // raising it afterwards would leave it up.
    isInLazyEvent_ = true;
    auto table = selfTable();
    // Makes room for the header during the work: a header of 60 under a top inset of 64 gives 124.
    // The other sides are 0 until the end step restores tEdgeInsets_.
    ui::EdgeInsets inset{QVRefresh::refreshHeight() + tEdgeInsets_.top, 0, 0, 0};
    ui::animate(kInsetDuration, [table, inset] { table->setContentInset(inset); });

    std::weak_ptr<QVTable> weakTable = table;
    if (auto delegate = lazyLoadDelegate()) {
        // Ends the refresh once, however often the delegate calls back.
        auto called = std::make_shared<bool>(false);
        // A delegate that returns true must call the block at some point, or isInLazyEvent_ stays
        // up and both indicators stop following the scroll.
        bool taken = delegate->qvTableRefreshChokeAction([weakTable, called] {
            if (*called) return;
            *called = true;
            if (auto t = weakTable.lock()) t->qvTableEndRefreshBlockAction();
        });
        if (taken) return;
    }
    std::weak_ptr<QVTableLazyLoadDelegate> weakDelegate = lazyLoadDelegate_;
    foundation::dispatchAsyncGlobal([weakTable, weakDelegate] {
        auto delegate = weakDelegate.lock();
        // Runs on a background queue, so the delegate must not touch views here. Without a
        // delegate nothing is loaded, but the end step still runs and lowers the flag.
        if (delegate) delegate->qvTableRefreshAction();
        // The delegate reference goes back with the result, so it is released on the main
        // loop even when its owner let go meanwhile.
        foundation::dispatchAsyncMain([weakTable, delegate = std::move(delegate)]() mutable {
            // Let go before the end step, so a delegate that nobody else owns is gone by then and
            // gets no done call.
            delegate.reset();
            if (auto t = weakTable.lock()) t->qvTableEndRefreshBlockAction();
        });
    });
}

void QVTable::qvTableEndRefreshBlockAction() {
    auto keep = selfTable();
    auto delegate = lazyLoadDelegate();
    if (loadMore_ && supportLoadMore_) {
        // An empty answer means the delegate does not say, and the footer is then asked to go back
        // to normal.
        std::optional<bool> notMore = delegate ? delegate->qvTableLoadNotAnyMore() : std::nullopt;
        if (notMore) {
            makeLoadMoreNotMore(*notMore);
        } else {
            loadMore_->dynamicSateChangeTo(QVDynamic::Normal);
        }
    }
    if (delegate) delegate->qvTableRefreshActionDone();
    qvTableEndRefreshAction();
    // Lowered last, so scroll callbacks raised during the reload do not reach the indicators.
    isInLazyEvent_ = false;
}

void QVTable::qvTableEndRefreshAction() {
    reloadData();
    if (refresh_) {
        // stepEnd stamps the time and returns the header to normal.
        refresh_->dynamicSateChangeTo(QVDynamic::StepEnd);
        refresh_->setHidden(true);
    }
    if (supportLoadMore_) {
        if (auto delegate = lazyLoadDelegate()) {
            // With a footer present, one refresh asks this three times: in the block action, in
            // reloadData() and here. The delegate's answer should therefore stay the same
            // throughout.
            if (auto notMore = delegate->qvTableLoadNotAnyMore()) makeLoadMoreNotMore(*notMore);
        }
    }
    // reloadData() restores the insets only when there is a footer, so a table with refresh alone
    // depends on this call.
    animateContentInset(tEdgeInsets_);
}

void QVTable::qvTableBeginLoadMoreAction() {
    isInLazyEvent_ = true;
    auto table = selfTable();
    if (!isLoadMoreInsideContent_) {
        // A footer outside the content gets no room of its own, so the bottom inset holds it in
        // view while loading.
        ui::EdgeInsets inset{contentInset().top, 0, QVLoadMore::loadMoreHeight(), 0};
        ui::animate(kInsetDuration, [table, inset] { table->setContentInset(inset); });
    }

    if (auto delegate = lazyLoadDelegate()) {
        auto called = std::make_shared<bool>(false);
        // The block holds the table strongly, unlike the refresh one, so the table lives at least
        // as long as the delegate keeps the block.
        bool taken = delegate->qvTableLoadMoreChokeAction([table, called] {
            if (*called) return;
            *called = true;
            table->qvTableEndLoadMoreBlockAction();
        });
        if (taken) return;
    }
    std::weak_ptr<QVTableLazyLoadDelegate> weakDelegate = lazyLoadDelegate_;
    foundation::dispatchAsyncGlobal([table, weakDelegate]() mutable {
        auto delegate = weakDelegate.lock();
        if (delegate) delegate->qvTableLoadMoreAction();
        // Both references travel back, so neither is released off the main loop.
        foundation::dispatchAsyncMain([table = std::move(table), delegate = std::move(delegate)]() mutable {
            delegate.reset();
            table->qvTableEndLoadMoreBlockAction();
        });
    });
}

void QVTable::qvTableEndLoadMoreBlockAction() {
    auto keep = selfTable();
    // Comes before the reload, so rows the delegate adds in this call are counted by it.
    if (auto delegate = lazyLoadDelegate()) delegate->qvTableLoadMoreActionDone();
    qvTableEndLoadMoreAction();
    isInLazyEvent_ = false;
}

// The override below also ends the footer's run, asks whether more is left and restores the
// insets, so nothing else is needed.
void QVTable::qvTableEndLoadMoreAction() { reloadData(); }

void QVTable::reloadData() {
    ui::TableView::reloadData();
    if (!supportLoadMore_ || !loadMore_) return;
    // Ends a running load-more (stamp, then normal); refused in any other state.
    loadMore_->dynamicSateChangeTo(QVDynamic::StepEnd);
    if (auto delegate = lazyLoadDelegate()) {
        if (auto notMore = delegate->qvTableLoadNotAnyMore()) makeLoadMoreNotMore(*notMore);
    }
    animateContentInset(tEdgeInsets_);
}

void QVTable::footerContentSizeChanged() {
    if (!loadMore_) return;
    ui::Rect f = loadMore_->frame();
    double frameHeight = frame().height();
    double contentHeight = contentSize().height;
    // With a frame of 600, a top inset of 64 and content of 400, 600 > 464 puts the footer at 536,
    // the bottom edge of the view at rest. Content of 900 puts it at 900, right after the last
    // row.
    f.origin.y = frameHeight > contentHeight + tEdgeInsets_.top ? frameHeight - tEdgeInsets_.top : contentHeight;
    loadMore_->setFrame(f);
}

void QVTable::launchRefreshing() {
    // The flag falls after the first launch, so a screen may call this at each appearance and
    // still refresh once.
    if (!supportRefresh_ || !isFirstShowed_) return;
    refreshing();
    isFirstShowed_ = false;
}

void QVTable::refreshing() {
    if (!supportRefresh_) return;
    setContentOffset({0, 0});
    std::weak_ptr<QVTable> weak = selfTable();
    // Subtracting the top inset cancels the one tableViewDidScroll() adds, so the header is given
    // refreshDragHeight() - 1 whatever the inset.
    ui::Point target{0, QVRefresh::refreshDragHeight() - 1 - tEdgeInsets_.top};
    ui::animate(
        kLaunchDuration,
        [weak, target] {
            if (auto t = weak.lock()) t->setContentOffset(target);
        },
        [weak](bool) {
            auto t = weak.lock();
            if (!t) return;
            // Stands in for the finger's release; the work starts only if the header agrees, as
            // after a real drag.
            t->tableViewDidEndDragging(*t);
            // No finger lets go here, so no spring-back brings the content to the
            // refreshing inset.
            restInsideInset(*t);
        });
}
