// The small controls: switch, segmented control, page control, progress view and toolbar.
// Changes by code are silent; the user's taps (through hit testing) send value-changed.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ReferencePicture.h"
#include "tests/support/ScreenFixture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/BarButtonItem.h"
#include "ui/FrameCheck.h"
#include "ui/Image.h"
#include "ui/PageControl.h"
#include "ui/ProgressView.h"
#include "ui/Rendering.h"
#include "ui/SegmentedControl.h"
#include "ui/Switch.h"
#include "ui/TextField.h"
#include "ui/Toolbar.h"
#include "ui/TouchDelivery.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

class ControlsTest : public tolvane::test::ScreenTest {
  protected:
    // The taps below are given in points of this 320 x 480 window.
    ControlsTest() : ScreenTest({.frame = ui::Rect{0, 0, 320, 480}}) {}
};

TEST_F(ControlsTest, SwitchFlipsOnATapAndKeepsItsSize) {
    // Asks for 200 x 80 on purpose: the switch keeps the origin it is given but holds to its own
    // 51 x 31.
    auto control = ui::make<ui::Switch>(ui::Rect{100, 100, 200, 80});
    window->addSubview(control);
    EXPECT_EQ(control->frame(), (ui::Rect{100, 100, 51, 31}));
    int changes = 0;
    control->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    // Turned on by code first, so the tap below has to turn it off; the count still at 0 shows
    // that the setter sent nothing.
    control->setOn(true, true);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(ui::test::toggleSwitch(control));
    EXPECT_FALSE(control->isOn());
    EXPECT_EQ(changes, 1);
    control->setEnabled(false);
    // The helper answers whether the switch flipped. Disabled, it reports false, and the count
    // stays at the 1 from the earlier tap.
    EXPECT_FALSE(ui::test::toggleSwitch(control));
    EXPECT_EQ(changes, 1);
}

TEST_F(ControlsTest, SegmentedControlSelectsOnTapsAndOnlyWhenItChanges) {
    auto control = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "关注", "推荐"});
    control->setFrame({10, 10, 300, 29});
    window->addSubview(control);
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);
    // With no widths set, the 300 points are shared equally: 300 / 3 = 100 each, so segment 1
    // starts at x 100. The rectangle is in the control's own coordinates, hence y 0 and not 10.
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
    // One change for the whole sequence: the move from 0 to 2 counts, while selecting by code,
    // tapping the selected segment and tapping the disabled one add nothing.
    EXPECT_EQ(changes, 1);

    control->setMomentary(true);
    // Segment 2 is still selected from the taps above. It is cleared first, so that finding no
    // segment after the next tap means the momentary control did not keep the choice.
    control->setSelectedSegmentIndex(ui::SegmentedControl::kNoSegment);
    EXPECT_TRUE(ui::test::selectSegment(control, 0));
    EXPECT_EQ(control->selectedSegmentIndex(), ui::SegmentedControl::kNoSegment);

    // The later segments move down by one, so the title that was at index 1 is now found at 0.
    control->removeSegmentAtIndex(0);
    EXPECT_EQ(control->numberOfSegments(), 2);
    EXPECT_EQ(control->titleForSegmentAtIndex(0), "关注");
}

TEST_F(ControlsTest, PageControlMovesOnePageTowardsTheTappedSide) {
    auto pages = ui::make<ui::PageControl>(ui::Rect{0, 400, 320, 37});
    window->addSubview(pages);
    pages->setNumberOfPages(3);
    // Pages count from 0, so with three pages the 7 is cut to 2.
    pages->setCurrentPage(7);
    EXPECT_EQ(pages->currentPage(), 2) << "limited to the pages";
    int changes = 0;
    pages->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });
    // The control spans x 0 to 320 and y 400 to 437, so x 300 lies on its right side and asks for
    // the next page, while x 20 below asks for the one before.
    ui::test::tapAt({300, 418});
    EXPECT_EQ(pages->currentPage(), 2) << "no page after the last";
    ui::test::tapAt({20, 418});
    EXPECT_EQ(pages->currentPage(), 1);
    // Counts both taps: the one that found no further page sent nothing, and the move from 2 to 1
    // sent one change.
    EXPECT_EQ(changes, 1);

    pages->setDefersCurrentPageDisplay(true);
    // With the display deferred, the tap moves the current page from 1 to 0 at once, but the dots
    // go on showing page 1 until updateCurrentPageDisplay() is called.
    ui::test::tapAt({20, 418});
    EXPECT_EQ(pages->currentPage(), 0);
    EXPECT_EQ(pages->displayedPage(), 1);
    pages->updateCurrentPageDisplay();
    EXPECT_EQ(pages->displayedPage(), 0);

    pages->setHidesForSinglePage(true);
    pages->setNumberOfPages(1);
    EXPECT_FALSE(pages->showsDots());
    // Three dots 7 wide with two gaps of 9 between them: 21 + 18 = 39.
    EXPECT_EQ(ui::PageControl::sizeForNumberOfPages(3).width, 3 * 7 + 2 * 9);
}

