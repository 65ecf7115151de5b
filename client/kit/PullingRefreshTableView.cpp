/*
 * Turns the scroll reports forwarded by the owner into states of two LoadingViews, one above the
 * content and one below it. A scroll past the threshold sets Pulling, the end of the drag turns
 * Pulling into Loading, opens an inset and tells the pulling delegate, and the owner's finishing
 * call returns the indicator to Normal. The header's inset closes on finishing, the footer's on
 * the next reload. Changes of the content size move the footer and can scroll one page on after a
 * load.
 */
#include "kit/PullingRefreshTableView.h"

#include <algorithm>

#include "foundation/Calendar.h"
#include "kit/RestInsideInset.h"
#include "ui/Animation.h"
#include "ui/Font.h"

namespace {

constexpr double kFinishRefreshDuration = 0.36;
constexpr double kNextPageDuration = 0.7;
constexpr double kStripSlide = 0.4;
// Used as the delay before the strip slides out, so a message takes 0.4 + 1.2 + 0.4 = 2 seconds.
constexpr double kStripStay = 1.2;
constexpr double kPullingRefreshTableViewStripHeight = 20;
// The pull that turns the header's arrow over, and the push past the end that turns the
// footer's.
constexpr double kPullThreshold = 44;

}  // namespace

PullingRefreshTableView::PullingRefreshTableView(ui::TableViewStyle style) : ui::TableView(style) {}

PullingRefreshTableView::~PullingRefreshTableView() = default;

std::shared_ptr<PullingRefreshTableView> PullingRefreshTableView::initWithFrame(const ui::Rect& frame,
                                                                                ui::TableViewStyle style) {
    return ui::make<PullingRefreshTableView>(frame, style);
}

std::shared_ptr<PullingRefreshTableView> PullingRefreshTableView::initWithFrame(
    const ui::Rect& frame, std::weak_ptr<PullingRefreshTableViewDelegate> delegate) {
    auto table = initWithFrame(frame, ui::TableViewStyle::Plain);
    table->setPullingDelegate(std::move(delegate));
    return table;
}

void PullingRefreshTableView::setUp() {
    ui::TableView::setUp();
    refreshViewHeight_ = 44.0;
    ui::Rect f = frame();
    double w = f.width();
    double h = f.height();
    // In a table 480 high the header starts at -480 and ends at 0, right where the content begins.
    // The footer starts at 480 and is moved by placeFooter afterwards.
    headerView_ = LoadingView::initWithFrame({0, -h, w, h}, true);
    addSubview(headerView_);
    footerView_ = LoadingView::initWithFrame({0, h, w, h}, false);
    addSubview(footerView_);
    // The handler lives in this table's observer list, so the table outlives it.
    contentSizeToken_ = observeContentSize([this](ui::ScrollView&, const ui::Size&) { contentSizeChanged(); });
}

std::shared_ptr<PullingRefreshTableView> PullingRefreshTableView::configure(
    std::shared_ptr<PullingRefreshTableView> table, ui::TableViewStyle style, const ui::Rect& frame,
    std::optional<ui::Color> backgroundColor, bool headerOnly, std::optional<bool> normalTable,
    ui::TableViewCellSeparatorStyle separatorStyle, const ui::Color& separatorColor,
    std::weak_ptr<ui::TableViewDataSource> dataSource, std::weak_ptr<ui::TableViewDelegate> delegate,
    std::weak_ptr<PullingRefreshTableViewDelegate> pullingDelegate) {
    if (!table) table = initWithFrame(frame, style);
    table->setDelegate(std::move(delegate));
    table->setDataSource(std::move(dataSource));
    table->setPullingDelegate(std::move(pullingDelegate));
    table->setHeaderOnly(headerOnly);
    // Without a value the mode stays as it was, which matters when an existing table is passed in.
    if (normalTable) table->setNormalTable(*normalTable);
    table->setAutoScrollToNextPage(false);
    table->setSeparatorStyle(separatorStyle);
    table->setSeparatorColor(separatorColor);
    table->setBackgroundColor(backgroundColor);
    table->setBackgroundView(nullptr);
    table->setFrame(frame);
    table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    return table;
}

// The flag is kept besides the footer's state because finishing a load sets that state to Normal.
// Call this after tableViewDidFinishedLoading, or the end text is overwritten; the flag blocks
// further loads either way.
void PullingRefreshTableView::setReachedTheEnd(bool reached) {
    reachedTheEnd_ = reached;
    footerView_->setState(reached ? LoadingView::EndReached : LoadingView::Normal, true);
}

void PullingRefreshTableView::setHeaderOnly(bool headerOnly) {
    headerOnly_ = headerOnly;
    footerView_->setHidden(headerOnly);
}

// Hides the header alone, but the flag stops both a refresh and a load in tableViewDidEndDragging.
void PullingRefreshTableView::setNormalTable(bool normalTable) {
    normalTable_ = normalTable;
    headerView_->setHidden(normalTable);
}

