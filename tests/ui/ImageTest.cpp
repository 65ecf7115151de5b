#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/Bundle.h"
#include "foundation/test/BundleAccess.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/Device.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

// Present in the sanitizer build only.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));

using namespace ui;
using uitest::CoreUiTest;
using uitest::near;

namespace {

// 3 x 2 pixels: red green blue / white black transparent.
Image sample() {
    ImageContext ctx({3, 2}, false, 1);
    GraphicsContext& g = ctx.context();
    const Color colors[6] = {Color::red(),   Color::green(), Color::blue(),
                             Color::white(), Color::black(), Color::clear()};
    for (int i = 0; i < 6; ++i) {
        g.setFillColor(colors[i]);
        g.fillRect({double(i % 3), double(i / 3), 1, 1});
    }
    return ctx.image();
}

// An 8 x 8 grey progressive JPEG of two scans (157 bytes), as libjpeg writes it.
const Image::Bytes kSmallProgressiveJpeg = {
    0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x08, 0x06, 0x06, 0x07, 0x06, 0x05, 0x08, 0x07, 0x07, 0x07, 0x09,
    0x09, 0x08, 0x0a, 0x0c, 0x14, 0x0d, 0x0c, 0x0b, 0x0b, 0x0c, 0x19, 0x12, 0x13, 0x0f, 0x14, 0x1d, 0x1a, 0x1f,
    0x1e, 0x1d, 0x1a, 0x1c, 0x1c, 0x20, 0x24, 0x2e, 0x27, 0x20, 0x22, 0x2c, 0x23, 0x1c, 0x1c, 0x28, 0x37, 0x29,
    0x2c, 0x30, 0x31, 0x34, 0x34, 0x34, 0x1f, 0x27, 0x39, 0x3d, 0x38, 0x32, 0x3c, 0x2e, 0x33, 0x34, 0x32, 0xff,
    0xc2, 0x00, 0x0b, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x14, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0xff, 0xda,
    0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x3f, 0xff, 0xc4, 0x00, 0x17, 0x10, 0x00, 0x03, 0x01, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x44, 0x81, 0xff, 0xda,
    0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3f, 0x00, 0x4f, 0x4f, 0x87, 0xff, 0xd9,
};
constexpr std::size_t kFrameHeader = 71;  // the SOF2 marker

// An 8 x 8 JPEG of four inks, as a print shop's software writes it (Adobe's marker, inks
// stored inverted): all of it the ink mix of rgb(220, 30, 40).
const Image::Bytes kSmallCmykJpeg = {
    0xff, 0xd8, 0xff, 0xee, 0x00, 0x0e, 0x41, 0x64, 0x6f, 0x62, 0x65, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x02, 0xff,
    0xdb, 0x00, 0x43, 0x00, 0x02, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x02, 0x02,
    0x04, 0x03, 0x02, 0x02, 0x02, 0x02, 0x05, 0x04, 0x04, 0x03, 0x04, 0x06, 0x05, 0x06, 0x06, 0x06, 0x05, 0x06, 0x06,
    0x06, 0x07, 0x09, 0x08, 0x06, 0x07, 0x09, 0x07, 0x06, 0x06, 0x08, 0x0b, 0x08, 0x09, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x06, 0x08, 0x0b, 0x0c, 0x0b, 0x0a, 0x0c, 0x09, 0x0a, 0x0a, 0x0a, 0xff, 0xdb, 0x00, 0x43, 0x01, 0x02, 0x02, 0x02,
    0x02, 0x02, 0x02, 0x05, 0x03, 0x03, 0x05, 0x0a, 0x07, 0x06, 0x07, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a, 0x0a,
    0x0a, 0x0a, 0x0a, 0x0a, 0xff, 0xc0, 0x00, 0x14, 0x08, 0x00, 0x08, 0x00, 0x08, 0x04, 0x01, 0x11, 0x00, 0x02, 0x11,
    0x01, 0x03, 0x11, 0x01, 0x04, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x09, 0xff, 0xc4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xff, 0xc4, 0x00, 0x15, 0x01,
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x08, 0x09, 0xff,
    0xc4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0xff, 0xda, 0x00, 0x0e, 0x04, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x04, 0x00, 0x00, 0x3f, 0x00, 0x64,
    0x20, 0x11, 0x2d, 0x5c, 0x1f, 0xff, 0xd9,
};

// Counts what the process allocates while a meter runs. The sanitizer's allocator reports
// every allocation to hooks; without it `available()` is false and the meter sees nothing.
// Past a ceiling it stops the process at once: a decoder that claims gigabytes would
// otherwise grind through them before the test could say anything.

class AllocationMeter {
  public:
    explicit AllocationMeter(std::size_t ceiling) {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks &&
                                      __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        available_ = installed;
        ceiling_ = ceiling;
        bytes_ = 0;
        running_ = true;
    }
    ~AllocationMeter() { running_ = false; }
    AllocationMeter(const AllocationMeter&) = delete;
    AllocationMeter& operator=(const AllocationMeter&) = delete;

