#pragma once
// Where a bar sits, for per-position background images (raw values as the platform's).

namespace ui {

enum class BarPosition { Any = 0, Bottom = 1, Top = 2, TopAttached = 3 };

}  // namespace ui