TEST_F(ControlsTest, ProgressStaysBetweenZeroAndOne) {
    auto progress = std::make_shared<ui::ProgressView>();
    progress->setFrame({0, 0, 200, 10});
    // The height of 10 is not taken over: the bar stays 2 high.
    EXPECT_EQ(progress->frame().height(), 2);
    progress->setProgress(1.5);
    EXPECT_EQ(progress->progress(), 1);
    // The animated form is limited too, and the value reads as 0 at once, with no time advanced
    // for the animation.
    progress->setProgress(-0.5, true);
    EXPECT_EQ(progress->progress(), 0);
}

// Progress set while the bar is shown shows in the next frame, drawn over the last one.
TEST_F(ControlsTest, ProgressSetWhileShownShowsInTheNextFrame) {
    auto progress = ui::make<ui::ProgressView>(ui::Rect{20, 40, 200, 2});
    addHostView()->addSubview(progress);
    settle();
    // The picture has two pixels to a point, hence the doubling. The bar covers y 40 to 42, so 41
    // is its middle. It runs from x 20 to 220, which puts x 120 exactly half way: progress 0.75
    // fills to x 170 and covers it, 0.25 fills to x 70 and leaves it bare.
    auto shownAt = [&](double x) { return ui::renderView(*window).pixelAt(static_cast<int>(x * 2), 41 * 2); };
    const ui::Color track = shownAt(120);
    progress->setProgress(0.75);
    EXPECT_NE(shownAt(120), track);
    // Going back is the harder half: the fill drawn for 0.75 has to be painted over with the track
    // again.
    progress->setProgress(0.25);
    EXPECT_EQ(shownAt(120), track);
}

