#pragma once
// Where a collection layout puts one element: a cell or a supplementary view (section
// header or footer) at an index path. A plain value.

#include <string>

#include "ui/Geometry.h"
#include "ui/IndexPath.h"

namespace ui {

inline constexpr const char* kCollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* kCollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

enum class CollectionElementCategory { Cell = 0, SupplementaryView = 1 };

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    CollectionElementCategory category = CollectionElementCategory::Cell;
    // The supplementary kind ("" for cells).
    std::string elementKind;
    int zIndex = 0;
    double alpha = 1;
    bool hidden = false;
    bool operator==(const CollectionViewLayoutAttributes&) const = default;
};

}  // namespace ui
