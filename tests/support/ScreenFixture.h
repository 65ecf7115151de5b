#pragma once
// The fixture of every test that puts views or screens on screen: the base fixture (fresh
// home, manual clock, fresh shared instances) plus a key window, ways to show a screen in
// it, to let animations and due work run, to move the manual clock, and to hold what the
// window shows against its reference picture (ReferencePicture.h). Tests act on screens
// as a user does through the UI test driver (ui::test), which comes with it.
//
// Client screens derive from AppScreenTest (AppScreenFixture.h), which also makes the
// window the app's main window; a domain keeps its own set-up (a photo library, the share
// kit) in a small fixture deriving from one of the two.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <source_location>
#include <string_view>

#include "tests/support/ReferencePicture.h"
#include "tests/support/TestFixture.h"
#include "tests/support/UiPrinters.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"

namespace ui {
class NavigationController;
class ViewController;
}  // namespace ui

namespace tolvane::test {

// How the window is made. The defaults: the device's screen as it is (320 x 568 at scale
// 2), a window filling it, key and visible from the start.
struct WindowSetUp {
    // Set on the device before the window is made.
    std::optional<ui::Size> screenSize = std::nullopt;
    std::optional<double> screenScale = std::nullopt;
    // The window's frame; default: the screen's bounds.
    std::optional<ui::Rect> frame = std::nullopt;
    // False: the test decides when the window shows.
    bool keyAndVisible = true;
};

class ScreenTest : public TolvaneTest {
  protected:
    explicit ScreenTest(const WindowSetUp& setUp = {});
    ~ScreenTest() override;

    // --- On screen ---
    // `root` as the window's root screen, the window made key and visible if it is not
    // yet (the root loads first, then appears), settled.
    void show(const std::shared_ptr<ui::ViewController>& root);
    // Pushes `screen` animated, as a user sees it, and lets the move finish.
    static void push(const std::shared_ptr<ui::NavigationController>& nav,
                     const std::shared_ptr<ui::ViewController>& screen);
    // Presents `screen` animated over `from` (default: the window's root screen, a plain
    // one made when there is none) and lets it finish.
    void present(const std::shared_ptr<ui::ViewController>& screen, std::shared_ptr<ui::ViewController> from = nullptr);
    // A white view filling the window, for views tested outside a screen.
    std::shared_ptr<ui::View> addHostView();

    // --- Time ---
    // Finishes running animations and transitions, runs the work that is due, and lays the
    // key window out.
    static void settle();
    // Runs the work that is due now; animations keep running.
    static void drain();
    // Moves the manual clock, firing what falls due on the way.
    static void advance(double seconds);
    // The main loop's clock (the manual clock does not start at zero).
    static double now();

    // --- Pictures ---
    // The window, laid out, at the screen's scale, held against its reference picture
    // tests/<layer>/golden/<name>.png of the calling test's layer.
    void snapshot(std::string_view name, std::source_location where = std::source_location::current());
    // The same for one view (its bounds); returns the rendered picture.
    static ui::Image snapshot(ui::View& view, std::string_view name,
                              std::source_location where = std::source_location::current());

    std::shared_ptr<ui::Window> window;
};

}  // namespace tolvane::test
