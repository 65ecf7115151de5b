// The lock view that alerts and panels are built on: its placement over the host it is
// bound to, by layout rule or by frame.

#include <gtest/gtest.h>

#include "kit/QVLockView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Geometry.h"

namespace {

class QVLockViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
};

TEST_F(QVLockViewTest, LayoutRuleModeFollowsTheHostOrCentresOnIt) {
    auto lock = QVLockView::lockViewWithBindView(host);
    lock->prepared();
    window->layoutIfNeeded();
    EXPECT_EQ(lock->superview(), host);
    EXPECT_EQ(lock->frame(), host->bounds());
    EXPECT_EQ(lock->contentView()->frame(), ui::Rect(60, 201.5, 200, 165));

    host->setFrame(ui::Rect(0, 0, 400, 300));
    window->layoutIfNeeded();
    EXPECT_EQ(lock->frame(), ui::Rect(0, 0, 400, 300));
    EXPECT_EQ(lock->contentView()->frame(), ui::Rect(100, 67.5, 200, 165));

    // Preparing again replaces the placement instead of adding to it.
    lock->setIsLock(false);
    lock->setContentSize({100, 50});
    lock->prepared();
    window->layoutIfNeeded();
    EXPECT_EQ(lock->frame(), ui::Rect(150, 125, 100, 50));
    EXPECT_EQ(lock->contentView()->frame(), ui::Rect(0, 0, 100, 50));
    EXPECT_EQ(host->subviews().back(), lock);
}

TEST_F(QVLockViewTest, FrameModeCoversTheWholeHostEvenWhenNotLocking) {
    auto lock = QVLockView::lockViewFrameBindView(host);
    EXPECT_FALSE(lock->isAutoLayout());
    lock->setIsLock(false);
    lock->prepared();
    EXPECT_EQ(lock->frame(), host->bounds());
    EXPECT_EQ(lock->contentView()->frame().size, ui::Size(200, 165));
    EXPECT_EQ(lock->contentView()->center(), ui::Point(160, 284));
}

TEST_F(QVLockViewTest, WithoutAHostPreparedPlacesNothing) {
    auto lock = QVLockView::lockViewWithBindView(nullptr);
    lock->prepared();
    EXPECT_FALSE(lock->superview());
    EXPECT_FALSE(lock->hasLayoutRule());
    EXPECT_EQ(lock->contentView()->frame(), ui::Rect());
}

}  // namespace
