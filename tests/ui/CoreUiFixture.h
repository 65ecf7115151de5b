#pragma once
// Shared set-up of the core UI tests: the base fixture (manual clock, fresh shared state)
// plus a root view that answers as a window, so window hooks and layout passes run.

#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TestFixture.h"
#include "tests/support/UiPrinters.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace uitest {

class RootWindow : public ui::View {
  public:
    bool isWindow() const override { return true; }
};

class CoreUiTest : public tolvane::test::TolvaneTest {
  protected:
    CoreUiTest() : window(ui::make<RootWindow>(ui::Rect{0, 0, 320, 480})) {}
    std::shared_ptr<RootWindow> window;
};

// Colour of a rendered pixel at point (x, y) of an image of scale 1.
inline ui::Color pixel(const ui::Image& img, int x, int y) { return img.pixelAt(x, y); }

inline bool near(const ui::Color& a, const ui::Color& b, double eps = 0.02) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

}  // namespace uitest
