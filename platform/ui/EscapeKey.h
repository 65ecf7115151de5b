#pragma once
// The Escape key of a desktop keyboard. A phone has none, so something on screen takes it
// only when it says so, by adopting EscapeKeyTaker: an alert or a sheet laid over the window
// (as its cancel button does), or a screen that offers a way out (a close button).

#include <memory>

namespace ui {

class Window;

class EscapeKeyTaker {
  public:
    virtual ~EscapeKeyTaker() = default;
    // Whether it took the key.
    virtual bool escapeKeyPressed() = 0;
};

// Offers the key to the front-most shown view of the window that adopts EscapeKeyTaker (an
// alert or a sheet: it alone answers, so nothing under it is left); when none shows, to the
// topmost screen presented over the window's root (the root when none is), and when that
// does not take it, to the way back of the screen shown there (ui/BackKey.h). Whether it
// was taken.
bool deliverEscapeKey(Window& window);
// The same with no alert or sheet asked first: the screen's own part of it.
bool deliverEscapeKeyToScreen(Window& window);

}  // namespace ui