    bool available() const { return available_; }
    std::size_t bytes() const { return bytes_; }

  private:
    static void onMalloc(const volatile void*, std::size_t n) {
        if (!running_) return;
        if ((bytes_ += n) > ceiling_) {
            running_ = false;
            std::fprintf(stderr, "allocation meter: %zu bytes allocated, past the ceiling of %zu\n", bytes_.load(),
                         ceiling_.load());
            std::abort();
        }
    }
    static void onFree(const volatile void*) {}

    bool available_ = false;
    static inline std::atomic<bool> running_{false};
    static inline std::atomic<std::size_t> bytes_{0};
    static inline std::atomic<std::size_t> ceiling_{0};
};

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
    ctx.context().drawLinearGradient(
        {{Color::red(), Color::blue()}, {}}, {0, 0}, {64, 64},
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
    for (std::size_t i = garbled.size() / 3; i < garbled.size() - 2; i += 7)
        garbled[i] = static_cast<std::uint8_t>(i * 31);
    (void)Image::fromData(garbled);
    EXPECT_FALSE(Image::fromFile("/nonexistent/file.png"));
    Image none;
    EXPECT_EQ(none.size(), (Size{0, 0}));
    EXPECT_TRUE(none.pngData().empty());
    EXPECT_FALSE(none.resized({10, 10}));
}

TEST_F(ImageTest, AJpegDeclaringAHugeFrameIsRefusedFromItsHeader) {
    Image small = Image::fromData(kSmallProgressiveJpeg);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.size(), (Size{8, 8}));

    // The same bytes declaring 65456 x 65279 pixels: a few bytes from a server must not
    // make the decoder claim gigabytes for the frame before it refuses.
    Image::Bytes huge = kSmallProgressiveJpeg;
    ASSERT_EQ(huge[kFrameHeader], 0xff);
    ASSERT_EQ(huge[kFrameHeader + 1], 0xc2);
    huge[kFrameHeader + 5] = 0xfe;  // height 65279
    huge[kFrameHeader + 6] = 0xff;
    huge[kFrameHeader + 7] = 0xff;  // width 65456
    huge[kFrameHeader + 8] = 0xb0;
    AllocationMeter meter(64 << 20);
    EXPECT_FALSE(Image::fromData(huge));
    if (meter.available()) {
        EXPECT_LT(meter.bytes(), 1u << 20);
    }
}

