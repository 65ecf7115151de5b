#pragma once
// How the application's openURL reaches the desktop. The app sets an opener when it runs
// in a window on a display (the desktop's browser); then canOpenURL answers yes only for
// the http and https addresses the can-open predicate allows, and openURL hands those to
// the opener. Every other scheme cannot be opened, as on a phone without the app that
// takes it. Without an opener (headless, under test) openURL only records the address.

#include <functional>
#include <string>

namespace ui {

// Whether the address was handed over.
using URLOpener = std::function<bool(const std::string& url)>;

void setDesktopURLOpener(URLOpener opener);
bool hasDesktopURLOpener();

}  // namespace ui
