#pragma once
// What the shell's screens with an interface file share: loading their view from the
// interface registered under their name, and the navigation bar they show while on a
// stack and hide again once popped.

#include <memory>
#include <string>

#include "ui/NavigationController.h"
#include "ui/NibRegistry.h"
#include "ui/ViewController.h"

namespace screen_nib {

// Registers `build` under `name` the first time, then builds it with `screen` as owner.
// The builder sets the screen's view; the caller falls back to a plain view without one.
void load(ui::ViewController& screen, const std::string& name, const ui::NibRegistry::Builder& build);

// Whether `screen` is still one of the stack's screens.
bool isOnStack(const ui::NavigationController& nav, const ui::ViewController& screen);
// Hides the bar of the stack the screen was shown on once the screen has left it; a screen
// pushed over it leaves the bar as it is.
void hideBarWhenPopped(const std::weak_ptr<ui::NavigationController>& shownIn, const ui::ViewController& screen,
                       bool animated);

}  // namespace screen_nib