// Every change a control shows is in the next frame, drawn over the last one: the frame check
// (on in every test) holds each frame against the same frame drawn plainly, so a setter that
// forgets to ask for the control to be drawn again fails here. Each change is seen to change
// the frame, or the case would prove nothing.
TEST_F(ControlsTest, EveryChangeAControlShowsIsInTheNextFrame) {
    struct Change {
        std::string what;
        std::function<void()> change;
    };
    // The changes run in the order listed, each on the state the one before left, so moving or
    // removing one alters what the later ones start from.
    struct Case {
        std::string control;
        // Must run before the changes: it also stores the new control in the variable that their
        // lambdas reach it through.
        std::function<std::shared_ptr<ui::View>()> make;
        std::vector<Change> changes;
    };
    // Declared ahead of the table because its lambdas capture them by reference. They are null
    // until the case's make has run.
    std::shared_ptr<ui::Switch> toggle;
    std::shared_ptr<ui::SegmentedControl> segments;
    std::shared_ptr<ui::PageControl> pages;
    std::shared_ptr<ui::ActivityIndicatorView> spinner;
    std::shared_ptr<ui::ProgressView> progress;
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::WebView> web;
    const ui::Image stripes = ui::Image::filled({8, 2}, ui::Color::rgb255(200, 40, 40), 2);
    const std::vector<Case> cases = {
        {"switch",
         [&] {
             return toggle = ui::make<ui::Switch>(ui::Rect{100, 100, 51, 31});
         },
         {{"turned on", [&] { toggle->setOn(true); }},
          {"its on tint", [&] { toggle->setOnTintColor(ui::Color::rgb255(255, 90, 0)); }},
          {"its thumb tint", [&] { toggle->setThumbTintColor(ui::Color::rgb255(20, 20, 120)); }},
          {"tapped off", [&] { ui::test::toggleSwitch(toggle); }}}},
        {"segmented control",
         [&] {
             // Later changes rely on these three. The picture goes in at 0 and makes four, the
             // title at 4 is then appended as the fifth, and removing index 1 takes out the first
             // of the original titles.
             segments = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"全部", "关注", "推荐"});
             segments->setFrame({10, 100, 300, 29});
             return segments;
         },
         {{"a segment selected", [&] { segments->setSelectedSegmentIndex(0); }},
          {"another tapped", [&] { ui::test::selectSegment(segments, 2); }},
          {"a title", [&] { segments->setTitle("班级", 1); }},
          {"a segment disabled", [&] { segments->setEnabled(false, 1); }},
          {"a width", [&] { segments->setWidth(160, 0); }},
          {"widths by content",
           [&] {
               // Replaces the 160 that the change before gave segment 0, so that fixed width does
               // not carry over into the widths by content.
               segments->setWidth(0, 0);
               segments->setApportionsSegmentWidthsByContent(true);
           }},
          {"a picture inserted", [&] { segments->insertSegmentWithImage(stripes, 0); }},
          {"a title inserted", [&] { segments->insertSegmentWithTitle("新", 4); }},
          {"its titles' colour",
           [&] {
               ui::TextAttributes attributes;
               attributes.foregroundColor = ui::Color::rgb255(200, 0, 120);
               segments->setTitleTextAttributes(attributes, ui::ControlState::Normal);
           }},
          {"a segment removed", [&] { segments->removeSegmentAtIndex(1); }},
          {"all removed", [&] { segments->removeAllSegments(); }}}},
        {"page control",
         [&] {
             pages = ui::make<ui::PageControl>(ui::Rect{0, 100, 320, 37});
             pages->setNumberOfPages(3);
             return pages;
         },
         {{"the page", [&] { pages->setCurrentPage(2); }},
          {"the number of pages", [&] { pages->setNumberOfPages(5); }},
          {"tapped towards the start",
           [&] {
               // y 118 is the middle of a control that spans 100 to 137. The current page is 2 of
               // five here, so the tap on the left leads to page 1.
               ui::test::tapAt({20, 118});
           }},
          {"the dots' tint", [&] { pages->setPageIndicatorTintColor(ui::Color::rgb255(255, 0, 0)); }},
          {"the current dot's tint", [&] { pages->setCurrentPageIndicatorTintColor(ui::Color::rgb255(0, 0, 255)); }},
          {"shown late",
           [&] {
               pages->setDefersCurrentPageDisplay(true);
               ui::test::tapAt({20, 118});
               // Draws a frame in which the page is already 0 but the dots still show 1, so the
               // visible change has to come from the update that follows.
               settle();
               pages->updateCurrentPageDisplay();
           }},
          {"one page, hidden",
           [&] {
               pages->setNumberOfPages(1);
               // Lets the single dot be drawn first, so that hiding has to clear it from a frame
               // that already shows it.
               settle();
               pages->setHidesForSinglePage(true);
           }}}},
        {"activity indicator",
         [&] {
             spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
             spinner->setFrame({100, 100, 20, 20});
             spinner->startAnimating();
             return spinner;
         },
         {{"its style", [&] { spinner->setStyle(ui::ActivityIndicatorStyle::White); }},
          {"its colour", [&] { spinner->setColor(ui::Color::rgb255(0, 120, 255)); }},
          {"stopped", [&] { spinner->stopAnimating(); }},
          {"started", [&] { spinner->startAnimating(); }}}},
        {"progress view",
         [&] {
             return progress = ui::make<ui::ProgressView>(ui::Rect{20, 100, 200, 2});
         },
         {{"the progress", [&] { progress->setProgress(0.6); }},
          {"its tint", [&] { progress->setProgressTintColor(ui::Color::rgb255(255, 0, 0)); }},
          {"its style", [&] { progress->setProgressViewStyle(ui::ProgressViewStyle::Bar); }},
          {"its track's tint", [&] { progress->setTrackTintColor(ui::Color::rgb255(0, 0, 0)); }},
          {"its picture", [&] { progress->setProgressImage(stripes); }},
          {"its track's picture", [&] { progress->setTrackImage(stripes); }}}},
        {"text field",
         [&] {
             field = ui::make<ui::TextField>(ui::Rect{10, 100, 300, 30});
             // Eleven characters, which the ranges below, given as location and length, depend on:
             // {2, 5} selects "llo w", {0, 11} the whole text, and {11, 0} puts the caret at its
             // end.
             field->setText("hello world");
             return field;
         },
         {{"editing, the caret shown", [&] { ui::test::beginEditing(*field); }},
          {"the caret moved",
           [&] {
               field->setSelectedRange({2, 0});
           }},
          {"a selection",
           [&] {
               field->setSelectedRange({2, 5});
           }},
          {"the selection grown",
           [&] {
               field->setSelectedRange({0, 11});
           }},
          {"the caret again",
           [&] {
               field->setSelectedRange({11, 0});
           }}}},
        {"web view",
         [&] {
             web = ui::make<ui::WebView>(ui::Rect{0, 60, 320, 300});
             web->loadHTMLString("<html><body><h1>第一页</h1><p>这是第一段文字。</p></body></html>", "");
             return web;
         },
         {{"another page",
           [&] {
               web->loadHTMLString("<html><body><h2>第二页</h2><p>到了。</p></body></html>", "");
               // The load finishes in the background, so the frame has to wait for it. A failed
               // assertion here leaves only this lambda; the loop over the changes goes on.
               ASSERT_TRUE(pumpWithBackground([&] { return !web->isLoading(); }));
           }}}},
    };
    // Without the frame check, only the comparison of successive pictures would be left, and a
    // frame that was redrawn in part could pass.
    ASSERT_TRUE(ui::frameCheckOn());
    window->setBackgroundColor(ui::Color::white());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Each case has a host of its own, removed at the end, so no control shows in the frames
        // of the next.
        auto host = addHostView();
        // Grey, so that white dots and thumbs show on it.
        host->setBackgroundColor(ui::Color::withWhite(0.4));
        host->addSubview(c.make());
        settle();
        // Twice: the second frame is drawn over the first, and may keep what is still.
        (void)ui::renderView(*window);
        ui::Image before = ui::renderView(*window);
        for (const Change& change : c.changes) {
            SCOPED_TRACE(change.what);
            change.change();
            settle();
            const ui::Image after = ui::renderView(*window);
            EXPECT_FALSE(tolvane::test::samePixels(after, before)) << "the change shows nowhere";
            // Each change is held against the picture just before it, not the first one, so a step
            // that returns to an earlier look, such as starting the indicator again, still counts
            // as a change.
            before = after;
        }
        host->removeFromSuperview();
    }
}

