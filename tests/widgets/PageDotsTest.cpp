// The extended page control and the dot activity indicator.

#include <gtest/gtest.h>

#include <vector>

#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "ui/TouchDelivery.h"
#include "widgets/DotActivityIndicatorView.h"
#include "widgets/ExtendedPageControl.h"
#include "tests/widgets/WidgetsFixture.h"

namespace widgetstest {
namespace {

using widgets::DotActivityIndicatorView;
using widgets::ExtendedPageControl;

class PageDotsTest : public WidgetsTest {
  protected:
    // Gives dots 5 wide with gaps of 5 in a control as wide as the window, so window points can be
    // used for taps on it.
    std::shared_ptr<ExtendedPageControl> dots(long pages) {
        auto c = ui::make<ExtendedPageControl>(ui::Rect(0, 0, 320, 30));
        c->setIndicatorMargin(5);
        c->setIndicatorDiameter(5);
        c->setNumberOfPages(pages);
        window->addSubview(c);
        return c;
    }
};

TEST_F(PageDotsTest, DotsAreSpacedAndAligned) {
    auto c = dots(3);
    // Three dots and the two gaps between them: 3 * 5 + 2 * 5 = 25.
    EXPECT_EQ(c->sizeForNumberOfPages(3), ui::Size(25, 5));
    const struct {
        ExtendedPageControl::Alignment alignment;
        double firstX;
    } cases[] = {
        {ExtendedPageControl::Alignment::Center, 147.5},
        {ExtendedPageControl::Alignment::Left, 0},
        {ExtendedPageControl::Alignment::Right, 295},
    };
    // The free width is 320 - 25 = 295: half of it, none or all of it comes before the first dot.
    // The top is (30 - 5) / 2 = 12.5, and the third dot lies two steps of 10 further on.
    for (const auto& k : cases) {
        c->setAlignment(k.alignment);
        EXPECT_EQ(c->rectForPageIndicator(0), ui::Rect(k.firstX, 12.5, 5, 5));
        EXPECT_EQ(c->rectForPageIndicator(2), ui::Rect(k.firstX + 20, 12.5, 5, 5));
    }
}

TEST_F(PageDotsTest, TapsMoveOnePageAndDeferredDisplayWaits) {
    auto c = dots(3);
    int changes = 0;
    c->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });

    // Only the side of the current dot counts, not the distance: far to the right still moves a
    // single page.
    ui::tapAt(*window, {300, 15});  // right of the current dot
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(c->displayedPage(), 1);
    EXPECT_EQ(changes, 1);

    // From here a tap changes the page and sends the event, but the dots keep showing the old page
    // until they are told to update.
    c->setDefersCurrentPageDisplay(true);
    ui::tapAt(*window, {300, 15});
    EXPECT_EQ(c->currentPage(), 2);
    EXPECT_EQ(c->displayedPage(), 1) << "deferred until updateCurrentPageDisplay";
    ui::tapAt(*window, {300, 15});
    // The page was already the last one, so the tap changes nothing and no event is sent.
    EXPECT_EQ(changes, 2) << "no page past the last";
    c->updateCurrentPageDisplay();
    EXPECT_EQ(c->displayedPage(), 2);

    ui::tapAt(*window, {10, 15});  // left of it
    EXPECT_EQ(c->currentPage(), 1);

    c->setCurrentPage(0);
    // Deferral is still on, yet it holds back only taps.
    EXPECT_EQ(c->displayedPage(), 0) << "set in code: shown at once";
    // Past the end, so it is clamped to 2, the last index of three pages.
    c->setCurrentPage(7);
    EXPECT_EQ(c->currentPage(), 2);
}

TEST_F(PageDotsTest, TintColoursAndImagesPaintTheDots) {
    auto c = dots(3);
    c->setBackgroundColor(ui::Color::white());
    c->setPageIndicatorTintColor(ui::Color::black());
    c->setCurrentPageIndicatorTintColor(ui::Color::rgb255(134, 190, 246));
    c->setIndicatorDiameter(10);
    c->setCurrentPage(1);
    ui::Image img = render(*c, "page-control-tints");
    // Captures the picture by reference, so after the second render the same helper reads the new
    // one.
    auto centre = [&](long i) {
        ui::Rect r = c->rectForPageIndicator(i);
        return img.pixelAt(static_cast<int>(r.midX()), static_cast<int>(r.midY()));
    };
    EXPECT_TRUE(near(centre(0), ui::Color::black()));
    EXPECT_TRUE(near(centre(1), ui::Color::rgb255(134, 190, 246)));
    EXPECT_TRUE(near(img.pixelAt(2, 2), ui::Color::white()));

    c->setCurrentPageIndicatorImage(ui::Image::filled({12, 12}, ui::Color::red()));
    img = ui::renderView(*c, 1);
    // Only the current dot has the 12 point image, but all slots take the widest size, so dots
    // don't shift as the page changes.
    EXPECT_EQ(c->rectForPageIndicator(0).width(), 12) << "the image widens every slot";
    EXPECT_TRUE(near(centre(1), ui::Color::red()));
    EXPECT_TRUE(near(centre(2), ui::Color::black()));
}

