#include "ui/EscapeKey.h"

#include "ui/ViewController.h"
#include "ui/Window.h"

namespace ui {

bool deliverEscapeKey(Window& window) {
    auto root = window.rootViewController();
    if (!root) return false;
    auto top = root->topmostPresented();
    auto* taker = dynamic_cast<EscapeKeyTaker*>(top.get());
    return taker && taker->escapeKeyPressed();
}

}  // namespace ui
