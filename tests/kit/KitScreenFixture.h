#pragma once
// Shared set-up of the tests of the kit's screen and view bases: the base fixture, a key
// window of the default screen that is also the app delegate's main window, helpers to
// put a screen on screen inside a kit navigation controller, and the manual clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/QVNavigationController.h"
#include "foundation/RunLoop.h"
#include "ui/AnimationLog.h"
#include "ui/Snapshot.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "shell/GGAppDelegate.h"
#include "tests/support/TestFixture.h"

namespace kitscreen {

class ScreenTest : public tolvane::test::TolvaneTest {
  protected:
    ScreenTest() : window(ui::make<ui::Window>()) {
        GGAppDelegate::sharedDelegate()->setWindow(window);
        window->makeKeyAndVisible();
    }
    ~ScreenTest() override {
        if (window) window->setRootViewController(nullptr);
    }

    // A kit navigation controller with `root`, as the window's root.
    std::shared_ptr<QVNavigationController> showInNavigation(
        const std::shared_ptr<ui::ViewController>& root) {
        auto nav = ui::make<QVNavigationController>(root);
        window->setRootViewController(nav);
        settle();
        return nav;
    }
    // Pushes and lets the transition finish.
    static void push(const std::shared_ptr<ui::NavigationController>& nav,
                     const std::shared_ptr<ui::ViewController>& screen) {
        nav->pushViewController(screen, true);
        settle();
    }
    static void settle() {
        ui::test::finishAnimations();
        foundation::RunLoop::main().runUntilIdle();
        if (auto w = ui::test::window()) w->layoutIfNeeded();
    }
    static void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        ui::writeSnapshot(*window, name);
    }

    std::shared_ptr<ui::Window> window;
};

// A log of hook calls that the recording subclasses of the tests append to.
using CallLog = std::vector<std::string>;

}  // namespace kitscreen
