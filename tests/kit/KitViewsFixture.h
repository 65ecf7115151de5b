#pragma once
// Shared set-up of the tests of the kit's small views, placeholders and pickers: the
// overlay fixture (a key window of the default screen with a white host view) whose
// window is also the app delegate's main window, where the bottom sheets go.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/Image.h"
#include "shell/GGAppDelegate.h"
#include "tests/kit/KitOverlayFixture.h"

namespace kitviews {

class KitViewsTest : public kitoverlay::OverlayTest {
  protected:
    KitViewsTest() { GGAppDelegate::sharedDelegate()->setWindow(window); }
    ~KitViewsTest() override { GGAppDelegate::sharedDelegate()->setWindow(nullptr); }
};

// Same pixels (images loaded twice from one file are different objects).
inline bool samePixels(const ui::Image& a, const ui::Image& b) {
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.pngData() == b.pngData();
}

}  // namespace kitviews
