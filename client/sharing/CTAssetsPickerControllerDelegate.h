#pragma once
// What the multi-photo picker tells the screen that opened it. Every callback takes the
// picker first. The delegate is also the picker's navigation delegate, so it hears every
// screen change of the picker. The bodies here do nothing: a delegate overrides only what
// it answers to.

#include <memory>
#include <optional>
#include <vector>

#include "services/Asset.h"
#include "ui/IndexPath.h"
#include "ui/NavigationControllerDelegate.h"

class CTAssetsPickerController;

class CTAssetsPickerControllerDelegate : public virtual ui::NavigationControllerDelegate {
  public:
    using Assets = std::vector<std::shared_ptr<services::Asset>>;
    using IndexPaths = std::vector<ui::IndexPath>;

    ~CTAssetsPickerControllerDelegate() override = default;

    // The finish button with at least one tick: the ticked assets in the grid's order of
    // ticked positions, and the picker's indexPathsForSelectedItems (nullopt when nothing
    // was ticked or unticked since the grid appeared). The picker stays up: the delegate
    // dismisses it.
    virtual void assetsPickerControllerDidFinishPickingAssets(
        CTAssetsPickerController& picker, const Assets& assets,
        const std::optional<IndexPaths>& indexPathsForSelectedItems) {
        (void)picker, (void)assets, (void)indexPathsForSelectedItems;
    }
    // Declared for completeness; the picker never sends it.
    virtual void assetsPickerControllerDidFinishPickingAssets(CTAssetsPickerController& picker, const Assets& assets) {
        (void)picker, (void)assets;
    }
    // A cancel button, before the picker is dismissed.
    virtual void assetsPickerControllerDidCancel(CTAssetsPickerController& picker) { (void)picker; }
    virtual void assetsPickerControllerDidSelectItemAtIndexPath(CTAssetsPickerController& picker,
                                                                const ui::IndexPath& indexPath) {
        (void)picker, (void)indexPath;
    }
    virtual void assetsPickerControllerDidDeselectItemAtIndexPath(CTAssetsPickerController& picker,
                                                                  const ui::IndexPath& indexPath) {
        (void)picker, (void)indexPath;
    }
    virtual void assetsPickerControllerDidHighlightItemAtIndexPath(CTAssetsPickerController& picker,
                                                                   const ui::IndexPath& indexPath) {
        (void)picker, (void)indexPath;
    }
    virtual void assetsPickerControllerDidUnhighlightItemAtIndexPath(CTAssetsPickerController& picker,
                                                                     const ui::IndexPath& indexPath) {
        (void)picker, (void)indexPath;
    }
};
