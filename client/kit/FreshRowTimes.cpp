/*
 * Reloads the rows in view without animation and does nothing without a table or visible rows.
 */
#include "kit/FreshRowTimes.h"

#include <vector>

void renewVisibleRowTimes(ui::TableView* table) {
    if (!table) return;
    const std::vector<ui::IndexPath> rows = table->indexPathsForVisibleRows();
    if (rows.empty()) return;
    table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::None);
}
