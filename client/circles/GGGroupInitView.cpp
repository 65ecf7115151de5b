/*
 * Cuts the delegate's circles into pages, shows them through a pager and reports taps back.
 * preparedData copies each circle's picture address, title and choice into pagesArray_, and the
 * pager then asks for the page count and the page views. A tap travels from a tile through
 * clickBlock_ to didClickButtonIndexTarget, which turns the tile's place on its page into an index
 * over all pages. The stored choice changes only if the delegate accepts it.
 */
#include "circles/GGGroupInitView.h"

#include "circles/GGGroupInitCell.h"
#include "foundation/RunLoop.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

constexpr int kGroupInitViewDefaultCount = 3;

}  // namespace

GGGroupInitView::~GGGroupInitView() {
    if (swipe_) swipe_->preparedClean();
}

// Sets rows and columns back to 3, so other sizes must be set after this call. The callback is
// created before the pager because qvSwipe hands clickBlock_ to each page it builds.
void GGGroupInitView::initParams() {
    QVBaseView::initParams();
    rowsInPage_ = kGroupInitViewDefaultCount;
    columnsInPage_ = kGroupInitViewDefaultCount;
    initClickBlock();
    initTitleLabel();
    initJoinBtn();
    initSwipe();
}

void GGGroupInitView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    // Without a delegate no pages are built here; one that is set later needs a reloadData call.
    if (delegate()) preparedData();
}

void GGGroupInitView::prepared() {
    QVBaseView::prepared();
    preparedInitView();
    preparedTitle();
    preparedBottomButton();
}

void GGGroupInitView::initClickBlock() {
    std::weak_ptr<GGGroupInitView> weak = selfView();
    // The grid owns this function, so the function holds the grid weakly to avoid a cycle.
    clickBlock_ = std::make_shared<GGGroupInitItem::ClickBlock>([weak](int index, bool selected) {
        if (auto grid = weak.lock()) grid->didClickButtonIndexTarget(index, selected);
    });
}

void GGGroupInitView::initTitleLabel() {
    titleLabel_ = ui::make<ui::Label>(ui::Rect{0, 0, bounds().width(), kTitleHeight});
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    titleLabel_->setFont(ui::Font::systemFont(17));
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleBottomMargin);
    addSubview(titleLabel_);
}

void GGGroupInitView::initJoinBtn() {
    joinBtn_ = ui::make<ui::Button>(ui::Rect{0, bounds().height() - kButtonHeight, bounds().width(), kButtonHeight},
                                    ui::ButtonType::Custom);
    joinBtn_->setTitleColor(ui::Color::rgb255(24, 195, 225), ui::ControlState::Normal);
    joinBtn_->setTitleColor(ui::Color::rgb255(100, 100, 100), ui::ControlState::Highlighted);
    joinBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    std::weak_ptr<GGGroupInitView> weak = selfView();
    joinBtn_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto grid = weak.lock()) grid->joinBtnAction();
    });
    addSubview(joinBtn_);
}

void GGGroupInitView::initSwipe() {
    const double width = bounds().width();
    // The pager takes what lies between heading and button: a grid 400 points high leaves 400 - 40
    // - 40 = 320.
    const double height = bounds().height() - kButtonHeight - kTitleHeight;
    swipe_ = QVBaseView::viewWithFrame<QVSwipe>(ui::Rect{0, kTitleHeight, width, height});
    swipe_->setAutoScorll(false);
    swipe_->setDelegate(std::static_pointer_cast<QVSwipeDelegate>(selfView()));
    swipe_->setPageControlHeight(kPageControlHeight);
    swipe_->prepared();
    swipe_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(swipe_);
}

