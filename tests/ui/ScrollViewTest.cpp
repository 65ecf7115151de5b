// Scroll views: every offset change calls did-scroll, the inset never does, content-size
// observation, drags with overscroll and the spring-back under the inset in force after
// the release, paging.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/TestFixture.h"
#include "ui/Animation.h"
#include "ui/AnimationLog.h"
#include "ui/ScrollView.h"
#include "ui/ScrollViewDelegate.h"
#include "ui/test/InputDriver.h"

namespace {

using ScrollViewCalls = std::vector<std::string>;

// Moves a scroll view by code and by simulated drags and compares the delegate calls it makes, in
// order, with the offset it ends on. The recorder writes each call as text into one list and each
// vertical offset into another, so a test can check the sequence or the numbers alone. The
// fixture's view is 400 high over content of 1000, which lets it rest between 0 and 600 until a
// test changes an inset or the content size. A test clears the list after its own set-up, where
// that set-up scrolls.
class ScrollRecorder : public ui::ScrollViewDelegate {
  public:
    void scrollViewDidScroll(ui::ScrollView& sv) override {
        offsets.push_back(sv.contentOffset().y);
        calls.push_back(fmt::format("scroll {}", sv.contentOffset().y));
    }
    void scrollViewWillBeginDragging(ui::ScrollView&) override { calls.push_back("willBeginDragging"); }
    // The hook runs inside the callback, after the call is logged and before the view picks its
    // resting place. An inset set there therefore decides where the content settles.
    void scrollViewDidEndDragging(ui::ScrollView& sv, bool decelerate) override {
        calls.push_back(fmt::format("didEndDragging {}", decelerate));
        if (onEndDragging) onEndDragging(sv);
    }
    void scrollViewWillBeginDecelerating(ui::ScrollView&) override { calls.push_back("willBeginDecelerating"); }
    void scrollViewDidEndDecelerating(ui::ScrollView&) override { calls.push_back("didEndDecelerating"); }

    ScrollViewCalls calls;
    std::vector<double> offsets;
    std::function<void(ui::ScrollView&)> onEndDragging;
};

class ScrollViewTest : public tolvane::test::TolvaneTest {
  protected:
    // The recorder is attached last, so its lists start empty.
    ScrollViewTest() {
        scroll->setContentSize({320, 1000});
        scroll->setDelegate(recorder);
    }
    std::shared_ptr<ui::ScrollView> scroll = ui::make<ui::ScrollView>(ui::Rect{0, 0, 320, 400});
    std::shared_ptr<ScrollRecorder> recorder = std::make_shared<ScrollRecorder>();
};

TEST_F(ScrollViewTest, EveryOffsetChangeCallsDidScrollOnce) {
    scroll->setContentOffset({0, 100});
    // The same offset again is no change and adds no call.
    scroll->setContentOffset({0, 100});
    ui::AnimationLog::shared().clear();
    // Offsets set by code may lie outside the resting range. The animated change makes one call
    // with the final value, with none for the steps between, and one entry in the animation log.
    scroll->setContentOffset({0, -46}, true);
    EXPECT_EQ(recorder->calls, (ScrollViewCalls{"scroll 100", "scroll -46"}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, -46})) << "animated offsets are final at once";
    ASSERT_EQ(ui::AnimationLog::shared().size(), 1u);

    // An offset set inside a view animation, as a refresh launch does it.
    ui::animate(0.25, [&] { scroll->setContentOffset({0, 10}); });
    EXPECT_EQ(recorder->calls.back(), "scroll 10");
    // Setting the bounds origin is the same change.
    scroll->setBounds({0, 20, 320, 400});
    EXPECT_EQ(recorder->calls.back(), "scroll 20");
}

TEST_F(ScrollViewTest, SettingTheInsetChangesNoOffsetAndCallsNothing) {
    scroll->setContentOffset({0, 30});
    // Drops the call made by the offset above, so the list shows what the inset alone causes.
    recorder->calls.clear();
    scroll->setContentInset({64, 0, 49, 0});
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 30}));
    EXPECT_TRUE(recorder->calls.empty());
    EXPECT_EQ(scroll->minimumContentOffset(), (ui::Point{0, -64}));
    // The top inset of 64 lowers the minimum to -64, and the bottom inset of 49 raises the maximum
    // from 600 to 649.
    EXPECT_EQ(scroll->maximumContentOffset(), (ui::Point{0, 1000 + 49 - 400}));
}

TEST_F(ScrollViewTest, ContentSizeObserversHearEverySetUntilTheTokenGoes) {
    std::vector<ui::Size> seen;
    auto token = scroll->observeContentSize([&](ui::ScrollView&, const ui::Size& s) { seen.push_back(s); });
    scroll->setContentSize({320, 500});
    // Unlike offsets, setting the same content size again is announced again.
    scroll->setContentSize({320, 500});
    // The observation lives as long as its token, so the size of 700 goes unheard.
    token.reset();
    scroll->setContentSize({320, 700});
    EXPECT_EQ(seen, (std::vector<ui::Size>{{320, 500}, {320, 500}}));
}

