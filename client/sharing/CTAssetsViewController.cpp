/*
 * Shows one album as a grid of tickable photos and videos and hands the ticked ones to the
 * picker's delegate. Each appearance fills assets_ from the album in reverse, reloads the grid and
 * ticks the preselection; a library change rebuilds the same list but carries the current ticks
 * and scroll offset over. The collection view holds the ticks as rows of assets_, while the picker
 * and its delegate are told positions counted from the album's other end, so itemForPosition and
 * positionForItem convert between the two. Both conversions depend on the size of assets_.
 */
#include "sharing/CTAssetsViewController.h"

#include <algorithm>

#include "core/GGUtil.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsSupplementaryView.h"
#include "sharing/CTAssetsViewCell.h"
#include "ui/Application.h"
#include "ui/BarButtonItem.h"
#include "ui/Control.h"
#include "ui/Font.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/Screen.h"
#include "widgets/ProgressPrompt.h"

namespace {

constexpr double kFinishButtonWidth = 67;
constexpr double kFinishButtonHeight = 31;
constexpr double kFinishButtonTop = 10;
constexpr double kBadgeDrop = 4;

// Guards the indexing of assets_. The grid has a single section; with 5 assets, rows 0 to 4 pass,
// while -1 and 5 fail.
bool validItem(const ui::IndexPath& ip, std::size_t count) {
    return ip.section == 0 && ip.row >= 0 && static_cast<std::size_t>(ip.row) < count;
}

}  // namespace

// The layout is made here because loadView builds the collection view with it. The status bar's
// orientation gives the first spacing; later ones come with each rotation.
CTAssetsViewController::CTAssetsViewController() {
    layout_ = std::make_shared<ui::CollectionViewFlowLayout>();
    layout_->setItemSize({kItemSide, kItemSide});
    layout_->setFooterReferenceSize({0, kFooterHeight});
    applyLayoutValues(ui::Application::shared().statusBarOrientation());
}

CTAssetsViewController::~CTAssetsViewController() = default;

void CTAssetsViewController::applyLayoutValues(ui::InterfaceOrientation orientation) {
    if (ui::isLandscape(orientation)) {
        // On a screen 568 points wide, seven 78-point cells and six gaps of 3 take 564, and the
        // two side insets of 2 fill the rest.
        layout_->setSectionInset({9, 2, 0, 2});
        layout_->setMinimumInteritemSpacing(3);
        layout_->setMinimumLineSpacing(3);
    } else {
        // On a screen 320 points wide, four cells and three gaps of 2 take 318, so no side inset
        // is needed.
        layout_->setSectionInset({9, 0, 0, 0});
        layout_->setMinimumInteritemSpacing(2);
        layout_->setMinimumLineSpacing(2);
    }
}

void CTAssetsViewController::loadView() {
    auto collection = ui::make<ui::CollectionView>(ui::Screen::main().bounds(), layout_);
    collection->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    collection->setAllowsMultipleSelection(true);
    collection->registerClass<CTAssetsViewCell>(kCellIdentifier);
    collection->registerSupplementaryClass<CTAssetsSupplementaryView>(ui::kCollectionElementKindSectionFooter,
                                                                      kFooterIdentifier);
    // shared_from_this works only once a shared pointer owns the screen, so this wiring cannot
    // move into the constructor.
    auto self = std::static_pointer_cast<CTAssetsViewController>(shared_from_this());
    collection->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    collection->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(self));
    setView(collection);

    setEdgesForExtendedLayout(ui::RectEdge::None);
    // Starting from the present insets keeps the top one; the bottom one stops the scroll
    // indicator above the bar.
    ui::EdgeInsets indicators = collection->scrollIndicatorInsets();
    indicators.bottom = kBottomBarHeight;
    indicators.left = 0;
    indicators.right = 0;
    collection->setScrollIndicatorInsets(indicators);
}

std::shared_ptr<ui::CollectionView> CTAssetsViewController::collectionView() {
    return std::dynamic_pointer_cast<ui::CollectionView>(view());
}

