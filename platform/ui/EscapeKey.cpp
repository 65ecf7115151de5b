#include "ui/EscapeKey.h"

#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {

namespace {

// The front-most shown view at or under `view` that takes the key: the later subviews and
// what they hold lie over the earlier ones and over their superview.
EscapeKeyTaker* frontMostTaker(View& view) {
    if (view.isHidden() || view.alpha() <= 0) return nullptr;
    const auto subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (auto* taker = frontMostTaker(**it)) return taker;
    }
    return dynamic_cast<EscapeKeyTaker*>(&view);
}

}  // namespace

bool deliverEscapeKey(Window& window) {
    auto keep = window.self();
    if (auto* overlay = frontMostTaker(window)) return overlay->escapeKeyPressed();
    auto root = window.rootViewController();
    if (!root) return false;
    auto top = root->topmostPresented();
    auto* taker = dynamic_cast<EscapeKeyTaker*>(top.get());
    return taker && taker->escapeKeyPressed();
}

}  // namespace ui
