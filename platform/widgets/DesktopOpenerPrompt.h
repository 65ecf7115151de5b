#pragma once
// The opener the app hands to ui::setDesktopURLOpener while it runs in a window. A web
// address goes to the desktop's browser; where the desktop has no way to open one (no
// browser opener installed, or it could not be started) the person is told so in a
// warning prompt instead of seeing nothing happen.

#include "ui/DesktopOpener.h"

namespace widgets {

inline constexpr const char* kNoDesktopBrowserText = "这台电脑无法打开网页：没有找到浏览器（需要 xdg-open）";

// `browser` may be empty (none installed).
ui::URLOpener desktopOpenerWithPrompt(ui::URLOpener browser);

}  // namespace widgets