// Null when the screen is not inside a CTAssetsPickerController. Callers check for that, since
// options and delegate are both reached through here.
std::shared_ptr<CTAssetsPickerController> CTAssetsViewController::picker() const {
    return std::dynamic_pointer_cast<CTAssetsPickerController>(navigationController());
}

void CTAssetsViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // The views come first: a library change refreshes the badge and the bar, so observing starts
    // once they exist.
    setupViews();
    setupButtons();
    observeLibrary();
}

void CTAssetsViewController::observeLibrary() {
    std::weak_ptr<CTAssetsViewController> weak = std::static_pointer_cast<CTAssetsViewController>(shared_from_this());
    libraryObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        services::PhotoLibrary::kChangedNotification, [weak](const foundation::Notification&) {
            if (auto self = weak.lock()) self->libraryChanged();
        });
}

void CTAssetsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Reads the album again on each appearance, so the grid also catches up with changes made
    // while it was off screen.
    setupAssets();
}

void CTAssetsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    resetIndexPathsOfSelectedItem();
}

void CTAssetsViewController::willMoveToParentViewController(ui::ViewController* parent) {
    // A null parent means the screen is being removed. The picker is found through the navigation
    // controller, so its positions are cleared before the base class handles the move.
    if (!parent) resetIndexPathsOfSelectedItem();
    ui::ViewController::willMoveToParentViewController(parent);
}

void CTAssetsViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation,
                                                                       double duration) {
    ui::ViewController::willAnimateRotationToInterfaceOrientation(orientation, duration);
    // The new spacing is written into the same layout object, then that layout is set again,
    // animated, so that the cells move along with the rotation.
    applyLayoutValues(orientation);
    if (auto collection = collectionView()) collection->setCollectionViewLayout(layout_, true);
}

void CTAssetsViewController::setupViews() {
    auto collection = collectionView();
    if (!collection) return;
    collection->setBackgroundColor(ui::Color::white());

    const ui::Rect frame = collection->frame();
    bottomBar_ = ui::make<ui::View>(ui::Rect{0, frame.height() - kBottomBarDistance, frame.width(), kBottomBarHeight});
    bottomBar_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    bottomBar_->setBackgroundColor(ui::Color::rgb255(236, 235, 235));
    // The bar is a subview of the scrolling grid, so a fixed frame would scroll away. Its top is
    // taken from the visible rectangle instead: scrolled to y = 200 with a height of 500, it lies
    // at 700 - kBottomBarDistance. keepBottomBarInPlace applies the rule again.
    bottomBar_->makeLayoutRule([](const ui::Rect& visible) {
        return ui::Rect{visible.x(), visible.y() + visible.height() - kBottomBarDistance, visible.width(),
                        kBottomBarHeight};
    });
    collection->addSubview(bottomBar_);
    // The bar floats its own distance above the screen's bottom; its colour runs on down to
    // the edge, so no strip of the grid shows through beneath it.
    auto underlay =
        ui::make<ui::View>(ui::Rect{0, kBottomBarHeight, frame.width(), kBottomBarDistance - kBottomBarHeight});
    underlay->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    underlay->setBackgroundColor(bottomBar_->backgroundColor());
    underlay->setUserInteractionEnabled(false);
    bottomBar_->addSubview(underlay);

    auto line = ui::make<ui::View>(ui::Rect{0, 0, frame.width(), 0.5});
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    line->setBackgroundColor(ui::Color::rgb255(175, 175, 175));
    bottomBar_->addSubview(line);

    finishButton_ = ui::Button::withType(ui::ButtonType::Custom);
    finishButton_->setFrame(
        {(frame.width() - kFinishButtonWidth) / 2, kFinishButtonTop, kFinishButtonWidth, kFinishButtonHeight});
    finishButton_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
    finishButton_->setBackgroundImage(GGUtil::imageWithColor(ui::Color::rgb255(29, 179, 206)),
                                      ui::ControlState::Normal);
    finishButton_->setTintColor(ui::Color::white());
    finishButton_->setTitle("确定", ui::ControlState::Normal);
    finishButton_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    finishButton_->setShowsTouchWhenHighlighted(true);
    // The screen owns the button and the button owns this handler; a strong capture would close a
    // cycle and neither would be released.
    std::weak_ptr<CTAssetsViewController> weak = std::static_pointer_cast<CTAssetsViewController>(shared_from_this());
    finishButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->finishPickingAssets();
    });
    bottomBar_->addSubview(finishButton_);

    const ui::Rect button = finishButton_->frame();
    numBgImgeView_ = std::make_shared<ui::ImageView>(ui::Image::named("icon_photo_num"));
    const ui::Size badge = numBgImgeView_->image().size();
    // Centres the badge on the button's top right corner, then lowers it by kBadgeDrop, so its
    // centre lies 4 points below the button's top edge.
    numBgImgeView_->setFrame(
        {button.maxX() - badge.width / 2, button.y() - badge.height / 2 + kBadgeDrop, badge.width, badge.height});
    numBgImgeView_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin);
    numBgImgeView_->setHidden(true);
    bottomBar_->addSubview(numBgImgeView_);

    // Shares the badge's frame and is added after it, so the count is drawn on top of the image.
    numLabel_ = ui::make<ui::Label>(numBgImgeView_->frame());
    numLabel_->setAutoresizingMask(numBgImgeView_->autoresizingMask());
    numLabel_->setCenter(numBgImgeView_->center());
    numLabel_->setTextColor(ui::Color::white());
    numLabel_->setBackgroundColor(ui::Color::clear());
    numLabel_->setTextAlignment(ui::TextAlignment::Center);
    numLabel_->setFont(ui::Font::systemFont(15));
    bottomBar_->addSubview(numLabel_);
}

