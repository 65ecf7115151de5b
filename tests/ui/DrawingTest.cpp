#include <cairo/cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/DrawnOver.h"
#include "tests/support/NumberedWheel.h"
#include "tests/support/ReferencePicture.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/ActivityIndicatorView.h"
#include "ui/Button.h"
#include "ui/DatePicker.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/PickerView.h"
#include "ui/Rendering.h"
#include "ui/ShapeLayer.h"
#include "ui/Snapshot.h"
#include "ui/TableViewIndex.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Toolbar.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/Painting.h"

using namespace ui;
using uitest::CoreUiTest;
using uitest::near;

namespace {

constexpr double kPi = 3.14159265358979323846;

bool painted(const Image& img, int x, int y) { return img.pixelAt(x, y).a > 0.5; }

// A view that draws a one-point grey line from x 10, as a cell separator does.
class LineCell : public View {
  public:
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ASSERT_EQ(GraphicsContext::current(), &ctx);
        ctx.setStrokeColor(Color::gray());
        ctx.setLineWidth(1);
        ctx.strokeLineSegments({{10, bounds().size.height - 0.5}, {bounds().size.width, bounds().size.height - 0.5}});
    }
};

// Red on the left half, blue on the right, with a clear strip along the bottom: a copy of
// another size, side or background shows.
Image halves(double w, double h) {
    ImageContext ctx({w, h}, false, 1);
    ctx.context().setFillColor(Color::red());
    ctx.context().fillRect({0, 0, w / 2, h * 0.8});
    ctx.context().setFillColor(Color::blue());
    ctx.context().fillRect({w / 2, 0, w / 2, h * 0.8});
    return ctx.image();
}

// The same view drawn the long way: the kept drawing of a rounded picture is only for an
// image view as it stands.
class SubclassedImageView : public ImageView {};

// Pixels farther apart than `levels` of 255 in any channel.
int differingPixels(const Image& a, const Image& b, int levels) {
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!near(a.pixelAt(x, y), b.pixelAt(x, y), levels / 255.0 + 1e-9)) ++n;
    return n;
}

// A rectangle filled straight into a bitmap, by a path that answers whether it painted.
struct RectFill {
    const char* what;
    Color color;
    double scale;
    Rect rect;
    std::optional<Rect> clip;
    bool painted;  // what the path answers
    // Further rectangles the clip lets through besides `clip`, as beside a card still to come.
    std::vector<Rect> alsoClip = {};
};

// Fills `c` over a fresh `background` once through Cairo and once through `paint`, scaled
// and clipped alike: where `paint` answers that it painted, the pixels must be Cairo's;
// where it declines, the bitmap must be as it was.
template <class Background, class Paint>
void expectCairosFill(const Background& background, int height, const RectFill& c, Paint&& paint) {
    SCOPED_TRACE(c.what);
    cairo_surface_t* expected = background();
    cairo_surface_t* ours = background();
    auto setUp = [&](cairo_t* cr) {
        cairo_scale(cr, c.scale, c.scale);
        if (c.clip) {
            cairo_rectangle(cr, c.clip->x(), c.clip->y(), c.clip->width(), c.clip->height());
            for (const Rect& r : c.alsoClip) cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
            cairo_clip(cr);
        }
    };
    cairo_t* cr = cairo_create(expected);
    setUp(cr);
    cairo_set_source_rgba(cr, c.color.r, c.color.g, c.color.b, c.color.a);
    cairo_rectangle(cr, c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(expected);

    cr = cairo_create(ours);
    setUp(cr);
    EXPECT_EQ(paint(cr, c.rect, c.color), c.painted);
    cairo_destroy(cr);
    cairo_surface_flush(ours);
    cairo_surface_t* untouched = background();
    EXPECT_EQ(
        std::memcmp(cairo_image_surface_get_data(c.painted ? expected : untouched), cairo_image_surface_get_data(ours),
                    static_cast<std::size_t>(cairo_image_surface_get_stride(ours)) * height),
        0);
    cairo_surface_destroy(untouched);
    cairo_surface_destroy(expected);
    cairo_surface_destroy(ours);
}

// Draws `root` into a fresh bitmap and, after other frames have held something else entirely
// in the kept bitmaps, through renderView: the two must agree to the pixel. Answers the fresh
// drawing.
Image expectFrameAsDrawnFresh(View& root, double scale = 2) {
    auto fresh = GraphicsContext::bitmap(root.bounds().size, scale, false);
    renderViewInContext(root, *fresh);
    Image expected = fresh->image();
    {
        auto other = make<View>(Rect{0, 0, 60, 40});
        other->setBackgroundColor(Color::green());
        (void)renderView(*other, 2);
        (void)renderView(*other, 2);
    }
    const Image drawn = renderView(root, scale);
    if (drawn.pixelWidth() != expected.pixelWidth() || drawn.pixelHeight() != expected.pixelHeight())
        ADD_FAILURE() << "the frame is " << drawn.pixelWidth() << "x" << drawn.pixelHeight();
    else EXPECT_EQ(differingPixels(drawn, expected, 0), 0);
    return expected;
}

// A quarter turn each way, exact: a view turned by one inside a view turned by the other lands
// on the frame's pixels only moved and scaled, though each of them is turned.
constexpr AffineTransform kQuarterTurn{0, 1, -1, 0, 0, 0};
constexpr AffineTransform kQuarterTurnBack{0, -1, 1, 0, 0, 0};

// Moves `inner` into a new plain view at `frame` inside `outer`, and answers that view.
View& wrapIn(View& outer, View& inner, const Rect& frame) {
    auto box = make<View>(frame);
    outer.addSubview(box);
    box->addSubview(inner.self());
    return *box;
}

}  // namespace

class DrawingTest : public CoreUiTest {};

TEST_F(DrawingTest, APictureDrawnAtSeveralSizesShowsEachSizeAndAFrameDrawnAgainItsNewPixels) {
    Image picture = halves(90, 90);
    ImageContext ctx({200, 100}, false, 1);
    // Each size twice and in turn, so a size drawn before comes from what was kept.
    for (int round = 0; round < 2; ++round) {
        for (double side : {30.0, 60.0, 45.0, 30.0}) {
            SCOPED_TRACE(side);
            ctx.context().clearRect({0, 0, 200, 100});
            ctx.context().drawImage(picture, {10, 10, side, side});
            Image drawn = ctx.image();
            EXPECT_TRUE(near(drawn.pixelAt(10 + int(side * 0.25), 10 + int(side * 0.4)), Color::red(), 0.05));
            EXPECT_TRUE(near(drawn.pixelAt(10 + int(side * 0.75), 10 + int(side * 0.4)), Color::blue(), 0.05));
            EXPECT_TRUE(drawn.pixelAt(10 + int(side * 0.75), 10 + int(side * 0.95)).isClear());
            EXPECT_TRUE(drawn.pixelAt(10 + int(side) + 2, 10 + int(side * 0.4)).isClear());
        }
    }

    // A window's frame is drawn into the same bitmap once nobody holds the last one: its
    // picture, drawn smaller, shows what it holds now.
    auto root = make<View>(Rect{0, 0, 60, 60});
    for (const Color& colour : {Color::red(), Color::green(), Color::blue()}) {
        SCOPED_TRACE(colour.g);
        root->setBackgroundColor(colour);
        Image frame = renderView(*root, 1);
        ImageContext small({30, 30}, false, 1);
        small.context().drawImage(frame, {0, 0, 30, 30});
        EXPECT_TRUE(near(small.image().pixelAt(15, 15), colour, 0.05));
    }
}

// A picture repeated as tiles far smaller than it is (Cairo's filter read a hundred of its
// pixels for every one drawn, seconds a screen) is filtered down to the tile once: it looks as
// the same picture made at the tile's size and repeated, from the tile's place.
TEST_F(DrawingTest, APictureTiledFarSmallerThanItIsLooksAsThePictureMadeAtTheTilesSize) {
    auto tiled = [](const Image& picture) {
        ImageContext ctx({100, 50}, false, 2);
        ctx.context().drawTiledImage(picture, {4, 4, 90, 40}, {3, 5, 10, 10});
        return ctx.image();
    };
    const Image drawn = tiled(halves(400, 400)), expected = tiled(halves(20, 20));
    ASSERT_EQ(drawn.pixelWidth(), expected.pixelWidth());
    double most = 0;
    for (int y = 0; y < drawn.pixelHeight(); ++y)
        for (int x = 0; x < drawn.pixelWidth(); ++x) {
            const Color a = drawn.pixelAt(x, y), b = expected.pixelAt(x, y);
            most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b), std::abs(a.a - b.a)});
        }
    EXPECT_LE(most, 2.5 / 255);
    EXPECT_TRUE(near(drawn.pixelAt(2 * 13 + 4, 2 * 15 + 4), Color::red(), 0.02));
    EXPECT_TRUE(near(drawn.pixelAt(2 * 13 + 14, 2 * 15 + 4), Color::blue(), 0.02));
    EXPECT_TRUE(drawn.pixelAt(2 * 13 + 4, 2 * 15 + 18).isClear()) << "the picture's clear band";
    EXPECT_TRUE(drawn.pixelAt(4, 4).isClear()) << "outside the rectangle";
}

