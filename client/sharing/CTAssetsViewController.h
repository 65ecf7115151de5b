#pragma once
// The picker's photo grid of one album: 78-point thumbnails, newest first (pictures of one
// time in name order), from the top when it appears, with the preselection ticked. A tick
// is refused past the limit (with a warning) and for assets that fail the selection filter
// (drawn veiled). A bar at the bottom holds the finish button "确定" with a badge counting
// the ticks; the navigation bar's back button leads to the album list, and so does a tap on
// the album's name, the bar's title (a person switching albums taps it); its cancel button
// closes the picker.
//
// The positions the grid exchanges with the picker and its delegate (the preselection, the
// ticked positions) are places in the album's library order, oldest first, as the album
// enumerates them: a photo taken since keeps the others' positions. The grid shows that
// order from its end, so item i of the collection is position (count - 1 - i).
//
// When the library changes while the grid is up, it loads the album again, keeping its
// ticks on the same pictures and its scroll position.
//
// The grid's view is its collection view.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "services/Asset.h"
#include "services/AssetsGroup.h"
#include "sharing/CTAssetsTitleView.h"
#include "ui/Button.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/CollectionViewFlowLayout.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

class CTAssetsPickerController;

class CTAssetsViewController : public ui::ViewController,
                               public ui::CollectionViewDataSource,
                               public ui::CollectionViewDelegate {
  public:
    static constexpr const char* kCellIdentifier = "AssetsViewCellIdentifier";
    static constexpr const char* kFooterIdentifier = "AssetsSupplementaryViewIdentifier";
    static constexpr double kItemSide = 78;
    static constexpr double kFooterHeight = 50;
    static constexpr double kBottomBarHeight = 48;
    // How far the bar's top lies above the bottom of the grid.
    static constexpr double kBottomBarDistance = 92;

    // The flow layout for the orientation at creation.
    CTAssetsViewController();
    ~CTAssetsViewController() override;

    // The collection view is the grid's view.
    void loadView() override;
    // setupViews, setupButtons.
    void viewDidLoad() override;
    // Reloads the album (setupAssets) every time.
    void viewWillAppear(bool animated) override;
    // Clears the picker's indexPathsForSelectedItems.
    void viewWillDisappear(bool animated) override;
    // Leaving the picker (its back button, the album's name) clears them too: the picker is
    // still the grid's parent here, and no longer when the grid is told it disappears.
    void willMoveToParentViewController(ui::ViewController* parent) override;
    void willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    void setupViews();
    // The bar: the album's name as a title that opens the album list, the back button and
    // the cancel button.
    void setupButtons();
    // The album's name, shown by the title view too.
    void setTitle(const std::string& title) override;
    // Title, counts and assets from the album, then the preselection ticked and the grid
    // shown from its top.
    void setupAssets();
    // The grid's item of an album position and back; nullopt outside the album.
    std::optional<int> itemForPosition(const ui::IndexPath& position) const;
    ui::IndexPath positionForItem(int item) const;
    void resetIndexPathsOfSelectedItem();
    // The count badge and the title for the ticked positions.
    void setTitleWithSelectedIndexPaths(const std::vector<ui::IndexPath>& indexPaths);
    // Pops the grid, animated, back to the album list (the bar's back button, the title).
    void backBtnAction();
    // The cancel button: tells the delegate, then the picker is dismissed.
    void hidePicker();
    // The finish button: the ticked assets go to the delegate; nothing ticked: a warning.
    void finishPickingAssets();

    // --- Collection ---
    int numberOfItemsInSection(ui::CollectionView&, int section) override;
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView&,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath&) override;
    std::optional<bool> shouldSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath&) override;
    void scrollViewDidScroll(ui::ScrollView&) override;

    // --- Accessors ---
    std::shared_ptr<ui::CollectionView> collectionView();
    std::shared_ptr<CTAssetsPickerController> picker() const;
    const std::shared_ptr<services::AssetsGroup>& assetsGroup() const { return assetsGroup_; }
    void setAssetsGroup(std::shared_ptr<services::AssetsGroup> group) { assetsGroup_ = std::move(group); }
    const std::vector<std::shared_ptr<services::AssetsGroup>>& groupArray() const { return groupArray_; }
    void setGroupArray(std::vector<std::shared_ptr<services::AssetsGroup>> groups) { groupArray_ = std::move(groups); }
    const std::shared_ptr<ui::CollectionViewFlowLayout>& layout() const { return layout_; }
    // In the grid's order, newest first.
    const std::vector<std::shared_ptr<services::Asset>>& assets() const { return assets_; }
    long numberOfPhotos() const { return numberOfPhotos_; }
    long numberOfVideos() const { return numberOfVideos_; }
    const std::shared_ptr<ui::ImageView>& numBgImgeView() const { return numBgImgeView_; }
    const std::shared_ptr<ui::Label>& numLabel() const { return numLabel_; }
    const std::shared_ptr<ui::Button>& finishButton() const { return finishButton_; }
    const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<CTAssetsTitleView>& titleView() const { return titleView_; }

  private:
    void applyLayoutValues(ui::InterfaceOrientation orientation);
    // The bar is a subview of the scrolling grid: it is moved with the visible area so
    // that it stays at the bottom of the screen whatever the scroll position.
    void keepBottomBarInPlace();
    void selectionChanged();
    void loadAssets();
    std::vector<ui::IndexPath> tickedPositions();
    void observeLibrary();
    // The library changed: the album again, the same pictures ticked, the place kept.
    void libraryChanged();

    std::shared_ptr<services::AssetsGroup> assetsGroup_;
    std::vector<std::shared_ptr<services::AssetsGroup>> groupArray_;
    std::shared_ptr<ui::CollectionViewFlowLayout> layout_;
    std::vector<std::shared_ptr<services::Asset>> assets_;
    long numberOfPhotos_ = 0;
    long numberOfVideos_ = 0;
    std::shared_ptr<ui::ImageView> numBgImgeView_;
    std::shared_ptr<ui::Label> numLabel_;
    std::shared_ptr<ui::Button> finishButton_;
    std::shared_ptr<ui::View> bottomBar_;
    std::shared_ptr<CTAssetsTitleView> titleView_;
    foundation::ObserverToken libraryObserver_;
};
