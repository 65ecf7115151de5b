// The teacher-or-parent overlay: it dims in over its host, and it leaves only once its fade
// has run, and not when it was shown again in the meantime.

#include <gtest/gtest.h>

#include <memory>

#include "shell/ZJUserStatusView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"

namespace {

class ZJUserStatusViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();
    std::shared_ptr<ZJUserStatusView> overlay = ZJUserStatusView::statusViewWithFrame(host->bounds());

    double dim() const { return overlay->backgroundColor() ? overlay->backgroundColor()->a : 0; }
};

TEST_F(ZJUserStatusViewTest, FadesInOverItsHostAndOutBeforeLeaving) {
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(overlay->teacherBtn());
    ASSERT_TRUE(overlay->parentsBtn());
    overlay->hide();  // not shown: nothing to do
    overlay->showInView(nullptr);
    EXPECT_EQ(overlay->superview(), nullptr);

    overlay->showInView(host);
    EXPECT_EQ(overlay->superview().get(), host.get());
    EXPECT_DOUBLE_EQ(dim(), ZJUserStatusView::kDimAlpha);
    EXPECT_TRUE(ui::test::tapReaches(overlay->teacherBtn()));
    EXPECT_TRUE(ui::test::tapReaches(overlay->parentsBtn()));

    overlay->hide();
    EXPECT_DOUBLE_EQ(dim(), 0);
    advance(ZJUserStatusView::kFadeDuration / 2);
    EXPECT_EQ(overlay->superview().get(), host.get()) << "still fading";
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);

    // Shown again before the fade-out ended: it stays.
    overlay->showInView(host);
    overlay->hide();
    overlay->showInView(host);
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_EQ(overlay->superview().get(), host.get());
    EXPECT_DOUBLE_EQ(dim(), ZJUserStatusView::kDimAlpha);
}

TEST_F(ZJUserStatusViewTest, ATapOnTheGroundHidesButNotOnThePanel) {
    overlay->showInView(host);
    settle();
    // The panel's title sits above the buttons, away from the ground.
    const ui::Rect panel = overlay->teacherBtn()->superview()->frame();
    ui::test::tapAt({panel.midX(), panel.minY() + 5});
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_EQ(overlay->superview().get(), host.get());

    ui::test::tapAt({10, 10});
    advance(ZJUserStatusView::kFadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);
}

}  // namespace