TEST_F(DrawingTest, ARoundedPictureLooksAsTheClipDrawsItThroughEveryChange) {
    Image picture = halves(90, 90);
    auto kept = make<ImageView>(Rect{0, 0, 40, 40});
    auto plain = make<SubclassedImageView>(Rect{0, 0, 40, 40});
    struct Change {
        const char* what;
        std::function<void(ImageView&)> apply;
    };
    const Change changes[] = {
        {"a round picture",
         [&](ImageView& v) {
             v.setImage(picture);
             v.layer().setCornerRadius(20);
             v.setClipsToBounds(true);
         }},
        {"a background under the clear strip", [](ImageView& v) { v.setBackgroundColor(Color::green()); }},
        {"another background", [](ImageView& v) { v.setBackgroundColor(Color::yellow()); }},
        {"smaller corners", [](ImageView& v) { v.layer().setCornerRadius(6); }},
        {"a larger view",
         [](ImageView& v) {
             v.setFrame({0, 0, 52, 40});
         }},
        {"another way of filling it", [](ImageView& v) { v.setContentMode(ContentMode::ScaleAspectFit); }},
        {"another picture", [](ImageView& v) { v.setImage(halves(30, 60)); }},
        {"the highlighted picture",
         [&](ImageView& v) {
             v.setHighlightedImage(picture);
             v.setHighlighted(true);
         }},
        // The same pixels again, shown another way: nothing drawn from them before may stand in.
        {"the same pixels upside down",
         [&](ImageView& v) { v.setHighlightedImage(picture.withScaleAndOrientation(1, ImageOrientation::Down)); }},
        {"stretched to fill", [](ImageView& v) { v.setContentMode(ContentMode::ScaleToFill); }},
        {"the same pixels with caps",
         [&](ImageView& v) {
             v.setHighlightedImage(picture.resizable({12, 12, 12, 12}, ImageResizingMode::Stretch));
         }},
        {"the same pixels with other caps",
         [&](ImageView& v) {
             v.setHighlightedImage(picture.resizable({4, 20, 4, 20}, ImageResizingMode::Stretch));
         }},
        {"the same caps at another scale",
         [&](ImageView& v) {
             v.setHighlightedImage(picture.resizable({4, 20, 4, 20}, ImageResizingMode::Stretch)
                                       .withScaleAndOrientation(2, ImageOrientation::Up));
         }},
        {"half a point off the pixels",
         [](ImageView& v) {
             v.setFrame({0.25, 0, 52, 40});
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.apply(*kept);
        change.apply(*plain);
        // Twice: the second frame copies what the first one kept.
        for (int frame = 0; frame < 2; ++frame) {
            Image fast = renderView(*kept, 2), slow = renderView(*plain, 2);
            ASSERT_EQ(fast.pixelWidth(), slow.pixelWidth());
            EXPECT_EQ(differingPixels(fast, slow, 2), 0);
        }
    }
}

TEST_F(DrawingTest, KeptCopiesOfManyPicturesStayWithinTheirBudgetTheLeastRecentlyDrawnGoingFirst) {
    // What pictures of other tests still hold.
    const std::size_t before = internal::keptCopiesBytes();
    // Each picture drawn smaller in one place and rounded in another, as a feed's avatars
    // are: far more pictures than the budget holds copies of.
    std::vector<Image> pictures;
    for (int i = 0; i < 300; ++i) pictures.push_back(halves(120, 120));
    auto row = make<ImageView>(Rect{0, 0, 44, 44});
    row->layer().setCornerRadius(6);
    row->setClipsToBounds(true);
    ImageContext small({60, 60}, false, 1);
    auto drawBoth = [&](std::size_t i) {
        small.context().drawImage(pictures[i], {0, 0, 60, 60});
        row->setImage(pictures[i]);
        renderView(*row, 2);
    };
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        drawBoth(i);
        ASSERT_LE(internal::keptCopiesBytes(), internal::kKeptCopiesBudgetBytes);
    }
    EXPECT_GT(internal::keptCopiesBytes(), internal::kKeptCopiesBudgetBytes / 2);

    // Whether the row's drawing of a picture is kept; a kept one counts as drawn now.
    const Rect b = row->bounds();
    const internal::DrawingKey key{2,         b.x(),      b.y(), b.width(), b.height(), b.x(), b.y(),
                                   b.width(), b.height(), 6,     0,         0,          0,     0};
    auto keptAndDrawn = [&](std::size_t i) {
        cairo_surface_t* drawing = internal::keptDrawing(pictures[i], key);
        if (drawing) cairo_surface_destroy(drawing);
        return drawing != nullptr;
    };
    EXPECT_FALSE(keptAndDrawn(0));
    EXPECT_TRUE(keptAndDrawn(pictures.size() - 1));
    // The oldest still kept is drawn again; a few new pictures then push out those drawn
    // before it, not it.
    std::size_t oldest = 0;
    while (oldest < pictures.size() && !keptAndDrawn(oldest)) ++oldest;
    ASSERT_LT(oldest + 2, pictures.size() - 12);
    for (std::size_t i = 0; i < 10; ++i) drawBoth(i);
    EXPECT_TRUE(keptAndDrawn(oldest));
    EXPECT_FALSE(keptAndDrawn(oldest + 1));

    // Pictures let go take their copies with them.
    row->setImage({});
    pictures.clear();
    EXPECT_LE(internal::keptCopiesBytes(), before);
}

TEST_F(DrawingTest, ArcClockwiseFlagWalksTowardsSmallerAngles) {
    // From angle 0 (right) to pi/2 (down, y grows downwards).
    auto arc = [](bool clockwise) {
        ImageContext ctx({40, 40}, false, 1);
        GraphicsContext& g = ctx.context();
        g.setStrokeColor(Color::black());
        g.setLineWidth(3);
        g.addArc(20, 20, 15, 0, kPi / 2, clockwise);
        g.strokePath();
        return ctx.image();
    };
    Image counter = arc(false), clockwise = arc(true);
    const int d = static_cast<int>(std::lround(15 / std::sqrt(2.0)));
    // Not clockwise: the short quarter through the lower right.
    EXPECT_TRUE(painted(counter, 20 + d, 20 + d));
    EXPECT_FALSE(painted(counter, 20 + d, 20 - d));
    EXPECT_FALSE(painted(counter, 20 - d, 20 - d));
    // Clockwise: three quarters through the top and the left.
    EXPECT_FALSE(painted(clockwise, 20 + d, 20 + d));
    EXPECT_TRUE(painted(clockwise, 20 + d, 20 - d));
    EXPECT_TRUE(painted(clockwise, 20 - d, 20 - d));
    // The bezier-path form means the opposite: clockwise as seen on screen.
    ImageContext ctx({40, 40}, false, 1);
    ctx.context().strokePath(Path::withArc({20, 20}, 15, 0, kPi / 2, true), Color::black(), 3);
    EXPECT_TRUE(painted(ctx.image(), 20 + d, 20 + d));
    EXPECT_FALSE(painted(ctx.image(), 20 + d, 20 - d));
}

TEST_F(DrawingTest, ContextStateClipGradientAndImageContextScale) {
    beginImageContext({10, 10}, false, 2);
    GraphicsContext* g = currentContext();
    ASSERT_NE(g, nullptr);
    g->saveGState();
    g->clipToRect({0, 0, 5, 10});
    g->setFillColor(Color::red());
    g->fillRect({0, 0, 10, 10});
    g->restoreGState();
    EXPECT_EQ(g->fillColor(), Color::black());
    g->translate(0, 5);
    g->clipToRect({0, 0, 10, 5});
    g->drawLinearGradient({{Color::white(), Color::black()}, {}}, {5, 0}, {10, 0});
    Image img = imageFromCurrentImageContext();
    endImageContext();
    EXPECT_EQ(currentContext(), nullptr);
    EXPECT_EQ(img.pixelWidth(), 20);
    EXPECT_EQ(img.scale(), 2);
    EXPECT_EQ(img.size(), (Size{10, 10}));
    EXPECT_TRUE(near(img.pixelAt(2, 2), Color::red()));
    EXPECT_TRUE(img.pixelAt(15, 2).isClear());  // clipped away
    // Gradient from white at x 5 to black at x 10 (pixels 10..20), clipped to the lower half.
    EXPECT_GT(img.pixelAt(11, 15).r, 0.8);
    EXPECT_LT(img.pixelAt(19, 15).r, 0.2);
    EXPECT_TRUE(img.pixelAt(15, 5).isClear());
    // Without the "after end" option nothing is drawn past the end point.
    ImageContext c2({20, 4}, false, 1);
    c2.context().drawLinearGradient({{Color::red(), Color::blue()}, {0, 1}}, {0, 0}, {10, 0});
    EXPECT_TRUE(c2.image().pixelAt(15, 1).isClear());
    ImageContext c3({20, 4}, false, 1);
    c3.context().drawLinearGradient({{Color::red(), Color::blue()}, {0, 1}}, {0, 0}, {10, 0},
                                    GradientDrawing::DrawsAfterEndLocation);
    EXPECT_TRUE(near(c3.image().pixelAt(15, 1), Color::blue()));
}

TEST_F(DrawingTest, ShadowsPaintBehindAndOffset) {
    ImageContext ctx({40, 40}, false, 1);
    GraphicsContext& g = ctx.context();
    g.setShadow({5, 5}, 0, Color::black());
    g.setFillColor(Color::red());
    g.fillRect({5, 5, 20, 20});
    Image img = ctx.image();
    EXPECT_TRUE(near(img.pixelAt(10, 10), Color::red()));
    EXPECT_TRUE(near(img.pixelAt(28, 28), Color::black()));
    EXPECT_TRUE(img.pixelAt(2, 2).isClear());
}

TEST_F(DrawingTest, RendersASmallScene) {
    auto root = make<View>(Rect{0, 0, 100, 100});
    root->setBackgroundColor(Color::white());
    auto red = make<View>(Rect{10, 10, 30, 30});
    red->setBackgroundColor(Color::red());
    root->addSubview(red);
    auto faded = make<View>(Rect{50, 10, 40, 30});
    faded->setBackgroundColor(Color::blue());
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto clip = make<View>(Rect{10, 50, 30, 30});
    clip->setClipsToBounds(true);
    auto inner = make<View>(Rect{-10, -10, 60, 60});
    inner->setBackgroundColor(Color::green());
    clip->addSubview(inner);
    root->addSubview(clip);
    auto hidden = make<View>(Rect{0, 0, 100, 100});
    hidden->setBackgroundColor(Color::black());
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto round = make<View>(Rect{50, 50, 40, 40});
    round->setBackgroundColor(Color::black());
    round->layer().setCornerRadius(20);
    round->layer().setBorderWidth(2);
    round->layer().setBorderColor(Color::red());
    root->addSubview(round);
    auto line = make<LineCell>(Rect{0, 90, 100, 10});
    root->addSubview(line);

    Image img = renderView(*root, 1);
    tolvane::test::expectMatchesReference(*root, "core-small-scene");
    EXPECT_EQ(img.pixelWidth(), 100);
    EXPECT_TRUE(near(img.pixelAt(20, 20), Color::red()));
    EXPECT_TRUE(near(img.pixelAt(60, 20), Color(0.5, 0.5, 1, 1), 0.03));
    EXPECT_TRUE(near(img.pixelAt(5, 55), Color::white()));  // the green child is clipped
    EXPECT_TRUE(near(img.pixelAt(15, 55), Color::green()));
    EXPECT_TRUE(near(img.pixelAt(70, 70), Color::black()));     // inside the round view
    EXPECT_TRUE(near(img.pixelAt(51, 51), Color::white()));     // its corner is cut
    EXPECT_TRUE(near(img.pixelAt(70, 51), Color::red(), 0.1));  // the border on top
    // The cell line starts at x 10.
    EXPECT_TRUE(near(img.pixelAt(5, 99), Color::white()));
    EXPECT_TRUE(near(img.pixelAt(40, 99), Color::gray(), 0.03));
}

TEST_F(DrawingTest, ImageViewContentModesAndButtonBackgrounds) {
    Image wide = Image::filled({40, 20}, Color::red());
    auto fit = make<ImageView>(Rect{0, 0, 40, 40});
    fit->setImage(wide);
    fit->setContentMode(ContentMode::ScaleAspectFit);
    Image a = renderView(*fit, 1);
    EXPECT_TRUE(a.pixelAt(20, 5).isClear());
    EXPECT_TRUE(near(a.pixelAt(20, 20), Color::red()));
    fit->setContentMode(ContentMode::ScaleAspectFill);
    fit->setClipsToBounds(true);
    Image b = renderView(*fit, 1);
    EXPECT_TRUE(near(b.pixelAt(20, 5), Color::red()));
    fit->setContentMode(ContentMode::Center);
    Image c = renderView(*fit, 1);
    EXPECT_TRUE(c.pixelAt(20, 5).isClear());
    EXPECT_TRUE(near(c.pixelAt(1, 20), Color::red()));

    // A stretchable background keeps its caps: a 1-point blue edge in a red middle.
    ImageContext src({10, 10}, false, 1);
    src.context().setFillColor(Color::blue());
    src.context().fillRect({0, 0, 10, 10});
    src.context().setFillColor(Color::red());
    src.context().fillRect({1, 1, 8, 8});
    Image capped = src.image().resizable({1, 1, 1, 1}, ImageResizingMode::Stretch);
    auto button = make<Button>(Rect{0, 0, 60, 30});
    button->setBackgroundImage(capped, ControlState::Normal);
    Image d = renderView(*button, 1);
    EXPECT_TRUE(near(d.pixelAt(0, 15), Color::blue()));
    EXPECT_TRUE(near(d.pixelAt(2, 15), Color::red()));
    EXPECT_TRUE(near(d.pixelAt(59, 15), Color::blue()));
    EXPECT_TRUE(near(d.pixelAt(57, 15), Color::red()));
}

TEST_F(DrawingTest, ShapeAndContentsSublayers) {
    auto host = make<View>(Rect{0, 0, 60, 60});
    auto balloon = std::make_shared<ShapeLayer>();
    balloon->setFrame({10, 10, 40, 40});
    balloon->setPath(Path::withRect({0, 0, 20, 20}));
    balloon->setFillColor(Color::red());
    balloon->setOpacity(0.8);
    host->layer().addSublayer(balloon);
    auto arrow = std::make_shared<Layer>();
    arrow->setFrame({0, 40, 20, 20});
    arrow->setContents(Image::filled({10, 20}, Color::blue()));
    arrow->setContentsGravity(ContentsGravity::ResizeAspect);
    host->layer().addSublayer(arrow);
    EXPECT_EQ(balloon->position(), (Point{30, 30}));
    Image img = renderView(*host, 1);
    EXPECT_TRUE(near(img.pixelAt(15, 15), Color(1, 0, 0, 0.8), 0.02));
    EXPECT_TRUE(img.pixelAt(35, 35).isClear());
    EXPECT_TRUE(near(img.pixelAt(10, 50), Color::blue()));
    EXPECT_TRUE(img.pixelAt(2, 50).isClear());  // aspect fit leaves the sides
}

TEST_F(DrawingTest, SnapshotsOnlyWhenTheFolderIsSet) {
    auto v = make<View>(Rect{0, 0, 4, 4});
    v->setBackgroundColor(Color::red());
    const char* old = std::getenv("TOLVANE_SNAPSHOT_DIR");
    std::string saved = old ? old : "";
    ::unsetenv("TOLVANE_SNAPSHOT_DIR");
    EXPECT_FALSE(writeSnapshot(*v, "x"));
    auto dir = tempDir() / "snaps";
    ::setenv("TOLVANE_SNAPSHOT_DIR", dir.c_str(), 1);
    EXPECT_TRUE(writeSnapshot(*v, "../escape/name"));
    EXPECT_TRUE(std::filesystem::exists(dir / ".._escape_name.png"));
    EXPECT_FALSE(std::filesystem::exists(tempDir() / "escape"));
    Image back = Image::fromFile((dir / ".._escape_name.png").string());
    EXPECT_EQ(back.pixelWidth(), 8);  // the screen's scale 2
    if (old) ::setenv("TOLVANE_SNAPSHOT_DIR", saved.c_str(), 1);
    else ::unsetenv("TOLVANE_SNAPSHOT_DIR");
}

TEST_F(DrawingTest, ActivityIndicatorStartsStoppedAndHidden) {
    auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::Gray);
    EXPECT_EQ(spinner->frame().size, (Size{20, 20}));
    EXPECT_TRUE(spinner->isHidden());
    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(spinner->isHidden());
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    spinner->setHidesWhenStopped(false);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(ActivityIndicatorView(ActivityIndicatorStyle::WhiteLarge).frame().size, (Size{37, 37}));
}

TEST_F(DrawingTest, AFrameHandedOutNeverChangesAndTheNextStartsClear) {
    auto root = make<View>(Rect{0, 0, 60, 40});
    root->setBackgroundColor(Color::red());
    Image red = renderView(*root, 1);
    root->setBackgroundColor(Color::blue());
    Image blue = renderView(*root, 1);
    EXPECT_TRUE(near(red.pixelAt(30, 20), Color::red())) << "a frame someone holds stays as it was drawn";
    EXPECT_TRUE(near(blue.pixelAt(30, 20), Color::blue()));

    // Frames let go are drawn over; nothing of an earlier frame shows through a clear one.
    red = Image();
    blue = Image();
    root->setBackgroundColor(Color::clear());
    auto dot = make<View>(Rect{0, 0, 10, 10});
    dot->setBackgroundColor(Color::green());
    root->addSubview(dot);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Image clear = renderView(*root, 1);
        EXPECT_TRUE(near(clear.pixelAt(5, 5), Color::green()));
        EXPECT_TRUE(clear.pixelAt(30, 20).isClear());
        EXPECT_TRUE(clear.pixelAt(59, 39).isClear());
    }
}