TEST_F(PageDotsTest, HidesForASinglePageWhenAsked) {
    auto c = dots(1);
    EXPECT_FALSE(c->isHidden());
    c->setHidesForSinglePage(true);
    EXPECT_TRUE(c->isHidden());
    // The rule is applied again whenever the number of pages changes, so the control comes back by
    // itself.
    c->setNumberOfPages(2);
    EXPECT_FALSE(c->isHidden());
}

// --- The dot activity indicator ---

class Colours : public widgets::DotActivityIndicatorDelegate {
  public:
    // The red part grows by 50 with each index, so a dot's colour shows which index it was asked
    // for.
    ui::Color circleBackgroundColorAtIndex(DotActivityIndicatorView&, long index) override {
        asked.push_back(index);
        return ui::Color::rgb255(static_cast<double>(index) * 50, 0, 0);
    }
    std::vector<long> asked;
};

TEST_F(PageDotsTest, DotIndicatorAsksEachDotsColourAndStaggersItsPulse) {
    auto colours = std::make_shared<Colours>();
    auto spinner = ui::make<DotActivityIndicatorView>(ui::Rect(0, 0, 100, 21));
    spinner->setDelegate(colours);
    spinner->setNumberOfCircles(4);
    spinner->setRadius(3);
    spinner->setInternalSpacing(3.5);
    spinner->setDuration(0.6);
    spinner->setDelay(0.1);
    // A radius of 3 makes dots 6 wide: four of them and three gaps of 3.5 give 34.5 by 6.
    EXPECT_EQ(spinner->intrinsicContentSize(), ui::Size(4 * 6 + 3 * 3.5, 6));

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(colours->asked, (std::vector<long>{0, 1, 2, 3}));
    ASSERT_EQ(spinner->circles().size(), 4u);
    // The row is centred: (100 - 34.5) / 2 = 32.75. Each dot starts 6 + 3.5 = 9.5 after the one
    // before, and (21 - 6) / 2 = 7.5 from the top.
    const double x0 = (100 - (4 * 6 + 3 * 3.5)) / 2;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& dot = spinner->circles()[i];
        EXPECT_TRUE(
            ui::nearlyEqual(dot->frame(), ui::Rect(x0 + static_cast<double>(i) * 9.5, 7.5, 6, 6)));
        EXPECT_EQ(dot->backgroundColor(), ui::Color::rgb255(static_cast<double>(i) * 50, 0, 0));
        const ui::LayerAnimation* pulse =
            dot->layer().animationForKey(DotActivityIndicatorView::kAnimationKey);
        ASSERT_TRUE(pulse);
        EXPECT_DOUBLE_EQ(pulse->duration, 0.6);
        // Each dot starts one delay after its neighbour, at 0, 0.1, 0.2 and 0.3, which makes the
        // pulse run along the row.
        EXPECT_DOUBLE_EQ(pulse->beginTime, 0.1 * static_cast<double>(i));
    }
    spinner->startAnimating();  // already running: nothing new
    EXPECT_EQ(colours->asked.size(), 4u);

    // Stopping removes the dots, so the next start builds them again and asks for four more
    // colours.
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->subviews().empty());
    spinner->startAnimating();
    EXPECT_EQ(colours->asked.size(), 8u) << "colours are asked anew at each start";
}

TEST_F(PageDotsTest, RandomDotColoursAreRepeatableFromASeed) {
    // Two generators with the same seed; each pass draws one colour from both, which keeps them in
    // step.
    foundation::Random a(42);
    foundation::Random b(42);
    for (int i = 0; i < 20; ++i) {
        const ui::Color c = DotActivityIndicatorView::randomColor(a);
        EXPECT_EQ(c, DotActivityIndicatorView::randomColor(b));
        EXPECT_DOUBLE_EQ(c.a, 1.0);
        for (double component : {c.r, c.g, c.b}) {
            // A component times 255 must be a whole number, so the colour is one that 8-bit
            // channels hold exactly.
            EXPECT_NEAR(component * 255, std::round(component * 255), 1e-9)
                << "whole steps of 1/255";
        }
    }
}

}  // namespace
}  // namespace widgetstest
