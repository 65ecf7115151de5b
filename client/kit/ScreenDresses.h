#pragma once
// The dresses the app's screens state for themselves (ui::ScreenDress), each in its own
// constructor and nowhere else: the screens with a navigation bar show it, the circles'
// screens that draw their own header hide it; the status bar's light text goes over both
// (the green bar and the circles' header), its dark text over a light bar. The status bar
// shows on all of them: a full-screen photo shown over one hides it, and so do the landing
// pages the account screens are opened from; coming back to one must bring it back.

#include "ui/ViewController.h"

namespace ScreenDresses {

inline const ui::ScreenDress kWithBar{false, ui::StatusBarStyle::LightContent, false};
inline const ui::ScreenDress kOwnHeader{true, ui::StatusBarStyle::LightContent, false};
// The meeting chooser's light grey bar takes the status bar's dark text.
inline const ui::ScreenDress kWithLightBar{false, ui::StatusBarStyle::Default, false};

}  // namespace ScreenDresses
