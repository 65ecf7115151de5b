#pragma once
// Container and presentation transitions that are still animating. Each finishes once:
// when its animation's completion runs on the main loop, or earlier when a new transition
// (or the test driver) finishes every pending one.

#include <functional>

namespace ui::internal {

// Without animation (or a duration of 0) the changes and `finish` run before returning;
// otherwise the changes run inside a recorded animation and `finish` with its completion.
void runTransition(bool animated, double duration, const std::function<void()>& changes, std::function<void()> finish);
// Runs every pending `finish` now, in the order they started (also those they start).
void finishPendingTransitions();
bool hasPendingTransitions();

}  // namespace ui::internal
