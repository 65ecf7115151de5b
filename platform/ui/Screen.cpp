/*
 * Reads the main screen's size, scale and area below the status bar from the current Device at
 * each call, caching nothing.
 */
#include "ui/Screen.h"

#include "ui/Device.h"

namespace ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

Rect Screen::bounds() const {
    Size s = Device::current().screenSize();
    return {0, 0, s.width, s.height};
}

double Screen::scale() const { return Device::current().screenScale(); }

Rect Screen::applicationFrame() const {
    Rect b = bounds();
    double h = Device::current().statusBarHeight();
    // A 20-point bar turns 320 x 568 into (0, 20, 320, 548).
    return {0, h, b.size.width, b.size.height - h};
}

}  // namespace ui
