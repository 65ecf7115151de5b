#pragma once
// Shared set-up of the widget tests: the base fixture (manual clock, fresh shared state)
// plus a key window of the default screen size, and small helpers for the clock, pixels
// and snapshots.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "foundation/RunLoop.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Rendering.h"
#include "ui/Snapshot.h"
#include "ui/Window.h"
#include "tests/support/TestFixture.h"

namespace widgetstest {

class WidgetsTest : public tolvane::test::TolvaneTest {
  protected:
    WidgetsTest() : window(std::make_shared<ui::Window>()), t0(now()) {
        window->makeKeyAndVisible();
    }

    static void advance(double seconds) { foundation::RunLoop::main().advance(seconds); }
    static void drain() { foundation::RunLoop::main().runUntilIdle(); }
    static double now() { return foundation::RunLoop::main().now(); }

    // Renders at scale 1 (one pixel per point) and keeps a picture when
    // $TOLVANE_SNAPSHOT_DIR is set.
    static ui::Image render(ui::View& view, const std::string& snapshotName) {
        ui::writeSnapshot(view, snapshotName);
        return ui::renderView(view, 1);
    }

    std::shared_ptr<ui::Window> window;
    // The loop clock when the test began (the manual clock does not start at zero).
    double t0;
};

inline bool near(const ui::Color& a, const ui::Color& b, double eps = 0.03) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps &&
           std::fabs(a.b - b.b) <= eps && std::fabs(a.a - b.a) <= eps;
}

}  // namespace widgetstest

namespace ui {
inline void PrintTo(const Color& c, std::ostream* os) {
    *os << c.description();
}
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << r.description();
}
inline void PrintTo(const Size& s, std::ostream* os) {
    *os << "(" << s.width << " x " << s.height << ")";
}
}  // namespace ui
