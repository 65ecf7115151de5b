/*
 * Drives a paging view with five 320-point pages in a test window and checks which item views it
 * holds, where they lie and what it tells its delegate. One Pages object is both data source and
 * delegate: tests change its count or item size, call reloadData, then read its counters and event
 * list. The tag carries the index from the data source back to loadedTags, so a view left on the
 * wrong page shows up as a wrong number. Events pile up in call order, so a test that wants only
 * the later ones clears the list first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/TouchDelivery.h"
#include "widgets/SwipeView.h"

namespace widgetstest {
namespace {

using widgets::SwipeView;

// Pages are plain views tagged with their index; counts how often a view was made anew.
class Pages : public widgets::SwipeViewDataSource, public widgets::SwipeViewDelegate {
  public:
    long numberOfItemsInSwipeView(SwipeView&) override { return count; }
    std::shared_ptr<ui::View> viewForItemAtIndex(SwipeView&, long index, std::shared_ptr<ui::View> reuse) override {
        if (reuse) {
            ++reused;
        } else {
            ++made;
            reuse = std::make_shared<ui::View>();
        }
        // Set on both paths: a reused view still bears the index of the page it left.
        reuse->setTag(static_cast<int>(index));
        return reuse;
    }
    std::optional<ui::Size> swipeViewItemSize(SwipeView&) override { return itemSize; }
    // The index is read from the view itself, so the event also shows that currentItemIndex was
    // already up to date when the delegate was called.
    void swipeViewCurrentItemIndexDidChange(SwipeView& s) override {
        events.push_back("index " + std::to_string(s.currentItemIndex()));
    }
    void swipeViewWillBeginDragging(SwipeView&) override { events.push_back("begin drag"); }
    void swipeViewDidEndDragging(SwipeView&, bool decelerate) override {
        events.push_back(decelerate ? "end drag, decelerating" : "end drag");
    }
    void swipeViewDidEndScrollingAnimation(SwipeView&) override { events.push_back("animation done"); }
    void didSelectItemAtIndex(SwipeView&, long index) override { events.push_back("select " + std::to_string(index)); }

    long count = 5;
    std::optional<ui::Size> itemSize;
    int made = 0;
    int reused = 0;
    std::vector<std::string> events;
};

class SwipeViewTest : public WidgetsTest {
  protected:
    SwipeViewTest() {
        swipe = ui::make<SwipeView>(ui::Rect(0, 100, 320, 120));
        window->addSubview(swipe);
        swipe->setDelegate(pages);
        // Loading the first page must report no index change: the scrolling test expects its first
        // event to be "index 3".
        swipe->setDataSource(pages);
    }
    std::vector<int> loadedTags() const {
        std::vector<int> tags;
        // The view is dereferenced unchecked, so an index reported as visible must have its item
        // view loaded.
        for (long i : swipe->indexesForVisibleItems()) tags.push_back(swipe->itemViewAtIndex(i)->tag());
        return tags;
    }
    std::shared_ptr<Pages> pages = std::make_shared<Pages>();
    std::shared_ptr<SwipeView> swipe;
};

TEST_F(SwipeViewTest, LoadsOnlyWhatShowsAndReusesViewsThatLeave) {
    EXPECT_EQ(swipe->numberOfPages(), 5);
    EXPECT_EQ(swipe->currentPage(), 0);
    EXPECT_EQ(loadedTags(), std::vector<int>{0});
    EXPECT_EQ(swipe->itemViewAtIndex(0)->frame(), ui::Rect(0, 0, 320, 120));

    // Half-way between two pages both show.
    swipe->scrollView()->setContentOffset({160, 0});
    EXPECT_EQ(loadedTags(), (std::vector<int>{0, 1}));

    for (long page = 1; page < 5; ++page) swipe->scrollToPage(page, 0);
    EXPECT_EQ(loadedTags(), std::vector<int>{4});
    EXPECT_EQ(swipe->itemViewAtIndex(4)->frame(), ui::Rect(4 * 320, 0, 320, 120));
    // Pages 0 and 1 showed together, which takes two views; pages 2, 3 and 4 can then each take
    // one that left, hence at least three reuses.
    EXPECT_LE(pages->made, 2) << "pages that left were reused";
    EXPECT_GE(pages->reused, 3);
}

TEST_F(SwipeViewTest, ScrollToPageMovesAtOnceAndTellsTheDelegate) {
    swipe->scrollToPage(3, 0.3);
    EXPECT_EQ(swipe->currentPage(), 3);
    // 3 * 320 = 960, reached before the clock moves; only the end of the animation waits for the
    // 0.3 seconds.
    EXPECT_EQ(swipe->scrollView()->contentOffset(), ui::Point(960, 0));
    EXPECT_EQ(pages->events, std::vector<std::string>{"index 3"});
    advance(0.3);
    EXPECT_EQ(pages->events, (std::vector<std::string>{"index 3", "animation done"}));

    swipe->scrollToPage(99, 0);
    EXPECT_EQ(swipe->currentPage(), 4) << "clamped to the last page";
}

TEST_F(SwipeViewTest, DragEndsOnTheNearestPageWithTheDelegateTold) {
    auto sv = swipe->scrollView();
    ASSERT_TRUE(sv->beginDragging());
    // Offset 512 is 1.6 pages along, so page 2 at 640 is nearer than page 1 at 320.
    sv->dragTo({1.6 * 320, 0});
    EXPECT_EQ(swipe->currentPage(), 2) << "the nearest item while the finger moves";
    sv->endDragging();
    EXPECT_EQ(sv->contentOffset(), ui::Point(640, 0));
    // The index changes during the drag, so it comes before the end; settling on the same page
    // adds no second index event.
    EXPECT_EQ(pages->events, (std::vector<std::string>{"begin drag", "index 2", "end drag, decelerating"}));
}

TEST_F(SwipeViewTest, ReloadAsksAgainAndKeepsTheCurrentPageWhenItStillExists) {
    swipe->scrollToPage(4, 0);
    pages->count = 3;
    swipe->reloadData();
    EXPECT_EQ(swipe->numberOfPages(), 3);
    // Page 4 is gone, so the current page falls back to the last one left, index 2.
    EXPECT_EQ(swipe->currentPage(), 2);
    EXPECT_EQ(loadedTags(), std::vector<int>{2});
    EXPECT_EQ(swipe->scrollView()->contentSize(), ui::Size(960, 120));

    pages->count = 0;
    swipe->reloadData();
    EXPECT_EQ(swipe->currentPage(), 0);
    EXPECT_TRUE(swipe->indexesForVisibleItems().empty());
    swipe->scrollToPage(1, 0);
    EXPECT_EQ(swipe->currentPage(), 0) << "with no pages there is nowhere to go";
}

TEST_F(SwipeViewTest, TapOnAPageSelectsIt) {
    swipe->scrollToPage(1, 0);
    pages->events.clear();
    // In window coordinates: y 150 is 50 points below the view's top edge at 100.
    ui::tapAt(*window, {100, 150});
    EXPECT_EQ(pages->events, std::vector<std::string>{"select 1"});
}

TEST_F(SwipeViewTest, NarrowItemsPageOneItemAtATimeAndShowTheirNeighbours) {
    pages->itemSize = ui::Size(200, 100);
    swipe->reloadData();
    swipe->layoutIfNeeded();
    // The scroll view is as wide as one item, so a page is an item, and is centred: (320 - 200) /
    // 2 = 60.
    EXPECT_EQ(swipe->scrollView()->frame(), ui::Rect(60, 0, 200, 120));
    swipe->scrollToPage(2, 0);
    // Item 2 starts at 400 and 60 points show on either side, so content from 340 to 660 is in
    // sight: the end of item 1 and the start of item 3.
    EXPECT_EQ(loadedTags(), (std::vector<int>{1, 2, 3}));
    // x is 2 * 200, and y centres the item's height: (120 - 100) / 2 = 10.
    EXPECT_EQ(swipe->itemViewAtIndex(2)->frame(), ui::Rect(400, 10, 200, 100));
}

}  // namespace
}  // namespace widgetstest
