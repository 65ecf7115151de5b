/*
 * Lets a delegate vary a flow layout by section and item.
 * CollectionViewFlowLayout::prepareLayout() looks for this interface on the collection's delegate
 * with a dynamic cast and asks again on each prepare, so changed answers show only after an
 * invalidation.
 */
#pragma once
// Per-section and per-item answers a flow layout asks the collection's delegate for;
// std::nullopt (not implemented) means the layout's own value.

#include <optional>

#include "ui/CollectionViewDelegate.h"
#include "ui/Geometry.h"
#include "ui/IndexPath.h"

namespace ui {

class CollectionView;
class CollectionViewLayout;

// Virtual inheritance leaves one shared CollectionViewDelegate base in a class that reaches it by
// several paths.
class CollectionViewDelegateFlowLayout : public virtual CollectionViewDelegate {
  public:
    virtual std::optional<Size> sizeForItemAtIndexPath(CollectionView&, CollectionViewLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSectionAtIndex(CollectionView&, CollectionViewLayout&, int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                      int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewLayout&,
                                                                           int /*section*/) {
        return std::nullopt;
    }
    // A size with no extent along the scroll direction means no header: when scrolling vertically,
    // {320, 0} gives none, while {0, 40} gives one 40 high across the full width.
    virtual std::optional<Size> referenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&,
                                                                int /*section*/) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForFooterInSection(CollectionView&, CollectionViewLayout&,
                                                                int /*section*/) {
        return std::nullopt;
    }
};

}  // namespace ui
