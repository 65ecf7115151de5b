#pragma once
// The front-most shown view of a tree that answers a question: the later subviews and what
// they hold lie over the earlier ones and over their superview.

#include "ui/View.h"

namespace ui::internal {

// What `pick` answers (a pointer) for the front-most shown view at or under `view` for
// which it answers one; nullptr when none does.
template <class Pick>
auto frontMost(View& view, const Pick& pick) -> decltype(pick(view)) {
    if (view.isHidden() || view.alpha() <= 0) return nullptr;
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto found = frontMost(**it, pick)) return found;
    }
    return pick(view);
}

}  // namespace ui::internal