bool PullingRefreshTableView::anyLoading() const {
    return headerView_->state() == LoadingView::Loading || footerView_->state() == LoadingView::Loading;
}

void PullingRefreshTableView::scrollToNextPage() {
    // With a height of 480 and content of 1500, an offset of 900 goes to 1380, and one of 1200
    // goes to 1500 instead of 1680.
    double target = std::min(contentOffset().y + frame().height(), contentSize().height);
    auto table = selfTable();
    ui::animate(kNextPageDuration, 0, ui::AnimationOption::CurveEaseOut, [table, target] {
        table->setContentOffset({0, target});
    });
}

void PullingRefreshTableView::tableViewDidScroll(ui::ScrollView& s) {
    if (anyLoading()) return;
    double o = s.contentOffset().y;
    // How far the visible bottom lies past the end of the content.
    double b = s.frame().height() + o - s.contentSize().height;
    // The header changes also while normalTable hides it, and the footer while headerOnly
    // hides it: only the release looks at those modes.
    if (o < -kPullThreshold) {
        // Pulling is tested against the fixed 44, the way back to Normal against
        // refreshViewHeight_. With a height of 30, offsets from -44 to -30 leave the header as it
        // is.
        headerView_->setState(LoadingView::Pulling);
    } else if (o > -refreshViewHeight_ && o < 0) {
        headerView_->setState(LoadingView::Normal);
    } else if (b > kPullThreshold) {
        // setState would accept Pulling after EndReached, so this test is what keeps the end text
        // in place. For scale: a 480 high table at offset 1070 over 1500 of content gives b = 50,
        // which is past the threshold.
        if (footerView_->state() != LoadingView::EndReached) footerView_->setState(LoadingView::Pulling);
    } else if (b > 0 && b < kPullThreshold) {
        if (footerView_->state() != LoadingView::EndReached) footerView_->setState(LoadingView::Normal);
    }
}

void PullingRefreshTableView::tableViewDidEndDragging(ui::ScrollView&) {
    if (anyLoading()) return;
    auto table = selfTable();
    if (headerView_->state() == LoadingView::Pulling) {
        if (normalTable_) return;
        // A change of content size after a refresh must not scroll to the next page.
        isFooterInAction_ = false;
        // Loading is set before the delegate is told, so an owner that finishes from inside that
        // call finds an indicator to finish.
        headerView_->setState(LoadingView::Loading);
        ui::EdgeInsets inset{refreshViewHeight_, 0, 0, 0};
        ui::animate(kAnimationDuration, [table, inset] { table->setContentInset(inset); });
        if (auto delegate = pullingDelegate()) delegate->pullingTableViewDidStartRefreshing(*this);
    } else if (footerView_->state() == LoadingView::Pulling && !reachedTheEnd_ && !headerOnly_ && !normalTable_) {
        isFooterInAction_ = true;
        footerView_->setState(LoadingView::Loading);
        ui::EdgeInsets inset{0, 0, refreshViewHeight_, 0};
        ui::animate(kAnimationDuration, [table, inset] { table->setContentInset(inset); });
        if (auto delegate = pullingDelegate()) delegate->pullingTableViewDidStartLoading(*this);
    }
}

void PullingRefreshTableView::tableViewDidFinishedLoading() { tableViewDidFinishedLoadingWithMessage(std::nullopt); }

void PullingRefreshTableView::tableViewDidFinishedLoadingWithMessage(std::optional<std::string> message) {
    std::weak_ptr<PullingRefreshTableView> weak = selfTable();
    // Runs when the closing animation completes. The footer's animation block is empty and serves
    // only to get here. The table is held weakly, so a waiting message does not keep it alive.
    auto thenFlash = [weak, message](bool) {
        if (!message || message->empty()) return;
        if (auto t = weak.lock()) t->flashMessage(*message);
    };
    auto delegate = pullingDelegate();
    // If neither indicator is loading, nothing happens and the message is dropped too.
    if (headerView_->isLoading()) {
        // The flag goes first: while it is set, setState(Normal) stores the state but leaves the
        // spinner and its text showing.
        headerView_->setLoading(false);
        headerView_->setState(LoadingView::Normal, false);
        std::optional<foundation::Date> date;
        if (delegate) date = delegate->pullingTableViewRefreshingFinishedDate();
        // The present time stands in when there is no delegate to ask for a date.
        headerView_->updateRefreshDate(date.value_or(foundation::Calendar::now()));
        auto table = selfTable();
        ui::animate(
            kFinishRefreshDuration, 0, ui::AnimationOption::CurveEaseOut,
            [table] {
                table->setContentInset({});
                restInsideInset(*table);
            },
            thenFlash);
    } else if (footerView_->isLoading()) {
        footerView_->setLoading(false);
        footerView_->setState(LoadingView::Normal, false);
        std::optional<foundation::Date> date;
        if (delegate) date = delegate->pullingTableViewLoadingFinishedDate();
        footerView_->updateRefreshDate(date.value_or(foundation::Calendar::now()));
        // The bottom inset stays until the next reload puts the footer back.
        ui::animate(
            kAnimationDuration, 0, ui::AnimationOption::CurveEaseOut, [] {}, thenFlash);
    }
}

