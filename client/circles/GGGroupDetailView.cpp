/*
 * Builds the post detail content and keeps it in step with its delegate: the table asks it for
 * rows, heights and cells, and gestures, buttons and blocks report back to it. initParams sets up
 * the parts in a fixed order, since later steps read what earlier ones made. numberOfRowsInSection
 * decides isNoneCell_, which the cell and height methods then read. Reload commands go through
 * later(), so a banner reload queued before a menu reload is also applied before it.
 */
#include "circles/GGGroupDetailView.h"

#include <fmt/format.h>

#include "circles/CircleTables.h"
#include "circles/GGGroupDetailViewNoneCell.h"
#include "circles/ZJCircleDetailViewCell.h"
#include "foundation/RunLoop.h"
#include "kit/UIView+QVView.h"
#include "services/AnalyticsReporter.h"
#include "ui/Layer.h"
#include "ui/LongPressGestureRecognizer.h"

GGGroupDetailView::~GGGroupDetailView() = default;

void GGGroupDetailView::initParams() {
    QVBaseView::initParams();
    // The blocks come first because initHeaderView hands them to the header, and the reply bar
    // comes before the table because initTableView subtracts its height. The table is added after
    // the bar and the chip, so those two are brought back to the front at the end.
    initBlocks();
    initMenu();
    initInputView();
    initHeaderView();
    initTableView();
    initExpertView();
    bringSubviewToFront(textView_.get());
    bringSubviewToFront(menuTitle_.get());
}

void GGGroupDetailView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    // Without a delegate there is nothing to ask, so the header and the page menu wait for a later
    // reload.
    if (delegate()) preparedData();
}

void GGGroupDetailView::prepared() { QVBaseView::prepared(); }

void GGGroupDetailView::initBlocks() {
    std::weak_ptr<GGGroupDetailView> weak = selfView();
    // Wraps a delegate call so that it runs only while both the view and its delegate exist. The
    // view is captured weakly because it owns these blocks itself; a strong capture would keep it
    // alive through its own members.
    auto withDelegate = [weak](auto fn) {
        return [weak, fn](auto... args) {
            auto view = weak.lock();
            if (!view) return;
            if (auto d = view->delegate()) fn(*d, args...);
        };
    };
    click2ResponseBlock_ = std::make_shared<std::function<void(int)>>(
        withDelegate([](GGGroupDetailViewDelegate& d, int row) { d.gGGroupDetailViewDidClickToResponseIndex(row); }));
    clickLinkBlock_ = std::make_shared<GGDetailView::LinkAction>(
        withDelegate([](GGGroupDetailViewDelegate& d, const std::string& url) { d.gGGroupDetailViewAskOpenUrl(url); }));
    clickUserHeaderImage_ = std::make_shared<std::function<void(int)>>(withDelegate(
        [](GGGroupDetailViewDelegate& d, int row) { d.gGGroupDetailViewDidClickUserHeaderImageAtIndex(row); }));
    clickResponseImage_ = std::make_shared<std::function<void(int, int)>>(withDelegate(
        [](GGGroupDetailViewDelegate& d, int row, int image) { d.gGGroupDetailViewDidClickResponse(row, image); }));
    headPraiseBlock_ = std::make_shared<GGGroupDetailHeaderView::PraiseAction>(withDelegate(
        [](GGGroupDetailViewDelegate& d, bool selected) { d.gGGroupDetailViewDidClickPraiseToSelected(selected); }));
    headResponseBlock_ = std::make_shared<GGGroupDetailHeaderView::PlainAction>(
        withDelegate([](GGGroupDetailViewDelegate& d) { d.gGGroupDetailViewAskForResponse(); }));
    headClickLinkBlock_ = std::make_shared<GGDetailView::LinkAction>(
        withDelegate([](GGGroupDetailViewDelegate& d, const std::string& url) { d.gGGroupDetailViewAskOpenUrl(url); }));
    headClickImageViewBlock_ = std::make_shared<GGDetailView::ImageAction>(withDelegate(
        [](GGGroupDetailViewDelegate& d, int index) { d.gGGroupDetailViewDidClickImageViewAtIndex(index); }));
}

