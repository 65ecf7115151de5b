/*
 * Joins the type buttons, the fold button and the expert tiles to one delegate, and works out the
 * header's height from the chosen type and the fold. Taps arrive through two shared callbacks that
 * this object owns and its subviews hold weakly. A change that affects the height asks the
 * delegate to reload, and the new height is then read from zjCircleListSectionHeaderHeight.
 * Experts are pulled from the delegate only when reloadData is called.
 */
#include "circles/ZJCircleListSectionHeader.h"

#include <vector>

ZJCircleListSectionHeader::ZJCircleListSectionHeader(std::string reuseIdentifier)
    : ui::TableViewHeaderFooterView(std::move(reuseIdentifier)) {}

ZJCircleListSectionHeader::~ZJCircleListSectionHeader() = default;

// The order matters: the content view is handed the callback made by initBlocks, and the starting
// type set by initParameters can mark a button only once the content view exists.
void ZJCircleListSectionHeader::setUp() {
    ui::TableViewHeaderFooterView::setUp();
    initBlocks();
    initRealContentView();
    initParameters();
    appearance();
}

void ZJCircleListSectionHeader::initBlocks() {
    std::weak_ptr<ZJCircleListSectionHeader> weak = std::static_pointer_cast<ZJCircleListSectionHeader>(self());
    // This member is the owning reference; the content view keeps a weak one, so resetting it
    // would silence the type buttons.
    didClickButtonBlock_ = std::make_shared<ZJCircleListSectionHeaderContentView::ButtonAction>([weak](int type) {
        if (auto header = weak.lock()) header->typeChosen(type);
    });
    didClickImageBlock_ = std::make_shared<ZJCircleListSectionHeaderUserView::ImageAction>([weak](int index) {
        auto header = weak.lock();
        if (!header) return;
        if (auto d = header->delegate()) d->zjCircleListSectionHeaderDidSelectedExpertsAtIndex(index);
    });
}

void ZJCircleListSectionHeader::initRealContentView() {
    rcontentView_ = ZJCircleListSectionHeaderContentView::ZJCircleListSectionHeaderContentViewMake();
    if (!rcontentView_) return;
    rcontentView_->setDidClickButtonBlock(didClickButtonBlock_);
    rcontentView_->setFrame(contentView()->bounds());
    rcontentView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    contentView()->addSubview(rcontentView_);
    contentView()->setClipsToBounds(true);
    if (auto fold = rcontentView_->closeAndOpenBtn()) {
        std::weak_ptr<ZJCircleListSectionHeader> weak = std::static_pointer_cast<ZJCircleListSectionHeader>(self());
        fold->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto header = weak.lock()) header->didClickCloseAndOpenButtonAction();
        });
    }
}

void ZJCircleListSectionHeader::initParameters() { setCurrentType(0); }

void ZJCircleListSectionHeader::appearance() {
    auto background = ui::make<ui::View>(bounds());
    background->setBackgroundColor(ui::Color::clear());
    setBackgroundView(background);
}

// The figures follow the rows of the content view: buttons down to 51, caption and fold button 27
// more (78), the strip 60 more (138). A selected fold button means folded.
double ZJCircleListSectionHeader::zjCircleListSectionHeaderHeight() const {
    if (currentType_ != 1) return 51;
    auto fold = rcontentView_ ? rcontentView_->closeAndOpenBtn() : nullptr;
    return fold && fold->isSelected() ? 78 : 138;
}

void ZJCircleListSectionHeader::setCurrentType(int type) {
    currentType_ = type;
    if (rcontentView_) rcontentView_->setCurrentType(type);
}

// Runs after the content view has already moved the mark to the tapped button, so only the type,
// the fold and the delegate are dealt with here.
void ZJCircleListSectionHeader::typeChosen(int type) {
    // Only type 1 has a different height, so a reload is needed just when entering or leaving it.
    // Going from 0 to 2 stays at 51 and skips this; going from 0 to 1 opens the strip and grows
    // the header to 138.
    if (type == 1 || currentType_ == 1) {
        if (rcontentView_) {
            if (auto fold = rcontentView_->closeAndOpenBtn()) fold->setSelected(false);
        }
        // Set before the reload call, because a delegate that asks for the height from inside it
        // must get the one for the new type.
        currentType_ = type;
        if (auto d = delegate()) d->zjCircleListSectionHeaderReloadView();
    }
    currentType_ = type;
    if (auto d = delegate()) d->zjCircleListSectionHeaderDidSelectedType(type);
}

void ZJCircleListSectionHeader::didClickCloseAndOpenButtonAction() {
    auto fold = rcontentView_ ? rcontentView_->closeAndOpenBtn() : nullptr;
    if (!fold) return;
    fold->setSelected(!fold->isSelected());
    if (auto d = delegate()) d->zjCircleListSectionHeaderReloadView();
}

// Builds a fresh set of tiles on each call. Without a delegate or content view the strip is left
// as it was.
void ZJCircleListSectionHeader::reloadData() {
    auto d = delegate();
    if (!d || !rcontentView_) return;
    const int n = d->zjCircleListSectionHeaderNumberOfExperts();
    std::vector<std::shared_ptr<ui::View>> views;
    for (int i = 0; i < n; ++i) {
        auto tile = ZJCircleListSectionHeaderUserView::ZJCircleListSectionHeaderUserViewMake();
        if (!tile) continue;
        // The tag is the expert's index, which a tap on the picture reports. If tile 1 of 3 could
        // not be made, the others keep tags 0 and 2, so they still match the delegate's numbering.
        tile->setTag(i);
        tile->setImageClickAction(didClickImageBlock_);
        d->zjCircleListSectionHeaderUserView(*tile, i);
        views.push_back(tile);
    }
    // Zero experts passes an empty list rather than nullptr, so the caption then ends in "(0)".
    rcontentView_->setScrollViewWithUserViews(&views);
}

void ZJCircleListSectionHeader::layoutSubviews() {
    ui::TableViewHeaderFooterView::layoutSubviews();
    if (rcontentView_) rcontentView_->setFrame(contentView()->bounds());
}