// Rebuilds every page from the delegate. With 3 x 3 tiles, 10 circles give one page of 9 and one
// of 1. No delegate or a count of 0 leaves no pages.
void GGGroupInitView::preparedData() {
    pagesArray_.clear();
    auto d = delegate();
    const int count = d ? d->gGGroupInitViewNumberOfGroups() : 0;
    // One bad value resets both, the same rule GGGroupInitCell follows, so page size and layout
    // agree. With 0 rows, perPage would be 0 and no page would ever count as full.
    if (columnsInPage_ < 1 || rowsInPage_ < 1) {
        columnsInPage_ = kGroupInitViewDefaultCount;
        rowsInPage_ = kGroupInitViewDefaultCount;
    }
    const std::size_t perPage = static_cast<std::size_t>(rowsInPage_) * static_cast<std::size_t>(columnsInPage_);
    Page page;
    for (int i = 0; i < count && d; ++i) {
        auto item = std::make_shared<GGGroupInitBehaviorItem>();
        item->imageUrl = d->gGGroupInitViewItemImageUrlOfIndex(i);
        item->title = d->gGGroupInitViewItemTitleOfIndex(i);
        item->isSelected = d->gGGroupInitViewItemIsSelectedOfIndex(i);
        page.push_back(std::move(item));
        if (page.size() == perPage) {
            pagesArray_.push_back(std::move(page));
            // A moved-from vector has no guaranteed contents, so the next page starts from a fresh
            // one.
            page = {};
        }
    }
    // Keeps a last page that is only partly filled. Exactly 9 circles at 3 x 3 leave nothing here,
    // so no blank page follows.
    if (!page.empty()) pagesArray_.push_back(std::move(page));
    // Must come after the pages are complete, since the pager's count is read from pagesArray_.
    if (swipe_) swipe_->reloadData();
}

void GGGroupInitView::preparedInitView() { setBackgroundColor(ui::Color::white()); }

void GGGroupInitView::preparedTitle() {
    auto d = delegate();
    if (!d || !titleLabel_) return;
    // No title from the delegate leaves the label's text as it was.
    if (auto title = d->gGGroupInitViewTitle()) titleLabel_->setText(*title);
}

void GGGroupInitView::preparedBottomButton() {
    auto d = delegate();
    if (!d || !joinBtn_) return;
    if (auto title = d->gGGroupInitViewBottomButtonTitle()) joinBtn_->setTitle(*title, ui::ControlState::Normal);
}

// --- The pager ---

long GGGroupInitView::qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) {
    (void)swipe;
    return static_cast<long>(pagesArray_.size());
}

std::shared_ptr<ui::View> GGGroupInitView::qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) {
    auto page = std::dynamic_pointer_cast<GGGroupInitCell>(reusingView);
    // Rows, columns and callback are set only on a new page; a reused one keeps what it was given.
    // If the interface does not load, the incoming view is returned unchanged, which may be null.
    if (!page) {
        GGGroupInitCell::registerNib();
        page = ui::NibRegistry::loadAs<GGGroupInitCell>(GGGroupInitCell::kNibName, self());
        if (!page) return reusingView;
        const auto& pager = swipe.swipe();
        page->setFrame(pager ? pager->bounds() : swipe.bounds());
        page->setRows(rowsInPage_);
        page->setColumns(columnsInPage_);
        page->prepared();
        page->setClickBlock(clickBlock_);
    }
    // An index out of range skips the fill, so a reused page keeps its earlier tiles.
    if (index >= 0 && index < static_cast<long>(pagesArray_.size())) page->setInitArrays(pagesArray_[index]);
    return page;
}

// --- Choices ---

void GGGroupInitView::didClickButtonIndexTarget(int index, bool isSelected) {
    auto d = delegate();
    if (!d || !swipe_ || !swipe_->swipe()) return;
    // A tile knows only its place on its own page, so the pager's current page supplies the rest.
    // Both numbers are checked before they index the arrays.
    const long current = swipe_->swipe()->currentItemIndex();
    if (current < 0 || current >= static_cast<long>(pagesArray_.size())) return;
    Page& page = pagesArray_[current];
    if (index < 0 || index >= static_cast<int>(page.size())) return;
    // Tile 2 on page 1 at 3 x 3 is 2 + 1 * 3 * 3 = 11, counting from 0. This must match the
    // row-by-row cut made in preparedData.
    const int overall = index + static_cast<int>(current) * rowsInPage_ * columnsInPage_;
    // The page keeps the choice only when the delegate stores it as well.
    const bool taken =
        isSelected ? d->gGGroupInitViewDidSelectedIndex(overall) : d->gGGroupInitViewDidUnSelectedIndex(overall);
    if (taken && page[index]) page[index]->isSelected = isSelected;
}

void GGGroupInitView::joinBtnAction() {
    if (auto d = delegate()) d->gGGroupInitViewDidClickBottomButton();
}

void GGGroupInitView::reloadData() {
    std::weak_ptr<GGGroupInitView> weak = selfView();
    foundation::dispatchAsyncMain([weak] {
        if (auto grid = weak.lock()) grid->preparedData();
    });
}
