#include "ui/EscapeKey.h"

#include "ui/AnimationLog.h"
#include "ui/BackKey.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {

namespace {

// A view fading out (its alpha set to 0 by an animation still running) is on screen until it
// ends: a modal view closing so keeps the keys until it is gone.
View* keyHolderIn(View& view) {
    if (view.isHidden()) return nullptr;
    if (view.alpha() <= 0 && !AnimationLog::shared().running(&view, "alpha")) return nullptr;
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (View* found = keyHolderIn(**it)) return found;
    }
    return view.isModal() || dynamic_cast<EscapeKeyTaker*>(&view) != nullptr ? &view : nullptr;
}

}  // namespace

View* frontMostKeyHolder(Window& window) { return keyHolderIn(window); }

bool deliverEscapeKey(Window& window) {
    auto keep = window.self();
    if (View* holder = frontMostKeyHolder(window)) {
        // A modal view with no way to cancel it keeps the key all the same: what lies under it
        // waits until the person answers it.
        auto* taker = dynamic_cast<EscapeKeyTaker*>(holder);
        return taker != nullptr && taker->escapeKeyPressed();
    }
    return deliverEscapeKeyToScreen(window);
}

bool deliverEscapeKeyToScreen(Window& window) {
    auto root = window.rootViewController();
    if (!root) return false;
    auto top = root->topmostPresented();
    if (auto* taker = dynamic_cast<EscapeKeyTaker*>(top.get())) return taker->escapeKeyPressed();
    return top && pressBackControl(*top);
}

}  // namespace ui
