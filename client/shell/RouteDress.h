#pragma once
// How the routes dress the screens they open (ui::ScreenDress): the app's screens with a
// navigation bar show it, the circles' screens that draw their own header hide it; the
// status bar's light text goes over both (the green bar and the circles' header), its dark
// text over a light bar. The status bar shows on all of them: a full-screen photo shown
// over one hides it, and so do the landing pages the account screens (which wear kWithBar
// themselves) are opened from; leaving those must bring it back.

#include <memory>

#include "ui/ViewController.h"

namespace FeatureRoutes {

inline const ui::ScreenDress kWithBar{false, ui::StatusBarStyle::LightContent, false};
inline const ui::ScreenDress kOwnHeader{true, ui::StatusBarStyle::LightContent, false};
// The meeting chooser's light grey bar takes the status bar's dark text.
inline const ui::ScreenDress kWithLightBar{false, ui::StatusBarStyle::Default, false};

template <class Screen>
std::shared_ptr<Screen> dressed(std::shared_ptr<Screen> screen, const ui::ScreenDress& dress) {
    if (screen) screen->setDress(dress);
    return screen;
}

}  // namespace FeatureRoutes
