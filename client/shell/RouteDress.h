#pragma once
// How the routes dress the screens they open (kit/ScreenDress.h): the app's screens with a
// navigation bar show it, the circles' screens that draw their own header hide it; the
// status bar's light text goes over both (the green bar and the circles' header).

#include <memory>

#include "kit/ScreenDress.h"

namespace FeatureRoutes {

inline const ScreenDress kWithBar{false, ui::StatusBarStyle::LightContent};
inline const ScreenDress kOwnHeader{true, ui::StatusBarStyle::LightContent};

template <class Screen>
std::shared_ptr<Screen> dressed(std::shared_ptr<Screen> screen, const ScreenDress& dress) {
    setScreenDress(screen, dress);
    return screen;
}

}  // namespace FeatureRoutes
