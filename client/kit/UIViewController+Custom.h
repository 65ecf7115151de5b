#pragma once
// A small finish button above the keyboard's top-right corner that ends editing, for a
// controller that turns it on with configKeyboard(). One button exists at a time, app-wide;
// it goes when the keyboard is about to hide.

#include <memory>

#include "foundation/NotificationCenter.h"
#include "ui/Button.h"
#include "ui/ViewController.h"

namespace UIViewControllerCustom {

inline constexpr const char* kFinishButtonImage = "compose_keyboardbutton_background";
inline constexpr const char* kFinishButtonHighlightedImage = "compose_keyboardbutton_background_highlighted";

// Registers the controller for the keyboard's did-show (replacing an earlier registration
// of the same controller) and adds a will-hide handler that takes the button away. That
// handler stays registered for the life of the process.
void configKeyboard(ui::ViewController& controller);
// Puts a new 24 x 24 finish button just above the keyboard's right end (in the keyboard's
// end frame as posted), in the controller's window, removing the previous one.
void keyBoradDidShow(ui::ViewController& controller, const foundation::Notification& note);
// Ends editing in the controller's view; the keyboard's will-hide then removes the button.
void finishAction(ui::ViewController& controller);
// The current finish button (nullptr before the first one).
std::shared_ptr<ui::Button> currentFinishButton();

}  // namespace UIViewControllerCustom
