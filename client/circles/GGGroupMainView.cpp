/*
 * Joins a banner pager, a table of circles and a footer button into one view, and passes their
 * questions and events on to the delegate. initParams builds the footer and the pager before the
 * table that carries them. The pager becomes the table's header only when it asks for its item
 * count and there are banners. Drag events go to the table and also hide or show the tab bar. The
 * reload and refresh commands are queued on the main loop through later().
 */
#include "circles/GGGroupMainView.h"

#include <algorithm>

#include "circles/CircleTables.h"
#include "circles/GGGroupMainViewCell.h"
#include "circles/GGSwipeCell.h"
#include "common/LaunchServices.h"
#include "foundation/RunLoop.h"
#include "kit/GGLoadingView.h"
#include "ui/NibRegistry.h"

GGGroupMainView::~GGGroupMainView() {
    if (swipe_) swipe_->preparedClean();
}

// The order matters: initTableView installs footer_, so the footer has to exist by then. The pager
// is prepared before there is a table, which is why the item count method checks qvTable_.
void GGGroupMainView::initParams() {
    QVBaseView::initParams();
    initDiscoverBtn();
    initSwipe();
    initTableView();
}

void GGGroupMainView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    if (delegate()) preparedData();
}

void GGGroupMainView::prepared() { QVBaseView::prepared(); }

void GGGroupMainView::initDiscoverBtn() {
    footer_ = GGGroupMainFooter::footer();
    // If the interface does not load, footer_ stays null and the table is given no footer.
    if (!footer_) return;
    footer_->prepared();
    if (auto button = footer_->clickBtn()) {
        std::weak_ptr<GGGroupMainView> weak = selfView();
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto view = weak.lock()) view->discoverMoreAction();
        });
    }
}

// The pager is not added as a subview here; qvSwipeNumberOfItemsInSwipe places it in the table as
// the header.
void GGGroupMainView::initSwipe() {
    swipe_ = QVBaseView::viewWithFrame<QVSwipe>(ui::Rect{0, 0, bounds().width(), kBannerHeight});
    swipe_->setEdgeInsets(ui::EdgeInsets{0, 0, 3.5, 0});
    swipe_->setDelegate(std::static_pointer_cast<QVSwipeDelegate>(selfView()));
    swipe_->prepared();
}

void GGGroupMainView::initTableView() {
    qvTable_ = circle_tables::makeTable(bounds(), false, 0, selfView());
    GGGroupMainViewCell::registerNib();
    qvTable_->registerNib(GGGroupMainViewCell::kNibName, kCellIdentifier);
    qvTable_->setBackgroundColor(ui::Color::clear());
    qvTable_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(qvTable_);
    qvTable_->setTableFooterView(footer_);
}

void GGGroupMainView::placePlaceholders() {
    if (!qvTable_) return;
    for (const auto& placeholder : GGLoadingView::allLoadingViewForView(qvTable_)) {
        // Room is kept for the footer only while the table really shows it. With a footer ending
        // at 64 in a table 480 high, the placeholder starts at 64 and is 416 high; the max keeps
        // the height from going below 0.
        const double top = footer_ && qvTable_->tableFooterView() == footer_ ? footer_->frame().maxY() : 0;
        const ui::Rect area = qvTable_->bounds();
        placeholder->setFrame(ui::Rect{0, top, area.width(), std::max(area.height() - top, 0.0)});
        if (auto tip = placeholder->showTip()) tip->setTextColor(ui::Color::white());
    }
}

void GGGroupMainView::preparedData() {
    // Reloads only the carousel; the rows are reloaded by reloadData.
    if (swipe_) swipe_->reloadData();
}

// --- The carousel ---

long GGGroupMainView::qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) {
    // Answering the count also attaches or removes the header, so each reload of the pager brings
    // the table into line: from 0 to 2 banners the header appears, and back at 0 it goes. The
    // comparisons avoid setting a header that is already in place.
    auto d = delegate();
    const long count = d ? d->gGGroupMainViewNumberOfTopBannerImages() : 0;
    if (qvTable_) {
        if (count >= 1) {
            if (qvTable_->tableHeaderView() != swipe_) qvTable_->setTableHeaderView(swipe_);
        } else if (qvTable_->tableHeaderView()) {
            qvTable_->setTableHeaderView(nullptr);
        }
    }
    (void)swipe;
    return count;
}

std::shared_ptr<ui::View> GGGroupMainView::qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) {
    auto page = std::dynamic_pointer_cast<GGSwipeCell>(reusingView);
    if (!page) {
        GGSwipeCell::registerNib();
        page = ui::NibRegistry::loadAs<GGSwipeCell>(GGSwipeCell::kNibName, self());
        if (!page) return reusingView;
        page->setFrame(ui::Rect{0, 0, swipe.swipe()->bounds().width(), swipe.swipe()->bounds().height()});
    }
    // A reused page gets its picture anew on every call, and without a delegate it is given no
    // address, so it does not keep the previous banner's.
    auto d = delegate();
    page->setImageWithUrlString(d ? d->gGGroupMainViewTopBannerImageUrlAtIndex(static_cast<int>(index)) : std::nullopt);
    return page;
}