// A frame is drawn from the last view whose opaque background fills it: what lies under
// that view is passed over and the frame's bitmap is not wiped first. Whatever the tree,
// the frame must look as drawing every view into a fresh bitmap does.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotAViewFillsItOpaquely) {
    struct Case {
        const char* what;
        std::function<void(View& holder, View& cover)> change;
    };
    const Case cases[] = {
        {"an opaque view filling the frame", [](View&, View&) {}},
        {"a see-through background", [](View&, View& c) { c.setBackgroundColor(Color::white().withAlpha(0.5)); }},
        {"a see-through view", [](View&, View& c) { c.setAlpha(0.99); }},
        {"a quarter point short",
         [](View&, View& c) {
             c.setFrame({0, 0, 59.75, 40});
         }},
        {"round corners", [](View&, View& c) { c.layer().setCornerRadius(4); }},
        {"clipped by what holds it",
         [](View& h, View&) {
             h.setFrame({0, 0, 30, 40});
             h.setClipsToBounds(true);
         }},
        {"hidden", [](View&, View& c) { c.setHidden(true); }},
        {"turned", [](View&, View& c) { c.setTransform(AffineTransform::makeRotation(0.1)); }},
        {"turned a quarter and back by what holds it",
         [](View& h, View& c) {
             h.setTransform(kQuarterTurn);
             c.setTransform(kQuarterTurnBack);
         }},
        {"turned a quarter and back inside the clip of what holds it",
         [](View& h, View& c) {
             h.setTransform(kQuarterTurn);
             h.setClipsToBounds(true);
             c.setTransform(kQuarterTurnBack);
         }},
        {"inside round corners that clip past the frame",
         [](View& h, View& c) {
             h.setFrame({-20, -20, 100, 80});
             h.layer().setCornerRadius(8);
             h.setClipsToBounds(true);
             c.setFrame({19, 20, 62, 40});
         }},
        {"inside round corners that clip its corners",
         [](View& h, View&) {
             h.layer().setCornerRadius(3);
             h.setClipsToBounds(true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = make<View>(Rect{0, 0, 60, 40});
        root->setBackgroundColor(Color::red());
        auto under = make<View>(Rect{5, 5, 20, 20});
        under->setBackgroundColor(Color::green());
        root->addSubview(under);
        auto holder = make<View>(Rect{0, 0, 60, 40});
        holder->layer().setBorderWidth(2);
        holder->layer().setBorderColor(Color::black());
        root->addSubview(holder);
        auto cover = make<View>(Rect{-1, 0, 62, 40});
        cover->setBackgroundColor(Color::white());
        holder->addSubview(cover);
        auto over = make<View>(Rect{30, 10, 10, 10});
        over->setBackgroundColor(Color::blue());
        holder->addSubview(over);
        c.change(*holder, *cover);

        auto fresh = GraphicsContext::bitmap(root->bounds().size, 2, false);
        renderViewInContext(*root, *fresh);
        const Image expected = fresh->image();
        // The second frame is drawn into the first one's bitmap, over what it held.
        for (int frame = 0; frame < 2; ++frame) {
            const Image drawn = renderView(*root, 2);
            ASSERT_EQ(drawn.pixelWidth(), expected.pixelWidth());
            EXPECT_EQ(differingPixels(drawn, expected, 0), 0) << "frame " << frame;
        }
    }
    // What the frame shows with the opaque view: its background, the view over it, the
    // border of what holds it, nothing of what is under it.
    auto root = make<View>(Rect{0, 0, 60, 40});
    auto under = make<View>(Rect{5, 5, 20, 20});
    under->setBackgroundColor(Color::green());
    root->addSubview(under);
    auto cover = make<View>(Rect{0, 0, 60, 40});
    cover->setBackgroundColor(Color::white());
    root->addSubview(cover);
    const Image drawn = renderView(*root, 1);
    EXPECT_TRUE(near(drawn.pixelAt(10, 10), Color::white()));
}

// With no one view filling the frame, a frame whose pixels all get an opaque background from
// some view (a navigation bar's over a screen's) is not wiped first either. Whatever the
// tree, the frame must look as drawing every view into a fresh bitmap does.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotViewsFillItOpaquelyBetweenThem) {
    struct Case {
        const char* what;
        std::function<void(View& root, View& bar, View& screen)> change;
    };
    const Case cases[] = {
        {"a bar over a screen filling the frame between them", [](View&, View&, View&) {}},
        {"the bar a quarter point short of the screen",
         [](View&, View& b, View&) {
             b.setFrame({0, 0, 60, 7.75});
         }},
        {"the screen a quarter point short of the edge",
         [](View&, View&, View& s) {
             s.setFrame({0, 8, 59.75, 32});
         }},
        {"a see-through bar colour",
         [](View&, View& b, View&) { b.setBackgroundColor(Color::white().withAlpha(0.5)); }},
        {"a see-through screen", [](View&, View&, View& s) { s.setAlpha(0.99); }},
        {"a hidden bar", [](View&, View& b, View&) { b.setHidden(true); }},
        {"a bar with round corners", [](View&, View& b, View&) { b.layer().setCornerRadius(3); }},
        {"a turned bar", [](View&, View& b, View&) { b.setTransform(AffineTransform::makeRotation(0.01)); }},
        {"a bar inside a see-through view",
         [](View& r, View& b, View&) {
             wrapIn(r, b, Rect{0, 0, 60, 40}).setAlpha(0.9);
         }},
        {"a screen clipped by what holds it",
         [](View& r, View&, View& s) {
             wrapIn(r, s, Rect{0, 0, 60, 30}).setClipsToBounds(true);
         }},
        {"a screen inside a plain view",
         [](View& r, View&, View& s) {
             wrapIn(r, s, Rect{0, 0, 60, 40});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = make<View>(Rect{0, 0, 60, 40});
        auto screen = make<View>(Rect{0, 8, 60, 32});
        screen->setBackgroundColor(Color::white());
        root->addSubview(screen);
        auto row = make<View>(Rect{4, 4, 30, 10});
        row->setBackgroundColor(Color::black().withAlpha(0.3));
        screen->addSubview(row);
        auto bar = make<View>(Rect{0, 0, 60, 10});
        bar->setBackgroundColor(Color{0.9, 0.9, 0.95, 1});
        root->addSubview(bar);
        auto title = make<View>(Rect{20, 2, 20, 6});
        title->setBackgroundColor(Color::blue().withAlpha(0.5));
        bar->addSubview(title);
        c.change(*root, *bar, *screen);

        const Image expected = expectFrameAsDrawnFresh(*root);
        // The window draws straight into its own surface the same way.
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(expected.pixelWidth()) * expected.pixelHeight(),
                                          0xff00ff00u);
        ASSERT_TRUE(renderViewInto(*root, 2, reinterpret_cast<unsigned char*>(pixels.data()), expected.pixelWidth(),
                                   expected.pixelHeight(), expected.pixelWidth() * 4));
        cairo_surface_t* into = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                    CAIRO_FORMAT_ARGB32, expected.pixelWidth(),
                                                                    expected.pixelHeight(), expected.pixelWidth() * 4);
        EXPECT_EQ(differingPixels(Image::fromSurface(into, 2), expected, 0), 0);
        cairo_surface_destroy(into);
    }
}

// A view's opaque background is not drawn where its subviews' opaque backgrounds will be
// drawn over it (a table under its cells). Whatever the tree, the frame must look as drawing
// every background in full does.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotABackgroundIsLeftOutUnderItsSubviews) {
    struct Case {
        const char* what;
        std::function<void(View& root, View& holder, View& cell)> change;
    };
    const Case cases[] = {
        {"a cell of the same colour", [](View&, View&, View&) {}},
        {"a colour that differs slightly",
         [](View&, View&, View& c) {
             c.setBackgroundColor(Color{1, 1, 0.998, 1});
         }},
        {"a see-through colour", [](View&, View&, View& c) { c.setBackgroundColor(Color::white().withAlpha(0.98)); }},
        {"no colour", [](View&, View&, View& c) { c.setBackgroundColor(std::nullopt); }},
        {"a see-through cell", [](View&, View&, View& c) { c.setAlpha(0.99); }},
        {"a hidden cell", [](View&, View&, View& c) { c.setHidden(true); }},
        {"a turned cell", [](View&, View&, View& c) { c.setTransform(AffineTransform::makeRotation(0.05)); }},
        {"a cell scaled down", [](View&, View&, View& c) { c.setTransform(AffineTransform::makeScale(0.9, 0.9)); }},
        {"a cell off whole pixels",
         [](View&, View&, View& c) {
             c.setFrame({4.3, 6.2, 30.1, 20.45});
         }},
        {"round corners", [](View&, View&, View& c) { c.layer().setCornerRadius(5); }},
        {"a sibling drawn in between",
         [](View&, View& h, View&) {
             auto between = make<View>(Rect{1, 1, 12, 12});
             between->setBackgroundColor(Color::blue().withAlpha(0.6));
             h.insertSubview(between, 0);
             auto over = make<View>(Rect{20, 10, 30, 10});
             over->setBackgroundColor(Color::green().withAlpha(0.5));
             h.addSubview(over);
         }},
        {"a holder off whole pixels",
         [](View&, View& h, View&) {
             h.setFrame({2.25, 3, 50, 30});
         }},
        {"a holder clipped off whole pixels",
         [](View& r, View& h, View&) {
             auto clip = make<View>(Rect{0.5, 0.5, 40, 30});
             clip->setClipsToBounds(true);
             r.addSubview(clip);
             clip->addSubview(h.self());
         }},
        {"a holder clipped by round corners",
         [](View& r, View& h, View&) {
             auto clip = make<View>(Rect{0, 0, 40, 30});
             clip->setClipsToBounds(true);
             clip->layer().setCornerRadius(12);
             r.addSubview(clip);
             clip->addSubview(h.self());
         }},
        {"a holder clipping on whole pixels", [](View&, View& h, View&) { h.setClipsToBounds(true); }},
        {"a see-through holder", [](View&, View& h, View&) { h.setAlpha(0.7); }},
        {"a see-through holder colour",
         [](View&, View& h, View&) { h.setBackgroundColor(Color::white().withAlpha(0.5)); }},
        {"a cell hanging out of its holder",
         [](View&, View&, View& c) {
             c.setFrame({-6, 20, 70, 40});
         }},
        // The cell inside a view of no background of its own (a cell's content view).
        {"a cell inside a plain view",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25});
         }},
        {"a cell two plain views deep",
         [](View&, View& h, View& c) {
             auto outer = make<View>(Rect{1, 1, 48, 28});
             h.addSubview(outer);
             wrapIn(*outer, c, Rect{1, 1, 45, 25});
         }},
        {"a cell inside a hidden view",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25}).setHidden(true);
         }},
        {"a cell inside a see-through view",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25}).setAlpha(0.8);
         }},
        {"a cell inside a view of a see-through colour",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25}).setBackgroundColor(Color::blue().withAlpha(0.4));
         }},
        {"a cell inside a view clipping it",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 20, 15}).setClipsToBounds(true);
         }},
        {"a cell inside a view clipping it off whole pixels",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1.25, 2, 20.5, 15}).setClipsToBounds(true);
         }},
        {"a cell inside a view with round corners clipping it",
         [](View&, View& h, View& c) {
             View& box = wrapIn(h, c, Rect{1, 2, 45, 25});
             box.setClipsToBounds(true);
             box.layer().setCornerRadius(8);
         }},
        {"a cell inside a scaled view",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25}).setTransform(AffineTransform::makeScale(0.5, 0.5));
         }},
        {"a cell inside a turned view",
         [](View&, View& h, View& c) {
             wrapIn(h, c, Rect{1, 2, 45, 25}).setTransform(AffineTransform::makeRotation(0.05));
         }},
        {"a cell inside a view drawing over it",
         [](View&, View& h, View& c) {
             View& box = wrapIn(h, c, Rect{1, 2, 45, 25});
             auto over = make<View>(Rect{2, 2, 20, 8});
             over->setBackgroundColor(Color::green().withAlpha(0.5));
             box.addSubview(over);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The root's opaque background fills the frame, so its bitmap is not wiped first.
        auto root = make<View>(Rect{0, 0, 60, 40});
        root->setBackgroundColor(Color::red());
        auto holder = make<View>(Rect{2, 3, 50, 30});
        holder->setBackgroundColor(Color::white());
        root->addSubview(holder);
        auto cell = make<View>(Rect{4, 6, 30, 20});
        cell->setBackgroundColor(Color::white());
        holder->addSubview(cell);
        auto mark = make<View>(Rect{3, 3, 4, 4});
        mark->setBackgroundColor(Color::black());
        cell->addSubview(mark);
        c.change(*root, *holder, *cell);

        expectFrameAsDrawnFresh(*root);
    }
}

// A see-through colour over a large rectangle is blended straight into the bitmap. It must
// give Cairo's own pixels to the bit, and leave alone what it cannot do plainly.
TEST_F(DrawingTest, ASeeThroughFillBlendedDirectlyMatchesCairosPixels) {
    constexpr int kW = 300, kH = 200;
    // Something of every kind under the fill: colours, half-clear and clear pixels.
    auto background = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
        const int stride = cairo_image_surface_get_stride(s) / 4;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint32_t a = (x / 7) % 3 == 0 ? 255 : (x / 7) % 3 == 1 ? 128 : 0;
                const std::uint32_t r = (x * 3) % (a + 1), g = (y * 5) % (a + 1), b = ((x + y) * 7) % (a + 1);
                px[y * stride + x] = a << 24 | r << 16 | g << 8 | b;
            }
        cairo_surface_mark_dirty(s);
        return s;
    };
    const RectFill cases[] = {
        {"a dimmed screen", Color::black().withAlpha(0.7), 1, {0, 0, kW, kH}, std::nullopt, true},
        {"a light veil at scale 2", Color::white().withAlpha(0.35), 2, {10, 5, 120, 90}, std::nullopt, true},
        {"a tint under a clip", Color{0.2, 0.5, 0.8, 0.9}, 1, {-20, -20, 400, 300}, Rect{3, 4, 250, 150}, true},
        {"a faint tint", Color{1, 0, 0, 0.003}, 1, {0, 0, kW, kH}, std::nullopt, true},
        {"between pixels", Color::black().withAlpha(0.5), 1, {0.5, 0, 200, 150}, std::nullopt, false},
        {"a clip between pixels", Color::black().withAlpha(0.5), 1, {0, 0, kW, kH}, Rect{0.25, 0, 100, 100}, false},
        {"a small rectangle", Color::black().withAlpha(0.5), 1, {0, 0, 20, 20}, std::nullopt, false},
        {"opaque", Color::blue(), 1, {0, 0, kW, kH}, std::nullopt, false},
    };
    for (const RectFill& c : cases) expectCairosFill(background, kH, c, internal::blendSolidRect);
    // Rows cut to every width short of sixteen pixels and past it, from even and odd columns:
    // the tail of each row is blended apart from the runs of eight or sixteen.
    for (int width = 1; width <= 17; ++width)
        for (const int from : {0, 1, 3, 8, 13}) {
            const std::string what = "a strip " + std::to_string(width) + " wide from " + std::to_string(from);
            const Rect strip{static_cast<double>(kW - 20 + from), 120, static_cast<double>(width), 60};
            expectCairosFill(background, kH,
                             {what.c_str(),
                              Color{0.1, 0.2, 0.3, 0.6},
                              1,
                              {0, 0, kW, kH},
                              Rect{0, 0, kW, 100},
                              true,
                              {strip, Rect{from + 0.0, 110, static_cast<double>(width) + 1, 9}}},
                             internal::blendSolidRect);
        }
}

