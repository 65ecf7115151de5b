#pragma once
// Shared set-up of the tests of the kit's overlays (prompt, lock and alert views, header
// bar): the base fixture plus a key window of the default screen with a white host view
// filling it, and helpers for the manual clock and snapshots.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Snapshot.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "tests/support/TestFixture.h"

namespace kitoverlay {

class OverlayTest : public tolvane::test::TolvaneTest {
  protected:
    OverlayTest()
        : window(ui::make<ui::Window>()), host(ui::make<ui::View>(ui::Rect(0, 0, 320, 568))) {
        window->makeKeyAndVisible();
        host->setBackgroundColor(ui::Color::white());
        window->addSubview(host);
    }

    static void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    static void drain() { foundation::RunLoop::main().runUntilIdle(); }
    void snapshot(const std::string& name) {
        window->layoutIfNeeded();
        ui::writeSnapshot(*window, name);
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> host;
};

}  // namespace kitoverlay

namespace ui {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.description();
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "(" << s.width << " x " << s.height << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
}  // namespace ui