TEST_F(ScrollViewTest, DragPastTheTopSpringsBackInSteps) {
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, -10}, {0, -30}}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());
    // Five calls up to willBeginDecelerating, at least one scroll on the way back, and the closing
    // didEndDecelerating.
    ASSERT_GE(recorder->calls.size(), 7u);
    EXPECT_EQ(recorder->calls[0], "willBeginDragging");
    EXPECT_EQ(recorder->calls[1], "scroll -10");
    EXPECT_EQ(recorder->calls[2], "scroll -30") << "overscroll is allowed while dragging";
    EXPECT_EQ(recorder->calls[3], "didEndDragging true");
    EXPECT_EQ(recorder->calls[4], "willBeginDecelerating");
    EXPECT_EQ(recorder->calls.back(), "didEndDecelerating");
    // The content comes back through intermediate offsets (a pull header shrinks with them).
    std::vector<double> back(recorder->offsets.begin() + 2, recorder->offsets.end());
    ASSERT_GE(back.size(), 2u);
    EXPECT_TRUE(std::is_sorted(back.begin(), back.end()));
    EXPECT_GT(back.front(), -30);
    EXPECT_EQ(back.back(), 0);
}

TEST_F(ScrollViewTest, SpringBackSettlesUnderTheInsetSetOnRelease) {
    scroll->setContentInset({64, 0, 0, 0});
    scroll->setContentOffset({0, -64});
    // Released past the threshold, the owner keeps a 40-point header open.
    recorder->onEndDragging = [](ui::ScrollView& sv) { sv.setContentInset({64 + 40, 0, 0, 0}); };
    // Released at -124. The hook has raised the top inset to 104 by then, so the content rests at
    // -104 and not at the -64 it started from.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, -90}, {0, -124}}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, -104})) << "content settles 40 points lower";

    // A release inside the resting range does not decelerate.
    recorder->calls.clear();
    recorder->onEndDragging = nullptr;
    // With the inset still 104 the resting range runs from -104 to 600, and 50 lies inside it.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, 50}}));
    EXPECT_EQ(recorder->calls, (ScrollViewCalls{"willBeginDragging", "scroll 50", "didEndDragging false"}));
}

TEST_F(ScrollViewTest, PullingPastTheEndComesBackToTheEnd) {
    // 1000 - 400 = 600 is the last resting offset, so this drag ends 50 points too far.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, 650}}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 600}));
    // Content shorter than the view rests at the top.
    scroll->setContentSize({320, 100});
    // 100 - 400 would give -300. The end of the range does not fall below its start, so the
    // content returns to 0.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, 45}}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
}

TEST_F(ScrollViewTest, WithoutBouncingADragStopsAtTheEnds) {
    scroll->setBounces(false);
    // The last argument keeps the finger down, so the offset is read while the drag is still going
    // on: it was held at 0 then, with no spring-back needed.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{0, -50}}, false));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_TRUE(scroll->isDragging());
    ui::test::releaseDrag(*scroll);
    EXPECT_FALSE(scroll->isDragging());
}

TEST_F(ScrollViewTest, PagingRestsOnTheNearestPage) {
    scroll->setPagingEnabled(true);
    scroll->setContentSize({960, 400});
    struct Case {
        double x;
        double page;
    };
    // Pages are 320 wide, the view's width, and start at 0, 320 and 640. 200 / 320 = 0.63 rounds
    // to page 1 and 500 / 320 = 1.56 to page 2. 900 / 320 = 2.81 would round to page 3, which does
    // not exist, so it rests on the last one.
    for (Case c : {Case{100, 0}, Case{200, 320}, Case{500, 640}, Case{900, 640}, Case{-60, 0}}) {
        // Each drag starts from the first page, so no case depends on where the one before came to
        // rest.
        scroll->setContentOffset({0, 0});
        ASSERT_TRUE(ui::test::dragScroll(*scroll, {{c.x, 0}}));
        EXPECT_EQ(scroll->contentOffset().x, c.page) << "released at " << c.x;
    }
}

TEST_F(ScrollViewTest, ScrollingDisabledIgnoresDrags) {
    scroll->setScrollEnabled(false);
    EXPECT_FALSE(ui::test::dragScroll(*scroll, {{0, 100}}));
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_TRUE(recorder->calls.empty());
}

TEST_F(ScrollViewTest, ScrollRectToVisibleMovesAsLittleAsNeeded) {
    // The row ends at 540, and 540 - 400 = 140 brings it just into view at the bottom.
    scroll->scrollRectToVisible({0, 500, 320, 40}, false);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 140}));
    scroll->scrollRectToVisible({0, 300, 320, 40}, false);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 140})) << "already visible";
    // Above the visible band of 140 to 540, so its top edge is put at the top of the view.
    scroll->scrollRectToVisible({0, 100, 320, 40}, false);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 100}));
    // The rectangle ends at 1030, which would need an offset of 630, beyond the maximum of 600.
    scroll->scrollRectToVisible({0, 990, 320, 40}, false);
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 600})) << "never past the end";
}

}  // namespace