// An opaque fill on whole pixels is stored straight into the bitmap, across whole rows of it
// (a cell's background) as one run. It must give Cairo's own pixels, and leave alone what it
// cannot fill plainly.
TEST_F(DrawingTest, AnOpaqueFillStoredStraightMatchesCairosPixels) {
    constexpr int kW = 160, kH = 200;
    auto background = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
        const int stride = cairo_image_surface_get_stride(s) / 4;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px[y * stride + x] = 0xff000000u | (x * 131 + y * 71) % 0xffffffu;
        cairo_surface_mark_dirty(s);
        return s;
    };
    const RectFill cases[] = {
        {"a row of cells", Color::white(), 1, {0, 20, kW, 119}, std::nullopt, true},
        {"a colour of uneven channels at scale 2",
         Color{0.97, 0.3, 0.651, 1},
         2,
         {0, 10, kW / 2.0, 60},
         std::nullopt,
         true},
        {"wider than the bitmap", Color::rgb255(247, 247, 247), 1, {-30, 50, 400, 120}, std::nullopt, true},
        {"cut by a clip across", Color::blue(), 1, {0, 0, kW, kH}, Rect{0, 30, kW, 120}, true},
        {"cut by a clip at the side", Color::blue(), 1, {0, 0, kW, kH}, Rect{1, 30, kW, 120}, true},
        {"short of the right edge", Color::green(), 1, {0, 0, kW - 1, kH}, std::nullopt, true},
        {"a hairline at scale 2", Color::gray(), 2, {7.5, 20, 60, 0.5}, std::nullopt, true},
        {"clipped to a square", Color::rgb255(10, 200, 30), 1, {3, 3, 150, 150}, Rect{0, 0, 40, 40}, true},
        {"cut by a clip between pixels", Color::blue(), 1, {0, 0, kW, kH}, Rect{0, 30.5, kW, 120}, false},
        {"between pixels", Color::green(), 1, {0, 10.5, kW, 150}, std::nullopt, false},
        {"see-through", Color::green().withAlpha(0.99), 1, {0, 0, kW, kH}, std::nullopt, false},
        {"a few pixels", Color::green(), 1, {10, 5, 3, 2}, std::nullopt, true},
    };
    for (const RectFill& c : cases) expectCairosFill(background, kH, c, internal::fillOpaqueRect);
}

namespace {

// A mark stroked with round joins, as a cell's chevron is drawn, and a dot apart from it;
// the same view blends them from a kept coverage when `kept`.
class MarkView : public View {
  public:
    bool kept = true;
    bool blended = false;  // the last drawing came from the kept coverage
    std::function<void(GraphicsContext&)> before;
    Color colour = Color::rgb255(199, 199, 204);
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        if (before) before(ctx);
        auto draw = [this](GraphicsContext& c, const Color& in) {
            const Rect b = bounds();
            c.setLineWidth(2);
            c.setLineCap(LineCap::Round);
            c.setLineJoin(LineJoin::Round);
            c.setStrokeColor(in);
            c.beginPath();
            c.moveTo(b.x() + 1, b.midY() - 5.5);
            c.addLineTo(b.x() + 7, b.midY());
            c.addLineTo(b.x() + 1, b.midY() + 5.5);
            c.strokePath();
            c.setFillColor(in);
            c.fillEllipseInRect({b.x() + 5, b.y(), 3, 3});
        };
        if (kept) {
            blended = ctx.drawKept("test mark", bounds(), colour, draw);
        } else {
            ctx.saveGState();
            draw(ctx, colour);
            ctx.restoreGState();
        }
    }
};

// Every colour under the mark differs from its neighbours'.
class Shades : public View {
  public:
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ctx.drawLinearGradient({{Color::red(), Color::yellow(), Color::green().withAlpha(0.3), Color::black()}, {}},
                               {0, 0}, {bounds().width(), bounds().height()});
    }
};

// A row on whole pixels that draws its own card, inset half a point, and a rule along the
// card's foot: both edges fall between pixels at scale 1, the rule reaching past both sides of
// whatever is drawn over its middle.
class InsetCardRow : public View {
  public:
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        const Rect card = bounds().insetBy(2, 2.5);
        ctx.setFillColor(Color::white());
        ctx.fillRect(card);
        ctx.setFillColor(Color::rgb255(204, 204, 204));
        ctx.fillRect(Rect{card.x(), card.maxY() - 1, card.width(), 1});
    }
};

// `Mark` over every colour, in a holder as a row holds it, drawn with its kept drawing or
// the long way; `blended` says whether the kept drawing was used.
template <class Mark>
Image markPicture(const Rect& frame, double scale, bool kept, const std::function<void(View&, Mark&)>& change,
                  bool& blended) {
    auto root = make<View>(Rect{0, 0, 40, 30});
    root->setBackgroundColor(Color::white());
    root->addSubview(make<Shades>(Rect{0, 0, 40, 30}));
    auto holder = make<View>(Rect{0, 0, 40, 30});
    root->addSubview(holder);
    auto mark = make<Mark>(frame);
    mark->kept = kept;
    holder->addSubview(mark);
    change(*holder, *mark);
    auto ctx = GraphicsContext::bitmap(root->bounds().size, scale, false);
    renderViewInContext(*root, *ctx);
    blended = mark->blended;
    return ctx->image();
}

// `Mark` drawn with its kept drawing on two frames (the first keeps it, the second takes it
// from what was kept) gives the pixels the long way gives. `blends`: whether the kept drawing
// must have been used, or nothing said.
template <class Mark>
void expectKeptAsDrawnInPlace(const Rect& frame, double scale, const std::function<void(View&, Mark&)>& change,
                              std::optional<bool> blends) {
    bool blended = false;
    const Image expected = markPicture<Mark>(frame, scale, false, change, blended);
    for (int round = 0; round < 2; ++round) {
        const Image drawn = markPicture<Mark>(frame, scale, true, change, blended);
        ASSERT_EQ(drawn.pixelWidth(), expected.pixelWidth());
        EXPECT_EQ(differingPixels(drawn, expected, 0), 0) << "frame " << round;
        if (blends) {
            EXPECT_EQ(blended, *blends) << "frame " << round;
        }
    }
}

}  // namespace

