#pragma once
// The line-by-line layout of a collection (the platform's flow layout). Items fill lines
// across the scroll direction with at least the inter-item spacing; a full line spreads
// its spare room evenly between its items, the last line of a section keeps the spacing
// of the line before it (a section of one line spreads it too), and an item alone in its
// section is centred. Lines are apart by the line spacing; every section has its header,
// inset and footer.

#include <vector>

#include "ui/CollectionViewLayout.h"

namespace ui {

enum class CollectionViewScrollDirection { Vertical = 0, Horizontal = 1 };

class CollectionViewFlowLayout : public CollectionViewLayout {
  public:
    Size itemSize() const { return itemSize_; }
    void setItemSize(Size s);
    double minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(double s);
    double minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(double s);
    EdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(const EdgeInsets& i);
    // Only the height counts for vertical scrolling (the width for horizontal).
    Size headerReferenceSize() const { return headerReferenceSize_; }
    void setHeaderReferenceSize(Size s);
    Size footerReferenceSize() const { return footerReferenceSize_; }
    void setFooterReferenceSize(Size s);
    CollectionViewScrollDirection scrollDirection() const { return scrollDirection_; }
    void setScrollDirection(CollectionViewScrollDirection d);

    void prepareLayout() override;
    Size collectionViewContentSize() const override { return contentSize_; }
    // Finds the elements by binary search along the scroll direction, so asking for the
    // visible ones costs the same at any number of items.
    std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const override;

  protected:
    std::vector<CollectionViewLayoutAttributes> allAttributes() const override { return attributes_; }

  private:
    void indexAlong();
    Size itemSize_{50, 50};
    double minimumLineSpacing_ = 10;
    double minimumInteritemSpacing_ = 10;
    EdgeInsets sectionInset_;
    Size headerReferenceSize_;
    Size footerReferenceSize_;
    CollectionViewScrollDirection scrollDirection_ = CollectionViewScrollDirection::Vertical;
    std::vector<CollectionViewLayoutAttributes> attributes_;
    // Along the scroll direction, for each element in order: the furthest end of it and of
    // every element before it, and the nearest start of it and of every element after it.
    // Both only grow, whatever the spacing, so they can be searched.
    std::vector<double> reachBefore_;
    std::vector<double> startAfter_;
    Size contentSize_;
};

}  // namespace ui
