/*
 * Checks a banner that pages through its delegate's views, with dots below and a timer that turns
 * the pages. prepared() loads the pages and, if auto-scroll is on and the interval is positive,
 * makes a timer whose first turn is due at once. That is why many tests call drain() first, which
 * brings the banner to page 1, and then advance by whole periods. Tests that need a still banner
 * turn auto-scroll off before prepared(). BannerPages serves as the delegate and notes the setup
 * calls and the selected pages.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/QVSwipe.h"
#include "kit/QVSwipeCell.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/AnimationLog.h"
#include "ui/Label.h"
#include "ui/ScrollView.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

// Pages are labelled views; every call the banner makes is noted in order.
class BannerPages : public QVSwipeDelegate {
  public:
    // Reads count at the time of the call, so a test can change it before it makes its next
    // banner.
    long qvSwipeNumberOfItemsInSwipe(QVSwipe&) override {
        calls.push_back("count");
        return count;
    }
    // Requests for pages are not noted, so the compared lists hold just the dots, pager and count
    // calls.
    std::shared_ptr<ui::View> qvSwipe(QVSwipe&, long index, std::shared_ptr<ui::View> reuse) override {
        auto label = std::dynamic_pointer_cast<ui::Label>(reuse);
        if (!label) label = ui::make<ui::Label>(ui::Rect{});
        label->setText("page " + std::to_string(index));
        label->setTextAlignment(ui::TextAlignment::Center);
        label->setBackgroundColor(index % 2 ? ui::Color::rgb255(87, 163, 221) : ui::Color::rgb255(242, 160, 60));
        label->setUserInteractionEnabled(true);
        return label;
    }
    void qvSwipe(QVSwipe&, long didSelectedIndex) override { selected.push_back(didSelectedIndex); }
    void qvSwipe(QVSwipe&, widgets::ExtendedPageControl& dots) override {
        calls.push_back("pageControl");
        if (dotsFrame) dots.setFrame(*dotsFrame);
    }
    void qvSwipe(QVSwipe&, widgets::SwipeView&) override { calls.push_back("swipeView"); }

    long count = 3;
    // While this is empty the delegate leaves the dots where the banner puts them.
    std::optional<ui::Rect> dotsFrame;
    std::vector<std::string> calls;
    std::vector<long> selected;
};

class QVSwipeTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // A banner across the top of the host, configured by `configure` before prepared().
    std::shared_ptr<QVSwipe> makeBanner(const std::function<void(QVSwipe&)>& configure = {},
                                        ui::Rect frame = ui::Rect(0, 0, 320, 150)) {
        auto banner = QVBaseView::viewWithFrame<QVSwipe>(frame);
        banner->setDelegate(pages);
        // Settings have to go in before prepared(), which lays out the pager and decides on the
        // timer. An interval set afterwards does not reach a timer that is already made.
        if (configure) configure(*banner);
        banner->prepared();
        host->addSubview(banner);
        return banner;
    }
    static long page(const QVSwipe& banner) { return banner.swipe()->currentPage(); }

    std::shared_ptr<BannerPages> pages = std::make_shared<BannerPages>();
};

TEST_F(QVSwipeTest, TurnsOnePageAtOnceThenEveryFiveSecondsAndWrapsToTheFirst) {
    auto banner = makeBanner();
    ASSERT_NE(banner->timer(), nullptr);
    EXPECT_DOUBLE_EQ(banner->timer()->timeInterval(), 5.0);
    // The pages are loaded, but the loop has not run yet, so the turn that is already due has not
    // happened.
    EXPECT_EQ(page(*banner), 0);
    EXPECT_EQ(banner->page()->numberOfPages(), 3);

    drain();  // the reload resumed the timer "now": it turns as soon as the loop runs
    EXPECT_EQ(page(*banner), 1);
    // displayedPage() is what the dots show. It is checked apart from currentPage() because this
    // control defers the display of a new current page.
    EXPECT_EQ(banner->page()->displayedPage(), 1) << "the dots follow the pager";
    const auto* turn = ui::AnimationLog::shared().last();
    ASSERT_NE(turn, nullptr);
    EXPECT_DOUBLE_EQ(turn->duration, 0.3);

    // 4.9 s is just short of the period. The next 0.1 s turns page 1 to 2, and 5 s later page 2,
    // the last of three, wraps to 0.
    advance(4.9);
    EXPECT_EQ(page(*banner), 1);
    advance(0.1);
    EXPECT_EQ(page(*banner), 2);
    advance(5);
    EXPECT_EQ(page(*banner), 0) << "after the last page the first";
    EXPECT_EQ(banner->page()->displayedPage(), 0);
}

TEST_F(QVSwipeTest, NextPageForEachCountAndStartingPage) {
    struct Case {
        long count;
        long start;
        long next;
    };
    // Each row is the count, the starting page and the page expected next. With 3 pages, page 2
    // has no successor and wraps to 0; a single page and an empty banner both stay at 0.
    for (const Case c : {Case{3, 0, 1}, Case{3, 2, 0}, Case{1, 0, 0}, Case{0, 0, 0}, Case{5, 3, 4}}) {
        SCOPED_TRACE(testing::Message() << c.count << " pages from page " << c.start);
        pages->count = c.count;
        auto banner = makeBanner([](QVSwipe& b) { b.setAutoScorll(false); });
        banner->swipe()->scrollToPage(c.start, 0);
        // Called by hand in place of the timer, which is switched off, so exactly one turn happens
        // and no time has to pass.
        banner->timerDidFired();
        EXPECT_EQ(page(*banner), c.next);
        banner->removeFromSuperview();
    }
}

TEST_F(QVSwipeTest, NoTimerWhenAutoScrollIsOffOrTheIntervalIsNotPositive) {
    const std::vector<std::function<void(QVSwipe&)>> settings{
        [](QVSwipe& b) { b.setAutoScorll(false); },
        [](QVSwipe& b) { b.setTimeInterval(0); },
        [](QVSwipe& b) { b.setTimeInterval(-3); },
    };
    for (std::size_t i = 0; i < settings.size(); ++i) {
        SCOPED_TRACE(i);
        auto banner = makeBanner(settings[i]);
        EXPECT_EQ(banner->timer(), nullptr);
        // Thirty seconds is six of the default periods, so a timer made by mistake would have
        // moved the page.
        advance(30);
        EXPECT_EQ(page(*banner), 0);
        // A drag moves the pages by hand but makes no timer.
        ASSERT_TRUE(ui::test::dragScroll(*banner->swipe()->scrollView(), {{100, 0}, {320, 0}}));
        EXPECT_EQ(page(*banner), 1);
        // The end of a drag resumes the timer of a banner that has one. Here there is none, and it
        // must stay null.
        EXPECT_EQ(banner->timer(), nullptr);
        advance(30);
        EXPECT_EQ(page(*banner), 1);
        banner->removeFromSuperview();
    }
}

TEST_F(QVSwipeTest, TheIntervalIsFixedWhenPreparedMakesTheTimer) {
    auto banner = makeBanner([](QVSwipe& b) { b.setTimeInterval(4); });
    drain();
    ASSERT_EQ(page(*banner), 1);
    banner->setTimeInterval(10);
    banner->setAutoScorll(false);
    // 4 s is the interval that held when prepared() ran. Neither the new 10 s nor switching
    // auto-scroll off reaches the running timer.
    advance(4);
    EXPECT_EQ(page(*banner), 2) << "the timer made by prepared keeps its 4 s";
}

TEST_F(QVSwipeTest, PreparingAgainLeavesOneTimerTurningThePages) {
    auto banner = makeBanner();
    auto first = banner->timer();
    banner->prepared();
    // If the old timer stayed valid, both would fire in the drain below and the banner would go
    // from page 0 to 2.
    EXPECT_FALSE(first->isValid());
    ASSERT_TRUE(banner->timer()->isValid());
    drain();
    EXPECT_EQ(page(*banner), 1) << "one turn, not two";
    advance(5);
    EXPECT_EQ(page(*banner), 2);
}

TEST_F(QVSwipeTest, ADragPausesTheTimerAndItsEndResumesItOneFullPeriodLater) {
    auto banner = makeBanner();
    drain();
    ASSERT_EQ(page(*banner), 1);
    // Leaves 3 s of the 5 s period. A timer that merely went on after the drag would turn too
    // early for the 4.9 s check below.
    advance(2);

    auto scroll = banner->swipe()->scrollView();
    // The drag stops at offset 500 with the finger still down. Pages are 320 wide and 500 / 320 is
    // about 1.56, which rounds to page 2.
    ASSERT_TRUE(ui::test::dragScroll(*scroll, {{400, 0}, {500, 0}}, /*release=*/false));
    advance(20);
    EXPECT_EQ(page(*banner), 2) << "the finger holds the page; the timer waits";
    ui::test::releaseDrag(*scroll);
    ASSERT_EQ(page(*banner), 2);

    advance(4.9);
    EXPECT_EQ(page(*banner), 2);
    advance(0.1);
    EXPECT_EQ(page(*banner), 0) << "one full period after the drag ended";
}