// A progressive JPEG from the network keeps every coefficient until its last scan, however
// small its view: a few hundred bytes declaring a phone photo's frame would hold tens of MB
// of them for an avatar. Past what a remote decode may take it is refused from its header,
// before any of it is claimed; within it, decoded to the avatar's size.
TEST_F(ImageTest, ARemoteProgressiveJpegWhoseCoefficientsPassTheBudgetIsRefusedFromItsHeader) {
    struct Case {
        int width, height;
        bool refused;
    };
    // Grey: two bytes of coefficients a pixel.
    const Case cases[] = {{4000, 3000, true}, {16384, 2441, true}, {2000, 1500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Image::Bytes bytes = kSmallProgressiveJpeg;
        ASSERT_EQ(bytes[kFrameHeader + 1], 0xc2);
        bytes[kFrameHeader + 5] = static_cast<std::uint8_t>(c.height >> 8);
        bytes[kFrameHeader + 6] = static_cast<std::uint8_t>(c.height & 0xff);
        bytes[kFrameHeader + 7] = static_cast<std::uint8_t>(c.width >> 8);
        bytes[kFrameHeader + 8] = static_cast<std::uint8_t>(c.width & 0xff);
        for (const Size view : {Size{80, 80}, Size{}}) {
            // As loadRemoteImage asks for an avatar of 40 x 40 points at scale 2, and for a
            // picture shown whole.
            const long long budget = view.width > 0 ? 8 * 80 * 80 : 12'000'000;
            AllocationMeter meter(64 << 20);
            const Image image =
                Image::fromDataReduced(bytes, static_cast<int>(view.width), static_cast<int>(view.height), budget);
            const std::size_t allocated = meter.bytes();
            EXPECT_EQ(image.isNull(), c.refused) << view.width;
            if (c.refused && meter.available()) {
                EXPECT_LT(allocated, 1u << 20);
            }
            if (image && view.width > 0) {
                EXPECT_LE(static_cast<long long>(image.pixelWidth()) * image.pixelHeight(), 8 * 80 * 80);
                EXPECT_GE(std::min(image.pixelWidth(), image.pixelHeight()), 80);
            }
        }
    }
}

TEST_F(ImageTest, AFourInkJpegShowsItsColours) {
    Image cmyk = Image::fromData(kSmallCmykJpeg);
    ASSERT_TRUE(cmyk) << "refused, the photo stayed an empty cell in the picker";
    EXPECT_EQ(cmyk.size(), (Size{8, 8}));
    EXPECT_TRUE(near(cmyk.pixelAt(3, 3), Color::rgb255(220, 30, 40), 0.03));
}

TEST_F(ImageTest, APngDecodesIntoOneFullSizeBuffer) {
    ImageContext ctx({600, 500}, false, 1);
    ctx.context().drawLinearGradient(
        {{Color::red(), Color(0, 0, 1, 0.5)}, {}}, {0, 0}, {600, 500},
        GradientDrawing::DrawsBeforeStartLocation | GradientDrawing::DrawsAfterEndLocation);
    Image original = ctx.image();
    auto png = original.pngData();
    const std::size_t fullSize = 600 * 500 * 4;
    Image back;
    {
        AllocationMeter meter(64 << 20);
        back = Image::fromData(png);
        if (meter.available()) {
            EXPECT_LT(meter.bytes(), fullSize + fullSize / 4);
        }
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(back.pixelWidth(), 600);
    EXPECT_EQ(back.pixelHeight(), 500);
    for (auto [x, y] : {std::pair{0, 0}, {599, 0}, {300, 250}, {599, 499}})
        EXPECT_TRUE(near(back.pixelAt(x, y), original.pixelAt(x, y))) << x << "," << y;
}

// Bytes from outside decoded for a view: reduced in blocks to the smallest size that still
// covers the view, then further until within the pixels allowed; the colours are the picture's
// (its alpha among them); no size, the whole picture as fromData gives it.
TEST_F(ImageTest, BytesFromOutsideAreDecodedReducedToTheirViewAndTheirBudget) {
    const Color tint = Color::rgb255(40, 160, 90).withAlpha(0.5);
    const auto png = Image::filled({300, 200}, tint).pngData();
    const auto jpeg = Image::filled({640, 480}, Color::rgb255(40, 160, 90)).jpegData(0.9);
    struct Case {
        const char* what;
        const Image::Bytes* bytes;
        int minWidth, minHeight;
        long long maxPixels;
        Size pixels;
    };
    const Case cases[] = {
        {"a PNG for an avatar: halved, a third would not cover it", &png, 80, 80, 8 * 80 * 80, {150, 100}},
        {"a PNG with few pixels allowed: a third", &png, 0, 0, 10000, {100, 66}},
        {"a PNG shown whole", &png, 0, 0, 12'000'000, {300, 200}},
        {"a JPEG for an avatar: libjpeg's quarter", &jpeg, 80, 80, 8 * 80 * 80, {160, 120}},
        {"a JPEG with few pixels allowed: an eighth, then halved", &jpeg, 0, 0, 2000, {40, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Image image = Image::fromDataReduced(*c.bytes, c.minWidth, c.minHeight, c.maxPixels);
        ASSERT_TRUE(image);
        EXPECT_EQ(Size(image.pixelWidth(), image.pixelHeight()), c.pixels);
        const Color expected = c.bytes == &png ? tint : Color::rgb255(40, 160, 90);
        EXPECT_TRUE(near(image.pixelAt(image.pixelWidth() / 2, image.pixelHeight() / 2), expected, 0.03));
    }
    EXPECT_EQ(Image::fromDataReduced(png, 0, 0, 12'000'000).pixelAt(7, 7), Image::fromData(png).pixelAt(7, 7));
    EXPECT_FALSE(Image::fromDataReduced(Image::Bytes(png.begin(), png.begin() + 60), 80, 80, 51200)) << "cut short";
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

// A large bundle picture (a screen's backdrop) is shared while something shows it and let go
// once nothing does, so asked for later it is read again; an icon stays decoded.
TEST_F(ImageTest, ALargeBundleImageIsKeptOnlyWhileSomethingHoldsIt) {
    auto root = tempDir() / "backdrops";
    std::filesystem::create_directories(root);
    struct Case {
        std::string name;
        Size size;
        bool readAgain;
    };
    for (const Case& c : {Case{"backdrop", {320, 568}, true}, Case{"icon", {20, 20}, false}}) {
        const auto file = (root / (c.name + ".png")).string();
        ASSERT_TRUE(Image::filled(c.size, Color::red()).writePng(file));
        foundation::test::BundleAccess::setRoot(root);
        {
            Image first = Image::named(c.name);
            EXPECT_TRUE(first == Image::named(c.name)) << c.name;
        }
        // The file changes once nothing holds the picture.
        ASSERT_TRUE(Image::filled(c.size, Color::blue()).writePng(file));
        const Color shown = Image::named(c.name).pixelAt(1, 1);
        EXPECT_EQ(shown.b > 0.5, c.readAgain) << c.name;
        foundation::test::BundleAccess::setRoot({});
    }
}

TEST_F(ImageTest, BundleImagesMatchTheScreensScale) {
    auto root = tempDir() / "scaled";
    std::filesystem::create_directories(root);
    ASSERT_TRUE(Image::filled({15, 10}, Color::red()).writePng((root / "arrow.png").string()));
    ASSERT_TRUE(Image::filled({30, 20}, Color::blue()).writePng((root / "arrow@2x.png").string()));
    foundation::test::BundleAccess::setRoot(root);
    struct Case {
        double screenScale;
        double imageScale;
        Color colour;
    };
    for (const Case& c : {Case{1, 1, Color::red()}, Case{2, 2, Color::blue()}}) {
        Device::current().setScreenScale(c.screenScale);
        const Image arrow = Image::named("arrow");
        ASSERT_TRUE(arrow) << c.screenScale;
        EXPECT_EQ(arrow.scale(), c.imageScale) << c.screenScale;
        EXPECT_EQ(arrow.size(), (Size{15, 10})) << c.screenScale;
        EXPECT_TRUE(near(arrow.pixelAt(0, 0), c.colour)) << c.screenScale;
    }
    Device::current().setScreenScale(2);
    foundation::test::BundleAccess::setRoot({});
}