// A shape drawn alike on many rows is drawn once and blended in after. Wherever the kept
// shape is used it must give the very pixels drawing it in place gives, and where it cannot
// the shape is drawn.
TEST_F(DrawingTest, AKeptShapeLooksAsDrawingItInPlace) {
    struct Case {
        const char* what;
        double scale;
        std::function<void(View& holder, MarkView& mark)> change;
        bool blends = false;  // on whole pixels, uncut and plain: the kept coverage is used
    };
    const Case cases[] = {
        {"on whole points", 2, [](View&, MarkView&) {}, true},
        {"on half points, whole pixels at scale 2", 2,
         [](View&, MarkView& m) {
             m.setFrame({12.5, 7.5, 8, 13});
         },
         true},
        {"a quarter point off: between pixels", 2,
         [](View&, MarkView& m) {
             m.setFrame({12.25, 7.75, 8, 13});
         }},
        {"at scale 1", 1, [](View&, MarkView&) {}, true},
        {"at scale 3", 3, [](View&, MarkView&) {}, true},
        {"a moved origin", 2,
         [](View&, MarkView& m) {
             m.setBounds({3, -2, 8, 13});
         }},
        {"cut by a clip on whole pixels", 2,
         [](View& h, MarkView&) {
             h.setFrame({0, 0, 15.5, 14});
             h.setClipsToBounds(true);
         }},
        {"cut by a clip between pixels", 2,
         [](View& h, MarkView&) {
             h.setFrame({0, 0, 15.25, 13.75});
             h.setClipsToBounds(true);
         }},
        {"cut by round corners", 2,
         [](View& h, MarkView&) {
             h.setFrame({4, 2, 20, 16});
             h.layer().setCornerRadius(6);
             h.setClipsToBounds(true);
         }},
        {"see-through", 2, [](View&, MarkView& m) { m.setAlpha(0.6); }},
        {"a see-through stroke", 2, [](View&, MarkView& m) { m.colour = Color::green().withAlpha(0.5); }},
        {"turned", 2, [](View&, MarkView& m) { m.setTransform(AffineTransform::makeRotation(0.3)); }},
        {"scaled", 2, [](View&, MarkView& m) { m.setTransform(AffineTransform::makeScale(1.5, 1.5)); }},
        {"under a shadow", 2,
         [](View&, MarkView& m) { m.before = [](GraphicsContext& c) {
                                      c.setShadow({1, 1}, 2);
                                  }; }},
        {"at half alpha", 2, [](View&, MarkView& m) { m.before = [](GraphicsContext& c) { c.setAlpha(0.5); }; }},
        {"another blend", 2,
         [](View&, MarkView& m) { m.before = [](GraphicsContext& c) { c.setBlendMode(BlendMode::Multiply); }; }},
        {"without smoothing", 2,
         [](View&, MarkView& m) { m.before = [](GraphicsContext& c) { c.setShouldAntialias(false); }; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectKeptAsDrawnInPlace<MarkView>(Rect{12, 7, 8, 13}, c.scale, c.change,
                                           c.blends ? std::optional<bool>(true) : std::nullopt);
    }
}

namespace {

// A badge's background in its own round corners, as a layer that clips to its bounds draws
// it: clipped to the shape, then the shape filled. `kept`: through the context's round
// corners, which may blend the fill from a kept coverage; else the long way, path by path.
class RoundBadge : public View {
  public:
    bool kept = true;
    bool blended = false;  // the last fill came from the kept coverage
    double radius = 4;
    Color colour = Color::rgb255(254, 165, 38);
    std::function<void(GraphicsContext&)> before;
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        if (before) before(ctx);
        const Rect b = bounds();
        if (kept) {
            ctx.clipToRoundedRect(b, radius);
            blended = ctx.fillRoundedRect(b, radius, colour);
        } else {
            ctx.beginPath();
            ctx.addPath(Path::withRoundedRect(b, radius));
            ctx.clip();
            ctx.fillPath(Path::withRoundedRect(b, radius), colour);
        }
    }
};

// A card with a panel over a dimmed list of labels (the first at `labels`) and shades,
// changed by `change` (root, list, dimming, card) before it is drawn.
std::shared_ptr<View> cardOverDimmedList(const std::function<void(View&, View&, View&, View&)>& change,
                                         Point labels = Point{8.5, 4.25}) {
    auto root = make<View>(Rect{0, 0, 100, 150});
    root->setBackgroundColor(Color::white());
    auto list = make<View>(Rect{0, 0, 100, 150});
    list->setBackgroundColor(Color{0.92, 0.92, 0.92, 1});
    root->addSubview(list);
    list->addSubview(make<Shades>(Rect{0, 30, 100, 40}));
    for (int row = 0; row < 6; ++row) {
        auto label = make<Label>(Rect{labels.x, labels.y + row * 24, 84, 18});
        label->setText("第 " + std::to_string(row + 1) + " 条 notice");
        list->addSubview(label);
    }
    auto dim = make<View>(Rect{0, 0, 100, 150});
    dim->setBackgroundColor(Color::black().withAlpha(0.6));
    root->addSubview(dim);
    auto card = make<View>(Rect{5, 20, 90, 80});
    card->setBackgroundColor(Color::white());
    dim->addSubview(card);
    auto title = make<Label>(Rect{6, 4, 78, 16});
    title->setText("圈子介绍");
    card->addSubview(title);
    auto panel = make<View>(Rect{-4, 44, 70, 30});
    panel->setBackgroundColor(Color::rgb255(245, 245, 245));
    card->addSubview(panel);
    change(*root, *list, *dim, *card);
    return root;
}

}  // namespace

// What an opaque background drawn later will hide (a pop-up's card over the dimmed list under
// it, a panel in the card) is left out of what is drawn before it. Whatever the tree, the
// frame must look as drawing everything in full does.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotWhatALaterBackgroundHidesIsDrawn) {
    struct Case {
        const char* what;
        std::function<void(View& root, View& dim, View& card)> change;
    };
    const Case cases[] = {
        {"a card over a dimmed list", [](View&, View&, View&) {}},
        {"a card in round corners clipping what it holds",
         [](View&, View&, View& c) {
             c.layer().setCornerRadius(6);
             c.setClipsToBounds(true);
         }},
        {"a card a quarter point off whole pixels",
         [](View&, View&, View& c) {
             c.setFrame({5.25, 20.75, 90, 80});
         }},
        {"a see-through card", [](View&, View&, View& c) { c.setBackgroundColor(Color::white().withAlpha(0.9)); }},
        {"a card in a see-through overlay", [](View&, View& d, View&) { d.setAlpha(0.8); }},
        {"a hidden card", [](View&, View&, View& c) { c.setHidden(true); }},
        {"a turned card", [](View&, View&, View& c) { c.setTransform(AffineTransform::makeRotation(0.01)); }},
        {"a card cut by a clip around it",
         [](View&, View& d, View& c) {
             wrapIn(d, c, Rect{0, 0, 100, 60}).setClipsToBounds(true);
         }},
        {"a card inside round corners around it",
         [](View&, View& d, View& c) {
             View& around = wrapIn(d, c, Rect{0, 0, 100, 150});
             around.layer().setCornerRadius(12);
             around.setClipsToBounds(true);
         }},
        {"a card reaching past the frame",
         [](View&, View&, View& c) {
             c.setFrame({-10, 60, 130, 100});
         }},
        {"the list brought over the card",
         [](View& r, View&, View&) { r.bringSubviewToFront(r.subviews().front().get()); }},
        {"a card turned a quarter and back by a view around it",
         [](View&, View& d, View& c) {
             wrapIn(d, c, Rect{0, 0, 100, 60}).setTransform(kQuarterTurn);
             c.setTransform(kQuarterTurnBack);
         }},
        {"a card turned a quarter and back inside the clip of a view around it",
         [](View&, View& d, View& c) {
             View& around = wrapIn(d, c, Rect{0, 0, 100, 60});
             around.setTransform(kQuarterTurn);
             around.setClipsToBounds(true);
             c.setTransform(kQuarterTurnBack);
         }},
        {"a card mirrored inside a mirrored view around it",
         [](View&, View& d, View& c) {
             wrapIn(d, c, Rect{0, 0, 100, 150}).setTransform(AffineTransform::makeScale(-1, 1));
             c.setTransform(AffineTransform::makeScale(-1, 1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = cardOverDimmedList(
            [&](View& r, View&, View& dim, View& card) {
                auto mark = make<View>(Rect{4, 4, 20, 20});
                mark->setBackgroundColor(Color::blue().withAlpha(0.4));
                card.subviews().back()->addSubview(mark);
                c.change(r, dim, card);
            },
            Point{8, 4});
        expectFrameAsDrawnFresh(*root);
    }
}

// The same, for what a screen holds while it moves and changes: views between pixels or
// turned under a card still to come, shadows and borders, scrolled lists, cards appearing and
// fading, at every scale a window is drawn at.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotWhatALaterBackgroundHidesIsDrawnWhileItAllMoves) {
    struct Case {
        const char* what;
        std::function<void(View& root, View& list, View& dim, View& card)> change;
    };
    const Case cases[] = {
        {"as it stands", [](View&, View&, View&, View&) {}},
        {"a row a third of a point off whole pixels",
         [](View&, View& l, View&, View&) {
             auto row = make<View>(Rect{3.3, 50.7, 60.2, 20.1});
             row->setBackgroundColor(Color::red().withAlpha(0.8));
             row->layer().setCornerRadius(3);
             l.addSubview(row);
         }},
        {"a dot between pixels in a row on whole pixels",
         [](View&, View& l, View&, View&) {
             auto row = make<View>(Rect{0, 40, 100, 30});
             auto dot = make<View>(Rect{10.4, 3.3, 70.5, 20.7});
             dot->setBackgroundColor(Color::blue());
             dot->layer().setCornerRadius(10.35);
             row->addSubview(dot);
             l.addSubview(row);
         }},
        {"a row on whole pixels drawing a card and a rule between pixels across the card's width",
         [](View&, View& l, View&, View&) {
             l.addSubview(make<InsetCardRow>(Rect{0, 60, 100, 30}));
         }},
        {"a row's shadow reaching under the card",
         [](View&, View& l, View&, View&) {
             auto row = make<View>(Rect{0, 10, 100, 20});
             row->setBackgroundColor(Color::white());
             row->layer().setShadowOpacity(0.5);
             row->layer().setShadowRadius(4);
             row->layer().setShadowOffset({0, 6});
             l.addSubview(row);
         }},
        {"a row reaching past the list that holds it",
         [](View&, View& l, View&, View&) {
             auto row = make<View>(Rect{-20, 60, 160, 10.5});
             row->setBackgroundColor(Color::green());
             l.addSubview(row);
         }},
        {"the list turned a little",
         [](View&, View& l, View&, View&) { l.setTransform(AffineTransform::makeRotation(0.02)); }},
        {"a border over the card's fill",
         [](View&, View&, View&, View& c) {
             c.layer().setBorderWidth(1.5);
             c.layer().setBorderColor(Color::red().withAlpha(0.5));
         }},
        {"a shadow around the card",
         [](View&, View&, View&, View& c) {
             c.layer().setShadowOpacity(0.4);
             c.layer().setShadowRadius(8);
             c.layer().setShadowOffset({0, 4});
         }},
        {"a card growing in",
         [](View&, View&, View&, View& c) { c.setTransform(AffineTransform::makeScale(0.93, 0.93)); }},
        {"a card growing in, its corners round and clipping",
         [](View&, View&, View&, View& c) {
             c.setTransform(AffineTransform::makeScale(0.87, 0.87));
             c.layer().setCornerRadius(6.5);
             c.setClipsToBounds(true);
         }},
        {"a card fading in", [](View&, View&, View&, View& c) { c.setAlpha(0.5); }},
        {"the dimming faded out", [](View&, View&, View& d, View&) { d.setAlpha(0); }},
        {"a sheet sliding up between pixels",
         [](View&, View&, View&, View& c) {
             c.setFrame({0, 77.37, 100, 90});
         }},
        {"a card all but opaque",
         [](View&, View&, View&, View& c) { c.setBackgroundColor(Color::white().withAlpha(0.999)); }},
        {"round corners wider than half the card",
         [](View&, View&, View&, View& c) {
             c.layer().setCornerRadius(60);
             c.setClipsToBounds(true);
         }},
        {"a card drawing its own shades under its panel",
         [](View&, View&, View&, View& c) {
             auto shades = make<Shades>(Rect{0, 30, 90, 50});
             c.insertSubview(shades, 0);
         }},
        {"a mirrored card", [](View&, View&, View&, View& c) { c.setTransform(AffineTransform::makeScale(-1, 1)); }},
        {"a sublayer of the list under the card",
         [](View&, View& l, View&, View&) {
             auto sub = std::make_shared<Layer>();
             sub->setFrame({2.5, 20.5, 80, 40});
             sub->setBackgroundColor(Color::yellow().withAlpha(0.7));
             sub->setCornerRadius(4);
             l.layer().addSublayer(sub);
         }},
    };
    for (const double scale : {1.0, 2.0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " at scale " + std::to_string(scale));
            expectFrameAsDrawnFresh(*cardOverDimmedList(c.change), scale);
        }
}

// A gradient's band edge and text between pixels, which Cairo smooths otherwise under a clip
// of several rectangles than unclipped, at the scales that put them there.
TEST_F(DrawingTest, AFrameLooksTheSameWhetherOrNotWhatALaterBackgroundHidesIsDrawnAtAnyScale) {
    const std::function<void(View&, View&, View&, View&)> none = [](View&, View&, View&, View&) {};
    const std::function<void(View&, View&, View&, View&)> scrolled = [](View&, View& l, View&, View&) {
        l.setBounds({0, 3.3, 100, 150});
    };
    const std::function<void(View&, View&, View&, View&)> sliding = [](View&, View&, View&, View& c) {
        c.setFrame({0, 77.37, 100, 90});
    };
    {
        SCOPED_TRACE("the list scrolled a fraction of a point at scale 2");
        expectFrameAsDrawnFresh(*cardOverDimmedList(scrolled), 2);
    }
    {
        SCOPED_TRACE("a sheet sliding up between pixels at scale 1.5");
        expectFrameAsDrawnFresh(*cardOverDimmedList(sliding), 1.5);
    }
    {
        SCOPED_TRACE("a card over the list's shades at scale 3");
        expectFrameAsDrawnFresh(*cardOverDimmedList(none), 3);
    }
}

namespace {

// A view that draws a colour it holds, told to draw again when it changes.
class Swatch : public View {
  public:
    Color colour = Color::rgb255(30, 144, 255);
    void setColour(const Color& c) {
        colour = c;
        setNeedsDisplay();
    }
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ctx.setFillColor(colour);
        ctx.fillEllipseInRect(bounds().insetBy(2.5, 2.5));
    }
};

// The views of a screen whose still parts frames keep pictures of: a clipping list with a block
// of rows and a picture still to come, a panel that does not clip with a badge drawn by layers
// alone, and a card over the dimmed list.
struct StillScreen {
    std::shared_ptr<View> root, list, block, panel, dim, card;
    std::shared_ptr<Label> row, title;
    std::shared_ptr<Swatch> swatch;
    std::shared_ptr<ImageView> photo;
    std::shared_ptr<Layer> badge, dot;

    StillScreen() {
        root = make<View>(Rect{0, 0, 160, 240});
        root->setBackgroundColor(Color::white());
        list = make<View>(Rect{0, 0, 160, 240});
        list->setBackgroundColor(Color{0.92, 0.92, 0.92, 1});
        list->setClipsToBounds(true);
        root->addSubview(list);
        block = make<View>(Rect{5, 10, 150, 100});
        block->setBackgroundColor(Color::white());
        block->setClipsToBounds(true);
        list->addSubview(block);
        block->addSubview(make<Shades>(Rect{0, 60, 150, 40}));
        row = make<Label>(Rect{8.5, 4.5, 120, 18});
        row->setText("第 1 条 notice");
        block->addSubview(row);
        row->setHighlightedTextColor(Color::red());
        swatch = make<Swatch>(Rect{120, 30, 24, 24});
        block->addSubview(swatch);
        photo = make<ImageView>(Rect{60, 30, 40, 24});
        block->addSubview(photo);
        panel = make<View>(Rect{5, 120, 150, 100});
        panel->setBackgroundColor(Color::rgb255(250, 240, 230));
        list->addSubview(panel);
        auto note = make<Label>(Rect{6, 6, 130, 18});
        note->setText("置顶 · 精华");
        panel->addSubview(note);
        badge = std::make_shared<Layer>();
        badge->setFrame({96, 4, 48, 22});
        badge->setBackgroundColor(Color::rgb255(255, 200, 0));
        panel->layer().addSublayer(badge);
        dot = std::make_shared<Layer>();
        dot->setFrame({4, 4, 12, 12});
        dot->setBackgroundColor(Color::blue());
        badge->addSublayer(dot);
        dim = make<View>(Rect{0, 0, 160, 240});
        dim->setBackgroundColor(Color::black().withAlpha(0.4));
        root->addSubview(dim);
        card = make<View>(Rect{20, 150, 120, 80});
        card->setBackgroundColor(Color::white());
        dim->addSubview(card);
        title = make<Label>(Rect{6, 4, 100, 16});
        title->setText("圈子介绍");
        card->addSubview(title);
    }
};

}  // namespace

// Changes anywhere in a still screen, and to how its parts are placed, held together and drawn.
struct StillScreenChange {
    const char* what;
    std::function<void(StillScreen&)> change;
    // Made before the first frame.
    std::function<void(StillScreen&)> before = {};
};

// A patch over the left of the block's first row, drawn after it.
void patchOverTheRow(StillScreen& s) {
    auto patch = make<View>(Rect{0, 0, 60, 30});
    patch->setBackgroundColor(Color::rgb255(120, 200, 120));
    patch->setTag(77);
    s.block->addSubview(patch);
}
View& rowPatch(StillScreen& s) { return *s.block->viewWithTag(77); }

const std::vector<StillScreenChange>& stillScreenChanges() {
    static const std::vector<StillScreenChange> cases = {
        {"nothing", [](StillScreen&) {}},
        {"a row's text", [](StillScreen& s) { s.row->setText("第 2 条 notice"); }},
        {"a row's colour", [](StillScreen& s) { s.row->setTextColor(Color::red()); }},
        {"a drawing told to draw again", [](StillScreen& s) { s.swatch->setColour(Color::green()); }},
        {"a row hidden", [](StillScreen& s) { s.row->setHidden(true); }},
        {"a row moved",
         [](StillScreen& s) {
             s.row->setFrame({20, 30, 120, 18});
         }},
        {"a row removed", [](StillScreen& s) { s.row->removeFromSuperview(); }},
        {"a row moved to the panel", [](StillScreen& s) { s.panel->addSubview(s.row); }},
        {"a row added",
         [](StillScreen& s) {
             auto more = make<Label>(Rect{8.5, 40, 100, 18});
             more->setText("new");
             s.block->addSubview(more);
         }},
        {"a row turned", [](StillScreen& s) { s.row->setTransform(AffineTransform::makeRotation(0.1)); }},
        {"a row faded", [](StillScreen& s) { s.row->setAlpha(0.5); }},
        {"a sublayer added to a row",
         [](StillScreen& s) {
             auto sub = std::make_shared<Layer>();
             sub->setFrame({2, 2, 30, 10});
             sub->setBackgroundColor(Color::yellow());
             s.row->layer().addSublayer(sub);
         }},
        {"the block's background", [](StillScreen& s) { s.block->setBackgroundColor(Color::rgb255(0, 200, 200)); }},
        {"the block with a border", [](StillScreen& s) { s.block->layer().setBorderWidth(2); }},
        {"the list scrolled by whole pixels",
         [](StillScreen& s) {
             s.list->setBounds({0, 7, 160, 240});
         }},
        {"the list scrolled between pixels",
         [](StillScreen& s) {
             s.list->setBounds({0, 3.3, 160, 240});
         }},
        {"the block moved",
         [](StillScreen& s) {
             s.block->setCenter({90, 70});
         }},
        {"the panel's child reaching past it",
         [](StillScreen& s) {
             auto out = make<View>(Rect{-4, 80, 40, 40});
             out->setBackgroundColor(Color::blue());
             s.panel->addSubview(out);
         }},
        {"the card's title", [](StillScreen& s) { s.title->setText("简介"); }},
        {"the card moved",
         [](StillScreen& s) {
             s.card->setFrame({10, 145, 120, 80});
         }},
        {"the dimming gone", [](StillScreen& s) { s.dim->setHidden(true); }},
        {"the dimming lighter", [](StillScreen& s) { s.dim->setBackgroundColor(Color::black().withAlpha(0.2)); }},
        {"the list brought over the dimming", [](StillScreen& s) { s.root->bringSubviewToFront(s.list.get()); }},
        {"a tint set above", [](StillScreen& s) { s.root->setTintColor(Color::red()); }},
        {"a row pressed", [](StillScreen& s) { s.row->setHighlighted(true); }},
        {"a picture arriving", [](StillScreen& s) { s.photo->setImage(halves(40, 24)); }},
        {"the panel's layers shifted",
         [](StillScreen& s) {
             s.panel->layer().setSublayerTransform(Transform3D::makeAffine(AffineTransform::makeTranslation(0, 4)));
         }},
        {"the badge's corners rounded", [](StillScreen& s) { s.badge->setCornerRadius(8); }},
        {"the badge with a border", [](StillScreen& s) { s.badge->setBorderWidth(2); }},
        {"the badge with a shadow", [](StillScreen& s) { s.badge->setShadowOpacity(0.8); }},
        {"the badge showing a picture", [](StillScreen& s) { s.badge->setContents(halves(20, 20)); }},
        {"the badge anchored at its corner",
         [](StillScreen& s) {
             s.badge->setAnchorPoint({0, 0});
         }},
        {"the badge's dot recoloured", [](StillScreen& s) { s.dot->setBackgroundColor(Color::red()); }},
        {"the badge's dot taken off", [](StillScreen& s) { s.dot->removeFromSuperlayer(); }},
        {"a row's text grown past it",
         [](StillScreen& s) {
             s.row->setNumberOfLines(0);
             s.row->setText("第 1 条 notice, much longer than its row, wrapped over several lines");
         }},
        {"the patch over a row sent back", [](StillScreen& s) { s.block->sendSubviewToBack(&rowPatch(s)); },
         patchOverTheRow},
        {"the row under a patch brought over it", [](StillScreen& s) { s.block->bringSubviewToFront(s.row.get()); },
         patchOverTheRow},
        {"the row under a patch swapped with it",
         [](StillScreen& s) {
             const auto& subs = s.block->subviews();
             const auto at = [&](const View* v) {
                 return static_cast<std::size_t>(
                     std::find_if(subs.begin(), subs.end(), [&](auto& sub) { return sub.get() == v; }) - subs.begin());
             };
             s.block->exchangeSubviews(at(s.row.get()), at(&rowPatch(s)));
         },
         patchOverTheRow},
        {"the patch over a row taken off and put back under it",
         [](StillScreen& s) {
             auto patch = rowPatch(s).self();
             patch->removeFromSuperview();
             s.block->insertSubview(patch, 0);
         },
         patchOverTheRow},
        {"the row under a patch moved to a holder over it at the same place",
         [](StillScreen& s) {
             auto same = make<View>(s.block->bounds());
             s.block->addSubview(same);
             same->addSubview(s.row);
         },
         patchOverTheRow},
        {"a row replaced by a new one where it was",
         [](StillScreen& s) {
             const Rect at = s.row->frame();
             s.row->removeFromSuperview();
             s.row = make<Label>(at);
             s.row->setText("第 3 条 notice");
             s.block->addSubview(s.row);
         }},
        {"the list faded", [](StillScreen& s) { s.list->setAlpha(0.6); }},
        {"a row's text with marks stacked past it",
         [](StillScreen& s) { s.row->setText("Z\u0302\u0302\u0302\u0302\u0302 a\u0327\u0327\u0327\u0327 notice"); }},
        {"a row's marks stacked past it taken off", [](StillScreen& s) { s.row->setText("plain"); },
         [](StillScreen& s) { s.row->setText("Z\u0302\u0302\u0302\u0302\u0302 a\u0327\u0327\u0327\u0327 notice"); }},
        {"the block's shadow",
         [](StillScreen& s) {
             s.block->setClipsToBounds(false);
             s.block->layer().setShadowOpacity(0.9);
             s.block->layer().setShadowRadius(6);
         }},
        {"the card turned", [](StillScreen& s) { s.card->setTransform(AffineTransform::makeRotation(0.3)); }},
    };
    return cases;
}

// A still subtree is drawn from a picture kept from earlier frames; any change under it, or to
// how it is placed, must show in the next frame as drawing everything afresh does, and in the
// frames after it, drawn from a picture kept anew.
TEST_F(DrawingTest, AFrameOfAStillScreenChangedAnywhereLooksAsDrawnAfresh) {
    for (const StillScreenChange& c : stillScreenChanges()) {
        SCOPED_TRACE(c.what);
        StillScreen screen;
        if (c.before) c.before(screen);
        expectFrameAsDrawnFresh(*screen.root);
        for (int frame = 0; frame < 3; ++frame) (void)renderView(*screen.root, 2);
        c.change(screen);
        {
            SCOPED_TRACE("the frame after the change");
            expectFrameAsDrawnFresh(*screen.root);
        }
        for (int frame = 0; frame < 2; ++frame) (void)renderView(*screen.root, 2);
        SCOPED_TRACE("frames later");
        expectFrameAsDrawnFresh(*screen.root);
    }
}

// Draws `root` afresh and, straight after a frame of it at the same scale, into the bitmap that
// still holds that frame: through renderView, or into `pixels` (a window's surface) when given.
// The frame drawn over the last one must agree with the fresh drawing to the pixel.
void expectFrameOverTheLastAsDrawnFresh(View& root, std::vector<std::uint32_t>* pixels, double scale = 2) {
    auto fresh = GraphicsContext::bitmap(root.bounds().size, scale, false);
    renderViewInContext(root, *fresh);
    const Image expected = fresh->image();
    const int w = expected.pixelWidth(), h = expected.pixelHeight();
    Image drawn;
    if (pixels) {
        ASSERT_EQ(pixels->size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        ASSERT_TRUE(renderViewInto(root, scale, reinterpret_cast<unsigned char*>(pixels->data()), w, h, w * 4, true));
        auto copy = GraphicsContext::bitmap(root.bounds().size, scale, false);
        cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels->data()),
                                                                       CAIRO_FORMAT_ARGB32, w, h, w * 4);
        cairo_t* cr = copy->cairo();
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
        drawn = copy->image();
    } else {
        drawn = renderView(root, scale);
    }
    if (drawn.pixelWidth() != w || drawn.pixelHeight() != h)
        ADD_FAILURE() << "the frame is " << drawn.pixelWidth() << "x" << drawn.pixelHeight();
    else EXPECT_EQ(differingPixels(drawn, expected, 0), 0);
}

// A frame drawn into the bitmap that still holds the last frame draws only where something
// changed: every change of the still screen, through the frame bitmaps and into a window's own
// pixels, must show as drawing everything afresh does, in the frame after it and later ones.
TEST_F(DrawingTest, AFrameDrawnOverTheLastOfAStillScreenChangedAnywhereLooksAsDrawnAfresh) {
    for (const bool intoPixels : {false, true}) {
        SCOPED_TRACE(intoPixels ? "into a window's pixels" : "into the frame bitmaps");
        for (const StillScreenChange& c : stillScreenChanges()) {
            SCOPED_TRACE(c.what);
            StillScreen screen;
            if (c.before) c.before(screen);
            std::vector<std::uint32_t> pixels(320 * 480);
            std::vector<std::uint32_t>* into = intoPixels ? &pixels : nullptr;
            for (int frame = 0; frame < 3; ++frame) expectFrameOverTheLastAsDrawnFresh(*screen.root, into);
            c.change(screen);
            {
                SCOPED_TRACE("the frame after the change");
                expectFrameOverTheLastAsDrawnFresh(*screen.root, into);
            }
            SCOPED_TRACE("frames later");
            for (int frame = 0; frame < 2; ++frame) expectFrameOverTheLastAsDrawnFresh(*screen.root, into);
        }
    }
}

// What a frame drawn over the last one draws: nothing when nothing changed, a part when a part
// did; the whole frame when the bitmap does not hold the last frame of the same view at the same
// scale and size.
TEST_F(DrawingTest, AFrameDrawnOverTheLastDrawsOnlyWhatChanged) {
    StillScreen screen;
    const std::size_t whole = 320 * 480;
    (void)renderView(*screen.root, 2);
    EXPECT_EQ(pixelsDrawnInLastFrame(), whole);
    (void)renderView(*screen.root, 2);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 0u) << "a still screen";
    screen.photo->setImage(halves(40, 24));
    (void)renderView(*screen.root, 2);
    EXPECT_GT(pixelsDrawnInLastFrame(), 0u);
    EXPECT_LT(pixelsDrawnInLastFrame(), whole / 4) << "the rows of pixels of the picture";
    screen.title->setText("简介");
    (void)renderView(*screen.root, 2);
    EXPECT_GT(pixelsDrawnInLastFrame(), 0u);
    EXPECT_LT(pixelsDrawnInLastFrame(), whole / 4) << "the rows of pixels of the card's title";
    (void)renderView(*screen.root, 3);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 480u * 720) << "another scale";
    (void)renderView(*screen.list, 3);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 480u * 720) << "another view";
    const Image held = renderView(*screen.root, 3);
    (void)renderView(*screen.root, 3);
    EXPECT_EQ(pixelsDrawnInLastFrame(), 480u * 720) << "the last frame's bitmap still held by its picture";

    std::vector<std::uint32_t> pixels(whole);
    auto* data = reinterpret_cast<unsigned char*>(pixels.data());
    ASSERT_TRUE(renderViewInto(*screen.root, 2, data, 320, 480, 320 * 4, true));
    EXPECT_EQ(pixelsDrawnInLastFrame(), whole) << "pixels that held another frame";
    ASSERT_TRUE(renderViewInto(*screen.root, 2, data, 320, 480, 320 * 4, true));
    EXPECT_EQ(pixelsDrawnInLastFrame(), 0u);
    ASSERT_TRUE(renderViewInto(*screen.root, 2, data, 320, 480, 320 * 4, false));
    EXPECT_EQ(pixelsDrawnInLastFrame(), whole) << "pixels their owner does not say still hold it";
    screen.root->setFrame({0, 0, 160, 200});
    std::vector<std::uint32_t> smaller(320 * 400);
    ASSERT_TRUE(
        renderViewInto(*screen.root, 2, reinterpret_cast<unsigned char*>(smaller.data()), 320, 400, 320 * 4, true));
    EXPECT_EQ(pixelsDrawnInLastFrame(), smaller.size()) << "another size";
}

