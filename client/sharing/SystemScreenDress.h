#pragma once
// The dress the app gives the system's screens it presents (the photo picker, the camera,
// the message composer) and the kit's sharing screens: the status bar's light text from
// system 7.0, black opaque before it.

#include "ui/Device.h"
#include "ui/ViewController.h"

inline ui::StatusBarStyle systemScreenStatusBarStyle() {
    return ui::Device::current().systemVersionAtLeast("7.0") ? ui::StatusBarStyle::LightContent
                                                             : ui::StatusBarStyle::BlackOpaque;
}

// `screen`'s dress with the status bar's style above; its other parts stay.
inline void dressAsSystemScreen(ui::ViewController& screen) {
    auto dress = screen.dress();
    dress.statusBarStyle = systemScreenStatusBarStyle();
    screen.setDress(dress);
}
