#pragma once
// The multi-photo picker: a kit navigation controller presented modally whose root is the
// album list. As soon as the first album is listed the grid of that album is pushed
// without animation, so the user lands on the camera roll's grid; the album list shows
// only when no album can be listed. The grid ticks photos up to a limit and hands the
// ticked assets, with their grid positions, to the delegate; the delegate dismisses the
// picker. A cancel button tells the delegate and dismisses the picker itself.
//
// Callers set the options before presenting it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/QVNavigationController.h"
#include "services/Asset.h"
#include "services/AssetTypes.h"
#include "sharing/CTAssetsPickerControllerDelegate.h"
#include "ui/Button.h"
#include "ui/IndexPath.h"

class CTAssetsPickerController : public QVNavigationController {
  public:
    using IndexPaths = std::vector<ui::IndexPath>;
    // Whether an asset may be ticked; one that fails is drawn veiled.
    using SelectionFilter = std::function<bool(const services::Asset& asset)>;

    static constexpr long kNoSelectionLimit = 2147483647;

    // The defaults below, and a new album list as the root screen.
    CTAssetsPickerController();
    ~CTAssetsPickerController() override;

    // The cancel button of the picker's screens (a bar's right item): "取消" in 16-point
    // light cyan, 44 x 44, the title pulled 25 points right from system 7.0 on. `action`
    // runs on a tap.
    static std::shared_ptr<ui::Button> makeCancelButton(std::function<void()> action);

    // The picker's delegate; it is also made the navigation delegate. Held weakly.
    std::shared_ptr<CTAssetsPickerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CTAssetsPickerControllerDelegate> delegate);

    // Applied to every album before it is counted, listed or shown. All assets by default.
    services::AssetsFilter assetsFilter() const { return assetsFilter_; }
    void setAssetsFilter(services::AssetsFilter filter) { assetsFilter_ = filter; }
    // The grid's ticked positions after each tick and untick since the grid appeared;
    // cleared whenever a grid goes off screen.
    const std::optional<IndexPaths>& indexPathsForSelectedItems() const { return indexPathsForSelectedItems_; }
    void setIndexPathsForSelectedItems(std::optional<IndexPaths> paths) {
        indexPathsForSelectedItems_ = std::move(paths);
    }
    // A second limit field that nothing enforces (0).
    long maximumNumberOfSelection() const { return maximumNumberOfSelection_; }
    void setMaximumNumberOfSelection(long n) { maximumNumberOfSelection_ = n; }
    // The most assets that can be ticked (no limit by default). Compared as unsigned.
    long maximumNumberOfSelections() const { return maximumNumberOfSelections_; }
    void setMaximumNumberOfSelections(long n) { maximumNumberOfSelections_ = n; }
    // Accepts everything by default (also when set empty).
    bool passesSelectionFilter(const services::Asset& asset) const {
        return !selectionFilter_ || selectionFilter_(asset);
    }
    const SelectionFilter& selectionFilter() const { return selectionFilter_; }
    void setSelectionFilter(SelectionFilter filter) { selectionFilter_ = std::move(filter); }
    // Whether the album list has its cancel button (yes).
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool on) { showsCancelButton_ = on; }
    // Whether albums with no asset after the filter are listed (no).
    bool showsEmptyGroups() const { return showsEmptyGroups_; }
    void setShowsEmptyGroups(bool on) { showsEmptyGroups_ = on; }
    // The preselection, ticked each time the grid has loaded its assets (positions the
    // grid does not have are skipped).
    const std::optional<IndexPaths>& selectedItems() const { return selectedItems_; }
    void setSelectedItems(std::optional<IndexPaths> items) { selectedItems_ = std::move(items); }

  private:
    std::weak_ptr<CTAssetsPickerControllerDelegate> delegate_;
    services::AssetsFilter assetsFilter_ = services::AssetsFilter::AllAssets;
    std::optional<IndexPaths> indexPathsForSelectedItems_;
    long maximumNumberOfSelection_ = 0;
    long maximumNumberOfSelections_ = kNoSelectionLimit;
    SelectionFilter selectionFilter_;
    bool showsCancelButton_ = true;
    bool showsEmptyGroups_ = false;
    std::optional<IndexPaths> selectedItems_;
};
