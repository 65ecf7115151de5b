#pragma once
// A position in a table (section, row) or collection (section, item): a plain value,
// ordered by section then row. IndexPath{2, 5} is section 2, row 5.

#include <compare>
#include <string>

namespace ui {

struct IndexPath {
    int section = 0;
    int row = 0;

    // The collection view's name for the row.
    int item() const { return row; }
    // The platform's indexPathForRow:inSection: / indexPathForItem:inSection: (note the order).
    static constexpr IndexPath forRow(int row, int section) { return IndexPath{section, row}; }
    static constexpr IndexPath forItem(int item, int section) { return IndexPath{section, item}; }
    // "No index path": what a delegate answers to refuse a selection.
    static constexpr IndexPath none() { return IndexPath{-1, -1}; }
    bool isNone() const { return section < 0 || row < 0; }

    auto operator<=>(const IndexPath&) const = default;
    bool operator==(const IndexPath&) const = default;
    std::string description() const { return "[" + std::to_string(section) + ", " + std::to_string(row) + "]"; }
};

}  // namespace ui
