#pragma once
// The Escape key of a desktop keyboard. A phone has none, so a screen takes it only when it
// says so: one that offers a way out (a close button) adopts EscapeKeyTaker.

#include <memory>

namespace ui {

class Window;

class EscapeKeyTaker {
  public:
    virtual ~EscapeKeyTaker() = default;
    // Whether it took the key.
    virtual bool escapeKeyPressed() = 0;
};

// Offers the key to the topmost screen presented over the window's root (the root when
// none is). Whether a screen took it.
bool deliverEscapeKey(Window& window);

}  // namespace ui
