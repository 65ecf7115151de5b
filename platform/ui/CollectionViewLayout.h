#pragma once
// The base of collection layouts: it places every element and gives the content size.
// The collection view calls prepareLayout() before it reads the layout after a reload or
// an invalidation.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/CollectionViewLayoutAttributes.h"

namespace ui {

class CollectionView;

class CollectionViewLayout : public foundation::Object {
  public:
    ~CollectionViewLayout() override;

    std::shared_ptr<CollectionView> collectionView() const { return collectionView_.lock(); }
    // Set by the collection view that uses the layout.
    void setCollectionView(std::weak_ptr<CollectionView> view) { collectionView_ = std::move(view); }

    virtual void prepareLayout() {}
    virtual Size collectionViewContentSize() const { return {}; }
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& ip) const;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForSupplementaryViewOfKind(
        const std::string& kind, const IndexPath& ip) const;
    // Marks the layout for preparing again before the next read.
    void invalidateLayout();
    bool isValid() const { return valid_; }
    // Prepares when invalid (used by the collection view).
    void prepareIfNeeded();
    // Default: when the collection view's width (or height) changes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const;

  protected:
    // All elements (what the default queries search).
    virtual std::vector<CollectionViewLayoutAttributes> allAttributes() const { return {}; }

  private:
    std::weak_ptr<CollectionView> collectionView_;
    bool valid_ = false;
};

}  // namespace ui