void GGGroupDetailView::initMenu() {
    const double h = bounds().height();
    // The chip ends 4 points above the 44-point reply bar. With a height of 568 it spans 490 to
    // 520, and the bar starts at 524.
    menuTitle_ = QVBaseView::viewWithFrame<ZJPageMenuTitle>(ui::Rect{5, h - 78, 55, 30});
    menuTitle_->setIsShowArrow(false);
    menuTitle_->setBackgroundColor(ui::Color::black().withAlpha(0.8));
    menuTitle_->layer().setCornerRadius(5);
    menuTitle_->setClipsToBounds(true);
    menuTitle_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    menuTitle_->prepared();

    menu_ = QVBaseView::viewWithFrame<QVMenu>(bounds());
    menu_->setMenuSize(ui::Size{70, 40});
    menu_->setMenuArrowLeftOriginX(35);
    // The menu is anchored at the middle of the chip's top edge: x is 5 + 55 / 2 = 32.5 and y is
    // the chip's own top, so the chip has to be placed first.
    menu_->setMenuPosition(ui::Point{menuTitle_->center().x, menuTitle_->frame().y()});
    menu_->setStyle(2);
    menu_->setMenuArray({"0/0"});
    menu_->setDelegate(std::static_pointer_cast<QVMenuDelegate>(selfView()));
    menu_->setMenuTitle(menuTitle_);
    std::weak_ptr<QVMenu> weakMenu = menu_;
    if (const auto& button = menuTitle_->clickBtn()) {
        button->addTarget(ui::ControlEvent::TouchUpInside, [weakMenu](ui::Control&) {
            if (auto menu = weakMenu.lock()) menu->showQVMenuAnimation();
        });
    }
    menu_->prepared();
    addSubview(menuTitle_);
}

void GGGroupDetailView::initInputView() {
    const double w = bounds().width();
    const double h = bounds().height();
    textView_ = QVBaseView::viewWithFrame<GGRTextView>(ui::Rect{0, h - 44, w, 44});
    textView_->setTextViewWidth(255);
    textView_->setBtnWidth(40);
    textView_->setIsSendBtnDefault(false);
    if (const auto& growing = textView_->textView()) {
        // As the field's delegate, this view can turn a tap in it into a request for the composer,
        // in growingTextViewShouldBeginEditing.
        growing->setDelegate(std::static_pointer_cast<widgets::GrowingTextViewDelegate>(selfView()));
    }
    // The send button is reused as the share button: an image in place of a title, and a tap that
    // leads to gGGroupDetailViewAskForShare instead of sending text.
    if (const auto& button = textView_->sendBtn()) {
        button->setImage(ui::Image::named(kShareImage), ui::ControlState::Normal);
        button->setTitle("", ui::ControlState::Normal);
        button->setBackgroundColor(ui::Color::clear());
        std::weak_ptr<GGGroupDetailView> weak = selfView();
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto view = weak.lock()) view->gGGroupDetailViewAskForShare();
        });
    }
    textView_->prepared();
    addSubview(textView_);
}

void GGGroupDetailView::initHeaderView() {
    isNoneCell_ = true;
    listTypeIndex_ = 0;
    headerView_ = GGGroupDetailHeaderView::view();
    // A header that cannot be loaded leaves headerView_ null. The methods that use it test for
    // that, and reloadTopBanner then gives the table no header.
    if (!headerView_) return;
    headerView_->setPraiseClickAction(headPraiseBlock_);
    headerView_->setResponseClickAction(headResponseBlock_);
    headerView_->setDidClickLinkAction(headClickLinkBlock_);
    headerView_->setDidClickImageViewAction(headClickImageViewBlock_);
    headerView_->prepared();
}

void GGGroupDetailView::initTableView() {
    const double w = bounds().width();
    const double h = bounds().height();
    auto me = selfView();
    // The table ends where the reply bar begins, for example 568 - 44 = 524 points high, so the
    // last row does not end up behind the bar.
    qvTable_ = circle_tables::makeTable(ui::Rect{0, 0, w, h - textView_->frame().height()}, true, 0, me);
    ZJCircleDetailViewCell::registerNib();
    GGGroupDetailViewNoneCell::registerNib();
    qvTable_->registerNib(ZJCircleDetailViewCell::kNibName, kCellIdentifier);
    qvTable_->registerNib(GGGroupDetailViewNoneCell::kNibName, kNoneCellIdentifier);
    qvTable_->setBackgroundColor(ui::Color::clear());
    qvTable_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>();
    press->setMinimumPressDuration(0.5);
    std::weak_ptr<GGGroupDetailView> weak = me;
    press->addTarget([weak](ui::GestureRecognizer& recognizer) {
        if (auto view = weak.lock()) view->handleLongPress(recognizer);
    });
    qvTable_->addGestureRecognizer(press);
    addSubview(qvTable_);
}

