#pragma once
// Shared set-up of the sharing tests: the base fixture, a key window that is also the app
// delegate's main window, helpers to put a screen on screen, run the manual clock and
// read back the status-bar notices and shares.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/QVNavigationController.h"
#include "foundation/RunLoop.h"
#include "services/SharingKit.h"
#include "ui/Snapshot.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "widgets/StatusBarBanner.h"
#include "shell/GGAppDelegate.h"
#include "tests/support/TestFixture.h"

namespace sharingtest {

class ShareTest : public tolvane::test::TolvaneTest {
  protected:
    ShareTest() : window(ui::make<ui::Window>()) {
        GGAppDelegate::sharedDelegate()->setWindow(window);
        window->makeKeyAndVisible();
    }
    ~ShareTest() override {
        if (window) window->setRootViewController(nullptr);
    }

    std::shared_ptr<QVNavigationController> showInNavigation(
        const std::shared_ptr<ui::ViewController>& root) {
        auto nav = ui::make<QVNavigationController>(root);
        window->setRootViewController(nav);
        settle();
        return nav;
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

    static services::SharingKit& kit() { return services::SharingKit::shared(); }
    // The texts of every status-bar notice shown so far, in order.
    static std::vector<std::string> noticeTexts() {
        std::vector<std::string> texts;
        for (const auto& r : widgets::StatusBarBanner::records()) texts.push_back(r.text);
        return texts;
    }
    static const widgets::StatusBarBannerRecord* lastNotice() {
        return widgets::StatusBarBanner::last();
    }

    std::shared_ptr<ui::Window> window;
};

}  // namespace sharingtest
