#pragma once
// The plain button the class, child and profile screens lay over their rows: a tap runs one
// action of the screen that owns it (held weakly, as every control holds its target).

#include <memory>

#include "ui/Button.h"

template <class Screen>
std::shared_ptr<ui::Button> actionButton(const std::shared_ptr<Screen>& owner, const ui::Rect& frame,
                                         void (Screen::*action)(ui::Control*)) {
    auto b = ui::Button::withType(ui::ButtonType::Custom);
    b->setFrame(frame);
    if (owner) {
        b->addTarget<Screen>(owner, ui::ControlEvent::TouchUpInside,
                             [action](Screen& s, ui::Control& sender) { (s.*action)(&sender); });
    }
    return b;
}
