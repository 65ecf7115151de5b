#pragma once
// Snapshots for a person to look at: written only when $TOLVANE_SNAPSHOT_DIR is set.

#include <string>

namespace ui {

class View;

// Writes $TOLVANE_SNAPSHOT_DIR/<name>.png. The name may use letters, digits, '-', '_' and
// '.'; anything else is replaced by '_'. Returns whether a file was written.
bool writeSnapshot(View& view, const std::string& name);

}  // namespace ui
