/*
 * Checks the image helpers that resize, crop, rotate, tint and round bitmaps, using pictures drawn
 * in code instead of image files. A typical test passes a four-colour bitmap through a helper,
 * then reads the size, scale, orientation and single pixels of the result. Where the whole picture
 * matters, its corners are compared with those of a reference image. The screen scale belongs to
 * the shared current device, so tests whose pixels depend on it set it before calling the helper.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ext/UIImageAdditions/UIImage+Alpha.h"
#include "ext/UIImageAdditions/UIImage+Resize.h"
#include "ext/UIImageAdditions/UIImage+RoundedCorner.h"
#include "tests/support/TestFixture.h"
#include "ui/Device.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

namespace {

using ui::ImageOrientation;

const ui::Color kRed = ui::Color::red();
const ui::Color kGreen = ui::Color::green();
const ui::Color kBlue = ui::Color::blue();
const ui::Color kYellow = ui::Color::yellow();

// Alpha counts as well as the colour channels. The slack absorbs interpolation and rounding: with
// 0.05, an opacity of 0.48 passes for 0.5 and one of 0.4 does not.
bool sameColor(const ui::Color& a, const ui::Color& b, double eps = 0.05) {
    return std::fabs(a.r - b.r) <= eps && std::fabs(a.g - b.g) <= eps && std::fabs(a.b - b.b) <= eps &&
           std::fabs(a.a - b.a) <= eps;
}

// A stored bitmap with one colour per quarter: red top-left, green top-right, blue
// bottom-left, yellow bottom-right, so every turn and mirror shows in its corners.
ui::Image quarters(int w, int h) {
    ui::ImageContext ctx(ui::Size(w, h), false, 1);
    auto& c = ctx.context();
    const double hw = w / 2.0, hh = h / 2.0;
    c.setFillColor(kRed);
    c.fillRect(ui::Rect(0, 0, hw, hh));
    c.setFillColor(kGreen);
    c.fillRect(ui::Rect(hw, 0, hw, hh));
    c.setFillColor(kBlue);
    c.fillRect(ui::Rect(0, hh, hw, hh));
    c.setFillColor(kYellow);
    c.fillRect(ui::Rect(hw, hh, hw, hh));
    return ctx.image();
}

// The colours at the four corners (2 pixels in), clockwise from the top-left.
std::vector<ui::Color> corners(const ui::Image& img) {
    // Two pixels in avoids edges softened by scaling. A side needs at least 6 pixels, where the
    // samples are pixels 2 and 3, on either side of the middle.
    const int w = img.pixelWidth(), h = img.pixelHeight();
    return {img.pixelAt(2, 2), img.pixelAt(w - 3, 2), img.pixelAt(w - 3, h - 3), img.pixelAt(2, h - 3)};
}

::testing::AssertionResult sameCorners(const ui::Image& actual, const ui::Image& expected) {
    // Both images are sampled relative to their own size, so a 40 by 30 result can be matched
    // against an 80 by 60 reference. Sizes are not compared here; callers check them separately.
    const auto a = corners(actual), e = corners(expected);
    for (std::size_t i = 0; i < 4; ++i) {
        if (!sameColor(a[i], e[i]))
            return ::testing::AssertionFailure()
                   << "corner " << i << ": " << a[i].description() << " instead of " << e[i].description();
    }
    return ::testing::AssertionSuccess();
}

const std::vector<ImageOrientation> kAllOrientations{ImageOrientation::Up,           ImageOrientation::Down,
                                                     ImageOrientation::Left,         ImageOrientation::Right,
                                                     ImageOrientation::UpMirrored,   ImageOrientation::DownMirrored,
                                                     ImageOrientation::LeftMirrored, ImageOrientation::RightMirrored};

class UIImageResizeTest : public tolvane::test::TolvaneTest {};

TEST_F(UIImageResizeTest, ResizeTurnsEveryOrientationUpright) {
    const ui::Image stored = quarters(80, 60);
    for (ImageOrientation o : kAllOrientations) {
        SCOPED_TRACE(static_cast<int>(o));
        const ui::Image photo = stored.withScaleAndOrientation(1, o);
        // The target is half of the size the oriented photo reports, not half of the stored 80 by
        // 60: a quarter turn asks for 30 by 40.
        const ui::Size upright = photo.size();
        const ui::Image out =
            resizedImage(photo, ui::Size(upright.width / 2, upright.height / 2), ui::InterpolationQuality::High);
        // The turn is now in the pixels themselves; an orientation left on the result would turn
        // it a second time when shown.
        EXPECT_EQ(out.orientation(), ImageOrientation::Up);
        EXPECT_DOUBLE_EQ(out.scale(), 1);
        EXPECT_EQ(out.pixelWidth(), upright.width / 2);
        EXPECT_EQ(out.pixelHeight(), upright.height / 2);
        EXPECT_TRUE(sameCorners(out, photo.upright()));
    }
}

TEST_F(UIImageResizeTest, APortraitPhotoComesOutUprightAtThePixelSizeAsked) {
    const ui::Image photo = quarters(400, 300).withScaleAndOrientation(1, ImageOrientation::Right);
    const ui::Image out = resizedImage(photo, ui::Size(60, 80), ui::InterpolationQuality::Default);
    EXPECT_EQ(out.pixelWidth(), 60);
    EXPECT_EQ(out.pixelHeight(), 80);
    EXPECT_EQ(out.orientation(), ImageOrientation::Up);
    // Turned a quarter clockwise: the stored top-left ends top-right.
    EXPECT_TRUE(sameColor(corners(out)[1], kRed));
    EXPECT_TRUE(sameColor(corners(out)[0], kBlue));

    // Rounding to the nearest whole number would give 60 and 80, so these sizes tell rounding up
    // apart from it.
    const ui::Image odd = resizedImage(photo, ui::Size(60.4, 80.2), ui::InterpolationQuality::Default);
    EXPECT_EQ(odd.pixelWidth(), 61) << "sizes are made integral outwards";
    EXPECT_EQ(odd.pixelHeight(), 81);
}

TEST_F(UIImageResizeTest, ContentModesFitOrFillTheBounds) {
    const ui::Image wide = quarters(400, 200);
    struct Case {
        ui::ContentMode mode;
        ui::Size bounds;
        int w, h;
    };
    // Fit scales by the smaller side ratio, Fill by the larger. For 400 by 200 in 100 by 100 the
    // ratios are 0.25 and 0.5, giving 100 by 50 and 200 by 100; in 50 by 300 they are 0.125 and
    // 1.5, so Fill gives 600 by 300.
    for (const Case c : {Case{ui::ContentMode::ScaleAspectFit, {100, 100}, 100, 50},
                         Case{ui::ContentMode::ScaleAspectFill, {100, 100}, 200, 100},
                         Case{ui::ContentMode::ScaleAspectFit, {800, 800}, 800, 400},
                         Case{ui::ContentMode::ScaleAspectFill, {50, 300}, 600, 300}}) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const auto out = resizedImageWithContentMode(wide, c.mode, c.bounds, ui::InterpolationQuality::High);
        ASSERT_TRUE(out.ok()) << out.error().description();
        EXPECT_EQ(out->pixelWidth(), c.w);
        EXPECT_EQ(out->pixelHeight(), c.h);
    }
    for (ui::ContentMode refused : {ui::ContentMode::ScaleToFill, ui::ContentMode::Redraw, ui::ContentMode::Center}) {
        const auto out = resizedImageWithContentMode(wide, refused, {100, 100}, ui::InterpolationQuality::High);
        ASSERT_FALSE(out.ok());
        EXPECT_EQ(out.error().message, "Unsupported content mode: " + std::to_string(static_cast<int>(refused)));
    }
}

TEST_F(UIImageResizeTest, MaxWidthScalesBothWaysToExactlyThatWidth) {
    const ui::Image wide = quarters(400, 200);
    const ui::Image smaller = resizedImageWithMaxWidth(wide, 100, ui::InterpolationQuality::Medium);
    EXPECT_EQ(smaller.pixelWidth(), 100);
    EXPECT_EQ(smaller.pixelHeight(), 50);
    // The width is a target, not an upper limit: a 400 wide image is enlarged by 2 to reach 800.
    const ui::Image larger = resizedImageWithMaxWidth(wide, 800, ui::InterpolationQuality::Medium);
    EXPECT_EQ(larger.pixelWidth(), 800);
    EXPECT_EQ(larger.pixelHeight(), 400);
}

TEST_F(UIImageResizeTest, ResizeToANewSizeReturnsTheSameImageWhenThereIsNothingToDo) {
    const ui::Image img = quarters(40, 20);
    EXPECT_EQ(resizeImageWithNewSize(img, ui::Size(40, 20)), img);
    EXPECT_TRUE(resizeImageWithNewSize(ui::Image(), ui::Size(40, 20)).isNull());
    const ui::Image stretched = resizeImageWithNewSize(img, ui::Size(10, 40));
    EXPECT_EQ(stretched.pixelWidth(), 10);
    EXPECT_EQ(stretched.pixelHeight(), 40);
    EXPECT_DOUBLE_EQ(stretched.scale(), 1);
    EXPECT_TRUE(sameCorners(stretched, quarters(10, 40)));
}

TEST_F(UIImageResizeTest, AbsurdSizesGiveNoImageInsteadOfAHugeBitmap) {
    const ui::Image img = quarters(40, 20);
    EXPECT_TRUE(resizedImage(img, ui::Size(1e9, 10), ui::InterpolationQuality::Low).isNull());
    EXPECT_TRUE(resizedImage(img, ui::Size(0, 10), ui::InterpolationQuality::Low).isNull());
    // NaN makes comparisons false, so a bare "width <= 0" check would let it through; it has to be
    // refused as well.
    EXPECT_TRUE(resizedImage(img, ui::Size(NAN, 10), ui::InterpolationQuality::Low).isNull());
    EXPECT_TRUE(resizeImageWithNewSize(img, ui::Size(-5, 10)).isNull());
    EXPECT_TRUE(scaledToSize(img, ui::Size(1e7, 1e7)).isNull());
}

TEST_F(UIImageResizeTest, ThumbnailsAreSquareWithCornersRoundedInPoints) {
    const ui::Image photo = quarters(300, 200);
    struct Case {
        double screenScale;
        bool pixelFourInIsClear;  // inside a radius of 10, outside one of 20
    };
    // Ten points are 20 pixels at scale 2 and 10 at scale 1. Pixel (4, 4) has its centre at 4.5:
    // about 21.9 from the centre of a 20-pixel arc, so outside it, but about 7.8 from that of a
    // 10-pixel arc, so inside.
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.screenScale);
        ui::Device::current().setScreenScale(c.screenScale);
        const ui::Image thumb = thumbnailImage(photo, 100, 0, 10, ui::InterpolationQuality::High);
        EXPECT_EQ(thumb.pixelWidth(), 100);
        EXPECT_EQ(thumb.pixelHeight(), 100);
        EXPECT_EQ(thumb.pixelAt(0, 0).a, 0);
        EXPECT_EQ(thumb.pixelAt(4, 4).a < 0.5, c.pixelFourInIsClear);
        // The middle square of the filled image keeps all four colours.
        EXPECT_TRUE(sameColor(thumb.pixelAt(30, 30), kRed));
        // Filled to 100 high, the photo is 150 wide and loses 25 columns on either side, so the
        // colours meet at 75 - 25 = 50. Cropped from the left edge instead, column 70 would still
        // be blue.
        EXPECT_TRUE(sameColor(thumb.pixelAt(70, 70), kYellow));
    }
}

TEST_F(UIImageResizeTest, AThumbnailBorderStaysTransparent) {
    ui::Device::current().setScreenScale(1);
    // The border is added outside the 100: 100 + 2 * 4 = 108. Columns 0 to 3 and 104 to 107 are
    // border, and (6, 6) is already picture.
    const ui::Image thumb = thumbnailImage(quarters(300, 200), 100, 4, 0, ui::InterpolationQuality::High);
    EXPECT_EQ(thumb.pixelWidth(), 108);
    EXPECT_EQ(thumb.pixelHeight(), 108);
    EXPECT_EQ(thumb.pixelAt(2, 50).a, 0);
    EXPECT_EQ(thumb.pixelAt(105, 50).a, 0);
    EXPECT_TRUE(sameColor(thumb.pixelAt(6, 6), kRed));
}

TEST_F(UIImageResizeTest, TintKeepsEveryPixelsOpacity) {
    ui::ImageContext icon(ui::Size(20, 20), false, 1);
    icon.context().setFillColor(ui::Color(0, 0, 0, 0.5));
    icon.context().fillRect(ui::Rect(5, 5, 10, 10));
    icon.context().setFillColor(ui::Color::black());
    icon.context().fillRect(ui::Rect(8, 8, 4, 4));
    const ui::Image tinted = tintedImageUsingColor(icon.image(), kGreen);
    EXPECT_EQ(tinted.pixelAt(1, 1).a, 0) << "the surroundings stay transparent";
    // The tint replaces the black entirely, while the opacity comes from the icon: 1 here and 0.5
    // at (6, 6).
    EXPECT_TRUE(sameColor(tinted.pixelAt(10, 10), kGreen));
    EXPECT_TRUE(sameColor(tinted.pixelAt(6, 6), kGreen.withAlpha(0.5)));
}

TEST_F(UIImageResizeTest, CropWorksOnTheStoredPixels) {
    const ui::Image turned = quarters(80, 60).withScaleAndOrientation(2, ImageOrientation::Right);
    // The rectangle counts stored pixels and exactly covers the green quarter. Read as points at
    // scale 2 it would start at column 80, past the edge; taken from the turned picture it would
    // not be green.
    const ui::Image part = croppedImage(turned, ui::Rect(40, 0, 40, 30));
    EXPECT_EQ(part.pixelWidth(), 40);
    EXPECT_EQ(part.pixelHeight(), 30);
    EXPECT_EQ(part.orientation(), ImageOrientation::Up);
    EXPECT_DOUBLE_EQ(part.scale(), 1);
    EXPECT_TRUE(sameColor(part.pixelAt(20, 15), kGreen)) << "the stored top-right, not the shown one";
}

TEST_F(UIImageResizeTest, RotateRedrawsThePixelsAsIfStoredWithTheOrientation) {
    const ui::Image stored = quarters(80, 60);
    for (ImageOrientation o : kAllOrientations) {
        SCOPED_TRACE(static_cast<int>(o));
        // The reference takes another route to the same picture: the orientation is attached to
        // the bitmap and upright() applies it, while rotate() gets the bare bitmap and the
        // orientation as an argument.
        const ui::Image reference = stored.withScaleAndOrientation(1, o).upright();
        const ui::Image out = rotate(stored, o);
        EXPECT_EQ(out.pixelWidth(), reference.pixelWidth());
        EXPECT_EQ(out.pixelHeight(), reference.pixelHeight());
        EXPECT_TRUE(sameCorners(out, reference));
    }
    for (int unknown : {0, 8, -1, 99}) {
        EXPECT_EQ(rotate(stored, static_cast<ImageOrientation>(unknown)), stored) << unknown;
    }
}

TEST_F(UIImageResizeTest, RoundedCopies) {
    ui::Device::current().setScreenScale(1);
    const ui::Image square = ui::Image::filled(ui::Size(50, 50), kRed);

    const ui::Image rounded = roundedCornerImage(square, 10, 0);
    EXPECT_EQ(rounded.pixelWidth(), 50);
    EXPECT_EQ(rounded.pixelAt(0, 0).a, 0);
    EXPECT_TRUE(sameColor(rounded.pixelAt(25, 25), kRed));

    const ui::Image bordered = roundedCornerImage(square, 0, 5);
    EXPECT_EQ(bordered.pixelAt(2, 25).a, 0) << "the border area stays transparent";
    EXPECT_TRUE(sameColor(bordered.pixelAt(6, 25), kRed));

    // The 50 by 50 picture is larger than the 40 by 30 asked for, so it is cut. That (39, 29) is
    // clear shows the arcs follow the new size, not the picture's.
    const ui::Image clipped = imageWithRadius(square, 10, 40, 30);
    EXPECT_EQ(clipped.pixelWidth(), 40);
    EXPECT_EQ(clipped.pixelHeight(), 30);
    EXPECT_EQ(clipped.pixelAt(0, 0).a, 0);
    EXPECT_EQ(clipped.pixelAt(39, 29).a, 0);
    EXPECT_TRUE(sameColor(clipped.pixelAt(20, 15), kRed));
    EXPECT_TRUE(sameColor(clipped.pixelAt(20, 1), kRed));

    const ui::Image small = ui::Image::filled(ui::Size(10, 10), kBlue);
    // The small picture sits at the top-left. Centred, it would leave (5, 5) empty and cover (20,
    // 15); stretched, it would cover both.
    const ui::Image notScaled = imageWithRadius(small, 2, 40, 30);
    EXPECT_TRUE(sameColor(notScaled.pixelAt(5, 5), kBlue));
    EXPECT_EQ(notScaled.pixelAt(20, 15).a, 0) << "drawn at its natural size, not stretched";
}

TEST_F(UIImageResizeTest, RoundedRectPathsTraceEllipticalCorners) {
    ui::ImageContext ctx(ui::Size(40, 20), false, 1);
    auto& c = ctx.context();
    c.beginPath();
    addRoundedRectToPath(ui::Rect(0, 0, 40, 20), c, 10, 5);
    c.setFillColor(kRed);
    c.fillPath();
    const ui::Image img = ctx.image();
    EXPECT_EQ(img.pixelAt(0, 0).a, 0);
    EXPECT_TRUE(sameColor(img.pixelAt(20, 10), kRed));
    // Pixel (1, 1) has its centre at 1.5. For the 10 by 5 ellipse, (8.5 / 10)^2 + (3.5 / 5)^2 is
    // about 1.21, over 1 and so outside; a circle of 5 would hold it, as 3.5^2 + 3.5^2 = 24.5 is
    // under 25.
    EXPECT_LT(img.pixelAt(1, 1).a, 0.5) << "a corner ten points across, not a circle of five";

    ui::ImageContext plain(ui::Size(40, 20), false, 1);
    plain.context().beginPath();
    addRoundedRectToPath(ui::Rect(0, 0, 40, 20), plain.context(), 0, 5);
    plain.context().setFillColor(kRed);
    plain.context().fillPath();
    EXPECT_TRUE(sameColor(plain.image().pixelAt(0, 0), kRed)) << "a zero radius is the plain rectangle";
}

TEST_F(UIImageResizeTest, ScaledAndNormalisedCopies) {
    ui::Device::current().setScreenScale(2);
    const ui::Image avatar = quarters(300, 200);
    // The size is in points: 64 at screen scale 2 makes 128 pixels, and the proportions are not
    // kept.
    const ui::Image scaled = scaledToSize(avatar, ui::Size(64, 64));
    EXPECT_EQ(scaled.size(), ui::Size(64, 64));
    EXPECT_DOUBLE_EQ(scaled.scale(), 2);
    EXPECT_EQ(scaled.pixelWidth(), 128);
    EXPECT_TRUE(sameCorners(scaled, quarters(128, 128)));

    const ui::Image retina = quarters(80, 60).withScaleAndOrientation(2, ImageOrientation::Up);
    // 80 by 60 pixels at scale 2 measure 40 by 30 points; the copy has just that many pixels, so
    // half the resolution is given up.
    const ui::Image plain = normalize(retina);
    EXPECT_EQ(plain.pixelWidth(), 40) << "the size in points taken as pixels";
    EXPECT_EQ(plain.pixelHeight(), 30);
    EXPECT_DOUBLE_EQ(plain.scale(), 1);
    EXPECT_TRUE(sameCorners(plain, quarters(40, 30)));

    EXPECT_EQ(imageWithAlpha(retina), retina);
    const ui::Image framed = transparentBorderImage(quarters(10, 10), 3);
    EXPECT_EQ(framed.pixelWidth(), 16);
    EXPECT_EQ(framed.pixelAt(1, 8).a, 0);
}

}  // namespace
