#pragma once
// The Escape key of a desktop keyboard. A phone has none, so something on screen takes it
// only when it says so, by adopting EscapeKeyTaker: an alert or a sheet laid over the window
// (as its cancel button does), or a screen that offers a way out (a close button).

#include <memory>

namespace ui {

class View;
class Window;

class EscapeKeyTaker {
  public:
    virtual ~EscapeKeyTaker() = default;
    // Whether it took the key.
    virtual bool escapeKeyPressed() = 0;
};

// The front-most shown view of the window that is modal (View::isModal: an alert, a sheet, a
// popup, a picker) or adopts EscapeKeyTaker: what the keys of the whole window stay with while
// it shows. nullptr when none shows.
View* frontMostKeyHolder(Window& window);
// Offers the key to the window's front-most key holder when one shows: it alone answers (as
// its cancel does; a modal view with no cancel keeps the key and does nothing), so nothing
// under it is reached. When none shows, to the topmost screen presented over the window's root
// (the root when none is), and when that does not take it, to the way back of the screen
// shown there (ui/BackKey.h). Whether it was taken.
bool deliverEscapeKey(Window& window);
// The same with no alert or sheet asked first: the screen's own part of it.
bool deliverEscapeKeyToScreen(Window& window);

}  // namespace ui
