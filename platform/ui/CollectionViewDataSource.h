#pragma once
// The collection's data source: items and cells are required, the rest optional.

#include <memory>
#include <optional>
#include <string>

#include "ui/IndexPath.h"

namespace ui {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

class CollectionViewDataSource {
  public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    // A nullptr cell leaves the place empty.
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
    // Default 1.
    virtual std::optional<int> numberOfSectionsInCollectionView(CollectionView&) { return std::nullopt; }
    // Headers and footers (kCollectionElementKindSectionHeader / ...Footer) the layout places.
    virtual std::shared_ptr<CollectionReusableView> viewForSupplementaryElementOfKind(CollectionView&,
                                                                                      const std::string& /*kind*/,
                                                                                      const IndexPath&) {
        return nullptr;
    }
};

}  // namespace ui
