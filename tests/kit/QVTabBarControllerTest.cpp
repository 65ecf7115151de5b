// The kit's tab bar controller: hiding and showing its bar with the content growing to
// match, calls dropped while an animation runs, and the off-screen place in landscape.

#include <gtest/gtest.h>

#include <memory>

#include "kit/QVTabBarController.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Application.h"
#include "ui/TabBar.h"
#include "ui/ViewController.h"

namespace {

// Puts a controller with two empty tabs at the window's root and lets it settle, then reads the
// bar's height while the bar is still showing. The tests start or refuse hide and show animations
// on that controller, step the clock with advance(), and compare frames with the stored height.
class QVTabBarControllerTest : public tolvane::test::AppScreenTest {
  protected:
    QVTabBarControllerTest() {
        tabs = ui::make<QVTabBarController>();
        tabs->setViewControllers({ui::make<ui::ViewController>(), ui::make<ui::ViewController>()});
        window->setRootViewController(tabs);
        settle();
        barHeight = tabs->tabBar()->frame().size.height;
    }
    double selectedHeight() { return tabs->selectedViewController()->view()->frame().size.height; }
    // Finds the content view by elimination: the first direct subview that is not the tab bar. It
    // returns null when there is no other subview, and the tests dereference the result without a
    // check.
    std::shared_ptr<ui::View> content() {
        for (const auto& sub : tabs->view()->subviews()) {
            if (sub != tabs->tabBar()) return sub;
        }
        return nullptr;
    }
    std::shared_ptr<QVTabBarController> tabs;
    double barHeight = 0;
};

TEST_F(QVTabBarControllerTest, HidingSlidesTheBarOffAndGrowsTheContentOnce) {
    ASSERT_EQ(barHeight, ui::TabBar::kHeight);
    const double before = selectedHeight();
    int done = 0;
    tabs->setHidden(true, [&] { done++; });
    EXPECT_FALSE(tabs->isTabbarHidden());  // only at the end of the animation
    advance(QVTabBarController::kAnimationDuration);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(tabs->isTabbarHidden());
    // The screen is 568 points high, so a bar whose top is at 568 lies just under its lower edge.
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 568);
    EXPECT_EQ(content()->frame().size.height, 568);
    EXPECT_EQ(selectedHeight(), before + barHeight);

    tabs->setHidden(false, [&] { done++; });
    // Showing takes two animations of this length. The first brings the bar back up, and the
    // content shrinks in the second, so the hidden flag and the completion change after the second
    // advance.
    advance(QVTabBarController::kAnimationDuration);
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 568 - barHeight);
    EXPECT_TRUE(tabs->isTabbarHidden());  // the second step is still running
    EXPECT_EQ(done, 1);
    advance(QVTabBarController::kAnimationDuration);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(tabs->isTabbarHidden());
    EXPECT_EQ(content()->frame().size.height, 568 - barHeight);
    EXPECT_EQ(selectedHeight(), before);
}

TEST_F(QVTabBarControllerTest, ACallWhileAnyAnimationRunsIsDroppedWithItsCompletion) {
    auto other = ui::make<QVTabBarController>();
    int first = 0;
    int dropped = 0;
    tabs->setHidden(true, [&] { first++; });
    tabs->setHidden(false, [&] { dropped++; });
    // The running animation blocks other controllers too: this one is idle itself, yet its call is
    // refused, and its completion is dropped instead of being kept for later.
    other->setHidden(true, [&] { dropped++; });
    EXPECT_TRUE(QVTabBarController::isAnimating());
    advance(1.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(tabs->isTabbarHidden());
    EXPECT_FALSE(other->isTabbarHidden());
    EXPECT_FALSE(QVTabBarController::isAnimating());

    // A nil completion is fine.
    tabs->setHidden(false);
    advance(1.0);
    EXPECT_FALSE(tabs->isTabbarHidden());
}

TEST_F(QVTabBarControllerTest, InLandscapeTheScreenWidthIsTheOffScreenPosition) {
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    // The orientation has to be set before this call, because the bar's target depends on it: 320
    // here, against 568 in portrait.
    tabs->setHidden(true);
    advance(QVTabBarController::kAnimationDuration);
    EXPECT_EQ(tabs->tabBar()->frame().origin.y, 320);
    EXPECT_FALSE(tabs->shouldAutorotate());
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), 2u);
}

}  // namespace
