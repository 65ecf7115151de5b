// The small controls: switch, segmented control, page control, progress view and toolbar.
// Changes by code are silent; the user's taps (through hit testing) send value-changed.

#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "ui/BarButtonItem.h"
#include "ui/PageControl.h"
#include "ui/ProgressView.h"
#include "ui/Rendering.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/Toolbar.h"
#include "ui/TouchDelivery.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

class ControlsTest : public tolvane::test::ScreenTest {
  protected:
    ControlsTest() : ScreenTest({.frame = ui::Rect{0, 0, 320, 480}}) {}
};

TEST_F(ControlsTest, SwitchFlipsOnATapAndKeepsItsSize) {
    auto control = ui::make<ui::Switch>(ui::Rect{100, 100, 200, 80});
    window->addSubview(control);
    EXPECT_EQ(control->frame(), (ui::Rect{100, 100, 51, 31}));
    int changes = 0;
    control->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    control->setOn(true, true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(ui::test::toggleSwitch(control));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    control->setEnabled(false);
    EXPECT_FALSE(ui::test::toggleSwitch(control));
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, SegmentedControlSelectsOnTapsAndOnlyWhenItChanges) {
    auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "关注", "推荐"});
    control->setFrame({10, 10, 300, 29});
    window->addSubview(control);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    EXPECT_EQ(control->rectForSegment(1), (ui::Rect{100, 0, 100, 29}));
    int changes = 0;
    control->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    control->setSelectedSegmentIndex(0);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(ui::test::selectSegment(control, 2));
    EXPECT_EQ(control->selectedSegmentIndex(), 2);
    EXPECT_FALSE(ui::test::selectSegment(control, 2)) << "the selected segment sends nothing";
    control->setEnabled(false, 1);
    EXPECT_FALSE(ui::test::selectSegment(control, 1));
    EXPECT_EQ(changes, 1);

    control->setMomentary(true);
    control->setSelectedSegmentIndex(ui::SegmentedControl::kNoSegment);
    EXPECT_TRUE(ui::test::selectSegment(control, 0));
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

    control->removeSegmentAtIndex(0);
    EXPECT_EQ(control->numberOfSegments(), 2);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "关注");
}

TEST_F(ControlsTest, PageControlMovesOnePageTowardsTheTappedSide) {
    auto pages = ui::make<ui::PageControl>(ui::Rect{0, 400, 320, 37});
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2) << "limited to the pages";
    int changes = 0;
    pages->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    ui::test::tapAt({300, 418});
    EXPECT_EQ(pages->currentPage(), 2) << "no page after the last";
    ui::test::tapAt({20, 418});
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(changes, 1);

    pages->setDefersCurrentPageDisplay(true);
    ui::test::tapAt({20, 418});
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(pages->displayedPage(), 1);
    pages->updateCurrentPageDisplay();
    EXPECT_EQ(pages->displayedPage(), 0);

    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_FALSE(pages->showsDots());
    EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3).width, 3 * 7 + 2 * 9);
}

TEST_F(ControlsTest, ProgressStaysBetweenZeroAndOne) {
    auto progress = std::make_shared<ui::ProgressView>();
    progress->setFrame({0, 0, 200, 10});
    EXPECT_EQ(progress->frame().height(), 2);
    progress->setProgress(1.5);
    EXPECT_EQ(progress->progress(), 1);
    progress->setProgress(-0.5, true);
    EXPECT_EQ(progress->progress(), 0);
}

// Progress set while the bar is shown shows in the next frame, drawn over the last one.
TEST_F(ControlsTest, ProgressSetWhileShownShowsInTheNextFrame) {
    auto progress = ui::make<ui::ProgressView>(ui::Rect{20, 40, 200, 2});
    addHostView()->addSubview(progress);
    settle();
    auto shownAt = [&](double x) { return ui::renderView(*window).pixelAt(static_cast<int>(x * 2), 41 * 2); };
    const ui::Color track = shownAt(120);
    progress->setProgress(0.75);
    EXPECT_NE(shownAt(120), track);
    progress->setProgress(0.25);
    EXPECT_EQ(shownAt(120), track);
}

TEST_F(ControlsTest, ToolbarPutsItemsAtTheEndsAroundAFlexibleSpace) {
    auto toolbar = ui::make<ui::Toolbar>(ui::Rect{0, 0, 320, 44});
    toolbar->setBarStyle(ui::BarStyle::Black);
    window->addSubview(toolbar);
    int cancelled = 0;
    int done = 0;
    auto cancel =
        ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain, [&](ui::BarButtonItem&) { ++cancelled; });
    auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace);
    auto finish =
        ui::BarButtonItem::withTitle("完成", ui::BarButtonItemStyle::Plain, [&](ui::BarButtonItem&) { ++done; });
    toolbar->setItems({cancel, space, finish});
    ui::Rect left = toolbar->frameForItem(*cancel);
    ui::Rect right = toolbar->frameForItem(*finish);
    EXPECT_EQ(left.x(), ui::Toolbar::kMargin);
    EXPECT_DOUBLE_EQ(right.maxX(), 320 - ui::Toolbar::kMargin);
    EXPECT_GT(right.width(), 0);
    ui::test::tapBarButtonItem(finish);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(cancelled, 0);
}

}  // namespace