void GGGroupMainView::qvSwipe(QVSwipe& swipe, long didSelectedIndex) {
    (void)swipe;
    if (auto d = delegate()) d->gGGroupMainViewDidClickTopBannerAtIndex(static_cast<int>(didSelectedIndex));
}

// --- Scrolling ---

void GGGroupMainView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (qvTable_) qvTable_->tableViewDidScroll(scrollView);
}

void GGGroupMainView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) {
    if (qvTable_) qvTable_->tableViewDidEndDragging(scrollView);
    // When the list still glides after the finger lifts, scrollViewDidEndDecelerating brings the
    // bar back instead, so it does not return while the list moves.
    if (!decelerate) showTabbar(scrollView);
}

void GGGroupMainView::scrollViewWillBeginDragging(ui::ScrollView& scrollView) {
    (void)scrollView;
    LaunchServices::hideTabbarCompletion(nullptr);
}

void GGGroupMainView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) { showTabbar(scrollView); }

void GGGroupMainView::showTabbar(ui::ScrollView& scrollView) {
    const double frameHeight = scrollView.frame().height();
    const double contentHeight = scrollView.contentSize().height;
    // With content 1000 high, a frame of 480 and an offset of 480, 1000 - 480 - 480 = 40 is under
    // 50 and counts as the end; an offset of 400 leaves 120 and does not. Content no taller than
    // the frame is never scrolled.
    const bool atEnd =
        frameHeight < contentHeight && contentHeight - scrollView.contentOffset().y - frameHeight < kNearEndDistance;
    // The completion may run after the scroll view is gone, so it holds it weakly.
    std::weak_ptr<ui::View> weak = scrollView.self();
    LaunchServices::showTabbarCompletion([weak, atEnd] {
        auto view = std::dynamic_pointer_cast<ui::ScrollView>(weak.lock());
        if (!view || !atEnd) return;
        // The heights are read again because they may have changed since atEnd was decided. In the
        // example above the list moves to 1000 - 480 = 520.
        view->setContentOffset({0, view->contentSize().height - view->frame().height()}, true);
    });
}

// --- The list ---

std::shared_ptr<ui::TableViewCell> GGGroupMainView::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& path) {
    // Relies on the registration in initTableView under the same identifier. The row is filled
    // later, in willDisplayCell.
    return table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
}

std::optional<double> GGGroupMainView::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    (void)table;
    (void)path;
    return GGGroupMainViewCell::cellHeight();
}

int GGGroupMainView::numberOfRowsInSection(ui::TableView& table, int section) {
    (void)table;
    (void)section;
    auto d = delegate();
    return d ? d->gGGroupMainViewNumberOfGroups() : 0;
}

void GGGroupMainView::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) {
    (void)table;
    // The delegate fills the row just before it is shown; a cell of another type is passed over.
    auto d = delegate();
    auto* row = dynamic_cast<GGGroupMainViewCell*>(&cell);
    if (d && row) d->gGGroupMainViewCell(*row, path.row);
}

bool GGGroupMainView::qvTableRefreshChokeAction(Completion completion) {
    // The completion is moved into the call, so it must not be used below. The carousel is
    // reloaded in the same pull, which also asks for the banner count again.
    circle_tables::askDelegate(delegate(), &GGGroupMainViewDelegate::gGGroupMainViewChokeRefreshAction,
                               std::move(completion));
    if (swipe_) swipe_->reloadData();
    return true;
}

void GGGroupMainView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    (void)table;
    if (auto d = delegate()) d->gGGroupMainViewDidSelectGroupAtIndex(path.row);
}

void GGGroupMainView::discoverMoreAction() {
    if (auto d = delegate()) d->gGGroupMainViewBottomButtonAction();
}

// --- Commands ---

void GGGroupMainView::later(std::function<void(GGGroupMainView&)> fn) {
    std::weak_ptr<GGGroupMainView> weak = selfView();
    // The locked pointer keeps the view alive while fn runs. Members are tested inside each fn, at
    // the time it runs, not when the command is given.
    foundation::dispatchAsyncMain([weak, fn = std::move(fn)] {
        if (auto view = weak.lock()) fn(*view);
    });
}

void GGGroupMainView::reloadData() {
    later([](GGGroupMainView& view) {
        if (view.swipe_) view.swipe_->reloadData();
        if (view.qvTable_) view.qvTable_->reloadData();
    });
}

void GGGroupMainView::refreshing() {
    later([](GGGroupMainView& view) {
        if (view.qvTable_) view.qvTable_->refreshing();
    });
}

void GGGroupMainView::launchRefreshing() {
    later([](GGGroupMainView& view) {
        if (view.qvTable_) view.qvTable_->launchRefreshing();
    });
}

void GGGroupMainView::reloadTopBanner() {
    later([](GGGroupMainView& view) {
        if (view.swipe_) view.swipe_->reloadData();
    });
}

// Acts at once, unlike the queued commands above, as does resumeTimer, which then has the pager
// wait 4 seconds.
void GGGroupMainView::pauseTimer() {
    if (swipe_) swipe_->pauseTimer();
}

void GGGroupMainView::resumeTimer() {
    if (swipe_) swipe_->resumeTimerAfterTimeInterval(kResumeDelay);
}
