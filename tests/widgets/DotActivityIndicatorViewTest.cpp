// The dot activity indicator: the colours it asks for and its staggered pulse.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/widgets/WidgetsFixture.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "widgets/DotActivityIndicatorView.h"

namespace widgetstest {
namespace {

using widgets::DotActivityIndicatorView;

// Checks a row of pulsing dots: where each dot sits, which colour the delegate gives it and when
// its animation begins. The spinner is configured first and then started, and its dots and
// animations are inspected after the start. A second test draws random colours from two equally
// seeded generators and compares them pair by pair.
class DotActivityIndicatorViewTest : public WidgetsTest {};

// Logs each index it is asked for and answers with a different red per index (0, 50, 100, 150 for
// four dots), so a dot given another dot's colour would fail the comparison.
class Colours : public widgets::DotActivityIndicatorDelegate {
  public:
    ui::Color circleBackgroundColorAtIndex(DotActivityIndicatorView&, long index) override {
        asked.push_back(index);
        return ui::Color::rgb255(static_cast<double>(index) * 50, 0, 0);
    }
    std::vector<long> asked;
};

TEST_F(DotActivityIndicatorViewTest, AsksEachDotsColourAndStaggersItsPulse) {
    auto colours = std::make_shared<Colours>();
    auto spinner = ui::make<DotActivityIndicatorView>(ui::Rect(0, 0, 100, 21));
    spinner->setDelegate(colours);
    spinner->setNumberOfCircles(4);
    spinner->setRadius(3);
    spinner->setInternalSpacing(3.5);
    spinner->setDuration(0.6);
    spinner->setDelay(0.1);
    // Four dots of diameter 6 and three gaps of 3.5 give 24 + 10.5 = 34.5 wide and 6 high.
    EXPECT_EQ(spinner->intrinsicContentSize(), ui::Size(4 * 6 + 3 * 3.5, 6));

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(colours->asked, (std::vector<long>{0, 1, 2, 3}));
    // A fatal check, because the loop below indexes four circles.
    ASSERT_EQ(spinner->circles().size(), 4u);
    // The row is centred: (100 - 34.5) / 2 = 32.75. Each next dot starts 6 + 3.5 = 9.5 further
    // right, and the top edge is (21 - 6) / 2 = 7.5.
    const double x0 = (100 - (4 * 6 + 3 * 3.5)) / 2;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& dot = spinner->circles()[i];
        EXPECT_TRUE(ui::nearlyEqual(dot->frame(), ui::Rect(x0 + static_cast<double>(i) * 9.5, 7.5, 6, 6)));
        EXPECT_EQ(dot->backgroundColor(), ui::Color::rgb255(static_cast<double>(i) * 50, 0, 0));
        const ui::LayerAnimation* pulse = dot->layer().animationForKey(DotActivityIndicatorView::kAnimationKey);
        ASSERT_TRUE(pulse);
        EXPECT_DOUBLE_EQ(pulse->duration, 0.6);
        // Each dot starts 0.1 after its neighbour: 0, 0.1, 0.2, 0.3.
        EXPECT_DOUBLE_EQ(pulse->beginTime, 0.1 * static_cast<double>(i));
    }
    spinner->startAnimating();  // already running: nothing new
    EXPECT_EQ(colours->asked.size(), 4u);

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->subviews().empty());
    spinner->startAnimating();
    EXPECT_EQ(colours->asked.size(), 8u) << "colours are asked anew at each start";
}

TEST_F(DotActivityIndicatorViewTest, RandomDotColoursAreRepeatableFromASeed) {
    foundation::Random a(42);
    foundation::Random b(42);
    for (int i = 0; i < 20; ++i) {
        // One draw from each generator per pass keeps the two sequences in step.
        const ui::Color c = DotActivityIndicatorView::randomColor(a);
        EXPECT_EQ(c, DotActivityIndicatorView::randomColor(b));
        EXPECT_DOUBLE_EQ(c.a, 1.0);
        for (double component : {c.r, c.g, c.b}) {
            EXPECT_NEAR(component * 255, std::round(component * 255), 1e-9) << "whole steps of 1/255";
        }
    }
}

}  // namespace
}  // namespace widgetstest
