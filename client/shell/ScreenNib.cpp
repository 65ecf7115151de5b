#include "shell/ScreenNib.h"

namespace screen_nib {

void load(ui::ViewController& screen, const std::string& name, const ui::NibRegistry::Builder& build) {
    if (!ui::NibRegistry::has(name)) ui::NibRegistry::registerNib(name, build);
    ui::NibRegistry::load(name, screen.shared_from_this());
}

bool isOnStack(const ui::NavigationController& nav, const ui::ViewController& screen) {
    for (const auto& shown : nav.viewControllers())
        if (shown.get() == &screen) return true;
    return false;
}

void hideBarWhenPopped(const std::weak_ptr<ui::NavigationController>& shownIn, const ui::ViewController& screen,
                       bool animated) {
    auto nav = shownIn.lock();
    if (nav && !isOnStack(*nav, screen)) nav->setNavigationBarHidden(true, animated);
}

}  // namespace screen_nib