void PullingRefreshTableView::flashMessage(const std::string& message) {
    // The strip lies in content coordinates and top is read once. At an offset of 300 it starts at
    // 280, slides to 300 and later returns to 280.
    double top = contentOffset().y;
    ui::Rect rect{0, top - kPullingRefreshTableViewStripHeight, bounds().width(), kPullingRefreshTableViewStripHeight};
    if (!msgLabel_) {
        msgLabel_ = ui::make<ui::Label>(rect);
        msgLabel_->setFont(ui::Font::systemFont(14));
        msgLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
        msgLabel_->setBackgroundColor(ui::Color::orange());
        msgLabel_->setTextAlignment(ui::TextAlignment::Center);
        addSubview(msgLabel_);
    }
    msgLabel_->setText(message);
    // The blocks own the strip until it has left, but refer to the table only weakly.
    auto strip = msgLabel_;
    std::weak_ptr<PullingRefreshTableView> weak = selfTable();
    ui::animate(
        kStripSlide,
        [strip, top] {
            ui::Rect f = strip->frame();
            f.origin.y = top;
            strip->setFrame(f);
        },
        [strip, top, weak](bool) {
            ui::animate(
                kStripSlide, kStripStay, ui::AnimationOption::CurveLinear,
                [strip, top] {
                    ui::Rect f = strip->frame();
                    f.origin.y = top - kPullingRefreshTableViewStripHeight;
                    strip->setFrame(f);
                },
                [strip, weak](bool) {
                    strip->removeFromSuperview();
                    auto t = weak.lock();
                    // Forgets the strip only if the table still holds this same one.
                    if (t && t->msgLabel_ == strip) t->msgLabel_.reset();
                });
        });
}

// Borrows the release path: with the header in Pulling, tableViewDidEndDragging starts the refresh
// as if a finger had let go. A normal table therefore starts none.
void PullingRefreshTableView::quietRefreshing() {
    headerView_->setState(LoadingView::Pulling, false);
    tableViewDidEndDragging(*this);
}

void PullingRefreshTableView::launchRefreshing() {
    setContentOffset({0, 0});
    auto table = selfTable();
    // One point past the threshold of 44. The release below acts only if the header is in Pulling
    // by then, which relies on the owner forwarding the scroll report for this offset.
    ui::animate(kAnimationDuration, [table] { table->setContentOffset({0, -45}); });
    tableViewDidEndDragging(*this);
    // No finger lets go here, so no spring-back brings the content to the loading inset.
    restInsideInset(*this);
}

void PullingRefreshTableView::reloadData() {
    // The base class reloads first because placeFooter reads the content size.
    ui::TableView::reloadData();
    // The header is null until setUp has made it. While it loads, the reset is skipped, so the
    // inset that keeps it in view stays open.
    if (headerView_ && !headerView_->isLoading()) resetFooterView();
}

void PullingRefreshTableView::reloadRowsAtIndexPaths(const std::vector<ui::IndexPath>& indexPaths,
                                                     ui::TableViewRowAnimation animation) {
    ui::TableView::reloadRowsAtIndexPaths(indexPaths, animation);
    if (headerView_ && !headerView_->isLoading()) resetFooterView();
}

void PullingRefreshTableView::reloadSections(const std::vector<int>& sections, ui::TableViewRowAnimation animation) {
    ui::TableView::reloadSections(sections, animation);
    if (headerView_ && !headerView_->isLoading()) resetFooterView();
}

void PullingRefreshTableView::placeFooter() {
    if (!footerView_) return;
    ui::Rect f = footerView_->frame();
    double frameHeight = frame().height();
    double contentHeight = contentSize().height;
    // The footer goes below the taller of content and table: 300 of content in a table of 480 puts
    // it at 480, 1500 puts it at 1500.
    f.origin.y = contentHeight < frameHeight ? frameHeight : contentHeight;
    footerView_->setFrame(f);
}

void PullingRefreshTableView::resetFooterView() {
    placeFooter();
    // Clears all four sides, so an inset the owner has set itself is lost here as well.
    if (contentInset() != ui::EdgeInsets{}) {
        setContentInset({});
        restInsideInset(*this);
    }
}

void PullingRefreshTableView::contentSizeChanged() {
    placeFooter();
    // isFooterInAction_ is set when a load starts and cleared after one scroll, so later size
    // changes leave the offset alone.
    if (autoScrollToNextPage_ && isFooterInAction_) {
        scrollToNextPage();
        isFooterInAction_ = false;
    }
}