void GGGroupDetailView::handleLongPress(ui::GestureRecognizer& recognizer) {
    // The press is acted on when the finger is lifted, in the Ended state; the half second set on
    // the recognizer decides whether it counts as a long press.
    if (recognizer.state() != ui::GestureState::Ended || !qvTable_) return;
    auto d = delegate();
    if (!d) return;
    // The point is taken in the table's own coordinates, the same space as the header's frame and
    // the rows, so it stays right when the list is scrolled.
    const ui::Point point = recognizer.locationInView(qvTable_.get());
    // Just the full header counts as the post here. With the compact header in place the press
    // goes on to the row lookup, and where that finds no row nothing happens.
    if (headerView_ && qvTable_->tableHeaderView() == headerView_ && headerView_->frame().contains(point)) {
        d->gGGroupDetailViewDidLongPressHeaderView();
        return;
    }
    if (auto path = qvTable_->indexPathForRowAtPoint(point)) d->gGGroupDetailViewDidLongPressCellAtIndex(path->row);
}

void GGGroupDetailView::initExpertView() {
    expertView_ = GGExpertView::expertView();
    if (!expertView_) return;
    QVView::setTop(*expertView_, kExpertViewTop);
    // Puts the badge flush with the right edge: in a view 320 wide, a badge 90 wide starts at 230.
    QVView::setLeft(*expertView_, bounds().width() - expertView_->frame().width());
    addSubview(expertView_);
    // The badge starts hidden. setExpertsCount hands it the number, and no code in this class
    // shows it directly.
    expertView_->setHidden(true);
}

void GGGroupDetailView::preparedData() {
    // The banner is queued before the menu pages: it puts the full header in place, and the menu
    // step may then swap in the compact one. The other way round, the full header would replace
    // the compact one again.
    reloadTopBanner();
    reloadMenuPages();
}

std::optional<bool> GGGroupDetailView::growingTextViewShouldBeginEditing(widgets::GrowingTextView& textView) {
    (void)textView;
    // The bar never takes text here: it stands for the reply composer.
    if (auto d = delegate()) d->gGGroupDetailViewAskForResponse();
    return false;
}

void GGGroupDetailView::gGGroupDetailViewAskForShare() {
    services::AnalyticsReporter::shared().event(kShareEvent);
    if (auto d = delegate()) d->gGGroupDetailViewAskForShare();
}

void GGGroupDetailView::qvMenuDidSelectIndex(int row) {
    if (auto d = delegate()) d->gGGroupDetailViewAskLoadPage(row);
}

void GGGroupDetailView::scrollViewDidScroll(ui::ScrollView& scrollView) {
    if (qvTable_) qvTable_->tableViewDidScroll(scrollView);
    if (qvTable_ && &scrollView == qvTable_.get()) keepExpertViewOnThePost(scrollView);
}

void GGGroupDetailView::keepExpertViewOnThePost(const ui::ScrollView& table) {
    // The badge belongs to the post above the replies: it moves with the table's content
    // from its resting place, so rows scrolled up never pass under it.
    if (!expertView_) return;
    // Adding the inset makes the resting position count as zero. With a top inset of 64, an offset
    // of -64 gives 0 and the badge rests at 64; an offset of 36 gives 100 and the badge moves up
    // to -36.
    const double scrolled = table.contentOffset().y + table.contentInset().top;
    QVView::setTop(*expertView_, kExpertViewTop - scrolled);
}

void GGGroupDetailView::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) {
    (void)decelerate;
    if (qvTable_) qvTable_->tableViewDidEndDragging(scrollView);
}