TEST_F(QVSwipeTest, OwnersPauseAndResumeThePaging) {
    auto banner = makeBanner();
    drain();
    ASSERT_EQ(page(*banner), 1);

    banner->pauseTimer();
    advance(60);
    EXPECT_EQ(page(*banner), 1);

    // Shorter than the 5 s period on purpose: a turn at 4 s shows that the given wait decides when
    // the timer next fires.
    banner->resumeTimerAfterTimeInterval(4);
    advance(3.9);
    EXPECT_EQ(page(*banner), 1);
    advance(0.1);
    EXPECT_EQ(page(*banner), 2);

    banner->pauseTimer();
    advance(1);
    // Without a wait the timer is due at once, so the drain alone turns page 2, the last, to page
    // 0.
    banner->resumeTimer();
    drain();
    EXPECT_EQ(page(*banner), 0) << "resumed at once";
}

TEST_F(QVSwipeTest, ReloadAsksTheDelegateInOrderAndRestartsFromTheFirstDot) {
    auto banner = makeBanner();
    EXPECT_EQ(pages->calls, (std::vector<std::string>{"pageControl", "swipeView", "count", "count"}))
        << "the dots are counted, then the pager asks for its pages";
    drain();
    advance(5);
    ASSERT_EQ(page(*banner), 2);
    ASSERT_EQ(banner->page()->displayedPage(), 2);

    // Emptied so that the next comparison sees the calls of this reload alone.
    pages->calls.clear();
    banner->reloadData();
    EXPECT_EQ(pages->calls, (std::vector<std::string>{"pageControl", "swipeView", "count", "count"}));
    EXPECT_EQ(banner->page()->currentPage(), 0);
    EXPECT_EQ(banner->page()->displayedPage(), 0);
    drain();
    // The reload set the dots to 0 but left the pager on page 2, and the immediate turn wraps it
    // to 0. A pager that had gone back to 0 would be on page 1 here.
    EXPECT_EQ(page(*banner), 0) << "the timer fires at the next turn of the loop";
}

