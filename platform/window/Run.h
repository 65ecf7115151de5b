#pragma once
// The entry that puts the app on screen.

#include "foundation/ValueDecl.h"

namespace window {

// Runs the application on screen until its window is closed:
// 1. opens the ScreenWindow (the device's screen size; see ScreenWindow::open);
// 2. launches the platform application with `launchOptions` (its delegate, set before this
//    call, builds and shows the key window in didFinishLaunchingWithOptions, and the app
//    becomes active);
// 3. runs the main loop, with the window as its waiter, until the window is closed or
//    RunLoop::main().stop() is called;
// 4. tells the delegate the app will terminate, and closes the window.
// Call on the main loop's thread. Returns 0, or 1 with a message on stderr when no window
// could be opened (nothing is launched then).
int run(const foundation::Value& launchOptions = {});

}  // namespace window
