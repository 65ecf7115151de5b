#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/CoreUiFixture.h"
#include "ui/FrameCheck.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Rendering.h"

using namespace ui;
using uitest::CoreUiTest;

namespace {

// A view whose shade changes what it draws without asking to be drawn again: the fault the
// check is there to catch in any control.
class ForgetfulSwatch : public View {
  public:
    void setShade(const Color& shade) { shade_ = shade; }
    void drawRect(GraphicsContext& ctx, const Rect&) override { ctx.fillRect(bounds(), shade_); }

  private:
    Color shade_ = Color::red();
};

// A view that says it draws inside its bounds and draws above them: where its bounds lie
// outside the frame, a frame leaves it out.
class MisplacedSwatch : public View {
  public:
    std::optional<Rect> ownDrawingReach() override { return bounds(); }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ctx.fillRect(bounds().offsetBy(0, -bounds().height() * 3), Color::red());
    }
};

// A view that says it sets every pixel of its bounds, and draws a see-through wash: what lies
// under it must show through, and a frame that believes it draws something else.
class LyingSwatch : public View {
  public:
    bool fillsBoundsOpaquely() const override { return true; }
    std::optional<Rect> ownDrawingReach() override { return bounds(); }
    void drawRect(GraphicsContext& ctx, const Rect&) override { ctx.fillRect(bounds(), Color{0, 0, 1, 0.25}); }
};

class FrameCheckTest : public CoreUiTest {
  protected:
    FrameCheckTest() {
        setFrameCheck(true);
        setFrameCheckFailureHandler([this](const std::string& report) { reports.push_back(report); });
        root = make<View>(Rect{0, 0, 100, 100});
        root->setBackgroundColor(Color::white());
        swatch = make<ForgetfulSwatch>(Rect{10, 20, 30, 10});
        // Its drawing then reaches no further than its bounds, nor does a frame drawing it again.
        swatch->setClipsToBounds(true);
        root->addSubview(swatch);
    }

    std::vector<std::string> reports;
    std::shared_ptr<View> root;
    std::shared_ptr<ForgetfulSwatch> swatch;
};

}  // namespace

// A change drawn over the last frame that a view did not tell of is found on either road a
// frame takes (the frame bitmaps, a window's own pixels), named by its rows, its count of
// pixels and the view that drew there; with the check off nothing is said.
TEST_F(FrameCheckTest, AFrameDrawnOverTheLastThatLeftAChangeOutIsReportedWithItsRowsAndView) {
    std::vector<std::uint32_t> pixels(200 * 200);
    auto draw = [&](bool intoPixels) {
        if (intoPixels)
            ASSERT_TRUE(
                renderViewInto(*root, 2, reinterpret_cast<unsigned char*>(pixels.data()), 200, 200, 200 * 4, true));
        else (void)renderView(*root, 2);
    };
    for (const bool intoPixels : {false, true}) {
        SCOPED_TRACE(intoPixels ? "into a window's pixels" : "into the frame bitmaps");
        reports.clear();
        swatch->setShade(Color::red());
        root->setNeedsDisplay();
        for (int frame = 0; frame < 2; ++frame) draw(intoPixels);
        EXPECT_TRUE(reports.empty());
        swatch->setShade(Color::blue());
        draw(intoPixels);
        ASSERT_EQ(reports.size(), 1u);
        const std::string& report = reports.front();
        EXPECT_NE(report.find("1200 pixels"), std::string::npos) << report;
        EXPECT_NE(report.find("rows 40-59 (columns 20-79)"), std::string::npos) << report;
        EXPECT_NE(report.find("ForgetfulSwatch (10 20; 30 10)"), std::string::npos) << report;
    }

    reports.clear();
    setFrameCheck(false);
    swatch->setShade(Color::green());
    (void)renderView(*root, 2);
    EXPECT_TRUE(reports.empty());
}

// Drawing afresh, for the check or inside a DrawAfresh, leaves what the next real frame counts
// on as the last real frame left it: the next frame of a still view is still drawn over the last
// one, with nothing to draw, and the pixels reported are the real frame's.
TEST_F(FrameCheckTest, DrawingAfreshLeavesTheNextFrameDrawnOverTheLastOne) {
    for (int frame = 0; frame < 2; ++frame) (void)renderView(*root, 2);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 0u);
    // Held while the next real frame is drawn: it must not be the bitmap holding the last frame.
    Image drawnAfresh;
    {
        DrawAfresh afresh;
        EXPECT_TRUE(drawingAfresh());
        drawnAfresh = renderView(*root, 2);
        EXPECT_EQ(drawnAfresh.pixelAt(20 * 2, 25 * 2), Color::red());
        std::vector<std::uint32_t> pixels(200 * 200);
        ASSERT_TRUE(renderViewInto(*root, 2, reinterpret_cast<unsigned char*>(pixels.data()), 200, 200, 200 * 4, true));
    }
    EXPECT_FALSE(drawingAfresh());
    EXPECT_EQ(pixelsDrawnInLastFrame(), 0u);
    (void)renderView(*root, 2);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 0u) << "the frame drawn afresh was taken for the last one";
    swatch->setNeedsDisplay();
    (void)renderView(*root, 2);
    EXPECT_GT(pixelsDrawnInLastFrame(), 0u);
    EXPECT_LT(pixelsDrawnInLastFrame(), 200u * 200 / 2) << "drawn over the last frame";
    EXPECT_TRUE(reports.empty());
}

