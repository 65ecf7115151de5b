#pragma once
// What the shell's screens with an interface file share: loading their view from the
// interface registered under their name.

#include <string>

#include "ui/NibRegistry.h"
#include "ui/ViewController.h"

namespace screen_nib {

// Registers `build` under `name` the first time, then builds it with `screen` as owner.
// The builder sets the screen's view; the caller falls back to a plain view without one.
void load(ui::ViewController& screen, const std::string& name, const ui::NibRegistry::Builder& build);

}  // namespace screen_nib