TEST_F(ControlsTest, ToolbarPutsItemsAtTheEndsAroundAFlexibleSpace) {
    auto toolbar = ui::make<ui::Toolbar>(ui::Rect{0, 0, 320, 44});
    toolbar->setBarStyle(ui::BarStyle::Black);
    window->addSubview(toolbar);
    int cancelled = 0;
    int done = 0;
    auto cancel =
        ui::BarButtonItem::withTitle("取消", ui::BarButtonItemStyle::Plain, [&](ui::BarButtonItem&) { ++cancelled; });
    // Takes up the width the two titles leave, which pushes the last item to the right end.
    auto space = ui::BarButtonItem::withSystemItem(ui::BarButtonSystemItem::FlexibleSpace);
    auto finish =
        ui::BarButtonItem::withTitle("完成", ui::BarButtonItemStyle::Plain, [&](ui::BarButtonItem&) { ++done; });
    toolbar->setItems({cancel, space, finish});
    ui::Rect left = toolbar->frameForItem(*cancel);
    ui::Rect right = toolbar->frameForItem(*finish);
    EXPECT_EQ(left.x(), ui::Toolbar::kMargin);
    EXPECT_DOUBLE_EQ(right.maxX(), 320 - ui::Toolbar::kMargin);
    // The check on the right edge alone would also pass for an item of no width.
    EXPECT_GT(right.width(), 0);
    ui::test::tapBarButtonItem(finish);
    EXPECT_EQ(done, 1);
    // The tap must run the handler of the tapped item and no other, so the first item's count
    // stays at 0.
    EXPECT_EQ(cancelled, 0);
}

}  // namespace