std::shared_ptr<ui::TableViewCell> GGGroupDetailView::cellForRowAtIndexPath(ui::TableView& table,
                                                                            const ui::IndexPath& path) {
    // isNoneCell_ comes from the last numberOfRowsInSection call, so the kind of cell matches the
    // row count the table was given.
    if (isNoneCell_) {
        auto cell = table.dequeueReusableCellWithIdentifier(kNoneCellIdentifier, path);
        if (auto none = std::dynamic_pointer_cast<GGGroupDetailViewNoneCell>(cell)) {
            // A failed load is never taken for a post without replies.
            none->setNoneMess(loadFailure_          ? *loadFailure_
                              : listTypeIndex_ == 2 ? std::string(kNoneAuthor)
                              : listTypeIndex_ == 1 ? std::string(kNoneExperts)
                                                    : std::string(kNoneAll));
        }
        return cell;
    }
    auto cell = table.dequeueReusableCellWithIdentifier(kCellIdentifier, path);
    // A reused cell keeps its blocks, so they are set once. They name no row themselves: it comes
    // in as an argument, which lets one set of blocks serve all the reply cells.
    if (auto reply = std::dynamic_pointer_cast<ZJCircleDetailViewCell>(cell); reply && !reply->hasClickBlock()) {
        reply->setClickBlock(click2ResponseBlock_);
        reply->setClickUrlBlock(clickLinkBlock_);
        reply->setUserClickBlock(clickUserHeaderImage_);
        reply->setClickContentImageBlock(clickResponseImage_);
    }
    return cell;
}

std::optional<double> GGGroupDetailView::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& path) {
    (void)table;
    if (isNoneCell_) return GGGroupDetailViewNoneCell::cellHeight();
    auto d = delegate();
    return d ? d->gGGroupDetailViewCellHeightAtIndex(path.row) : 0;
}

int GGGroupDetailView::numberOfRowsInSection(ui::TableView& table, int section) {
    (void)table;
    (void)section;
    auto d = delegate();
    if (!d) return 0;
    const int count = d->gGGroupDetailViewNumberOfResponse();
    // An empty list still needs one row for its message: 0 replies give 1 row and isNoneCell_
    // true, 7 give 7 rows and false. Without a delegate there are no rows at all and the flag
    // keeps its last value.
    isNoneCell_ = count <= 0;
    return count > 0 ? count : 1;
}

void GGGroupDetailView::willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& path) {
    (void)table;
    // The tag is renewed at each display because a reused cell may come back at another row.
    cell.setTag(path.row);
    if (auto d = delegate()) d->gGGroupDetailViewCell(cell, path.row);
}

bool GGGroupDetailView::qvTableRefreshChokeAction(Completion completion) {
    return circle_tables::askDelegate(delegate(), &GGGroupDetailViewDelegate::gGGroupDetailViewChokeRefreshAction,
                                      std::move(completion));
}

bool GGGroupDetailView::qvTableLoadMoreChokeAction(Completion completion) {
    return circle_tables::askDelegate(delegate(), &GGGroupDetailViewDelegate::gGGroupDetailViewChokeLoadMoreAction,
                                      std::move(completion));
}

std::optional<bool> GGGroupDetailView::qvTableLoadNotAnyMore() {
    auto d = delegate();
    return d ? d->gGGroupDetailViewNotAnyMoreResponse() : false;
}

void GGGroupDetailView::reloadTopBanner() {
    later([](GGGroupDetailView& view) {
        auto d = view.delegate();
        if (!view.qvTable_) return;
        // gGGroupDetailDataForHeaderView fills the header as it answers, so the header has its
        // contents before the table receives it. A false answer means there is no post, and the
        // header is removed.
        if (d && view.headerView_ && d->gGGroupDetailDataForHeaderView(*view.headerView_)) {
            view.qvTable_->setTableHeaderView(view.headerView_);
        } else {
            view.qvTable_->setTableHeaderView(nullptr);
        }
    });
}