// A whole frame leaves out the views its plan says land nowhere in it (the rows of a long list
// scrolled away); the check holds such a frame too against the frame drawn afresh, which draws
// every view: a view that draws past where it says it does is caught there.
TEST_F(FrameCheckTest, AFrameThatLeavesOutViewsLandingNowhereIsCheckedToo) {
    auto misplaced = make<MisplacedSwatch>(Rect{0, 120, 50, 20});
    root->addSubview(misplaced);
    (void)renderView(*root, 2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports.front().find("rows 120-159"), std::string::npos) << reports.front();
}

// A view that says it fills its bounds opaquely and does not is found in every frame that
// believes it, at every scale and on either road: where the frame leaves out its holder's
// background under it, and where it starts the frame at it as the cover, over a row. The
// check's reference is drawn plainly, so it does not believe it too.
TEST_F(FrameCheckTest, AViewThatSaysItFillsItsBoundsOpaquelyAndDoesNotIsReported) {
    struct Case {
        const char* where;
        Rect frame;
        bool rowUnder;
    };
    const Case cases[] = {
        // Large enough at every scale for the frame to cut its holder's fill around it.
        {"over its holder's background", {10, 30, 80, 60}, false},
        {"over the whole frame, its cover, and a row", {0, 0, 100, 100}, true},
    };
    std::vector<std::uint32_t> pixels(300 * 300);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        auto row = make<View>(Rect{0, 60, 100, 20});
        row->setBackgroundColor(Color::rgb255(250, 200, 0));
        if (c.rowUnder) root->addSubview(row);
        auto liar = make<LyingSwatch>(c.frame);
        root->addSubview(liar);
        for (const int scale : {1, 2, 3}) {
            for (const bool intoPixels : {false, true}) {
                SCOPED_TRACE(testing::Message() << "scale " << scale << (intoPixels ? ", into pixels" : ""));
                reports.clear();
                for (int frame = 0; frame < 2; ++frame) {
                    liar->setNeedsDisplay();
                    if (intoPixels)
                        ASSERT_TRUE(renderViewInto(*root, scale, reinterpret_cast<unsigned char*>(pixels.data()),
                                                   100 * scale, 100 * scale, 100 * scale * 4, true));
                    else (void)renderView(*root, scale);
                }
                ASSERT_EQ(reports.size(), 2u) << "a frame that believed it went unreported";
                EXPECT_NE(reports.front().find("LyingSwatch"), std::string::npos) << reports.front();
            }
        }
        liar->removeFromSuperview();
        row->removeFromSuperview();
    }
}

namespace {

// Counts the times it is drawn; it draws inside its bounds.
class CountedRow : public View {
  public:
    int drawn = 0;
    std::optional<Rect> ownDrawingReach() override { return bounds(); }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ++drawn;
        ctx.fillRect(bounds().insetBy(2, 2), Color::blue());
    }
};

}  // namespace

// A view wholly under an opaque background still to come in the frame (a row under the bar) is
// left out: the bar sets those pixels whatever it drew. One the bar covers in part is drawn, and
// so is every one once the bar lets what lies under it through; the check finds no difference.
TEST_F(FrameCheckTest, AViewWhollyUnderAnOpaqueBarStillToComeIsLeftOut) {
    auto under = make<CountedRow>(Rect{0, 0, 100, 20});
    auto half = make<CountedRow>(Rect{0, 20, 100, 20});
    auto bar = make<View>(Rect{0, 0, 100, 30});
    bar->setBackgroundColor(Color::white());
    root->addSubview(under);
    root->addSubview(half);
    root->addSubview(bar);
    setFrameCheck(false);
    (void)renderView(*root, 2);
    EXPECT_EQ(under->drawn, 0);
    EXPECT_EQ(half->drawn, 1);
    bar->setAlpha(0.5);
    (void)renderView(*root, 2);
    EXPECT_EQ(under->drawn, 1);
    setFrameCheck(true);
    for (double alpha : {1.0, 0.5, 1.0}) {
        bar->setAlpha(alpha);
        under->setNeedsDisplay();
        (void)renderView(*root, 2);
        (void)renderView(*root, 1);
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

namespace {

// A photo's worth of pixels none like its neighbours: any sample taken elsewhere shows.
Image noisyPhoto(int width, int height) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (seed >> 8);
        }
    }
    cairo_surface_mark_dirty(surface);
    Image photo = Image::fromSurface(surface);
    cairo_surface_destroy(surface);
    return photo;
}

}  // namespace

// A still page in a list that shows only part of it is copied from its kept picture while
// something else on screen changes. A photo on it drawn smaller than its pixels and cut by the
// list's edge comes out as the frame drawn afresh shows it: Pixman samples a scaled picture
// from the middle of the part drawn, so the picture must be drawn under the list's clip too.
TEST_F(FrameCheckTest, APhotoCutByTheClipAroundAKeptPageIsDrawnAsAfresh) {
    root->setFrame({0, 0, 320, 568});
    auto list = make<View>(Rect{0, 64, 320, 400});
    list->setClipsToBounds(true);
    auto page = make<View>(Rect{0, 0, 320, 700});
    page->setBackgroundColor(Color::white());
    auto photo = make<ImageView>(Rect{12, 226, 296, 222});
    photo->setContentMode(ContentMode::ScaleAspectFill);
    photo->setClipsToBounds(true);
    photo->setImage(noisyPhoto(640, 480));
    page->addSubview(photo);
    list->addSubview(page);
    root->insertSubview(list, 0);
    swatch->setFrame({10, 300, 30, 10});
    for (const double scale : {1.0, 2.0}) {
        for (int frame = 0; frame < 3; ++frame) {
            swatch->setShade(frame % 2 ? Color::red() : Color::blue());
            swatch->setNeedsDisplay();
            (void)renderView(*root, scale);
        }
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}
