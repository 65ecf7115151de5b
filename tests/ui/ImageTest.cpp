#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/Bundle.h"
#include "foundation/test/BundleAccess.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "tests/ui/CoreUiFixture.h"

using namespace ui;
using uitest::CoreUiTest;
using uitest::near;

namespace {

// 3 x 2 pixels: red green blue / white black transparent.
Image sample() {
    ImageContext ctx({3, 2}, false, 1);
    GraphicsContext& g = ctx.context();
    const Color colors[6] = {Color::red(), Color::green(), Color::blue(), Color::white(), Color::black(), Color::clear()};
    for (int i = 0; i < 6; ++i) {
        g.setFillColor(colors[i]);
        g.fillRect({double(i % 3), double(i / 3), 1, 1});
    }
    return ctx.image();
}

}  // namespace

class ImageTest : public CoreUiTest {};

TEST_F(ImageTest, PngRoundTripKeepsPixelsAndAlpha) {
    Image img = sample();
    auto png = img.pngData();
    ASSERT_FALSE(png.empty());
    Image back = Image::fromData(png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixelWidth(), 3);
    EXPECT_EQ(back.pixelHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_TRUE(near(back.pixelAt(x, y), img.pixelAt(x, y))) << x << "," << y;
    EXPECT_TRUE(back.hasAlpha());
    // Half-transparent colour survives premultiplication both ways.
    Image half = Image::filled({1, 1}, Color(1, 0, 0, 0.5));
    EXPECT_TRUE(near(Image::fromData(half.pngData()).pixelAt(0, 0), Color(1, 0, 0, 0.5)));
}

TEST_F(ImageTest, JpegEncodesAtAQuality) {
    ImageContext ctx({64, 64}, false, 1);
    ctx.context().drawLinearGradient({{Color::red(), Color::blue()}, {}}, {0, 0}, {64, 64},
                                     GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    Image img = ctx.image();
    auto low = img.jpegData(0.1), high = img.jpegData(1.0);
    ASSERT_FALSE(low.empty());
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(high[0], 0xff);
    EXPECT_EQ(high[1], 0xd8);
    Image back = Image::fromData(high);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.size(), (Size{64, 64}));
    EXPECT_FALSE(back.hasAlpha());
    EXPECT_TRUE(near(back.pixelAt(1, 1), img.pixelAt(1, 1), 0.05));
    EXPECT_TRUE(near(back.pixelAt(62, 62), img.pixelAt(62, 62), 0.05));
}

TEST_F(ImageTest, HostileBytesGiveANullImage) {
    EXPECT_FALSE(Image::fromData({}));
    EXPECT_FALSE(Image::fromData({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0}));
    EXPECT_FALSE(Image::fromData({0xff, 0xd8, 0xff, 0xe0, 1, 2, 3, 4, 5, 6}));
    auto jpeg = sample().jpegData(0.8);
    jpeg.resize(jpeg.size() / 2);
    Image truncated = Image::fromData(jpeg);  // either nothing or a partial picture, never a crash
    (void)truncated;
    auto garbled = Image::filled({32, 32}, Color::red()).jpegData(0.9);
    for (std::size_t i = garbled.size() / 3; i < garbled.size() - 2; i += 7) garbled[i] = static_cast<std::uint8_t>(i * 31);
    (void)Image::fromData(garbled);
    EXPECT_FALSE(Image::fromFile("/nonexistent/file.png"));
    Image none;
    EXPECT_EQ(none.size(), (Size{0, 0}));
    EXPECT_TRUE(none.pngData().empty());
    EXPECT_FALSE(none.resized({10, 10}));
}

TEST_F(ImageTest, OrientationsDrawUpright) {
    Image img = sample();  // stored 3 x 2, red at the top left
    struct Case {
        ImageOrientation o;
        Size size;
        Point red;  // where the red pixel lands upright
    } cases[] = {
        {ImageOrientation::Up, {3, 2}, {0, 0}},
        {ImageOrientation::Down, {3, 2}, {2, 1}},
        {ImageOrientation::Right, {2, 3}, {1, 0}},  // turned a quarter clockwise
        {ImageOrientation::Left, {2, 3}, {0, 2}},
        {ImageOrientation::UpMirrored, {3, 2}, {2, 0}},
        {ImageOrientation::DownMirrored, {3, 2}, {0, 1}},
        {ImageOrientation::LeftMirrored, {2, 3}, {0, 0}},
        {ImageOrientation::RightMirrored, {2, 3}, {1, 2}},
    };
    for (const auto& c : cases) {
        Image o = img.withScaleAndOrientation(1, c.o);
        EXPECT_EQ(o.size(), c.size) << static_cast<int>(c.o);
        Image up = o.upright();
        EXPECT_EQ(up.orientation(), ImageOrientation::Up);
        EXPECT_TRUE(near(up.pixelAt(int(c.red.x), int(c.red.y)), Color::red())) << static_cast<int>(c.o);
        // Encoding and resizing work on the upright picture too.
        Image decoded = Image::fromData(o.pngData());
        EXPECT_TRUE(near(decoded.pixelAt(int(c.red.x), int(c.red.y)), Color::red())) << static_cast<int>(c.o);
    }
    // An upright resize of a "right" photo.
    Image photo = Image::filled({40, 20}, Color::blue()).withScaleAndOrientation(2, ImageOrientation::Right);
    EXPECT_EQ(photo.size(), (Size{10, 20}));
    Image small = photo.resized({5, 10}, 1);
    EXPECT_EQ(small.pixelWidth(), 5);
    EXPECT_EQ(small.pixelHeight(), 10);
    EXPECT_TRUE(near(small.pixelAt(2, 5), Color::blue()));
}

TEST_F(ImageTest, ResizeAndCrop) {
    ImageContext ctx({20, 10}, false, 1);
    ctx.context().setFillColor(Color::red());
    ctx.context().fillRect({0, 0, 10, 10});
    ctx.context().setFillColor(Color::blue());
    ctx.context().fillRect({10, 0, 10, 10});
    Image img = ctx.image();

    Image half = img.resized({10, 5}, 2);
    EXPECT_EQ(half.size(), (Size{10, 5}));
    EXPECT_EQ(half.pixelWidth(), 20);
    EXPECT_EQ(half.scale(), 2);
    EXPECT_TRUE(near(half.pixelAt(2, 5), Color::red()));
    EXPECT_TRUE(near(half.pixelAt(17, 5), Color::blue()));

    Image right = img.cropped({10, 0, 10, 10});
    EXPECT_EQ(right.size(), (Size{10, 10}));
    EXPECT_TRUE(near(right.pixelAt(0, 0), Color::blue()));
    Image clipped = img.cropped({15, 5, 100, 100});
    EXPECT_EQ(clipped.size(), (Size{5, 5}));
    EXPECT_FALSE(img.cropped({30, 30, 5, 5}));
    // Cap insets are kept as values.
    Image capped = img.resizable({1, 2, 3, 4}, ImageResizingMode::Stretch);
    EXPECT_TRUE(capped.isResizable());
    EXPECT_EQ(capped.capInsets(), (EdgeInsets{1, 2, 3, 4}));
    EXPECT_FALSE(capped == img);
    EXPECT_TRUE(img == img);
    EXPECT_EQ(img.stretchable(5, 0).capInsets(), (EdgeInsets{0, 5, 0, 14}));
}

TEST_F(ImageTest, BundleImagesByNameWithScaleFromTheFileName) {
    auto root = tempDir() / "bundle";
    std::filesystem::create_directories(root / "images");
    ASSERT_TRUE(Image::filled({30, 20}, Color::red()).writePng((root / "images" / "icon_back@2x.png").string()));
    ASSERT_TRUE(Image::filled({7, 7}, Color::blue()).writePng((root / "images" / "dot.png").string()));
    foundation::test::BundleAccess::setRoot(root);
    Image back = Image::named("icon_back");
    ASSERT_TRUE(back);
    EXPECT_EQ(back.scale(), 2);
    EXPECT_EQ(back.size(), (Size{15, 10}));
    EXPECT_EQ(Image::named("icon_back.png").size(), (Size{15, 10}));
    EXPECT_EQ(Image::named("dot").size(), (Size{7, 7}));
    EXPECT_FALSE(Image::named("missing"));
    EXPECT_FALSE(Image::named("../bundle/images/dot.png"));
    foundation::test::BundleAccess::setRoot({});
}