void GGGroupDetailView::reloadMenuPages() {
    later([](GGGroupDetailView& view) {
        auto d = view.delegate();
        if (!d || !view.menu_ || !view.menuTitle_) return;
        const int pages = d->gGGroupDetailViewNumberOfPages();
        // One page needs no chip. The return also skips the choice of header below, leaving the
        // one the table has.
        if (pages <= 1) {
            view.menuTitle_->setHidden(true);
            return;
        }
        view.menuTitle_->setHidden(false);
        view.menuTitle_->setSuffixString(fmt::format("/{}", pages));
        std::vector<std::string> entries;
        // Entries are numbered from 1 while the menu reports rows from 0; three pages give the
        // entries 1, 2 and 3 and the suffix /3.
        for (int i = 1; i <= pages; ++i) entries.push_back(fmt::format("{}", i));
        view.menu_->setMenuArray(std::move(entries));
        view.menu_->rePrepared();
        view.menu_->setCurrentSelectedIndex(d->gGGroupDetailViewCurrentSelectedPageNo());
        if (!view.headerView_ || !view.qvTable_) return;
        auto shortHead = view.headerView_->getShortHeadView();
        const auto& shown = view.qvTable_->tableHeaderView();
        // The compact header belongs to the full one, so the full header is filled first in both
        // cases. Comparing with the header now shown avoids setting the same view again.
        if (d->gGGroupDetailViewIsHeaderSort()) {
            if (shortHead && shown != shortHead && d->gGGroupDetailDataForHeaderView(*view.headerView_)) {
                view.qvTable_->setTableHeaderView(shortHead);
            }
        } else if (shown != view.headerView_ && d->gGGroupDetailDataForHeaderView(*view.headerView_)) {
            view.qvTable_->setTableHeaderView(view.headerView_);
        }
    });
}

void GGGroupDetailView::setViewType(int index) {
    if (!headerView_) return;
    listTypeIndex_ = index;
    headerView_->setViewTypeWithIndex(index);
}

void GGGroupDetailView::setCountRepliesAll(int all, int experts, int authors) {
    if (!headerView_) return;
    later([all, experts, authors](GGGroupDetailView& view) {
        if (view.headerView_) view.headerView_->setCountRepliesAll(all, experts, authors);
    });
}

void GGGroupDetailView::setExpertsCount(int count) {
    if (expertView_) expertView_->setExpertsNumber(count);
}

void GGGroupDetailView::reloadData() {
    later([](GGGroupDetailView& view) {
        if (view.qvTable_) view.qvTable_->reloadData();
        view.preparedData();
    });
}

void GGGroupDetailView::reloadDataThenScrollerToIndex(int index) {
    later([index](GGGroupDetailView& view) {
        // preparedData queues its work behind this turn, while the table reloads at once. The
        // delayed scroll leaves time for the queued headers to be set, since a change of header
        // moves the rows.
        view.preparedData();
        if (!view.qvTable_) return;
        view.qvTable_->reloadData();
        if (index < 1 || index > view.qvTable_->numberOfRowsInSection(0)) return;
        std::weak_ptr<GGGroupDetailView> weak = view.selfView();
        foundation::dispatchAfter(kScrollDelay, [weak, index] {
            if (auto v = weak.lock()) v->scrollTableToIndex(index);
        });
    });
}

void GGGroupDetailView::scrollTableToIndex(int index) {
    // The range is checked again because the list can change during the delay. Floor 1 is row 0,
    // and floor 20 is row 19.
    if (!qvTable_ || index < 1 || index > qvTable_->numberOfRowsInSection(0)) return;
    qvTable_->scrollToRowAtIndexPath(ui::IndexPath{0, index - 1}, ui::TableViewScrollPosition::Bottom, true);
}

void GGGroupDetailView::refreshing() {
    later([](GGGroupDetailView& view) {
        if (view.qvTable_) view.qvTable_->refreshing();
    });
}

void GGGroupDetailView::launchRefreshing() {
    later([](GGGroupDetailView& view) {
        if (view.qvTable_) view.qvTable_->launchRefreshing();
    });
}

void GGGroupDetailView::didReportAnOffenceAnIndexPath(const std::optional<ui::IndexPath>& indexPath) {
    if (!qvTable_ || !indexPath) return;
    // The path is copied because the queued block runs after this call, when the caller's
    // reference may be gone.
    const ui::IndexPath path = *indexPath;
    later([path](GGGroupDetailView& view) {
        if (view.qvTable_) view.qvTable_->reloadRowsAtIndexPaths({path}, ui::TableViewRowAnimation::Fade);
    });
}

void GGGroupDetailView::didPraisedCount(const foundation::Value& count, bool isSelected) {
    if (headerView_) headerView_->setPraiseCount(count, isSelected);
}

void GGGroupDetailView::later(std::function<void(GGGroupDetailView&)> fn) {
    auto strong = selfView();
    foundation::dispatchAsyncMain([strong, fn = std::move(fn)] { fn(*strong); });
}
