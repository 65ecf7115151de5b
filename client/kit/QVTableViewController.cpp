/*
 * Builds a screen around one table and runs its refresh and load-more work. Scroll reports move
 * the two indicators, and a release that one of them accepts calls its begin step, which sets
 * isInLazyEvent_, widens the content inset and starts the choke hook or, if that answers false,
 * the plain hook on a background queue. Both routes return on the main loop to the matching end
 * step, which reloads the table, resets the indicator, restores tEdgeInsets_ and clears the flag.
 * initLoadedView() must run first, since it makes the table and the indicators.
 */
#include "kit/QVTableViewController.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/Calendar.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVBaseView.h"
#include "kit/QVDynamic.h"
#include "kit/RestInsideInset.h"
#include "ui/Animation.h"

namespace {

// Sleeps on the calling thread, so it belongs on the background queue; on the main thread it would
// freeze the screen.
void blockFor(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

}  // namespace

QVTableViewController::~QVTableViewController() = default;

std::shared_ptr<QVTableViewController> QVTableViewController::selfTable() {
    return std::static_pointer_cast<QVTableViewController>(shared_from_this());
}

std::shared_ptr<QVTableLazyLoadDelegate> QVTableViewController::selfLazy() {
    return std::static_pointer_cast<QVTableLazyLoadDelegate>(selfTable());
}

void QVTableViewController::initLoadedView() {
    QVPhotoAlbumViewController::initLoadedView();
    supportRefresh_ = true;
    supportLoadMore_ = true;
    initTableView();
    if (ui::ViewController::respondsToExtendedLayout()) setEdgesForExtendedLayout(ui::RectEdge::None);
    // Comes after the table exists and before prepared(), which reads the support flags to decide
    // which indicators to make.
    configTableView(*tableView_);
    prepared();
}

void QVTableViewController::initTableView() {
    isInLazyEvent_ = false;
    auto root = view();
    tableView_ = ui::make<ui::TableView>(root->bounds(), ui::TableViewStyle::Plain);
    tableView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    root->addSubview(tableView_);
    if (showHeaderView()) {
        tEdgeInsets_ = {getQVHeaderHeight(), 0, 0, 0};
        tableView_->setContentInset(tEdgeInsets_);
        tableView_->setScrollIndicatorInsets(tEdgeInsets_);
        // At rest the content starts at the top of its inset, so the first row shows below
        // the header bar. The platform's release 7 moves the offset with the inset when it
        // first shows a scroll view; the stand-in's scroll view leaves it at zero.
        tableView_->setContentOffset({0, -tEdgeInsets_.top});
    }
    tableView_->setBackgroundColor(ui::Color::clear());
    root->setBackgroundColor(ui::Color::withWhite(0.7));
    root->setOpaque(true);
}

void QVTableViewController::configTableView(ui::TableView& table) {
    // An override that calls this method must switch a support off afterwards, or it is turned on
    // again here.
    supportRefresh_ = true;
    supportLoadMore_ = true;
    auto self = selfTable();
    table.setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table.setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
}

void QVTableViewController::prepared() {
    if (supportRefresh_) preparedRefresh();
    if (supportLoadMore_) preparedLoadMore();
    auto root = view();
    // preparedRefresh() adds its header above the table, so the table is raised over it again, and
    // then the header bar over both.
    if (tableView_) root->bringSubviewToFront(tableView_.get());
    if (const auto& header = getQVHeaderView()) root->bringSubviewToFront(header.get());
    if (tableView_) tableView_->reloadData();
}

ui::Rect QVTableViewController::getRefreshRect() {
    return {0, tEdgeInsets_.top, view()->bounds().width(), QVRefresh::refreshHeight()};
}

ui::Rect QVTableViewController::getLoadMoreRect() const {
    if (!tableView_) return {0, 0, 0, QVLoadMore::loadMoreHeight()};
    return {0, tableView_->bounds().height(), tableView_->bounds().width(), QVLoadMore::loadMoreHeight()};
}

void QVTableViewController::preparedRefresh() {
    if (refresh_) refresh_->removeFromSuperview();
    refresh_ = QVBaseView::viewWithFrame<QVRefresh>(getRefreshRect());
    refresh_->setLastEventTime(foundation::Calendar::now());
    refresh_->prepared();
    view()->addSubview(refresh_);
    refresh_->dynamicSateChangeTo(QVDynamic::Normal);
    refresh_->setHidden(true);
}

void QVTableViewController::preparedLoadMore() {
    if (!tableView_) return;
    if (loadMore_) loadMore_->removeFromSuperview();
    // Drops the earlier observation, so a repeated call doesn't leave two of them moving the
    // footer.
    contentSizeToken_.reset();
    loadMore_ = QVBaseView::viewWithFrame<QVLoadMore>(getLoadMoreRect());
    loadMore_->setLastEventTime(foundation::Calendar::now());
    loadMore_->prepared();
    tableView_->addSubview(loadMore_);
    // Held weakly: the screen owns the table and the token, so a strong reference in the observer
    // would keep the screen alive through itself.
    std::weak_ptr<QVTableViewController> weak = selfTable();
    contentSizeToken_ = tableView_->observeContentSize([weak](ui::ScrollView&, const ui::Size&) {
        if (auto self = weak.lock()) self->observeValueForKeyPath();
    });
    loadMore_->dynamicSateChangeTo(QVDynamic::Normal);
}

void QVTableViewController::observeValueForKeyPath() {
    if (!loadMore_ || !tableView_) return;
    ui::Rect frame = loadMore_->frame();
    const double tableHeight = tableView_->frame().height();
    const double contentHeight = tableView_->contentSize().height;
    // In a table 600 points high, content of 400 puts the footer at y = 600, and content of 900
    // puts it at 900.
    frame.origin.y = contentHeight < tableHeight ? tableHeight : contentHeight;
    loadMore_->setFrame(frame);
}

void QVTableViewController::makeLoadMoreNotMore(bool notMore) {
    if (!supportLoadMore_ || !loadMore_) return;
    loadMore_->dynamicSateChangeTo(notMore ? QVDynamic::ForcedSpecial : QVDynamic::Normal);
}

void QVTableViewController::scrollViewDidScroll(ui::ScrollView& s) {
    if (supportRefresh_ && !isInLazyEvent_ && refresh_) {
        // Zero at rest and negative while pulled down: with a top inset of 64, an offset of -64
        // gives 0 and -114 gives -50.
        refresh_->followScroll(s.contentOffset().y + tEdgeInsets_.top);
    }

    if (supportLoadMore_ && !isInLazyEvent_ && loadMore_) {
        loadMore_->followScroll(QVLoadMore::contentLeftBelow(s), QVLoadMore::loadMoreDragHeight());
    }
}

void QVTableViewController::scrollViewDidEndDragging(ui::ScrollView&, bool) {
    // Only a real move from awaken to respond starts the work: a release while it runs
    // (the indicator already in respond) must not start it a second time.
    if (supportRefresh_ && refresh_ && refresh_->releaseStartsWork()) {
        qvTableBeginRefreshAction();
    }
    if (supportLoadMore_ && loadMore_ && loadMore_->releaseStartsWork()) {
        qvTableBeginLoadMoreAction();
    }
}

void QVTableViewController::animateContentInset(const ui::EdgeInsets& inset, bool rest) {
    std::weak_ptr<ui::TableView> weak = tableView_;
    ui::animate(kInsetDuration, [weak, inset, rest] {
        auto table = weak.lock();
        if (!table) return;
        table->setContentInset(inset);
        // Done inside the animation, so the offset glides with the inset instead of jumping.
        if (rest) restInsideInset(*table);
    });
}

void QVTableViewController::qvTableBeginRefreshAction() {
    // Set before the inset changes, so the scroll reports that follow can't move the indicator out
    // of its working state.
    isInLazyEvent_ = true;
    animateContentInset({QVRefresh::refreshHeight() + tEdgeInsets_.top, 0, 0, 0}, false);

    std::weak_ptr<QVTableViewController> weak = selfTable();
    // Ends the refresh once, however often the hook calls back.
    auto called = std::make_shared<bool>(false);
    const bool taken = qvTableRefreshChokeAction([weak, called] {
        if (*called) return;
        *called = true;
        if (auto self = weak.lock()) self->qvTableEndRefreshBlockAction();
    });
    if (taken) return;
    // The queued block doesn't hold the screen; if the screen has gone before it starts, the hook
    // is skipped.
    foundation::dispatchAsyncGlobal([weak] {
        auto self = weak.lock();
        if (self) self->qvTableRefreshAction();
        // The reference goes back with the result, so the screen is released on the main
        // loop even when its owner let go meanwhile.
        foundation::dispatchAsyncMain([weak, self = std::move(self)]() mutable {
            // Dropped before the lock below: if this was the last reference, the screen goes here
            // and the end step is skipped.
            self.reset();
            if (auto screen = weak.lock()) screen->qvTableEndRefreshBlockAction();
        });
    });
}

void QVTableViewController::qvTableEndRefreshBlockAction() {
    // Keeps the screen alive to the end of the step, even if a hook makes its last owner let go.
    auto keep = selfTable();
    if (loadMore_ && supportLoadMore_) {
        // Asked before qvTableRefreshActionDone(), so the answer must already be right when the
        // work ends; data updated only in that hook comes too late. The load-more end asks after
        // its done hook.
        if (auto notMore = qvTableLoadNotAnyMore()) makeLoadMoreNotMore(*notMore);
        else loadMore_->dynamicSateChangeTo(QVDynamic::Normal);
    }
    qvTableRefreshActionDone();
    qvTableEndRefreshAction();
    // Cleared last, so scroll reports caused by the reload don't awaken an indicator.
    isInLazyEvent_ = false;
}

void QVTableViewController::qvTableEndRefreshAction() {
    if (tableView_) tableView_->reloadData();
    if (refresh_) {
        // stepEnd stamps the time and returns the header to normal.
        refresh_->dynamicSateChangeTo(QVDynamic::StepEnd);
        refresh_->setHidden(true);
    }
    animateContentInset(tEdgeInsets_, true);
}

void QVTableViewController::qvTableBeginLoadMoreAction() {
    isInLazyEvent_ = true;
    // The top inset in force is kept, so the rows don't shift while room for the footer opens
    // below.
    const double top = tableView_ ? tableView_->contentInset().top : 0;
    animateContentInset({top, 0, QVLoadMore::loadMoreHeight(), 0}, false);

    std::weak_ptr<QVTableViewController> weak = selfTable();
    // Shared, so that all copies of the completion see that one of them has run.
    auto called = std::make_shared<bool>(false);
    const bool taken = qvTableLoadMoreChokeAction([weak, called] {
        if (*called) return;
        *called = true;
        if (auto self = weak.lock()) self->qvTableEndLoadMoreBlockAction();
    });
    if (taken) return;
    foundation::dispatchAsyncGlobal([weak] {
        auto self = weak.lock();
        if (self) self->qvTableLoadMoreAction();
        foundation::dispatchAsyncMain([weak, self = std::move(self)]() mutable {
            self.reset();
            if (auto screen = weak.lock()) screen->qvTableEndLoadMoreBlockAction();
        });
    });
}

void QVTableViewController::qvTableEndLoadMoreBlockAction() {
    auto keep = selfTable();
    qvTableLoadMoreActionDone();
    qvTableEndLoadMoreAction();
    isInLazyEvent_ = false;
}

void QVTableViewController::qvTableEndLoadMoreAction() {
    if (tableView_) tableView_->reloadData();
    // stepEnd stamps the time and returns the footer to normal.
    if (loadMore_) loadMore_->dynamicSateChangeTo(QVDynamic::StepEnd);
    // Must follow stepEnd, which puts the footer back to normal and would wipe out a no-more state
    // set earlier.
    if (auto notMore = qvTableLoadNotAnyMore()) makeLoadMoreNotMore(*notMore);
    animateContentInset(tEdgeInsets_, true);
}

void QVTableViewController::qvTableRefreshAction() { blockFor(kDefaultActionSeconds); }

void QVTableViewController::qvTableLoadMoreAction() { blockFor(kDefaultActionSeconds); }

void QVTableViewController::refreshing() {
    if (!supportRefresh_ || !tableView_) return;
    tableView_->setContentOffset({0, 0});
    std::weak_ptr<ui::TableView> weakTable = tableView_;
    std::weak_ptr<QVTableViewController> weak = selfTable();
    // If refreshDragHeight() were -60 and the top inset 64, the target would be -60 - 1 - 64 =
    // -125, which scrollViewDidScroll() turns into a pull of -61, one point past the threshold.
    const ui::Point target{0, QVRefresh::refreshDragHeight() - 1 - tEdgeInsets_.top};
    ui::animate(
        kRefreshingDuration,
        [weakTable, target] {
            if (auto t = weakTable.lock()) t->setContentOffset(target);
        },
        [weak, weakTable](bool) {
            auto self = weak.lock();
            auto table = weakTable.lock();
            if (!self || !table) return;
            // Acts as the finger's release: the work starts only if the scroll to the target has
            // already awakened the header.
            self->scrollViewDidEndDragging(*table, false);
            // No finger lets go here, so no spring-back brings the content to the
            // refreshing inset.
            restInsideInset(*table);
        });
}
