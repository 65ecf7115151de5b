/*
 * Turns the callbacks of a table, its section header and the footer bar into questions to one
 * delegate, and shows the answers. initParams builds the banner, table, header and footer;
 * preparedData lets the delegate fill the banner, installs or removes it as the table's header,
 * and reloads the rows. The row count decides isNone_, and the methods for cells, heights and
 * display read it afterwards. The public reload and refresh calls go through later, which drops
 * the work if the view is gone by then.
 */
#include "circles/GGGroup2ListView.h"

#include "circles/CircleTables.h"
#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroupDetailViewNoneCell.h"
#include "foundation/RunLoop.h"
#include "ui/Animation.h"

GGGroup2ListView::~GGGroup2ListView() = default;

void GGGroup2ListView::initParams() {
    QVBaseView::initParams();
    initTopBanner();
    initTableView();
}

void GGGroup2ListView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    // With no delegate set yet the fill is skipped; a later reloadData or reloadTopBanner does it.
    if (delegate()) preparedData();
}

void GGGroup2ListView::prepared() { QVBaseView::prepared(); }

void GGGroup2ListView::initTopBanner() {
    banner_ = GGGroup2ListTopBanner::viewFromNib();
    if (!banner_) return;
    if (auto button = banner_->topBtn()) {
        // The view owns the banner, the banner its button, and the button this handler; a strong
        // pointer back would keep the view alive for good.
        std::weak_ptr<GGGroup2ListView> weak = selfView();
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto view = weak.lock()) view->clickForGroupDetail();
        });
    }
    banner_->prepared();
}

void GGGroup2ListView::initTableView() {
    auto me = selfView();
    qvTable_ =
        circle_tables::makeTable(bounds(), true, ZJCircleListSectionFooter::ZJCircleListSectionFooterHeight(), me);
    // Both interfaces and the header class must be registered before the dequeue below and before
    // the table asks for its first cell.
    GGGroup2ListCell::registerNib();
    GGGroupDetailViewNoneCell::registerNib();
    qvTable_->registerNib(GGGroup2ListCell::kNibName, kCellIdentifier);
    qvTable_->registerNib(GGGroupDetailViewNoneCell::kNibName, kNoneCellIdentifier);
    qvTable_->registerHeaderFooterClass<ZJCircleListSectionHeader>(ZJCircleListSectionHeader::kIdentifier);
    qvTable_->setBackgroundColor(ui::Color::rgb255(234, 234, 234));
    qvTable_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(qvTable_);

    // One header is taken out and kept instead of one per request, so viewForHeaderInSection and
    // heightForHeaderInSection speak of the same view.
    header_ = std::dynamic_pointer_cast<ZJCircleListSectionHeader>(
        qvTable_->dequeueReusableHeaderFooterViewWithIdentifier(ZJCircleListSectionHeader::kIdentifier));
    if (header_) header_->setDelegate(std::static_pointer_cast<ZJCircleListSectionHeaderDelegate>(me));

    const double height = ZJCircleListSectionFooter::ZJCircleListSectionFooterHeight();
    // The bar hangs on the bottom edge: in a view 568 high, a bar of 50 starts at 518, and the
    // flexible top margin keeps it at the bottom when the height changes.
    footer_ = QVBaseView::viewWithFrame<ZJCircleListSectionFooter>(
        ui::Rect{0, bounds().height() - height, bounds().width(), height});
    footer_->setDelegate(std::static_pointer_cast<ZJCircleListSectionFooterDelegate>(me));
    footer_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    addSubview(footer_);
}

void GGGroup2ListView::preparedData() {
    auto d = delegate();
    if (d && qvTable_) {
        // The call both fills the banner and answers whether there is a circle to show; on false
        // the banner comes off the table.
        if (d->gGGroup2ListViewBehaviorsOfTopBanner(banner_.get())) {
            if (qvTable_->tableHeaderView() != banner_) qvTable_->setTableHeaderView(banner_);
        } else {
            qvTable_->setTableHeaderView(nullptr);
        }
    }
    if (qvTable_) qvTable_->reloadData();
}

// --- Section header and footer ---

int GGGroup2ListView::zjCircleListSectionHeaderNumberOfExperts() {
    auto d = delegate();
    return d ? d->gGGroup2ListViewNumberOfSectionHeaderExperts() : 0;
}

void GGGroup2ListView::zjCircleListSectionHeaderUserView(ZJCircleListSectionHeaderUserView& userView, int atIndex) {
    if (auto d = delegate()) d->gGGroup2ListViewSectionHeaderUserView(userView, atIndex);
}

void GGGroup2ListView::zjCircleListSectionHeaderDidSelectedType(int type) {
    if (auto d = delegate()) d->gGGroup2ListViewSectionHeaderDidSelectedType(type);
}

void GGGroup2ListView::zjCircleListSectionHeaderReloadView() {
    if (qvTable_) qvTable_->reloadData();
}

void GGGroup2ListView::zjCircleListSectionHeaderDidSelectedExpertsAtIndex(int index) {
    if (auto d = delegate()) d->gGGroup2ListViewSectionHeaderDidSelectedExpertsAtIndex(index);
}

void GGGroup2ListView::zjCircleListSectionFooterDidSelectedType(int type) {
    if (auto d = delegate()) d->gGGroup2listViewSectionFooterAction(type);
}

// --- The table ---

