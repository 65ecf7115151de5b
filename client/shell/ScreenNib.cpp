/*
 * Registers a screen's builder under its name once, then loads it with the screen as owner.
 */
#include "shell/ScreenNib.h"

namespace screen_nib {

void load(ui::ViewController& screen, const std::string& name, const ui::NibRegistry::Builder& build) {
    if (!ui::NibRegistry::has(name)) ui::NibRegistry::registerNib(name, build);
    ui::NibRegistry::load(name, screen.shared_from_this());
}

}  // namespace screen_nib