void CTAssetsViewController::setupButtons() {
    auto item = navigationItem();
    // The bar's own back button, titled after the album list, pops back to it.
    item->setHidesBackButton(false);
    std::weak_ptr<CTAssetsViewController> weak = std::static_pointer_cast<CTAssetsViewController>(shared_from_this());
    // The album's name is where a person looks to switch albums: a tap on it leads to the
    // album list the same way the back button does.
    titleView_ = ui::make<CTAssetsTitleView>();
    // Picks up a title set before this view existed; setTitle keeps the two in step from here on.
    titleView_->setTitle(title());
    titleView_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->backBtnAction();
    });
    item->setTitleView(titleView_);
    auto button = CTAssetsPickerController::makeCancelButton([weak] {
        if (auto self = weak.lock()) self->hidePicker();
    });
    item->setRightBarButtonItem(ui::BarButtonItem::withCustomView(button));
}

void CTAssetsViewController::setTitle(const std::string& title) {
    // The view takes its new size before the bar, told of the title, lays it out again.
    if (titleView_) titleView_->setTitle(title);
    ui::ViewController::setTitle(title);
}

// Rebuilds the list, the counts and the title together. Without an album all of them end up empty.
// It does not touch the grid, so rows and ticks still refer to the old list until the caller
// reloads.
void CTAssetsViewController::loadAssets() {
    setTitle(assetsGroup_ ? assetsGroup_->name() : std::string());
    numberOfPhotos_ = 0;
    numberOfVideos_ = 0;
    assets_.clear();
    if (!assetsGroup_) return;
    // The album's last asset becomes row 0. Callers use assets_ as soon as this returns, so the
    // enumeration has to finish within the call.
    assetsGroup_->enumerateAssets(services::EnumerationOptions::Reverse,
                                  [this](const std::shared_ptr<services::Asset>& asset, long, bool&) {
                                      if (!asset) return;
                                      assets_.push_back(asset);
                                      // An asset that is neither video nor photo is listed in the
                                      // grid but counted in neither total.
                                      if (asset->type() == services::AssetType::Video) ++numberOfVideos_;
                                      else if (asset->type() == services::AssetType::Photo) ++numberOfPhotos_;
                                  });
}

