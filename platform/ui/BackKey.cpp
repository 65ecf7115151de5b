#include "ui/BackKey.h"

#include <algorithm>
#include <vector>

#include "ui/Control.h"
#include "ui/EscapeKey.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/internal/FrontMost.h"

namespace ui {

namespace {

// The marked controls, held weakly: a control goes with its screen. Main loop only.
std::vector<std::weak_ptr<Control>>& marked() {
    static std::vector<std::weak_ptr<Control>> controls;
    return controls;
}

}  // namespace

void markAsBackControl(const std::shared_ptr<Control>& control) {
    if (!control || isBackControl(*control)) return;
    auto& controls = marked();
    std::erase_if(controls, [](const std::weak_ptr<Control>& c) { return c.expired(); });
    controls.push_back(control);
}

bool isBackControl(const Control& control) {
    const auto& controls = marked();
    return std::any_of(controls.begin(), controls.end(),
                       [&](const std::weak_ptr<Control>& c) { return c.lock().get() == &control; });
}

bool pressBackControl(ViewController& screen) {
    if (!screen.isViewLoaded()) return false;
    auto root = screen.view();
    if (!root || !root->window()) return false;
    Control* back = internal::frontMost(*root, [](View& view) -> Control* {
        auto* control = dynamic_cast<Control*>(&view);
        if (!control || !control->isUserInteractionEnabled() || !control->isEnabled()) return nullptr;
        return isBackControl(*control) ? control : nullptr;
    });
    if (back == nullptr) return false;
    auto keep = back->self();
    // Some act as the finger lands, most as it lifts: a press is both.
    back->sendActionsForControlEvents(ControlEvent::TouchDown);
    back->sendActionsForControlEvents(ControlEvent::TouchUpInside);
    return true;
}

bool deliverBackKey(Window& window) {
    auto keep = window.self();
    // A modal view holds the screen under it until it is answered.
    if (frontMostKeyHolder(window) != nullptr) return false;
    return deliverEscapeKeyToScreen(window);
}

}  // namespace ui
