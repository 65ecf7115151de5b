#pragma once
// The app's window as the benchmarks that run its screens open it: the app delegate's window
// with the app's look, a navigation controller at its root, shown.

#include <memory>

#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroViewController.h"
#include "ui/Window.h"

namespace bench {

struct AppWindow {
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVNavigationController> navigation;
};

// `first`: the navigation's first screen; an empty one when none is given (the screen under
// test is pushed over it).
inline AppWindow openAppWindow(std::shared_ptr<ui::ViewController> first = nullptr) {
    AppWindow opened;
    opened.window = ui::make<ui::Window>();
    GGAppDelegate::sharedDelegate()->setWindow(opened.window);
    ZJIntroViewController::applyAppearance();
    opened.navigation =
        ui::make<QVNavigationController>(first ? std::move(first) : QVViewController::controller<QVViewController>());
    opened.window->setRootViewController(opened.navigation);
    opened.window->makeKeyAndVisible();
    return opened;
}

}  // namespace bench