void CTAssetsViewController::setupAssets() {
    loadAssets();
    if (assets_.empty()) return;

    auto collection = collectionView();
    if (!collection) return;
    collection->reloadData();
    // Minus the top inset is the scrolled-to-top position: with an inset of 64 the offset is -64,
    // and 0 would hide the first 64 points under the inset.
    collection->setContentOffset({0, -collection->contentInset().top});
    if (auto p = picker(); p && p->selectedItems()) {
        // Stored positions can outlive the photos they named: those past the album's
        // end are skipped.
        for (const ui::IndexPath& position : *p->selectedItems()) {
            // The preselection is stored as album positions, so each is turned into a grid row
            // first.
            if (const auto item = itemForPosition(position))
                collection->selectItemAtIndexPath(ui::IndexPath::forItem(*item, 0), false,
                                                  ui::CollectionViewScrollPosition::None);
        }
    }
    // Brings the badge in line with the preselection, or hides it when nothing is ticked.
    setTitleWithSelectedIndexPaths(collection->indexPathsForSelectedItems());
    keepBottomBarInPlace();
}

// Rebuilds the grid after a library change without losing the user's place. Rows shift when photos
// come or go, so ticks are remembered by asset id, cleared, and set again on the rows where those
// ids are found.
void CTAssetsViewController::libraryChanged() {
    auto collection = collectionView();
    if (!collection || !assetsGroup_) return;
    std::vector<long long> tickedIds;
    // The ids must be read before loadAssets replaces assets_. If row 1 is deleted, the photo
    // ticked at row 3 moves to row 2, and its old row number would name another picture.
    for (const ui::IndexPath& ip : collection->indexPathsForSelectedItems())
        if (validItem(ip, assets_.size())) tickedIds.push_back(assets_[static_cast<std::size_t>(ip.row)]->assetId());
    const ui::Point offset = collection->contentOffset();
    // Noted before the ticks are cleared and set again, so that the answer reflects the user's own
    // ticking.
    const bool positionsTold = [&] {
        auto p = picker();
        return p && p->indexPathsForSelectedItems().has_value();
    }();

    // A tick left on an old row could land on a different photo after the reload.
    for (const ui::IndexPath& ip : collection->indexPathsForSelectedItems())
        collection->deselectItemAtIndexPath(ip, false);
    loadAssets();
    collection->reloadData();
    // In the order they were ticked, as the finish hands them over.
    for (const long long id : tickedIds) {
        const auto at =
            std::find_if(assets_.begin(), assets_.end(), [id](const auto& a) { return a->assetId() == id; });
        // A ticked photo that has left the album simply loses its tick.
        if (at != assets_.end())
            collection->selectItemAtIndexPath(ui::IndexPath::forItem(static_cast<int>(at - assets_.begin()), 0), false,
                                              ui::CollectionViewScrollPosition::None);
    }
    // Keeps the old offset if the new content still reaches that far: 900 with a new maximum of
    // 600 becomes 600. The inner max keeps the upper bound from falling below the lower one when
    // the content is short, which std::clamp does not allow.
    collection->setContentOffset(
        {offset.x, std::clamp(offset.y, -collection->contentInset().top,
                              std::max(-collection->contentInset().top, collection->maximumContentOffset().y))});
    // Positions told to the picker name the same pictures in the album as it is now.
    if (positionsTold) selectionChanged();
    setTitleWithSelectedIndexPaths(collection->indexPathsForSelectedItems());
    keepBottomBarInPlace();
}

// Mirrors a position because the grid lists the album backwards: with 5 assets, position 0 is item
// 4 and position 4 is item 0. Position 5 gives nullopt.
std::optional<int> CTAssetsViewController::itemForPosition(const ui::IndexPath& position) const {
    if (!validItem(position, assets_.size())) return std::nullopt;
    return static_cast<int>(assets_.size()) - 1 - position.row;
}

