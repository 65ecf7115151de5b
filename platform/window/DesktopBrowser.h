#pragma once
// The desktop's browser, for the addresses the app opens while it runs in a window: the
// address goes to `xdg-open` as one argument (no shell), which hands it to the browser the
// person chose. Empty when xdg-open is not on the PATH.

#include "ui/DesktopOpener.h"

namespace window {

ui::URLOpener desktopBrowser();

}  // namespace window