int GGGroup2ListView::numberOfRowsInSection(ui::TableView& table, int section) {
    (void)table;
    (void)section;
    auto d = delegate();
    const int count = d ? d->gGGroup2ListViewNumberOfArticles() : 0;
    // An empty list still gives one row, which carries the message: a count of 0 yields 1 with
    // isNone_ true, a count of 3 yields 3 with it false.
    isNone_ = count <= 0;
    return isNone_ ? 1 : count;
}

std::shared_ptr<ui::TableViewCell> GGGroup2ListView::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& path) {
    return table.dequeueReusableCellWithIdentifier(isNone_ ? kNoneCellIdentifier : kCellIdentifier, path);
}

std::optional<double> GGGroup2ListView::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    (void)table;
    auto d = delegate();
    // The null banner makes this a bare question whether the circle is known. If it is not, the
    // empty row takes the height of an ordinary post row.
    if (isNone_ && d && d->gGGroup2ListViewBehaviorsOfTopBanner(nullptr))
        return GGGroupDetailViewNoneCell::cellHeight();
    return GGGroup2ListCell::cellHeightWithTitle(
        d ? std::optional<std::string>(d->gGGroup2ListViewTitleOfIndex(path.row)) : std::nullopt);
}

void GGGroup2ListView::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) {
    (void)table;
    auto d = delegate();
    if (!d) return;
    // The casts guard against a cell made while isNone_ had its other value; such a cell is left
    // unfilled.
    if (isNone_) {
        if (auto* none = dynamic_cast<GGGroupDetailViewNoneCell*>(&cell))
            none->setNoneMess(d->gGGroup2ListViewNoneMess());
    } else if (auto* row = dynamic_cast<GGGroup2ListCell*>(&cell)) {
        d->gGGroup2ListViewCell(*row, path.row);
    }
}

void GGGroup2ListView::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    (void)table;
    // A tap on the empty row is passed on too, as row 0, so the delegate has to check the index.
    if (auto d = delegate()) d->gGGroup2ListViewDidSelectedArticlesAtIndex(path.row);
}

std::shared_ptr<ui::View> GGGroup2ListView::viewForHeaderInSection(ui::TableView& table, int section) {
    (void)table;
    return section == 0 ? std::static_pointer_cast<ui::View>(header_) : nullptr;
}

std::optional<double> GGGroup2ListView::heightForHeaderInSection(ui::TableView& table, int section) {
    (void)section;
    // No banner means no circle yet, and the section header then takes no height. Otherwise the
    // header is reloaded first, so that the height reflects the present experts.
    if (!table.tableHeaderView() || !header_) return 0;
    header_->reloadData();
    return header_->zjCircleListSectionHeaderHeight();
}

void GGGroup2ListView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (qvTable_) qvTable_->tableViewDidScroll(scrollView);
}

void GGGroup2ListView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) {
    (void)decelerate;
    if (qvTable_) qvTable_->tableViewDidEndDragging(scrollView);
}

bool GGGroup2ListView::qvTableRefreshChokeAction(Completion completion) {
    return circle_tables::askDelegate(delegate(), &GGGroup2ListViewDelegate::gGGroup2ListViewCellChokeRefreshAction,
                                      std::move(completion));
}

bool GGGroup2ListView::qvTableLoadMoreChokeAction(Completion completion) {
    return circle_tables::askDelegate(delegate(), &GGGroup2ListViewDelegate::gGGroup2ListViewCellChokeLoadMoreAction,
                                      std::move(completion));
}

std::optional<bool> GGGroup2ListView::qvTableLoadNotAnyMore() {
    auto d = delegate();
    return d ? d->gGGroup2ListViewLoadNotAnyMode() : false;
}

void GGGroup2ListView::clickForGroupDetail() {
    if (auto d = delegate()) d->gGGroup2ListViewDidClickTopBanner();
}

void GGGroup2ListView::scrollToTopComplete(std::function<void()> completion) {
    if (!qvTable_) {
        // Completion runs at once when there is no table to scroll, so a caller waiting on it goes
        // on.
        if (completion) completion();
        return;
    }
    std::weak_ptr<QVTable> table = qvTable_;
    ui::animate(
        kScrollToTopDuration,
        [table] {
            // The top lies above offset 0 by the inset: with a top inset of 64 the offset becomes
            // -64. The horizontal offset stays.
            if (auto t = table.lock()) t->setContentOffset({t->contentOffset().x, -t->tEdgeInsets().top});
        },
        [completion = std::move(completion)](bool) {
            if (completion) completion();
        });
}

void GGGroup2ListView::reloadData() {
    later([](GGGroup2ListView& view) {
        view.preparedData();
        if (view.qvTable_) view.qvTable_->reloadData();
        if (view.header_) view.header_->reloadData();
    });
}

void GGGroup2ListView::refreshing() {
    later([](GGGroup2ListView& view) {
        if (view.qvTable_) view.qvTable_->refreshing();
    });
}

void GGGroup2ListView::launchRefreshing() {
    later([](GGGroup2ListView& view) {
        if (view.qvTable_) view.qvTable_->launchRefreshing();
    });
}

void GGGroup2ListView::reloadTopBanner() {
    later([](GGGroup2ListView& view) { view.preparedData(); });
}

void GGGroup2ListView::later(std::function<void(GGGroup2ListView&)> fn) {
    std::weak_ptr<GGGroup2ListView> weak = selfView();
    // The queued work holds the view weakly, and the lock keeps it alive while fn runs. Code right
    // after a call to later still sees the old state.
    foundation::dispatchAsyncMain([weak, fn = std::move(fn)] {
        if (auto view = weak.lock()) fn(*view);
    });
}
