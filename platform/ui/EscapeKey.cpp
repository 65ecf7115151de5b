#include "ui/EscapeKey.h"

#include "ui/BackKey.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/internal/FrontMost.h"

namespace ui {

View* frontMostKeyHolder(Window& window) {
    return internal::frontMost(window, [](View& view) -> View* {
        return view.isModal() || dynamic_cast<EscapeKeyTaker*>(&view) != nullptr ? &view : nullptr;
    });
}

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