TEST_F(QVSwipeTest, PagerSitsInsideTheInsetsAndTheDotsOnTheBottomEdge) {
    pages->dotsFrame = ui::Rect(0, 10, 320, 30);
    auto banner =
        makeBanner([](QVSwipe& b) { b.setEdgeInsets(ui::EdgeInsets(0, 0, 3.5, 0)); }, ui::Rect(0, 0, 320, 123.5));
    // The bottom inset of 3.5 comes off the banner's height: 123.5 - 3.5 = 120. The dots ignore it
    // and end at the full height: 123.5 - 30 = 93.5.
    EXPECT_EQ(banner->swipe()->frame(), ui::Rect(0, 0, 320, 120));
    EXPECT_EQ(banner->page()->frame(), ui::Rect(0, 93.5, 320, 30))
        << "prepared puts the dots on the bottom edge whatever the delegate and the inset said";

    banner->reloadData();
    EXPECT_EQ(banner->page()->frame(), ui::Rect(0, 10, 320, 30))
        << "a place the delegate gives in a later reload holds";

    auto inset = makeBanner([](QVSwipe& b) { b.setEdgeInsets(ui::EdgeInsets(10, 20, 5, 30)); });
    // The insets are top 10, left 20, bottom 5 and right 30. The pager starts at (20, 10) and
    // measures 320 - 20 - 30 = 270 by 150 - 10 - 5 = 135. Four different values would expose a
    // swapped pair.
    EXPECT_EQ(inset->swipe()->frame(), ui::Rect(20, 10, 270, 135));
}

