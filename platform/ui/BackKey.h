#pragma once
// The way back from a screen, for the keys a desktop person reaches for. A phone's screen
// goes back by the button in its bar: the bar's own back button, or one the screen puts in
// its place (a chevron that pops, a button that asks first or saves). A screen names that
// control once, and Escape (after any alert or sheet, ui/EscapeKey.h) and Alt+Left press it
// as a finger would. A screen with none (a tab's root) is left as it is.

#include <memory>

namespace ui {

class Control;
class ViewController;
class Window;

// `control` is its screen's way back.
void markAsBackControl(const std::shared_ptr<Control>& control);
bool isBackControl(const Control& control);

// Presses the front-most shown and enabled back control in the screen's views (its bars
// included, for a navigation or tab bar controller): what its touch-down and tap run.
// Whether there was one.
bool pressBackControl(ViewController& screen);

// Alt+Left: goes back from the topmost screen as Escape does, but only when no modal view
// is laid over the window (an alert, a sheet, a popup or a picker holds the screen until it
// is answered: ui/EscapeKey.h). Whether anything took it.
bool deliverBackKey(Window& window);

}  // namespace ui