namespace {

// Draws `root` over the last frame drawn of it, the picture of that frame dropped, and expects
// what drawing it afresh gives. Answers how many pixels the frame drew.
std::size_t expectDrawnOverAsDrawnFresh(View& root, double scale = 2) {
    const Image drawn = renderView(root, scale);
    const std::size_t pixels = pixelsDrawnInLastFrame();
    auto fresh = GraphicsContext::bitmap(root.bounds().size, scale, false);
    renderViewInContext(root, *fresh);
    EXPECT_EQ(differingPixels(drawn, fresh->image(), 0), 0);
    return pixels;
}

}  // namespace

// What a changed view drew or draws may lie far from its bounds, or be drawn in another order
// at the very same place: a frame drawn over the last one must still draw all of it again.
TEST_F(DrawingTest, AFrameDrawnOverTheLastDrawsAgainAllAChangedViewDrewOrDraws) {
    struct Scene {
        std::shared_ptr<View> root, holder, other, view;
    };
    struct Case {
        const char* what;
        std::function<void(Scene&)> build, change;
    };
    // A square that casts a long shadow, in a holder that shrinks all it holds to a quarter.
    auto shrunkShadow = [](Scene& s) {
        s.holder = make<View>(Rect{0, 0, 200, 200});
        s.holder->setTransform(AffineTransform::makeScale(0.25, 0.25));
        s.root->addSubview(s.holder);
        s.view = make<View>(Rect{60, 60, 40, 40});
        s.view->setBackgroundColor(Color::blue());
        s.view->layer().setShadowColor(Color::black());
        s.view->layer().setShadowOpacity(1);
        s.view->layer().setShadowOffset({0, 20});
        s.view->layer().setShadowRadius(1);
        s.holder->addSubview(s.view);
    };
    // Two squares at the same place, in one holder or in two.
    auto stacked = [](Scene& s) {
        s.holder = make<View>(Rect{20, 20, 120, 60});
        s.root->addSubview(s.holder);
        s.other = make<View>(Rect{20, 20, 120, 60});
        s.root->addSubview(s.other);
        s.view = make<View>(Rect{10, 10, 40, 40});
        s.view->setBackgroundColor(Color::red());
        s.holder->addSubview(s.view);
        auto under = make<View>(Rect{10, 10, 40, 40});
        under->setBackgroundColor(Color::green());
        s.holder->insertSubview(under, 0);
        auto over = make<View>(Rect{10, 10, 40, 40});
        over->setBackgroundColor(Color::yellow().withAlpha(0.5));
        s.other->addSubview(over);
    };
    const Case cases[] = {
        {"a shadow cast by a shrunk view, moved", shrunkShadow,
         [](Scene& s) {
             s.view->setCenter({s.view->center().x + 200, s.view->center().y});
         }},
        {"a shadow cast by a shrunk view, taken off", shrunkShadow,
         [](Scene& s) { s.view->layer().setShadowOpacity(0); }},
        {"a shadow cast by a view shrunk by its own transform, hidden",
         [](Scene& s) {
             s.view = make<View>(Rect{40, 20, 40, 40});
             s.view->setBackgroundColor(Color::blue());
             s.view->layer().setShadowColor(Color::black());
             s.view->layer().setShadowOpacity(1);
             s.view->layer().setShadowOffset({0, 24});
             s.view->setTransform(AffineTransform::makeScale(0.2, 0.2));
             s.root->addSubview(s.view);
         },
         [](Scene& s) { s.view->setHidden(true); }},
        {"two siblings at the same place exchanged", stacked, [](Scene& s) { s.holder->exchangeSubviews(0, 1); }},
        {"a square sent under its sibling", stacked, [](Scene& s) { s.holder->sendSubviewToBack(s.view.get()); }},
        {"a square moved to a holder at the same place drawn later", stacked,
         [](Scene& s) { s.other->insertSubview(s.view, 0); }},
        {"a square moved over a see-through one at the same place", stacked,
         [](Scene& s) { s.other->addSubview(s.view); }},
        {"a holder faded", stacked, [](Scene& s) { s.holder->setAlpha(0.4); }},
        {"a square mostly past the frame moved in",
         [](Scene& s) {
             s.view = make<View>(Rect{-70, 30, 80, 40});
             s.view->setBackgroundColor(Color::red());
             s.root->addSubview(s.view);
         },
         [](Scene& s) {
             s.view->setCenter({s.view->center().x + 20, s.view->center().y});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.root = make<View>(Rect{0, 0, 200, 200});
        scene.root->setBackgroundColor(Color::white());
        c.build(scene);
        for (int frame = 0; frame < 2; ++frame) (void)renderView(*scene.root, 2);
        c.change(scene);
        EXPECT_LT(expectDrawnOverAsDrawnFresh(*scene.root), 400u * 400u / 2) << "drawn over the last frame";
    }
}

// A picture is kept for where and how large its view was drawn: the same screen drawn at
// another scale, resized, or a part of it drawn on its own (the list, the size of the frame,
// so its rows land on the same pixels) and changed meanwhile, must not be shown a picture
// kept for another of them.
TEST_F(DrawingTest, AStillScreenDrawnAtAnotherScaleSizeOrAloneLooksAsDrawnAfresh) {
    struct Step {
        const char* what;
        std::function<void(StillScreen&)> between;
        double scale;
    };
    const Step steps[] = {
        {"at scale 2", [](StillScreen&) {}, 2},
        {"at scale 3", [](StillScreen&) {}, 3},
        {"at scale 1, a title changed", [](StillScreen& s) { s.title->setText("简介"); }, 1},
        {"at scale 2 again", [](StillScreen&) {}, 2},
        {"after the list alone, its row changed then",
         [](StillScreen& s) {
             for (int frame = 0; frame < 3; ++frame) (void)renderView(*s.list, 2);
             s.row->setText("第 9 条 notice");
             for (int frame = 0; frame < 3; ++frame) (void)renderView(*s.list, 2);
         },
         2},
        {"after the list alone, its rows moved between its frames",
         [](StillScreen& s) {
             (void)renderView(*s.list, 2);
             s.block->setCenter({80, 64});
             for (int frame = 0; frame < 3; ++frame) (void)renderView(*s.list, 2);
         },
         2},
        {"wider",
         [](StillScreen& s) {
             s.root->setFrame({0, 0, 170, 240});
         },
         2},
    };
    StillScreen screen;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.between(screen);
        expectFrameAsDrawnFresh(*screen.root, step.scale);
        for (int frame = 0; frame < 3; ++frame) (void)renderView(*screen.root, step.scale);
        expectFrameAsDrawnFresh(*screen.root, step.scale);
    }
}

namespace {

// A view whose drawing, once armed, changes the tree it is drawn in.
class Meddler : public View {
  public:
    std::function<void()> once;
    void drawRect(GraphicsContext&, const Rect&) override {
        if (auto f = std::exchange(once, nullptr)) f();
    }
};

}  // namespace

// A view's drawing may change what comes after it in the same frame (an occluder hidden,
// moved, taken away or turned see-through): the frame must still be what drawing the tree as
// it stands at each view gives, not leave the pixels an occluder was expected to set unset.
TEST_F(DrawingTest, AFrameWhoseDrawingChangesALaterBackgroundLooksAsDrawingItInFull) {
    struct Case {
        const char* what;
        std::function<void(View& card)> change;
    };
    const Case cases[] = {
        {"the card hidden", [](View& c) { c.setHidden(true); }},
        {"the card moved",
         [](View& c) {
             c.setFrame({5, 60, 90, 80});
         }},
        {"the card shrunk",
         [](View& c) {
             c.setFrame({20, 30, 40, 30});
         }},
        {"the card taken away", [](View& c) { c.removeFromSuperview(); }},
        {"the card turned see-through", [](View& c) { c.setBackgroundColor(Color::white().withAlpha(0.5)); }},
        {"the card faded", [](View& c) { c.setAlpha(0.5); }},
        {"the card turned", [](View& c) { c.setTransform(AffineTransform::makeRotation(0.1)); }},
        {"the card's title", [](View& c) { static_cast<Label&>(*c.subviews().front()).setText("简介"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<View> card;
        std::shared_ptr<Meddler> meddler;
        auto build = [&] {
            auto root = cardOverDimmedList([&](View&, View& list, View&, View& cardView) {
                card = cardView.self();
                meddler = make<Meddler>(Rect{0, 0, 10, 10});
                list.addSubview(meddler);
            });
            View* target = card.get();
            meddler->once = [&c, target] { c.change(*target); };
            return root;
        };
        auto expectedRoot = build();
        auto fresh = GraphicsContext::bitmap(expectedRoot->bounds().size, 2, false);
        renderViewInContext(*expectedRoot, *fresh);
        const Image expected = fresh->image();
        auto root = build();
        const Image drawn = renderView(*root, 2);
        EXPECT_EQ(differingPixels(drawn, expected, 0), 0);

        // Drawn over the last frame, where only the meddler's own pixels (clipped to its
        // bounds, above the card) were to be drawn.
        SCOPED_TRACE("drawn over the last frame");
        auto over = build();
        meddler->setClipsToBounds(true);
        auto armed = std::exchange(meddler->once, nullptr);
        for (int frame = 0; frame < 2; ++frame) (void)renderView(*over, 2);
        meddler->once = armed;
        meddler->setNeedsDisplay();
        const Image drawnOver = renderView(*over, 2);
        EXPECT_EQ(differingPixels(drawnOver, expected, 0), 0);
    }
}

// A view's drawing may move, hide or recolour a view drawn after it that covers nothing (a
// see-through square): a frame drawn over the last one, where only the drawing view changed,
// must still show the later view as it stands once drawn, not where its last frame left it.
TEST_F(DrawingTest, AFrameDrawnOverTheLastWhoseDrawingChangesALaterViewShowsItAsItStands) {
    struct Case {
        const char* what;
        std::function<void(View& square)> change;
    };
    const Case cases[] = {
        {"moved",
         [](View& v) {
             v.setFrame({20, 150, 40, 40});
         }},
        {"hidden", [](View& v) { v.setHidden(true); }},
        {"recoloured", [](View& v) { v.setBackgroundColor(Color::green().withAlpha(0.5)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = make<View>(Rect{0, 0, 200, 200});
        root->setBackgroundColor(Color::white());
        auto meddler = make<Meddler>(Rect{0, 0, 10, 10});
        meddler->setClipsToBounds(true);
        root->addSubview(meddler);
        auto square = make<View>(Rect{100, 100, 40, 40});
        square->setBackgroundColor(Color::blue().withAlpha(0.5));
        root->addSubview(square);
        for (int frame = 0; frame < 2; ++frame) (void)renderView(*root, 2);
        View* target = square.get();
        meddler->once = [&c, target] { c.change(*target); };
        meddler->setNeedsDisplay();
        const Image drawn = renderView(*root, 2);
        auto fresh = GraphicsContext::bitmap(root->bounds().size, 2, false);
        renderViewInContext(*root, *fresh);
        EXPECT_EQ(differingPixels(drawn, fresh->image(), 0), 0);
    }
}

// A round background clipped to its own corners, on every row of a list, is blended from a
// coverage kept once. Over every colour below it and at every place, it must give the pixels
// the clip and fill give in place, and where a kept coverage cannot give them it is filled.
TEST_F(DrawingTest, ARoundBackgroundInItsOwnClipLooksAsTheClipAndFillDrawIt) {
    struct Case {
        const char* what;
        double scale;
        std::function<void(View& holder, RoundBadge& badge)> change;
        bool blends = false;
    };
    const Case cases[] = {
        {"on whole points", 2, [](View&, RoundBadge&) {}, true},
        {"moved by whole pixels", 2,
         [](View&, RoundBadge& b) {
             b.setFrame({5.5, 9, 28, 13});
         },
         true},
        {"a pill", 2,
         [](View&, RoundBadge& b) {
             b.setFrame({3, 4, 20, 16});
             b.radius = 8;
         },
         true},
        {"at scale 1", 1, [](View&, RoundBadge&) {}, true},
        {"at scale 3", 3, [](View&, RoundBadge&) {}, true},
        {"inside a clip that leaves it whole", 2,
         [](View& h, RoundBadge& b) {
             h.setFrame({1, 1, 38, 28});
             h.setClipsToBounds(true);
             b.setFrame({4, 4, 20, 13});
         },
         true},
        {"a quarter point off: between pixels", 2,
         [](View&, RoundBadge& b) {
             b.setFrame({12.25, 7.75, 28, 13});
         }},
        {"cut by a clip on whole pixels", 2,
         [](View& h, RoundBadge&) {
             h.setFrame({0, 0, 20, 14});
             h.setClipsToBounds(true);
         }},
        {"cut by the bitmap's edge", 2,
         [](View&, RoundBadge& b) {
             b.setFrame({-3, 7, 28, 13});
         }},
        {"inside other round corners", 2,
         [](View& h, RoundBadge&) {
             h.layer().setCornerRadius(5);
             h.setClipsToBounds(true);
         }},
        {"too large to keep: a card's background", 8, [](View&, RoundBadge&) {}},
        {"see-through", 2, [](View&, RoundBadge& b) { b.colour = Color::green().withAlpha(0.5); }},
        {"at half alpha", 2, [](View&, RoundBadge& b) { b.before = [](GraphicsContext& c) { c.setAlpha(0.5); }; }},
        {"under a shadow", 2,
         [](View&, RoundBadge& b) { b.before = [](GraphicsContext& c) {
                                        c.setShadow({1, 1}, 2);
                                    }; }},
        {"moved between the clip and the fill", 2,
         [](View&, RoundBadge& b) {
             b.before = [](GraphicsContext& c) {
                 c.clipToRoundedRect({0, 0, 28, 13}, 4);
                 c.translate(1, 0);
             };
         }},
        {"clipped again between", 2,
         [](View&, RoundBadge& b) {
             b.before = [](GraphicsContext& c) {
                 c.clipToRoundedRect({0, 0, 28, 13}, 4);
                 c.clipToRect({0, 0, 27, 13});
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectKeptAsDrawnInPlace<RoundBadge>(Rect{10, 8, 28, 13}, c.scale, c.change, c.blends);
    }

    // A layer that clips to its round corners draws its background so, over what is under it.
    auto frame = [](bool viaLayer) {
        auto root = make<View>(Rect{0, 0, 40, 30});
        root->addSubview(make<Shades>(Rect{0, 0, 40, 30}));
        std::shared_ptr<View> badge;
        if (viaLayer) {
            badge = make<View>(Rect{10, 8, 28, 13});
            badge->setBackgroundColor(Color::rgb255(254, 165, 38));
            badge->layer().setCornerRadius(4);
            badge->setClipsToBounds(true);
        } else {
            badge = make<RoundBadge>(Rect{10, 8, 28, 13});
            std::static_pointer_cast<RoundBadge>(badge)->kept = false;
        }
        root->addSubview(badge);
        return renderView(*root, 2);
    };
    const Image longWay = frame(false);
    for (int again = 0; again < 2; ++again) EXPECT_EQ(differingPixels(frame(true), longWay, 0), 0);
}

namespace {

// The same label drawn the long way: a clip to its bounds on top of its round corners leaves
// every pixel as it was, and has the text blended through the round clip.
class BoxClippedLabel : public Label {
  public:
    using Label::Label;
    void drawRect(GraphicsContext& ctx, const Rect& r) override {
        ctx.clipToRect(bounds());
        Label::drawRect(ctx, r);
    }
};

}  // namespace

// A role mark's text inside its round corners, away from them, is blended as if unclipped.
// Wherever it is and however near the corners its glyphs come, it must give the pixels the
// round clip gives.
TEST_F(DrawingTest, TextInsideRoundCornersLooksAsTheRoundClipDrawsIt) {
    struct Case {
        const char* what;
        double scale;
        Rect frame;
        double radius;
        double fontSize;
        const char* text;
    };
    const Case cases[] = {
        {"a mark on a row", 2, {10, 8, 39, 13}, 2, 11, "班主任"},
        {"moved by half points", 2, {7.5, 4.5, 39, 13}, 2, 11, "班主任"},
        {"at scale 1", 1, {10, 8, 39, 13}, 2, 11, "班主任"},
        {"at scale 3", 3, {10, 8, 39, 13}, 2, 11, "班主任"},
        {"a short mark", 2, {12, 9, 28, 13}, 2, 11, "校长"},
        {"a larger box", 2, {2, 3, 56, 24}, 4, 13, "今天下午三点"},
        {"a pill a glyph wide", 2, {10, 8, 16, 16}, 8, 11, "校"},
        {"glyphs in the corners", 2, {10, 8, 24, 12}, 6, 13, "辅导员辅导员"},
        {"a long line cut at its end", 2, {3, 8, 30, 13}, 2, 11, "Math homework: pages 12-14"},
        {"between pixels", 2, {10.25, 8.25, 39, 13}, 2, 11, "班主任"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto picture = [&](bool longWay) {
            auto root = make<View>(Rect{0, 0, 60, 30});
            root->addSubview(make<Shades>(Rect{0, 0, 60, 30}));
            auto mark =
                longWay ? std::static_pointer_cast<Label>(make<BoxClippedLabel>(c.frame)) : make<Label>(c.frame);
            mark->setFont(Font::systemFont(c.fontSize));
            mark->setTextColor(c.fontSize > 12 ? Color::rgb255(20, 60, 200) : Color::white());
            mark->setTextAlignment(TextAlignment::Center);
            mark->setBackgroundColor(Color::rgb255(254, 165, 38));
            mark->layer().setCornerRadius(c.radius);
            mark->setClipsToBounds(true);
            mark->setText(c.text);
            root->addSubview(mark);
            auto ctx = GraphicsContext::bitmap(root->bounds().size, c.scale, false);
            renderViewInContext(*root, *ctx);
            return ctx->image();
        };
        const Image expected = picture(true);
        const Image drawn = picture(false);
        ASSERT_EQ(drawn.pixelWidth(), expected.pixelWidth());
        EXPECT_EQ(differingPixels(drawn, expected, 0), 0);
    }
}

// An opaque picture drawn at its own pixel size on whole pixels is copied straight into the
// bitmap. It must give the pixels Cairo's drawing of it gives, under every clip, and a
// picture with see-through pixels (or whose pixels turned see-through) must still blend.
TEST_F(DrawingTest, APictureCopiedAtItsOwnSizeLooksAsCairoDrawsIt) {
    constexpr int kW = 64, kH = 48;
    auto pixels = [](int w, int h, bool opaque) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
        const int stride = cairo_image_surface_get_stride(s) / 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint32_t a = opaque || (x + y) % 5 ? 255 : 100;
                px[y * stride + x] =
                    a << 24 | ((x * 37) % (a + 1)) << 16 | ((y * 53) % (a + 1)) << 8 | ((x * y) % (a + 1));
            }
        cairo_surface_mark_dirty(s);
        return s;
    };
    struct Case {
        const char* what;
        double scale;
        Rect rect;
        std::optional<Rect> clip;
        bool opaque;
        // A picture of one pixel stretched over the rectangle (a bar's plain face).
        bool onePixel = false;
    };
    const Case cases[] = {
        {"at its size on whole points", 1, {5, 4, 20, 16}, std::nullopt, true},
        {"at scale 2 on half points", 2, {5.5, 4.5, 10, 8}, std::nullopt, true},
        {"cut by a clip on whole pixels", 1, {5, 4, 20, 16}, Rect{10, 0, 30, 12}, true},
        {"cut by a clip between pixels", 1, {5, 4, 20, 16}, Rect{10.5, 0, 30, 12.25}, true},
        {"off the bitmap's edges", 1, {50, -6, 20, 16}, std::nullopt, true},
        {"between pixels", 1, {5.5, 4, 20, 16}, std::nullopt, true},
        {"with see-through pixels", 1, {5, 4, 20, 16}, std::nullopt, false},
        {"one pixel over whole points", 1, {5, 4, 40, 12}, std::nullopt, true, true},
        {"one pixel at scale 2 on half points", 2, {5.5, 4.5, 10, 8}, std::nullopt, true, true},
        {"one pixel cut by a clip on whole pixels", 1, {5, 4, 40, 30}, Rect{10, 0, 30, 12}, true, true},
        {"one pixel cut by a clip between pixels", 1, {5, 4, 40, 30}, Rect{10.5, 0, 30, 12.25}, true, true},
        {"one pixel off the bitmap's edges", 1, {-5, 30, 90, 40}, std::nullopt, true, true},
        {"one pixel between pixels", 2, {5.25, 4, 20, 16}, std::nullopt, true, true},
        {"one see-through pixel", 1, {5, 4, 40, 12}, std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int pw = c.onePixel ? 1 : 20, ph = c.onePixel ? 1 : 16;
        cairo_surface_t* source = pixels(pw, ph, c.opaque);
        if (c.onePixel) {
            cairo_surface_flush(source);
            *reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(source)) =
                c.opaque ? 0xff3366ccu : 0x80336699u;
            cairo_surface_mark_dirty(source);
        }
        const Image picture = Image::fromSurface(source, 1);
        auto draw = [&](bool plainCairo) {
            auto ctx = GraphicsContext::bitmap({kW / c.scale, kH / c.scale}, c.scale, false);
            ctx->setFillColor(Color{0.3, 0.6, 0.9, 0.5});
            ctx->fillRect({0, 0, kW, kH});
            ctx->saveGState();
            if (c.clip) ctx->clipToRect(*c.clip);
            cairo_t* cr = ctx->cairo();
            if (plainCairo) {
                cairo_save(cr);
                cairo_rectangle(cr, c.rect.x(), c.rect.y(), c.rect.width(), c.rect.height());
                cairo_clip(cr);
                cairo_translate(cr, c.rect.x(), c.rect.y());
                cairo_scale(cr, c.rect.width() / pw, c.rect.height() / ph);
                cairo_set_source_surface(cr, source, 0, 0);
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                cairo_paint(cr);
                cairo_restore(cr);
            } else {
                ctx->drawImage(picture, c.rect);
            }
            ctx->restoreGState();
            return ctx->image();
        };
        const Image expected = draw(true);
        for (int round = 0; round < 2; ++round)
            EXPECT_EQ(differingPixels(draw(false), expected, 0), 0) << "round " << round;
        cairo_surface_destroy(source);
    }

    // The same bitmap handed in again after its pixels turned see-through.
    cairo_surface_t* source = pixels(20, 16, true);
    auto drawn = [&](const Image& picture) {
        auto ctx = GraphicsContext::bitmap({kW, kH}, 1, false);
        ctx->setFillColor(Color::red());
        ctx->fillRect({0, 0, kW, kH});
        ctx->drawImage(picture, {0, 0, 20, 16});
        return ctx->image();
    };
    EXPECT_TRUE(near(drawn(Image::fromSurface(source, 1)).pixelAt(0, 0), Color::black()));
    cairo_t* cr = cairo_create(source);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_TRUE(near(drawn(Image::fromSurface(source, 1)).pixelAt(0, 0), Color::red()));
    cairo_surface_destroy(source);
}

// An image view's background is left out of a frame where its own opaque picture is drawn
// over all of it. Whatever the view, the frame must look as drawing the background first does
// (an image view of a class of its own draws it the long way).
TEST_F(DrawingTest, AnImageViewLooksTheSameWhetherOrNotItsBackgroundIsLeftOutUnderItsPicture) {
    auto picture = [](int w, int h, bool opaque) {
        ImageContext ctx({static_cast<double>(w), static_cast<double>(h)}, false, 1);
        ctx.context().setFillColor(Color{0.2, 0.5, 0.8, opaque ? 1.0 : 0.7});
        ctx.context().fillRect({0, 0, static_cast<double>(w), static_cast<double>(h)});
        ctx.context().setFillColor(Color{0.9, 0.3, 0.1, opaque ? 1.0 : 0.5});
        ctx.context().fillRect({0, 0, w / 2.0, h / 3.0});
        return ctx.image();
    };
    struct Case {
        const char* what;
        std::function<void(ImageView& view)> change;
    };
    const Case cases[] = {
        {"an opaque picture stretched over the view", [](ImageView&) {}},
        {"a picture of one pixel", [&](ImageView& v) { v.setImage(picture(1, 1, true)); }},
        {"a picture filling the view beyond its edges",
         [](ImageView& v) { v.setContentMode(ContentMode::ScaleAspectFill); }},
        {"a picture fitted in, leaving bands", [](ImageView& v) { v.setContentMode(ContentMode::ScaleAspectFit); }},
        {"a smaller picture in the middle", [](ImageView& v) { v.setContentMode(ContentMode::Center); }},
        {"a picture with see-through pixels", [&](ImageView& v) { v.setImage(picture(20, 16, false)); }},
        {"a view off whole pixels",
         [](ImageView& v) {
             v.setFrame({5.25, 4, 30, 20});
         }},
        {"a see-through view", [](ImageView& v) { v.setAlpha(0.6); }},
        {"a turned view", [](ImageView& v) { v.setTransform(AffineTransform::makeRotation(0.1)); }},
        {"a see-through picture shown highlighted",
         [&](ImageView& v) {
             v.setHighlightedImage(picture(20, 16, false));
             v.setHighlighted(true);
         }},
        {"no picture", [](ImageView& v) { v.setImage(Image()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto drawn = [&](std::shared_ptr<ImageView> view) {
            auto root = make<View>(Rect{0, 0, 60, 40});
            root->setBackgroundColor(Color::white());
            view->setFrame({5, 4, 30, 20});
            view->setImage(picture(20, 16, true));
            view->setBackgroundColor(Color::green());
            view->layer().setBorderWidth(1);
            view->layer().setBorderColor(Color::black().withAlpha(0.5));
            root->addSubview(view);
            auto over = make<View>(Rect{2, 2, 8, 8});
            over->setBackgroundColor(Color::red().withAlpha(0.5));
            view->addSubview(over);
            c.change(*view);
            return renderView(*root, 2);
        };
        const Image expected = drawn(make<SubclassedImageView>());
        const Image ours = drawn(make<ImageView>());
        ASSERT_EQ(ours.pixelWidth(), expected.pixelWidth());
        EXPECT_EQ(differingPixels(ours, expected, 0), 0);
    }
}

// A picture with caps drawn with every piece on whole pixels is drawn once and copied from
// then on. It must give the pixels the nine pieces drawn in place give: a hair off the pixels
// (far below what Cairo tells apart) they are drawn in place.
TEST_F(DrawingTest, APictureWithCapsKeptDrawnLooksAsItsPiecesDrawnInPlace) {
    const Image picture = halves(30, 30);
    struct Case {
        const char* what;
        double scale;
        Rect rect;
        EdgeInsets caps;
        ImageResizingMode mode;
        std::optional<Rect> clip;
    };
    const Case cases[] = {
        {"stretched on whole points", 1, {10, 6, 100, 40}, {8, 6, 8, 6}, ImageResizingMode::Stretch, std::nullopt},
        {"stretched on half points at scale 2",
         2,
         {5.5, 3.5, 61, 23},
         {8, 6, 8, 6},
         ImageResizingMode::Stretch,
         std::nullopt},
        {"tiled", 1, {10, 6, 100, 40}, {8, 6, 8, 6}, ImageResizingMode::Tile, std::nullopt},
        {"with other caps", 2, {4, 4, 40, 20}, {3, 12, 3, 12}, ImageResizingMode::Stretch, std::nullopt},
        {"under a clip between pixels",
         1,
         {10, 6, 90, 36},
         {8, 6, 8, 6},
         ImageResizingMode::Stretch,
         Rect{20.5, 0, 60, 30.25}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A picture of its own: each keeps a few drawings.
        const Image capped = halves(30, 30).resizable(c.caps, c.mode);
        auto draw = [&](double off) {
            auto ctx = GraphicsContext::bitmap({120, 60}, c.scale, false);
            ctx->setFillColor(Color{0.3, 0.6, 0.9, 0.5});
            ctx->fillRect({0, 0, 120, 60});
            ctx->saveGState();
            if (c.clip) ctx->clipToRect(*c.clip);
            ctx->drawImage(capped, {c.rect.x() + off, c.rect.y() + off, c.rect.width(), c.rect.height()});
            ctx->restoreGState();
            return ctx->image();
        };
        const std::size_t keptBefore = internal::keptCopiesBytes();
        const Image inPlace = draw(1e-7);
        EXPECT_EQ(internal::keptCopiesBytes(), keptBefore) << "drawn in place";
        // Twice: the second copies what the first kept.
        for (int round = 0; round < 2; ++round) EXPECT_EQ(differingPixels(draw(0), inPlace, 0), 0) << "round " << round;
        EXPECT_GT(internal::keptCopiesBytes(), keptBefore) << "kept";
    }
    // Another size of the same picture is another drawing.
    auto ctx = GraphicsContext::bitmap({120, 60}, 1, false);
    const Image capped = picture.resizable({8, 6, 8, 6}, ImageResizingMode::Stretch);
    ctx->drawImage(capped, {0, 0, 100, 40});
    ctx->clearRect({0, 0, 120, 60});
    ctx->drawImage(capped, {0, 0, 50, 20});
    const Image small = ctx->image();
    EXPECT_TRUE(near(small.pixelAt(40, 8), Color::blue(), 0.05));
    EXPECT_TRUE(small.pixelAt(60, 8).isClear());
}

// A frame is drawn over the last one, redrawing only views that asked: each setter that
// changes what a control draws after it is on screen must ask, or the old look stays.
TEST_F(DrawingTest, AControlChangedAfterItIsShownIsDrawnAgainOverTheLastFrame) {
    auto wheel = std::make_shared<tolvane::test::NumberedWheel>();
    auto field = [](TextAlignment alignment, const std::function<void(TextField&)>& setUp) {
        return [=] {
            auto f = make<TextField>(Rect{10, 20, 180, 60});
            f->setText("hello");
            f->setTextAlignment(alignment);
            setUp(*f);
            return std::static_pointer_cast<View>(f);
        };
    };
    auto side = [] {
        auto v = make<View>(Rect{0, 0, 40, 30});
        v->setBackgroundColor(Color::blue());
        return v;
    };
    struct Case {
        const char* what;
        std::function<std::shared_ptr<View>()> make;
        std::function<void(View&)> change;
    };
    const Case cases[] = {
        {"a dark toolbar made opaque",
         [] {
             auto bar = make<Toolbar>(Rect{0, 0, 200, 44});
             bar->setBarStyle(BarStyle::Black);
             return std::static_pointer_cast<View>(bar);
         },
         [](View& v) { static_cast<Toolbar&>(v).setTranslucent(false); }},
        {"a picker given its rows",
         [wheel] {
             auto picker = make<PickerView>(Rect{0, 0, 200, 120});
             picker->setDelegate(wheel);
             return std::static_pointer_cast<View>(picker);
         },
         [wheel](View& v) { static_cast<PickerView&>(v).setDataSource(wheel); }},
        {"a count-down given its time",
         [] {
             auto picker = make<DatePicker>(Rect{0, 0, 200, 120});
             picker->setDatePickerMode(DatePickerMode::CountDownTimer);
             return std::static_pointer_cast<View>(picker);
         },
         [](View& v) { static_cast<DatePicker&>(v).setCountDownDuration(3 * 3600); }},
        {"a minute wheel turning by quarters",
         [] {
             auto picker = make<DatePicker>(Rect{0, 0, 200, 120});
             picker->setDatePickerMode(DatePickerMode::Time);
             return std::static_pointer_cast<View>(picker);
         },
         [](View& v) { static_cast<DatePicker&>(v).setMinuteInterval(15); }},
        {"an index under a finger given its fill",
         [] {
             auto index = make<TableViewIndex>(Rect{180, 0, 20, 120});
             index->setTitles({"A", "B", "C"});
             index->touchesBegan({}, nullptr);
             return std::static_pointer_cast<View>(index);
         },
         [](View& v) { static_cast<TableViewIndex&>(v).setTrackingBackgroundColor(Color::red()); }},
        {"a text view's lines cut to one",
         [] {
             auto text = make<TextView>(Rect{0, 0, 200, 120});
             text->setText("one line\nand another\nand a third");
             return std::static_pointer_cast<View>(text);
         },
         [](View& v) {
             auto* container = static_cast<TextView&>(v).textContainer();
             ASSERT_NE(container, nullptr);
             container->setMaximumNumberOfLines(1);
         }},
        {"a field's text set to the top", field(TextAlignment::Left, [](TextField&) {}),
         [](View& v) { static_cast<TextField&>(v).setContentVerticalAlignment(ContentVerticalAlignment::Top); }},
        {"a field given a left view",
         field(TextAlignment::Left, [](TextField& f) { f.setLeftViewMode(TextFieldViewMode::Always); }),
         [side](View& v) { static_cast<TextField&>(v).setLeftView(side()); }},
        {"a field's left view shown", field(TextAlignment::Left, [side](TextField& f) { f.setLeftView(side()); }),
         [](View& v) { static_cast<TextField&>(v).setLeftViewMode(TextFieldViewMode::Always); }},
        {"a field given a right view",
         field(TextAlignment::Right, [](TextField& f) { f.setRightViewMode(TextFieldViewMode::Always); }),
         [side](View& v) { static_cast<TextField&>(v).setRightView(side()); }},
        {"a field's right view shown", field(TextAlignment::Right, [side](TextField& f) { f.setRightView(side()); }),
         [](View& v) { static_cast<TextField&>(v).setRightViewMode(TextFieldViewMode::Always); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = make<View>(Rect{0, 0, 200, 120});
        root->setBackgroundColor(Color::white());
        auto view = c.make();
        root->addSubview(view);
        const tolvane::test::DrawnOver drawn = tolvane::test::drawOverAfter(*root, [&] { c.change(*view); });
        EXPECT_GT(drawn.changed, 0) << "the change shows";
        EXPECT_EQ(drawn.stale, 0);
    }
}

// A picture drawn at another size that the rows a frame draws over the last one cut through: its
// rows drawn apart must get the levels it gets drawn whole.
TEST_F(DrawingTest, AFrameDrawnOverTheLastThatCutsAResampledPictureLooksAsDrawnAfresh) {
    struct Case {
        const char* what;
        double scale;
        int side;    // the picture's, in pixels
        double top;  // of its view, off a whole point
    };
    const Case cases[] = {
        {"a picture shrunk to a list row's, a third of a point down", 1, 200, 0.3},
        {"a small picture grown, at twice the pixels", 2, 97, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = make<View>(Rect{0, 0, 320, 568});
        root->setBackgroundColor(Color{0.6, 0.6, 0.6, 1});
        auto view = make<ImageView>(Rect{10, 346 + c.top, 100, 130});
        view->setContentMode(ContentMode::ScaleAspectFill);
        view->setClipsToBounds(true);
        view->setImage(tolvane::test::stripedPicture(c.side));
        root->addSubview(view);
        // A strip beside it, across some of its rows, whose colour changes.
        auto strip = make<View>(Rect{120, 446, 180, 26});
        strip->setBackgroundColor(Color::blue());
        root->addSubview(strip);
        for (int frame = 0; frame < 2; ++frame) (void)expectDrawnOverAsDrawnFresh(*root, c.scale);
        strip->setBackgroundColor(Color::red());
        const std::size_t drawn = expectDrawnOverAsDrawnFresh(*root, c.scale);
        EXPECT_LT(drawn, static_cast<std::size_t>(320 * 568 * c.scale * c.scale / 2)) << "drawn over the last";
    }
}