// The same mirroring the other way: item 4 of 5 is position 0. There is no range check here, so
// the item must be a row of the current assets_.
ui::IndexPath CTAssetsViewController::positionForItem(int item) const {
    return ui::IndexPath::forItem(static_cast<int>(assets_.size()) - 1 - item, 0);
}

// Keeps the order in which the collection view reports its ticks and leaves out rows that assets_
// does not have.
std::vector<ui::IndexPath> CTAssetsViewController::tickedPositions() {
    std::vector<ui::IndexPath> positions;
    if (auto collection = collectionView())
        for (const ui::IndexPath& ip : collection->indexPathsForSelectedItems())
            if (validItem(ip, assets_.size())) positions.push_back(positionForItem(ip.row));
    return positions;
}

void CTAssetsViewController::resetIndexPathsOfSelectedItem() {
    // Sets nullopt, not an empty list: an empty list is what remains after the user unticks the
    // last photo.
    if (auto p = picker()) p->setIndexPathsForSelectedItems(std::nullopt);
}

void CTAssetsViewController::setTitleWithSelectedIndexPaths(const std::vector<ui::IndexPath>& indexPaths) {
    const std::string name = assetsGroup_ ? assetsGroup_->name() : std::string();
    // Only the number of paths matters. With ticks the album's name stays in the title and the
    // badge shows the count; without any, the title is set again and the badge goes.
    if (!indexPaths.empty()) {
        if (numBgImgeView_) numBgImgeView_->setHidden(false);
        if (numLabel_) numLabel_->setText(std::to_string(indexPaths.size()));
        return;
    }
    setTitle(name);
    // The label is a sibling of the badge image, so hiding the image does not hide the number; it
    // has to be emptied.
    if (numLabel_) numLabel_->setText("");
    if (numBgImgeView_) numBgImgeView_->setHidden(true);
}

void CTAssetsViewController::backBtnAction() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void CTAssetsViewController::hidePicker() {
    auto p = picker();
    if (!p) return;
    // The delegate hears of the cancel while the picker is still up. The local shared pointer
    // keeps the picker alive through both calls, whatever the delegate lets go of.
    if (auto d = p->delegate()) d->assetsPickerControllerDidCancel(*p);
    if (auto presenter = p->presentingViewController()) presenter->dismissViewController(true);
}

// Collects the assets behind the ticked rows, in the order the grid reports them. Without any tick
// it shows a warning and the picker stays open; without a delegate nothing happens.
void CTAssetsViewController::finishPickingAssets() {
    auto collection = collectionView();
    if (!collection) return;
    CTAssetsPickerControllerDelegate::Assets picked;
    for (const ui::IndexPath& ip : collection->indexPathsForSelectedItems()) {
        if (validItem(ip, assets_.size())) picked.push_back(assets_[static_cast<std::size_t>(ip.row)]);
    }
    if (picked.empty()) {
        widgets::ProgressPrompt::showWarning("请选择图片！");
        return;
    }
    auto p = picker();
    if (!p) return;
    if (auto d = p->delegate())
        d->assetsPickerControllerDidFinishPickingAssets(*p, picked, p->indexPathsForSelectedItems());
}

// --- Collection ---

int CTAssetsViewController::numberOfItemsInSection(ui::CollectionView&, int) {
    return static_cast<int>(assets_.size());
}

std::shared_ptr<ui::CollectionViewCell> CTAssetsViewController::cellForItemAtIndexPath(ui::CollectionView& collection,
                                                                                       const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CTAssetsViewCell>(
        collection.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell || !validItem(indexPath, assets_.size())) return cell;
    const auto& asset = assets_[static_cast<std::size_t>(indexPath.row)];
    auto p = picker();
    // Set on each use, because a recycled cell still carries the state of the asset it showed
    // before. Without a picker nothing is veiled.
    cell->setDisabled(p && !p->passesSelectionFilter(*asset));
    cell->bind(asset);
    return cell;
}

