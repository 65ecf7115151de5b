#pragma once
// The set-up of the widget tests: the screen fixture, the loop clock when the test began,
// one-pixel-per-point renderings that are also held against their reference pictures, and
// colour comparison with a tolerance.

#include <gtest/gtest.h>

#include <cmath>
#include <source_location>
#include <string_view>

#include "tests/support/ScreenFixture.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Rendering.h"

namespace widgetstest {

class WidgetsTest : public tolvane::test::ScreenTest {
  protected:
    // Holds `view` against the reference picture `name`, then renders it at scale 1 (one
    // pixel per point) for the test to read.
    static ui::Image render(ui::View& view, std::string_view name,
                            std::source_location where = std::source_location::current()) {
        snapshot(view, name, where);
        return ui::renderView(view, 1);
    }

    // The loop clock when the test began (the manual clock does not start at zero).
    double t0 = now();
};

inline bool near(const ui::Color& a, const ui::Color& b, double eps = 0.03) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

}  // namespace widgetstest
