#pragma once
// How a screen wants to be shown in the app's navigation controllers: with the navigation
// bar or without it (a screen that draws its own header), and the status bar's style. The
// opener puts the dress on the screen once; the kit's navigation controller puts it on each
// time the screen comes on top (pushed, or uncovered by a pop), before it lays the screen
// out, so no opener has to remember the bar. A screen that sets the bar as it appears still
// has the last word.

#include <memory>
#include <optional>

#include "ui/Application.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

struct ScreenDress {
    // Unset: the bar stays as the screen below left it.
    std::optional<bool> navigationBarHidden;
    std::optional<ui::StatusBarStyle> statusBarStyle;

    bool operator==(const ScreenDress&) const = default;
};

// Dresses `screen` (replacing a dress it had).
void setScreenDress(const std::shared_ptr<ui::ViewController>& screen, const ScreenDress& dress);
// The dress put on `screen`, if any.
std::optional<ScreenDress> screenDress(const ui::ViewController& screen);
// Shows `nav`'s bar and the status bar as `screen`'s dress asks (nothing without a dress).
void putOnScreenDress(ui::NavigationController& nav, const ui::ViewController& screen);