TEST_F(QVSwipeTest, DotsLookAndTapsOnThemMoveNothing) {
    auto banner = makeBanner([](QVSwipe& b) { b.setAutoScorll(false); });
    auto dots = banner->page();
    EXPECT_TRUE(dots->defersCurrentPageDisplay());
    EXPECT_EQ(dots->pageIndicatorTintColor(), ui::Color::black());
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), ui::Color::white());
    EXPECT_DOUBLE_EQ(dots->indicatorDiameter(), 5);
    EXPECT_DOUBLE_EQ(dots->indicatorMargin(), 5);

    // Right of the dots, where the platform's control would step forward.
    const ui::Point p = dots->convertPointToView(ui::Point(300, 15), nullptr);
    ui::test::tapAt(p);
    EXPECT_EQ(page(*banner), 0);
    EXPECT_EQ(dots->displayedPage(), 0);
}

TEST_F(QVSwipeTest, ATapOnAPageTellsTheDelegateItsIndex) {
    auto banner = makeBanner([](QVSwipe& b) { b.setAutoScorll(false); });
    banner->swipe()->scrollToPage(2, 0);
    // Lays out the pager after the jump, so that the view for page 2 is in place when it is asked
    // for.
    window->layoutIfNeeded();
    auto shown = banner->swipe()->itemViewAtIndex(2);
    ASSERT_NE(shown, nullptr);
    ui::test::tap(shown);
    EXPECT_EQ(pages->selected, std::vector<long>{2});
}

TEST_F(QVSwipeTest, TheTimerHoldsTheBannerWeaklyAndDiesWithIt) {
    std::weak_ptr<QVSwipe> weak;
    std::shared_ptr<foundation::Timer> timer;
    {
        auto banner = makeBanner();
        weak = banner;
        // Kept beyond the block so that the timer can be asked after the banner is gone. Holding
        // the timer must not hold the banner.
        timer = banner->timer();
        // The host holds the banner as a subview. With that reference gone, the local one is the
        // last, and the banner dies at the end of the block.
        banner->removeFromSuperview();
    }
    EXPECT_TRUE(weak.expired()) << "a scheduled timer must not keep its banner alive";
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isValid());
    advance(10);  // nothing fires into a banner that is gone
}

TEST_F(QVSwipeTest, PreparedCleanStopsThePagingForGood) {
    auto banner = makeBanner();
    banner->preparedClean();
    EXPECT_FALSE(banner->timer()->isValid());
    // A resume must not bring a timer back once preparedClean() has ended it. The loop has not run
    // since prepared(), so not even the first turn took place and the page is still 0.
    banner->resumeTimer();
    advance(30);
    EXPECT_EQ(page(*banner), 0);
}

TEST_F(QVSwipeTest, WithoutADelegateTheBannerIsEmpty) {
    auto banner = QVBaseView::viewWithFrame<QVSwipe>(ui::Rect(0, 0, 320, 150));
    banner->prepared();
    host->addSubview(banner);
    EXPECT_EQ(banner->swipe()->numberOfPages(), 0);
    EXPECT_EQ(banner->page()->numberOfPages(), 0);
    // Long enough for two full periods: turns on an empty banner must leave it at page 0.
    advance(12);
    EXPECT_EQ(page(*banner), 0);
}

TEST_F(QVSwipeTest, PageCellsTakeTheirIdentifierFromTheHook) {
    class IntroCell : public QVSwipeCell {
      public:
        std::string cellIdentifier() const override { return "INTRO_CELL"; }
    };
    EXPECT_EQ(QVBaseView::viewWithFrame<QVSwipeCell>(ui::Rect{})->identifier(), "QVSWIPECELLIDENTIFIER");
    // The override must reach identifier(). A virtual call made in the base class constructor
    // would still get the base version, so the hook has to be asked once the object is complete.
    EXPECT_EQ(QVBaseView::view<IntroCell>()->identifier(), "INTRO_CELL");
}

TEST_F(QVSwipeTest, Snapshot) {
    auto banner = makeBanner([](QVSwipe& b) { b.setAutoScorll(false); });
    // A fixed page with auto-scroll off, so the picture does not depend on when it is taken.
    banner->swipe()->scrollToPage(1, 0);
    snapshot("kit-swipe-banner");
}

}  // namespace
