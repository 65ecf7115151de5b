#pragma once
// The collection's delegate (also its scroll view delegate); every method optional.

#include <optional>

#include "ui/IndexPath.h"
#include "ui/ScrollViewDelegate.h"

namespace ui {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

class CollectionViewDelegate : public virtual ScrollViewDelegate {
  public:
    // Default yes.
    virtual std::optional<bool> shouldHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual void didHighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didUnhighlightItemAtIndexPath(CollectionView&, const IndexPath&) {}
    // Default yes; a no refuses the user's tick.
    virtual std::optional<bool> shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<bool> shouldDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
    virtual void didEndDisplayingCell(CollectionView&, CollectionViewCell&, const IndexPath&) {}
};

}  // namespace ui
