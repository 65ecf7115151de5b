#pragma once
// Shared set-up of the media screen tests (image viewer, video player): the base fixture,
// a key window that is also the app delegate's main window with a plain root screen to
// present from, the manual clock, snapshots, and a gate that holds a stub reply back until
// the test opens it (so "before the picture arrives" does not depend on timing).

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/RunLoop.h"
#include "ui/AnimationLog.h"
#include "ui/Snapshot.h"
#include "ui/ViewController.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "shell/GGAppDelegate.h"
#include "tests/support/TestFixture.h"

namespace mediatest {

// Blocks the server's handler until open() (or a cap of real time, so a failing test
// cannot hang).
class Gate {
  public:
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        cv_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        cv_.wait_for(lock, std::chrono::seconds(10), [this] { return open_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool open_ = false;
};

class MediaScreenTest : public tolvane::test::TolvaneTest {
  protected:
    MediaScreenTest() : window(ui::make<ui::Window>()), root(ui::make<ui::ViewController>()) {
        GGAppDelegate::sharedDelegate()->setWindow(window);
        window->makeKeyAndVisible();
        window->setRootViewController(root);
        settle();
    }
    ~MediaScreenTest() override {
        ui::test::finishAnimations();
        if (window) window->setRootViewController(nullptr);
    }

    // Presents `screen` over the root, animated, as the openers do, and lets it finish.
    void present(const std::shared_ptr<ui::ViewController>& screen) {
        root->presentViewController(screen, true);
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
    std::shared_ptr<ui::ViewController> root;
};

}  // namespace mediatest
