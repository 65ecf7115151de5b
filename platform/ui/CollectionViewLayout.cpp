/*
 * Provides the lazy prepare cycle and linear searches over allAttributes() that concrete layouts
 * inherit. invalidateLayout() drops the valid flag and requests a layout pass; prepareIfNeeded()
 * does the work later, so several invalidations in a row cost one prepare.
 */
#include "ui/CollectionViewLayout.h"

#include "ui/CollectionView.h"

namespace ui {

CollectionViewLayout::~CollectionViewLayout() = default;

std::vector<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (const auto& a : allAttributes()) {
        if (a.frame.intersects(rect)) out.push_back(a);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& ip) const {
    for (const auto& a : allAttributes()) {
        if (a.category == CollectionElementCategory::Cell && a.indexPath == ip) return a;
    }
    return std::nullopt;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryViewOfKind(
    const std::string& kind, const IndexPath& ip) const {
    for (const auto& a : allAttributes()) {
        if (a.category == CollectionElementCategory::SupplementaryView && a.elementKind == kind && a.indexPath == ip) {
            return a;
        }
    }
    return std::nullopt;
}

void CollectionViewLayout::invalidateLayout() {
    valid_ = false;
    if (auto cv = collectionView()) cv->setNeedsLayout();
}

void CollectionViewLayout::prepareIfNeeded() {
    if (valid_) return;
    // Set before the call so that a nested prepareIfNeeded() returns at once instead of recursing,
    // and an invalidation made during prepareLayout() is not overwritten.
    valid_ = true;
    prepareLayout();
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const {
    auto cv = collectionView();
    if (!cv) return false;
    // Only the size counts; a change of origin alone keeps the prepared frames.
    return cv->bounds().size != newBounds.size;
}

}  // namespace ui