std::shared_ptr<ui::CollectionReusableView> CTAssetsViewController::viewForSupplementaryElementOfKind(
    ui::CollectionView& collection, const std::string& kind, const ui::IndexPath& indexPath) {
    auto footer = std::dynamic_pointer_cast<CTAssetsSupplementaryView>(
        collection.dequeueReusableSupplementaryViewOfKind(kind, kFooterIdentifier, indexPath));
    // The counts are those of the last loadAssets, so the footer is right only once the grid
    // reloads after it.
    if (footer) footer->setNumberOfPhotos(numberOfPhotos_, numberOfVideos_);
    return footer;
}

std::optional<bool> CTAssetsViewController::shouldSelectItemAtIndexPath(ui::CollectionView& collection,
                                                                        const ui::IndexPath& indexPath) {
    auto p = picker();
    const auto ticked = static_cast<unsigned long>(collection.indexPathsForSelectedItems().size());
    // As unsigned, a negative limit such as -1 becomes the largest value and so means no limit.
    // Without a picker the limit is 0 and nothing can be ticked.
    const auto limit = static_cast<unsigned long>(p ? p->maximumNumberOfSelections() : 0);
    // The tapped item is not yet counted: with a limit of 3, the third tap sees 2 and passes, the
    // fourth sees 3, warns and is refused.
    if (ticked >= limit) widgets::ProgressPrompt::showWarning("已达选择上限");
    if (!validItem(indexPath, assets_.size())) return false;
    const bool passes = !p || p->passesSelectionFilter(*assets_[static_cast<std::size_t>(indexPath.row)]);
    return passes && ticked < limit;
}

void CTAssetsViewController::selectionChanged() {
    // Replaces the whole list from the grid's ticks instead of adding or removing one entry, so
    // the two cannot drift apart.
    if (auto p = picker()) p->setIndexPathsForSelectedItems(tickedPositions());
}

void CTAssetsViewController::didSelectItemAtIndexPath(ui::CollectionView& collection, const ui::IndexPath& indexPath) {
    // The picker's positions are updated before the delegate is told, so a delegate that reads
    // them in the callback finds the new tick included.
    selectionChanged();
    if (auto p = picker())
        if (auto d = p->delegate())
            d->assetsPickerControllerDidSelectItemAtIndexPath(*p, positionForItem(indexPath.row));
    setTitleWithSelectedIndexPaths(collection.indexPathsForSelectedItems());
}

void CTAssetsViewController::didDeselectItemAtIndexPath(ui::CollectionView& collection,
                                                        const ui::IndexPath& indexPath) {
    // Follows the same order as a tick: by the time the delegate hears of it, the position is gone
    // from the picker's list.
    selectionChanged();
    if (auto p = picker())
        if (auto d = p->delegate())
            d->assetsPickerControllerDidDeselectItemAtIndexPath(*p, positionForItem(indexPath.row));
    setTitleWithSelectedIndexPaths(collection.indexPathsForSelectedItems());
}

void CTAssetsViewController::didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (auto p = picker())
        if (auto d = p->delegate())
            d->assetsPickerControllerDidHighlightItemAtIndexPath(*p, positionForItem(indexPath.row));
}

void CTAssetsViewController::didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& indexPath) {
    if (auto p = picker())
        if (auto d = p->delegate())
            d->assetsPickerControllerDidUnhighlightItemAtIndexPath(*p, positionForItem(indexPath.row));
}

// Scrolling moves the bar along with the content, so it is put back on each scroll event.
void CTAssetsViewController::scrollViewDidScroll(ui::ScrollView&) { keepBottomBarInPlace(); }

void CTAssetsViewController::keepBottomBarInPlace() {
    // Scrolling can be reported before setupViews has made the bar.
    if (!bottomBar_) return;
    bottomBar_->applyLayoutRule();
    // Cells are subviews of the same collection view, and those added later would otherwise cover
    // the bar.
    if (auto collection = collectionView()) collection->bringSubviewToFront(bottomBar_.get());
}
