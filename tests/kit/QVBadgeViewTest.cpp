/*
 * Checks the badge by its settings and by the pixels it draws. A test builds a badge, sets its
 * options, gives it a value and lets the queued work run, and only then renders it, because a
 * value is applied on a later turn. pillFor repeats the arithmetic of the drawing, so pixel tests
 * can find the pill's edges and middle for whatever size the font gives. Many cases switch shadow
 * and shine off first, since both alter the colours being looked for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "ext/NSString+QVBadgeNSString.h"
#include "kit/QVBadgeView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Image.h"
#include "ui/Rendering.h"

namespace {

// The limits leave room for rounding only, so pixels blended at an edge or lightened by the shine
// do not pass.
bool isRed(const ui::Color& c) { return c.a > 0.98 && c.r > 0.97 && c.g < 0.03 && c.b < 0.03; }
// Looser than isRed, since antialiased pixels of a thin outline or a small glyph are seldom pure
// white.
bool isWhitish(const ui::Color& c) { return c.a > 0.9 && c.r > 0.9 && c.g > 0.9 && c.b > 0.9; }

class QVBadgeViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // pillFor works from these bounds, so it holds only for badges that keep this size. The tab
    // bar case changes the frame and does without it.
    static constexpr double W = 60;
    static constexpr double H = 40;

    // Options are applied before the badge joins its host, and the value is left for the test to
    // set.
    std::shared_ptr<QVBadgeView> makeBadge(const std::function<void(QVBadgeView&)>& configure = {}) {
        auto badge = ui::make<QVBadgeView>(ui::Rect(100, 100, W, H));
        if (configure) configure(*badge);
        host->addSubview(badge);
        return badge;
    }
    // Takes a value all the way to a picture: setValue queues it, drain applies it, and the scale
    // of 1 makes a pixel equal a point, so pillFor's numbers serve as pixel positions.
    static ui::Image show(QVBadgeView& badge, std::optional<std::string> value) {
        badge.setValue(std::move(value));
        drain();
        return ui::renderView(badge, 1);
    }

    // Where the pill of a value lands in a centred badge (the drawing's own arithmetic).
    struct Pill {
        // x and y are the top left corner, R is the radius of the round ends, and length is the
        // width of the path without the allowance for the stroke.
        double x, y, R, length;
    };
    static Pill pillFor(const std::string& value, const QVBadgeView& badge, int style = 1) {
        const ui::Size text = textSizeWithFont(value, badge.font(), ui::Size(W, H));
        const ui::Rect box = QVBadgeView::newBadgePathForTextSize(text).boundingBox();
        // Half the stroke, rounded up, is added once to each dimension. With a stroke of 2 and a
        // path of 20 by 20, bw and bh are 21, so a centred pill gets x = round(19.5) = 20 and y =
        // round(9.5) = 10.
        const double grow = std::ceil(badge.strokeWidth() / 2);
        const double bw = std::ceil(box.width()) + grow;
        const double bh = std::ceil(box.height()) + grow;
        const double x = style == 0 ? 0 : style == 2 ? W - bw : std::round((W - bw) / 2);
        return {x, std::round((H - bh) / 2), std::ceil(text.height / 2), box.width()};
    }
};

TEST_F(QVBadgeViewTest, Defaults) {
    auto badge = makeBadge();
    EXPECT_FALSE(badge->isOpaque());
    EXPECT_EQ(badge->backgroundColor(), ui::Color::clear());
    EXPECT_EQ(badge->style(), 1);
    EXPECT_TRUE(badge->shadow());
    EXPECT_EQ(badge->shadowOffset(), ui::Size(0, 3));
    EXPECT_EQ(badge->shadowColor(), ui::Color(0, 0, 0, 0.5));
    EXPECT_TRUE(badge->shine());
    EXPECT_EQ(badge->font(), ui::Font::boldSystemFont(16));
    EXPECT_EQ(badge->fillColor(), ui::Color::red());
    EXPECT_EQ(badge->strokeColor(), ui::Color::white());
    EXPECT_DOUBLE_EQ(badge->strokeWidth(), 2);
    EXPECT_EQ(badge->textColor(), ui::Color::white());
    EXPECT_FALSE(badge->hideWhenEmpty());
    EXPECT_EQ(badge->value(), std::nullopt);
}

TEST_F(QVBadgeViewTest, TheValueIsAppliedTrimmedOnALaterTurnInCallOrder) {
    auto badge = makeBadge();
    badge->setValue("  12\n");
    EXPECT_EQ(badge->value(), std::nullopt) << "still the previous value";
    drain();
    EXPECT_EQ(badge->value(), std::optional<std::string>("12"));

    // The thread holds its own copy of the pointer, and the join comes before drain, so both
    // values are queued by then. If call order were lost, 3 could be the one that remains.
    std::thread other([badge] {
        badge->setValue("3");
        badge->setValue("4");
    });
    other.join();
    drain();
    EXPECT_EQ(badge->value(), std::optional<std::string>("4"));
}

TEST_F(QVBadgeViewTest, WhichValuesHideTheBadge) {
    struct Case {
        std::optional<std::string> value;
        bool hiddenWhenAsked;
    };
    // The table fits a rule on the trimmed text: a single character hides the badge unless it is a
    // non-zero digit, and longer text shows it. So 05 stays visible, and so does the emoji, which
    // takes two UTF-16 units where 新 takes one.
    const Case cases[] = {
        {"", true},           {"   ", true}, {"a", true},   {"0", true},   {"新", true},
        {std::nullopt, true}, {"7", false},  {"12", false}, {"05", false}, {"😀", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.value_or("(nil)"));
        auto asked = makeBadge([](QVBadgeView& b) { b.setHideWhenEmpty(true); });
        auto plain = makeBadge();
        // Hidden beforehand, so the check below proves that setting a value brings the badge back.
        plain->setHidden(true);
        asked->setValue(c.value);
        plain->setValue(c.value);
        drain();
        EXPECT_EQ(asked->isHidden(), c.hiddenWhenAsked);
        EXPECT_FALSE(plain->isHidden()) << "without hideWhenEmpty every value shows the badge";
        asked->removeFromSuperview();
        plain->removeFromSuperview();
    }
}

TEST_F(QVBadgeViewTest, ASingleDigitGivesACircleCentredInTheBounds) {
    auto badge = makeBadge([](QVBadgeView& b) {
        b.setShadow(false);
        b.setShine(false);
    });
    const ui::Image img = show(*badge, "0");
    const Pill p = pillFor("0", *badge);
    // The pixel offsets of 3 used below need a pill with some room inside.
    ASSERT_GT(p.R, 5);
    EXPECT_DOUBLE_EQ(p.length, 2 * p.R) << "a text at most half as wide as high gives a circle";
    const int cx = static_cast<int>(p.x + p.R);
    const int cy = static_cast<int>(p.y + p.R);
    // A value of 0 draws no digit, so the fill is visible even at the centre.
    EXPECT_TRUE(isRed(img.pixelAt(cx, cy)));
    EXPECT_TRUE(isRed(img.pixelAt(cx - static_cast<int>(p.R) + 3, cy)));
    EXPECT_TRUE(isWhitish(img.pixelAt(cx, static_cast<int>(p.y)))) << "outlined in white";
    // With a radius of 10 this pixel's middle is 8.5 away from the centre on both axes, about 12
    // in a straight line, so it lies outside the circle and its outline.
    EXPECT_EQ(img.pixelAt(static_cast<int>(p.x) + 1, static_cast<int>(p.y) + 1).a, 0) << "round, not square";
    EXPECT_EQ(img.pixelAt(2, cy).a, 0);
}

TEST_F(QVBadgeViewTest, AThreeDigitCountGivesALongerPill) {
    auto badge = makeBadge([](QVBadgeView& b) {
        b.setShadow(false);
        b.setShine(false);
    });
    const ui::Size text = textSizeWithFont("128", badge->font(), ui::Size(W, H));
    const ui::Rect box = QVBadgeView::newBadgePathForTextSize(text).boundingBox();
    // The pill is longer than high by the amount the text exceeds half its height. A text 27 wide
    // and 20 high gives 27 - 10 = 17, and one 10 wide gives 0, the circle.
    EXPECT_NEAR(box.width() - box.height(), text.width - text.height / 2, 1e-9);

    const ui::Image img = show(*badge, "128");
    const Pill p = pillFor("128", *badge);
    const int cy = static_cast<int>(p.y + p.R);
    EXPECT_TRUE(isRed(img.pixelAt(static_cast<int>(p.x) + 3, cy)));
    // Fill three pixels inside the right end and nothing three pixels beyond it pin the length
    // down to a few pixels.
    EXPECT_TRUE(isRed(img.pixelAt(static_cast<int>(p.x + p.length) - 3, cy)));
    EXPECT_EQ(img.pixelAt(static_cast<int>(p.x + p.length) + 3, cy).a, 0);
    snapshot(*badge, "kit-badge-128");
}

TEST_F(QVBadgeViewTest, TheTextIsDrawnUnlessTheValueBeginsWithZero) {
    // Counts white pixels well inside the pill. Shadow and shine are off, so a glyph is all that
    // can turn the red fill white.
    auto whitePixelsInside = [&](const std::string& value) {
        auto badge = makeBadge([](QVBadgeView& b) {
            b.setShadow(false);
            b.setShine(false);
        });
        const ui::Image img = show(*badge, value);
        const Pill p = pillFor(value, *badge);
        int white = 0;
        // The margin of 4 on each side keeps the white outline out of the count.
        for (int y = static_cast<int>(p.y) + 4; y < static_cast<int>(p.y + 2 * p.R) - 4; ++y)
            for (int x = static_cast<int>(p.x) + 4; x < static_cast<int>(p.x + p.length) - 4; ++x)
                if (isWhitish(img.pixelAt(x, y))) ++white;
        badge->removeFromSuperview();
        return white;
    };
    EXPECT_GT(whitePixelsInside("5"), 5);
    EXPECT_GT(whitePixelsInside("99"), 5);
    EXPECT_EQ(whitePixelsInside("0"), 0) << "a plain dot";
    EXPECT_EQ(whitePixelsInside("05"), 0) << "a pill of two digits, no text";
}

TEST_F(QVBadgeViewTest, ShadowAndShine) {
    auto plain = makeBadge([](QVBadgeView& b) {
        b.setShadow(false);
        b.setShine(false);
    });
    auto dressed = makeBadge();
    const ui::Image flat = show(*plain, "0");
    // The value 0 leaves the column through the centre free of a digit, so differences between the
    // two pictures come from shadow and shine alone.
    const ui::Image rich = show(*dressed, "0");
    const Pill p = pillFor("0", *dressed);
    const int cx = static_cast<int>(p.x + p.R);
    // Three pixels under the pill is past the outline but within reach of a shadow that is offset
    // downwards by 3.
    const int below = static_cast<int>(p.y + 2 * p.R) + 3;
    EXPECT_EQ(flat.pixelAt(cx, below).a, 0);
    EXPECT_GT(rich.pixelAt(cx, below).a, 0.05) << "the shadow falls below the pill";
    EXPECT_LT(rich.pixelAt(cx, below).r, 0.3) << "a dark shadow";

    // Four pixels down is below the white outline and still in the part that the shine covers.
    const int upper = static_cast<int>(p.y) + 4;
    EXPECT_TRUE(isRed(flat.pixelAt(cx, upper)));
    EXPECT_GT(rich.pixelAt(cx, upper).g, 0.3) << "the shine lightens the upper part";
    EXPECT_TRUE(isRed(rich.pixelAt(cx, static_cast<int>(p.y + 2 * p.R) - 4))) << "not the lower part";
    snapshot(*dressed, "kit-badge-dot");
}

TEST_F(QVBadgeViewTest, StylesPlaceThePillAtAnEdge) {
    for (int style : {0, 2}) {
        SCOPED_TRACE(style);
        auto badge = makeBadge([&](QVBadgeView& b) {
            b.setShadow(false);
            b.setShine(false);
            b.setStyle(style);
        });
        const ui::Image img = show(*badge, "7");
        const Pill p = pillFor("7", *badge, style);
        const int cy = static_cast<int>(p.y + p.R);
        // Style 0 should fill x = 2 and leave x = 57 empty, and style 2 the reverse. One digit is
        // far too narrow to reach both.
        const int nearEdge = style == 0 ? 2 : static_cast<int>(W) - 3;
        const int farEdge = style == 0 ? static_cast<int>(W) - 3 : 2;
        EXPECT_GT(img.pixelAt(nearEdge, cy).a, 0.9);
        EXPECT_EQ(img.pixelAt(farEdge, cy).a, 0);
        badge->removeFromSuperview();
    }
}

TEST_F(QVBadgeViewTest, AnEmptyValueDrawsAPointThatShowsOnlyThroughStrokeOrShadow) {
    auto badge = makeBadge([](QVBadgeView& b) {
        // Shadow and stroke are on by default, so both have to go. The shine stays on and adds
        // nothing to an empty pill.
        b.setShadow(false);
        b.setStrokeWidth(0);
    });
    const ui::Image img = show(*badge, "");
    // The view is still visible, so the blank picture below comes from the drawing and not from
    // hiding.
    EXPECT_FALSE(badge->isHidden());
    for (int y = 0; y < img.pixelHeight(); ++y)
        for (int x = 0; x < img.pixelWidth(); ++x) ASSERT_EQ(img.pixelAt(x, y).a, 0) << x << "," << y;
}

TEST_F(QVBadgeViewTest, SettersOnlyStoreTheNextValueRedraws) {
    auto badge = makeBadge();
    show(*badge, "3");
    // Taken after the first value has been applied, so only later requests count.
    const int requests = badge->displayRequestCount();
    badge->setFillColor(ui::Color::blue());
    badge->setStyle(0);
    EXPECT_EQ(badge->displayRequestCount(), requests);
    // Even an unchanged value asks for a redraw, which is how changed settings reach the screen.
    badge->setValue("3");
    drain();
    EXPECT_GT(badge->displayRequestCount(), requests);
}

TEST_F(QVBadgeViewTest, TheTabBarBadge) {
    // As the root screen configures it over the tab of the user's own page.
    auto badge = makeBadge([](QVBadgeView& b) {
        // Replaces the frame from makeBadge. With a height of 20, the pixel at (2, 10) checked at
        // the end lies halfway down, just inside the left edge where style 0 puts the pill.
        b.setFrame(ui::Rect(100, 100, 40, 20));
        b.setStrokeColor(ui::Color::clear());
        b.setStrokeWidth(0);
        b.setShadow(false);
        b.setShine(false);
        b.setFont(ui::Font::boldSystemFont(10));
        b.setStyle(0);
    });
    host->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    badge->setValue("8");
    drain();
    snapshot("kit-badge-tabbar");
    EXPECT_TRUE(isRed(ui::renderView(*badge, 1).pixelAt(2, 10)));
}

}  // namespace
