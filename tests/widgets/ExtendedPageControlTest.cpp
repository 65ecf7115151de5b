// The extended page control: its dots, taps and tints.

#include <gtest/gtest.h>

#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/TouchDelivery.h"
#include "widgets/ExtendedPageControl.h"

namespace widgetstest {
namespace {

using widgets::ExtendedPageControl;

// Exercises a page control in four ways: the geometry of its dots, page changes by tap, painted
// colours and hiding itself. The tests build the control through one helper, then compare the
// rectangles it reports, the current and displayed page, or pixels of a rendered image. The
// current page and the displayed page are separate values that can drift apart while display is
// deferred.
class ExtendedPageControlTest : public WidgetsTest {
  protected:
    // The control sits at the window's origin, so window coordinates used for taps are also its
    // own.
    std::shared_ptr<ExtendedPageControl> dots(long pages) {
        auto c = ui::make<ExtendedPageControl>(ui::Rect(0, 0, 320, 30));
        c->setIndicatorMargin(5);
        c->setIndicatorDiameter(5);
        c->setNumberOfPages(pages);
        window->addSubview(c);
        return c;
    }
};

TEST_F(ExtendedPageControlTest, DotsAreSpacedAndAligned) {
    auto c = dots(3);
    // Three dots of 5 and two gaps of 5 make 25. In a 320 by 30 control the row then starts at
    // (320 - 25) / 2 = 147.5 when centred or 320 - 25 = 295 at the right, with its top at (30 - 5)
    // / 2 = 12.5.
    EXPECT_EQ(c->sizeForNumberOfPages(3), ui::Size(25, 5));
    const struct {
        ExtendedPageControl::Alignment alignment;
        double firstX;
    } cases[] = {
        {ExtendedPageControl::Alignment::Center, 147.5},
        {ExtendedPageControl::Alignment::Left, 0},
        {ExtendedPageControl::Alignment::Right, 295},
    };
    for (const auto& k : cases) {
        c->setAlignment(k.alignment);
        EXPECT_EQ(c->rectForPageIndicator(0), ui::Rect(k.firstX, 12.5, 5, 5));
        // Two steps of diameter plus margin: 2 * (5 + 5) = 20.
        EXPECT_EQ(c->rectForPageIndicator(2), ui::Rect(k.firstX + 20, 12.5, 5, 5));
    }
}

TEST_F(ExtendedPageControlTest, TapsMoveOnePageAndDeferredDisplayWaits) {
    auto c = dots(3);
    int changes = 0;
    c->addTarget(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++changes; });

    ui::tapAt(*window, {300, 15});  // right of the current dot
    EXPECT_EQ(c->currentPage(), 1);
    EXPECT_EQ(c->displayedPage(), 1);
    EXPECT_EQ(changes, 1);

    c->setDefersCurrentPageDisplay(true);
    ui::tapAt(*window, {300, 15});
    EXPECT_EQ(c->currentPage(), 2);
    EXPECT_EQ(c->displayedPage(), 1) << "deferred until updateCurrentPageDisplay";
    // Page 2 is the last of three, so this tap changes nothing and sends no event.
    ui::tapAt(*window, {300, 15});
    EXPECT_EQ(changes, 2) << "no page past the last";
    c->updateCurrentPageDisplay();
    EXPECT_EQ(c->displayedPage(), 2);

    ui::tapAt(*window, {10, 15});  // left of it
    EXPECT_EQ(c->currentPage(), 1);

    // Deferral is still on here, but it holds back taps and not this setter.
    c->setCurrentPage(0);
    EXPECT_EQ(c->displayedPage(), 0) << "set in code: shown at once";
    // Pages run from 0 to 2, so 7 is clamped to 2.
    c->setCurrentPage(7);
    EXPECT_EQ(c->currentPage(), 2);
}

TEST_F(ExtendedPageControlTest, TintColoursAndImagesPaintTheDots) {
    auto c = dots(3);
    c->setBackgroundColor(ui::Color::white());
    c->setPageIndicatorTintColor(ui::Color::black());
    c->setCurrentPageIndicatorTintColor(ui::Color::rgb255(134, 190, 246));
    c->setIndicatorDiameter(10);
    c->setCurrentPage(1);
    ui::Image img = render(*c, "page-control-tints");
    // Captures img by reference and asks for the rectangle on each call, so after the second
    // render it samples the new image at the new dot positions.
    auto centre = [&](long i) {
        ui::Rect r = c->rectForPageIndicator(i);
        return img.pixelAt(static_cast<int>(r.midX()), static_cast<int>(r.midY()));
    };
    EXPECT_TRUE(near(centre(0), ui::Color::black()));
    EXPECT_TRUE(near(centre(1), ui::Color::rgb255(134, 190, 246)));
    EXPECT_TRUE(near(img.pixelAt(2, 2), ui::Color::white()));

    c->setCurrentPageIndicatorImage(ui::Image::filled({12, 12}, ui::Color::red()));
    img = ui::renderView(*c, 1);
    // The slot takes the larger of the diameter, 10, and the image width, 12, even for a dot drawn
    // without the image.
    EXPECT_EQ(c->rectForPageIndicator(0).width(), 12) << "the image widens every slot";
    EXPECT_TRUE(near(centre(1), ui::Color::red()));
    EXPECT_TRUE(near(centre(2), ui::Color::black()));
}

TEST_F(ExtendedPageControlTest, HidesForASinglePageWhenAsked) {
    auto c = dots(1);
    EXPECT_FALSE(c->isHidden());
    c->setHidesForSinglePage(true);
    EXPECT_TRUE(c->isHidden());
    // Visibility is worked out again when the page count changes, not just when the option is set.
    c->setNumberOfPages(2);
    EXPECT_FALSE(c->isHidden());
}

}  // namespace
}  // namespace widgetstest
