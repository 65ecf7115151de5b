/*
 * Renders a button at one pixel per point and checks its drawing by sampling single pixels, next
 * to its per-state colours and its title position. Most drawing tests build a button in the
 * fixture's host view, change its state or colours, and then lay it out and draw it alone, so
 * sample coordinates are the button's own and not the window's. Painted samples are compared with
 * a small tolerance, while spots that must stay empty need an alpha of exactly 0. The last test
 * leaves the button out and calls the static rounded-rectangle routine on its own bitmap.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "kit/QVButton.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/Control.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Rendering.h"
#include "ui/test/Driver.h"

namespace {

using ui::ControlState::Disabled;
using ui::ControlState::Highlighted;
using ui::ControlState::Normal;
using ui::ControlState::Selected;

const ui::Color kFace = QVButton::kDefaultFaceColor;
const ui::Color kSide = QVButton::kDefaultSideColor;

// Within a couple of steps of 255 (antialiasing, premultiplication).
::testing::AssertionResult buttonSameColor(const ui::Color& actual, const ui::Color& expected) {
    // Channels run from 0 to 1, so this is about 0.012: a channel drawn as 178 still matches 180,
    // one drawn as 170 does not.
    const double eps = 3.0 / 255.0;
    // Alpha counts like the other channels, so a half-transparent pixel of the right hue fails.
    if (std::fabs(actual.r - expected.r) <= eps && std::fabs(actual.g - expected.g) <= eps &&
        std::fabs(actual.b - expected.b) <= eps && std::fabs(actual.a - expected.a) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.description() << " is not " << expected.description();
}

class QVButtonTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    // The sample points in the tests are worked out from this 44-point height together with the
    // default margin 4 and depth 3; a change to any of them moves the expected rows.
    std::shared_ptr<QVButton> makeButton(ui::Rect frame = ui::Rect(100, 200, 120, 44)) {
        auto button = QVButton::button();
        button->setFrame(frame);
        button->setTitle("附件", Normal);
        host->addSubview(button);
        window->layoutIfNeeded();
        return button;
    }
    // One pixel per point of the button alone.
    static ui::Image pixels(QVButton& button) {
        // Layout has to run before drawing, and the tests that read the title's centre after this
        // call rely on it too.
        button.layoutIfNeeded();
        return ui::renderView(button, 1);
    }
    // Where a plain button of the same frame and title puts its title's centre.
    double plainTitleCenterY(const QVButton& like) {
        // Measuring against a plain button keeps font metrics out of the expected numbers; only
        // the offset from it is fixed. It leaves the host again once its centre has been read.
        auto plain = ui::make<ui::Button>(like.frame());
        plain->setTitle("附件", Normal);
        host->addSubview(plain);
        plain->layoutIfNeeded();
        const double y = plain->titleLabel()->center().y;
        plain->removeFromSuperview();
        return y;
    }
};

TEST_F(QVButtonTest, DefaultsForEveryState) {
    auto button = QVButton::button();
    EXPECT_EQ(button->buttonType(), ui::ButtonType::Custom);
    EXPECT_DOUBLE_EQ(button->radius(), 6);
    EXPECT_DOUBLE_EQ(button->margin(), 4);
    EXPECT_DOUBLE_EQ(button->depth(), 3);
    EXPECT_DOUBLE_EQ(button->borderWidth(), 0);
    for (unsigned s : {Normal, Highlighted, Selected, Disabled}) {
        EXPECT_EQ(button->faceColorForState(s), kFace);
        EXPECT_EQ(button->sideColorForState(s), kSide);
        EXPECT_EQ(button->borderColorForState(s), kSide);
    }
    EXPECT_EQ(button->faceColorForState(Highlighted | Selected), std::nullopt) << "keyed by the exact state";
    EXPECT_EQ(button->titleColorForState(Normal), ui::Color::white());

    // An empty colour clears the entry for this one state; the getter then answers nothing instead
    // of falling back to the normal colour.
    button->setFaceColor(std::nullopt, Highlighted);
    EXPECT_EQ(button->faceColorForState(Highlighted), std::nullopt);
    button->setSelected(true);
    EXPECT_EQ(button->faceColor(), kFace) << "the getter answers for the current state";
}

TEST_F(QVButtonTest, UpTheFaceCoversTheTopAndTheEdgeShowsBelowIt) {
    auto button = makeButton();
    const ui::Image img = pixels(*button);
    // Up, the face takes the height less the margin, 44 - 4 = 40, so rows 0 to 39 are face and 40
    // to 43 are edge.
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 1), kFace));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(8, 20), kFace));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 38), kFace)) << "the face reaches down to 40";
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 41), kSide));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 42), kSide)) << "a 4-point edge strip";
    EXPECT_EQ(img.pixelAt(0, 0).a, 0) << "round corners";
    // The face's middle is at 20 and the button's at 22, hence a title 2 points higher.
    EXPECT_NEAR(button->titleLabel()->center().y, plainTitleCenterY(*button) - 2, 1e-9);
    snapshot(*button, "kit-flat-button-up");
}

TEST_F(QVButtonTest, HeldDownTheFaceSinksOntoTheEdge) {
    auto button = makeButton();
    // The touch stays down until touchUp below, so the pixels, the title and the snapshot all show
    // the pressed look.
    ui::test::touchDown(button);
    ASSERT_TRUE(button->isHighlighted());
    const ui::Image img = pixels(*button);
    // Pressed, the 40-point face moves down by the depth: it runs from 3 to 43 and leaves the rows
    // above it transparent. Its middle is then 23, one below the plain button's 22.
    EXPECT_EQ(img.pixelAt(60, 1).a, 0) << "the face starts at 3";
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 4), kFace));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 41), kFace)) << "and reaches 43";
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 43), kSide)) << "the edge shrinks to 1 point";
    EXPECT_NEAR(button->titleLabel()->center().y, plainTitleCenterY(*button) + 1, 1e-9);
    snapshot(*button, "kit-flat-button-down");
    ui::test::touchUp();

    button->setSelected(true);
    EXPECT_EQ(pixels(*button).pixelAt(60, 1).a, 0) << "selected sinks as well";
    // The combined state has no colours of its own, as the defaults test shows, yet the face is
    // drawn in kFace: drawing falls back to the normal colours where the getter answers nothing.
    button->setHighlighted(true);
    EXPECT_TRUE(buttonSameColor(pixels(*button).pixelAt(60, 1), kFace))
        << "highlighted and selected at once stays up, in the normal colours";
}

TEST_F(QVButtonTest, EachStateDrawsWithItsOwnColours) {
    auto button = makeButton();
    const ui::Color green = ui::Color::rgb255(60, 180, 90);
    const ui::Color dark = ui::Color::rgb255(30, 90, 45);
    button->setFaceColor(green, Disabled);
    button->setSideColor(dark, Disabled);
    // The button is still enabled here, so colours stored for Disabled must not show yet. Column
    // 12 lies left of the centred title, which keeps text out of the sample.
    EXPECT_TRUE(buttonSameColor(pixels(*button).pixelAt(12, 20), kFace)) << "a stored colour shows at the next redraw";
    button->setEnabled(false);
    const ui::Image img = pixels(*button);
    EXPECT_TRUE(buttonSameColor(img.pixelAt(12, 20), green));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 42), dark));
}

TEST_F(QVButtonTest, ABorderRingShowsOnlyWithAColourForTheState) {
    auto button = makeButton();
    button->setBorderWidth(2);
    button->setBorderColor(ui::Color::black());
    // The redraw is requested explicitly, so the check does not depend on the border setters
    // asking for one.
    button->setNeedsDisplay();
    ui::Image img = pixels(*button);
    EXPECT_TRUE(buttonSameColor(img.pixelAt(60, 0), ui::Color::black()));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(0, 20), ui::Color::black()));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(12, 20), kFace));

    // The width stays 2 and only the colour goes, so the face keeps its inset and the rim is left
    // unpainted.
    button->setBorderColor(std::nullopt, Normal);
    button->setNeedsDisplay();
    img = pixels(*button);
    EXPECT_EQ(img.pixelAt(60, 0).a, 0) << "no ring: the inset face leaves the rim empty";
    EXPECT_TRUE(buttonSameColor(img.pixelAt(12, 20), kFace));
}

TEST_F(QVButtonTest, AttachedImagesRideOnTheFace) {
    auto button = makeButton();
    const ui::Color icon = ui::Color::rgb255(250, 200, 0);
    // The frame is given in the full 44-point height: y is 22 - 13 = 9, so the icon runs from 9 to
    // 35 before it is scaled by 40/44.
    button->addAttachImage(ui::Image::filled(ui::Size(26, 26), icon), ui::Rect(10, 44 / 2 - 13, 26, 26));
    EXPECT_EQ(button->attachImages().size(), 1u);
    button->setNeedsDisplay();
    // The face is squeezed into 40 points: the 26-point icon spans about 8.2 to 31.8 up.
    ui::Image img = pixels(*button);
    EXPECT_TRUE(buttonSameColor(img.pixelAt(23, 9), icon));
    EXPECT_TRUE(buttonSameColor(img.pixelAt(23, 33), kFace));

    // The press adds 3 to the scaled span, giving about 11.2 to 34.8: row 9 is now above the icon
    // and row 33 inside it, the reverse of the samples before.
    button->setHighlighted(true);
    img = pixels(*button);
    EXPECT_TRUE(buttonSameColor(img.pixelAt(23, 9), kFace)) << "pressed, the icon moves down with the face";
    EXPECT_TRUE(buttonSameColor(img.pixelAt(23, 33), icon));

    const ui::Color other = ui::Color::rgb255(10, 10, 10);
    // Same frame, different picture: the frame identifies an attachment, so the count stays at 1.
    button->addAttachImage(ui::Image::filled(ui::Size(26, 26), other), ui::Rect(10, 44 / 2 - 13, 26, 26));
    EXPECT_EQ(button->attachImages().size(), 1u) << "the same frame replaces its image";
}

TEST_F(QVButtonTest, TopCornersShrinkWhenTheRectangleIsLowerThanTwoRadii) {
    // Height 10 is less than two radii of 6, so the top corners shrink while the bottom ones keep
    // 6; height 20 has room for both. Pixel (1, 1) has its centre at 1.5: for radius 6 that is
    // about 6.4 from the arc's centre and outside, for radius 3 about 2.1 and inside.
    struct Case {
        double height;
        double radius;
        bool topLeftPixelPainted;
        bool bottomLeftPixelPainted;
    };
    // A pixel one in from the corner is painted for a radius of about 3, not for 6.
    for (const Case c : {Case{10, 6, true, false}, Case{20, 6, false, false}, Case{10, 3, true, true}}) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " radius " << c.radius);
        ui::ImageContext ctx(ui::Size(40, c.height), false, 1);
        ctx.context().setFillColor(ui::Color::black());
        ctx.context().setStrokeColor(ui::Color::black());
        QVButton::drawRoundedRect(ui::Rect(0, 0, 40, c.height), c.radius, ctx.context());
        const ui::Image img = ctx.image();
        EXPECT_EQ(img.pixelAt(1, 1).a > 0.5, c.topLeftPixelPainted);
        // Row height - 2 mirrors row 1 at the top, for example row 8 of 10.
        EXPECT_EQ(img.pixelAt(1, static_cast<int>(c.height) - 2).a > 0.5, c.bottomLeftPixelPainted);
        // Without this an empty drawing would satisfy the cases that expect unpainted corners.
        EXPECT_GT(img.pixelAt(20, static_cast<int>(c.height) / 2).a, 0.99);
    }
}

}  // namespace
