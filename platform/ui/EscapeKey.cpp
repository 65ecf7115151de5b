#include "ui/EscapeKey.h"

#include "ui/BackKey.h"
#include "ui/View.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/internal/FrontMost.h"

namespace ui {

bool deliverEscapeKey(Window& window) {
    auto keep = window.self();
    auto* overlay = internal::frontMost(window, [](View& view) { return dynamic_cast<EscapeKeyTaker*>(&view); });
    if (overlay != nullptr) return overlay->escapeKeyPressed();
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
