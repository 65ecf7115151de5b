#pragma once
// The screen fixture of the client's screens (only the client tests include it): the key
// window is also the app's main window, where the kit puts its sheets, prompts and
// alerts, and screens are shown inside the kit's navigation controller with the app's bar
// looks, as the app shows them.

#include <memory>

#include "kit/QVNavigationController.h"
#include "shell/GGAppDelegate.h"
#include "shell/ZJIntroViewController.h"
#include "tests/support/ScreenFixture.h"

namespace tolvane::test {

class AppScreenTest : public ScreenTest {
  protected:
    explicit AppScreenTest(const WindowSetUp& setUp = {}) : ScreenTest(setUp) {
        GGAppDelegate::sharedDelegate()->setWindow(window);
        ZJIntroViewController::applyAppearance();
    }

    // A kit navigation controller with `root`, as the window's root, settled.
    std::shared_ptr<QVNavigationController> showInNavigation(const std::shared_ptr<ui::ViewController>& root) {
        auto nav = ui::make<QVNavigationController>(root);
        show(nav);
        return nav;
    }
};

}  // namespace tolvane::test
