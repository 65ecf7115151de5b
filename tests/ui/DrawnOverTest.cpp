#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "tests/support/DrawnOver.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/Button.h"
#include "ui/Font.h"
#include "ui/FrameCheck.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Rendering.h"
#include "ui/ScrollView.h"
#include "ui/internal/KeptSubtrees.h"

using namespace ui;
using tolvane::test::drawnAfresh;
using tolvane::test::pixelsApart;
using tolvane::test::stripedPicture;
using uitest::CoreUiTest;

namespace {

class DrawnOverTest : public CoreUiTest {};

// Pixels of the frame drawn over the last one (its picture dropped) that differ from the same
// tree drawn afresh.
int staleAfter(View& root, double scale, const std::function<void()>& change) {
    for (int frame = 0; frame < 2; ++frame) (void)renderView(root, scale);
    change();
    const Image over = renderView(root, scale);
    return pixelsApart(over, drawnAfresh(root, scale));
}

// Draws its picture over all its bounds, whatever their size, as a control's background does.
class StretchedPicture : public View {
  public:
    Image picture;
    void drawRect(GraphicsContext& ctx, const Rect&) override { ctx.drawImage(picture, bounds()); }
};

// A grey screen with `view` on it and a strip beside it, across some of its rows, whose colour
// changes: the frame drawn over the last one draws those rows, and cuts the view.
struct StripBeside {
    std::shared_ptr<View> root = make<View>(Rect{0, 0, 320, 568});
    std::shared_ptr<View> strip = make<View>(Rect{120, 446, 180, 26});

    explicit StripBeside(const std::shared_ptr<View>& view) {
        root->setBackgroundColor(Color{0.6, 0.6, 0.6, 1});
        root->addSubview(view);
        strip->setBackgroundColor(Color::blue());
        root->addSubview(strip);
    }
    void change() { strip->setBackgroundColor(Color::red()); }
};

}  // namespace

// A frame's damage of several bands of rows, each cutting a shape whose edges lie between
// pixels, draws its edges as a damage of one band (or none) does.
TEST_F(DrawnOverTest, ADamageOfSeveralBandsDrawsAShapeBetweenPixelsAsDrawnAfresh) {
    for (const double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto root = make<View>(Rect{0, 0, 200, 200});
        root->setBackgroundColor(Color::white());
        auto shape = make<View>(Rect{10.3, 10.3, 120.4, 170.4});
        shape->setBackgroundColor(Color{0.1, 0.3, 0.8, 1});
        root->addSubview(shape);
        std::shared_ptr<View> strips[2];
        for (int i = 0; i < 2; ++i) {
            strips[i] = make<View>(Rect{150, 30.0 + 90 * i, 40, 10});
            strips[i]->setBackgroundColor(Color::green());
            root->addSubview(strips[i]);
        }
        EXPECT_EQ(staleAfter(*root, scale,
                             [&] {
                                 for (auto& s : strips) s->setBackgroundColor(Color::red());
                             }),
                  0);
        EXPECT_LT(pixelsDrawnInLastFrame(), static_cast<std::size_t>(200 * 200 * scale * scale / 2));
    }
}

// Whoever draws a picture at another size, not only an image view, has all its rows drawn when
// a frame drawn over the last one cuts it.
TEST_F(DrawnOverTest, APictureStretchedByAnyViewThatTheDamageCutsLooksAsDrawnAfresh) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<View>(const Image&)> make;
    };
    const Rect at{10, 346.3, 100, 130};
    const Case cases[] = {
        {"a view drawing it in its drawRect",
         [&](const Image& picture) {
             auto view = make<StretchedPicture>(at);
             view->picture = picture;
             return std::static_pointer_cast<View>(view);
         }},
        {"a button's background",
         [&](const Image& picture) {
             auto button = make<Button>(at);
             button->setBackgroundImage(picture, ControlState::Normal);
             return std::static_pointer_cast<View>(button);
         }},
    };
    for (const Case& c : cases) {
        for (const auto& [scale, side] : {std::pair{1.0, 200}, std::pair{2.0, 97}}) {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
            StripBeside scene(c.make(stripedPicture(side)));
            EXPECT_EQ(staleAfter(*scene.root, scale, [&] { scene.change(); }), 0);
        }
    }
}

// A see-through view that holds a picture drawn at another size is drawn in a group of its
// own: cut by the damage, it must still look as drawn whole.
TEST_F(DrawnOverTest, ASeeThroughPictureThatTheDamageCutsLooksAsDrawnAfresh) {
    struct Case {
        const char* what;
        bool inHolder;  // the picture see-through itself, or a see-through view holding it
    };
    for (const Case c : {Case{"a faded picture", false}, Case{"a picture in a faded holder", true}}) {
        for (const auto& [scale, side] : {std::pair{1.0, 200}, std::pair{2.0, 97}, std::pair{3.0, 97}}) {
            SCOPED_TRACE(testing::Message() << c.what << " at scale " << scale);
            auto picture = make<ImageView>(Rect{10, 346.3, 100, 130});
            picture->setContentMode(ContentMode::ScaleAspectFill);
            picture->setClipsToBounds(true);
            picture->setImage(stripedPicture(side));
            std::shared_ptr<View> shown = picture;
            if (c.inHolder) {
                shown = make<View>(Rect{0, 0, 320, 568});
                picture->setFrame({10, 346.3, 100, 130});
                shown->addSubview(picture);
            }
            shown->setAlpha(0.6);
            StripBeside scene(shown);
            EXPECT_EQ(staleAfter(*scene.root, scale, [&] { scene.change(); }), 0);
        }
    }
}

// A see-through label inside a label that clips is drawn in a group the size those clips leave:
// a change below it whose rows cut it must not make the group another size.
TEST_F(DrawnOverTest, ASeeThroughLabelInAClippingLabelThatTheDamageCutsLooksAsDrawnAfresh) {
    for (const double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto root = make<View>(Rect{0, 0, 160, 120});
        root->setBackgroundColor(Color::white());
        auto holder = make<View>(Rect{39.5, 31.5, 25, 30.5});
        holder->setBackgroundColor(Color{0.3, 0.6, 0.3, 0.5});
        holder->setClipsToBounds(true);
        root->addSubview(holder);
        auto outer = make<Label>(Rect{-6.5, 5.5, 53, 11.75});
        outer->setText("Wide text that runs long");
        outer->setBackgroundColor(Color{0.9, 0.8, 0.6, 1});
        outer->setClipsToBounds(true);
        holder->addSubview(outer);
        auto inner = make<Label>(Rect{2.25, 4.75, 68.75, 29.25});
        inner->setText("文字 gjpq label");
        inner->setBackgroundColor(Color{0.2, 0.5, 0.9, 1});
        inner->setAlpha(0.5);
        inner->setClipsToBounds(true);
        outer->addSubview(inner);
        auto below = make<Label>(Rect{4.5, 45.25, 96.25, 25.75});
        below->setText("Wide text that runs long");
        below->setClipsToBounds(true);
        root->addSubview(below);
        EXPECT_EQ(staleAfter(*root, scale,
                             [&] {
                                 below->setCenter({below->center().x + 3.25, below->center().y - 0.25});
                             }),
                  0);
    }
}

namespace {

// A control of its own that draws a mark beside its bounds, wherever it is told to.
class MarkBeside : public View {
  public:
    double at = 0;
    bool saysWhere = false;
    void drawRect(GraphicsContext& ctx, const Rect&) override {
        ctx.setFillColor(Color::red());
        ctx.fillRect({bounds().maxX() + 4, at, 8, 8});
    }
    std::optional<Rect> ownDrawingReach() override {
        if (!saysWhere) return View::ownDrawingReach();
        return Rect{bounds().maxX() + 4, at, 8, 8};
    }
};

}  // namespace

// A view of a class of its own is drawn again wherever its clips let it draw, unless it says
// where its drawing lands: then only those rows are drawn again, and rightly.
TEST_F(DrawnOverTest, AControlOfItsOwnIsDrawnAgainWhereItSaysItDrawsOrWholly) {
    for (const bool saysWhere : {false, true}) {
        SCOPED_TRACE(saysWhere ? "saying where it draws" : "saying nothing");
        auto root = make<View>(Rect{0, 0, 200, 300});
        root->setBackgroundColor(Color::white());
        auto control = make<MarkBeside>(Rect{20, 100, 60, 40});
        control->saysWhere = saysWhere;
        root->addSubview(control);
        EXPECT_EQ(staleAfter(*root, 2,
                             [&] {
                                 control->at = 20;
                                 control->setNeedsDisplay();
                             }),
                  0);
        const std::size_t whole = 400 * 600;
        if (saysWhere) EXPECT_LT(pixelsDrawnInLastFrame(), whole / 4);
        else EXPECT_EQ(pixelsDrawnInLastFrame(), whole);
    }
}

// A button draws its background picture and lets its title and image draw themselves: a
// change of a see-through (disabled) one draws its rows again, not the whole frame, and
// rightly, with a background picture or without.
TEST_F(DrawnOverTest, ASeeThroughButtonThatChangesIsDrawnAgainOnlyWhereItLies) {
    for (const bool withPicture : {false, true}) {
        SCOPED_TRACE(withPicture ? "with a background picture" : "without one");
        auto root = make<View>(Rect{0, 0, 200, 300});
        root->setBackgroundColor(Color::white());
        auto button = make<Button>(Rect{20, 100, 44, 44});
        button->setTitle("Send", ControlState::Normal);
        button->setTitleColor(Color::black(), ControlState::Normal);
        if (withPicture) button->setBackgroundImage(stripedPicture(44), ControlState::Normal);
        button->setAlpha(0.4);
        root->addSubview(button);
        EXPECT_EQ(staleAfter(*root, 2, [&] { button->setTitle("Sent", ControlState::Normal); }), 0);
        EXPECT_LT(pixelsDrawnInLastFrame(), std::size_t{400 * 600} / 4);
    }
}

// A still subtree's kept picture is drawn without the clips around it: what the subtree holds
// past its own bounds, hidden by a clip above while the picture is made, shows once that clip
// lets it through. Each overhang lies clear of the clip's edge pixel, on each side in turn, and
// the clip cuts the block's reach on that side alone (or nowhere): the picture is refused only
// if the search past the block's bounds reads what the clip hid.
TEST_F(DrawnOverTest, AKeptSubtreeShowsWhatItHoldsPastItsBoundsOnceAClipAboveLetsItThrough) {
    struct OverhangCase {
        const char* side;
        Rect overhang;  // in the block's coordinates; the block is 200 x 200 at (60, 150)
        bool liftClip;  // else the panel grows over it
        Rect grownPanel;
        // Its edge on the overhang's side is the block's; its others lie clear of the block's.
        Rect panel;
        Point blockAt;  // in the panel
    };
    const OverhangCase cases[] = {
        {"below", Rect{80, 220, 40, 40}, false, Rect{50, 140, 220, 270}, Rect{50, 140, 220, 210}, Point{10, 10}},
        {"right", Rect{220, 80, 40, 40}, false, Rect{50, 140, 270, 220}, Rect{50, 140, 210, 220}, Point{10, 10}},
        {"above", Rect{80, -60, 40, 40}, true, {}, Rect{50, 150, 220, 210}, Point{10, 0}},
        {"left", Rect{-60, 80, 40, 40}, true, {}, Rect{60, 140, 210, 220}, Point{0, 10}},
        // Hidden whole by the clip, which cuts nothing of the block itself.
        {"below, clear of the block's edge too",
         Rect{80, 220, 40, 40},
         true,
         {},
         Rect{50, 140, 220, 220},
         Point{10, 10}},
    };
    for (const OverhangCase& c : cases) {
        SCOPED_TRACE(c.side);
        auto root = make<View>(Rect{0, 0, 320, 568});
        root->setBackgroundColor(Color::white());
        auto panel = make<View>(c.panel);
        panel->setClipsToBounds(true);
        root->addSubview(panel);
        // Holds a view and fills its bounds opaquely: big enough to be kept once still.
        auto block = make<View>(Rect{c.blockAt.x, c.blockAt.y, 200, 200});
        block->setBackgroundColor(Color{0.6, 0.6, 0.6, 1});
        panel->addSubview(block);
        auto overhang = make<View>(c.overhang);
        overhang->setBackgroundColor(Color::red());
        block->addSubview(overhang);
        // Beside the block, across its rows: the second frame draws the block again, still since
        // the first, and makes its picture.
        auto strip = make<View>(Rect{0, 300, 20, 40});
        strip->setBackgroundColor(Color::blue());
        root->addSubview(strip);
        (void)renderView(*root, 2);
        strip->setBackgroundColor(Color::green());
        (void)renderView(*root, 2);
        if (c.liftClip) panel->setClipsToBounds(false);
        else panel->setFrame(c.grownPanel);
        const Image over = renderView(*root, 2);
        EXPECT_EQ(pixelsApart(over, drawnAfresh(*root, 2)), 0);
        const Rect o = c.overhang;
        EXPECT_EQ(over.pixelAt(static_cast<int>(60 + o.x() + 20) * 2, static_cast<int>(150 + o.y() + 20) * 2),
                  Color::red());
    }
}

// A title whose glyphs' boxes meet ("(3)") is blended by Cairo itself, which cuts the glyphs
// to the boxes it measures for them when a clip cuts the run: the first glyph's smoothed left
// edge falls a pixel before its measured box. A change beside it across some of its rows (a
// menu's arrow turned) must not lose that pixel.
TEST_F(DrawnOverTest, ATitleCairoBlendsItselfThatTheDamageCutsLooksAsDrawnAfresh) {
    auto root = make<View>(Rect{0, 0, 320, 64});
    root->setBackgroundColor(Color{0.22, 0.8, 0.62, 1});
    auto title = make<Label>(Rect{124.5, 20, 71, 44});
    title->setFont(Font::boldSystemFont(17));
    title->setTextColor(Color::white());
    title->setTextAlignment(TextAlignment::Center);
    title->setText("初一(3)班");
    root->addSubview(title);
    auto arrow = make<View>(Rect{196.5, 39, 10, 6});
    arrow->setBackgroundColor(Color::white());
    root->addSubview(arrow);
    EXPECT_EQ(staleAfter(*root, 2, [&] { arrow->setBackgroundColor(Color{0.9, 0.9, 0.9, 1}); }), 0);
}

// A still subtree that draws past its bounds is refused a kept picture, which takes a bitmap of
// the whole frame to find out: it is not drawn again for each change inside it (a bar reaching
// past the screen's edge, moved along by a scrolling list), only once it stands somewhere else.
// Every frame still looks as drawn afresh.
TEST_F(DrawnOverTest, ASubtreeSeenDrawingPastItsBoundsIsNotPicturedAgainUntilItMoves) {
    // Clear, the screen itself is never pictured: only the block is.
    auto root = make<View>(Rect{0, 0, 320, 568});
    auto block = make<View>(Rect{60, 150, 200, 200});
    block->setBackgroundColor(Color{0.6, 0.6, 0.6, 1});
    root->addSubview(block);
    auto overhang = make<View>(Rect{80, 220, 40, 40});
    overhang->setBackgroundColor(Color::red());
    block->addSubview(overhang);
    // Beside the block, across its rows: a frame that draws it draws the block again.
    auto strip = make<View>(Rect{0, 300, 20, 40});
    strip->setBackgroundColor(Color::blue());
    root->addSubview(strip);
    const auto& kept = internal::frame::keptSubtrees();
    bool green = false;
    // The block seen in one frame and still in the next, where a picture of it may be drawn.
    auto twoFrames = [&] {
        const std::uint64_t before = kept.picturesDrawn();
        (void)renderView(*root, 2);
        green = !green;
        strip->setBackgroundColor(green ? Color::green() : Color::blue());
        const Image second = renderView(*root, 2);
        EXPECT_EQ(pixelsApart(second, drawnAfresh(*root, 2)), 0);
        return kept.picturesDrawn() - before;
    };
    EXPECT_EQ(twoFrames(), 1u);
    for (int move = 1; move <= 3; ++move) {
        SCOPED_TRACE(move);
        overhang->setFrame(Rect{80.0 + 10 * move, 220, 40, 40});
        EXPECT_EQ(twoFrames(), 0u);
    }
    block->setFrame(Rect{50, 150, 200, 200});
    EXPECT_EQ(twoFrames(), 1u);
}

namespace {

// Counts the times it draws itself into a frame (not into the frame check's plain picture).
class CountingView : public View {
  public:
    int drawn = 0;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override {
        if (!drawingAfresh()) ++drawn;
        View::drawRect(ctx, rect);
    }
    // Nothing past its bounds.
    std::optional<Rect> ownDrawingReach() override { return bounds(); }
};

}  // namespace

// A screen all of whose views show and move in every frame (a grid moved a point a frame)
// leaves the frame's plan nothing to save: its frames come to be drawn plainly, every view in
// order, the screen under the grid too. Once it comes to rest, a frame again draws only what
// changed. Every frame looks as drawn afresh.
TEST_F(DrawnOverTest, AScreenWhoseViewsAllMoveIsDrawnPlainlyUntilItComesToRest) {
    auto root = make<CountingView>(Rect{0, 0, 320, 480});
    root->setBackgroundColor(Color::white());
    auto grid = make<ScrollView>(Rect{0, 0, 320, 480});
    grid->setBackgroundColor(Color{0.95, 0.95, 0.95, 1});
    grid->setContentSize({320, 480 + 16});
    std::vector<std::shared_ptr<View>> tiles;
    for (int i = 0; i < 12 * 16; ++i) {
        auto tile = make<View>(Rect{2 + (i % 12) * 26.0, 4 + (i / 12) * 29.0, 24, 27});
        tile->setBackgroundColor(Color::white());
        auto label = make<Label>(Rect{1, 1, 22, 12});
        label->setFont(Font::systemFont(9));
        label->setText(std::to_string(i % 10));
        tile->addSubview(label);
        grid->addSubview(tile);
        tiles.push_back(tile);
    }
    root->addSubview(grid);
    bool plainly = false;
    for (int frame = 1; frame <= 40; ++frame) {
        SCOPED_TRACE(frame);
        grid->setContentOffset({0, static_cast<double>(frame % 16)});
        const int before = root->drawn;
        const Image drawn = renderView(*root, 1);
        // Under the grid, which fills the frame, the screen is left out by a plan.
        plainly = plainly || root->drawn > before;
        EXPECT_EQ(pixelsApart(drawn, drawnAfresh(*root, 1)), 0);
    }
    EXPECT_TRUE(plainly) << "every frame was planned, though its plan left nothing out";

    const std::size_t whole = 320 * 480;
    int frames = 0;
    for (; frames < 40; ++frames) {
        SCOPED_TRACE(frames);
        tiles[30]->setBackgroundColor(frames % 2 ? Color::red() : Color::green());
        const Image drawn = renderView(*root, 1);
        EXPECT_EQ(pixelsApart(drawn, drawnAfresh(*root, 1)), 0);
        if (pixelsDrawnInLastFrame() < whole / 4) break;
    }
    EXPECT_LT(frames, 40) << "at rest, frames are still drawn whole";

    // Moving again, then at rest with a caret's blink between frames: the frames left to draw
    // plainly run out with the time they stand for, not with frames that come seldom.
    for (int frame = 1; frame <= 40; ++frame) {
        grid->setContentOffset({0, static_cast<double>(frame % 16)});
        (void)renderView(*root, 1);
    }
    int drawnWhole = 0;
    for (int blink = 0; blink < 6; ++blink) {
        SCOPED_TRACE(blink);
        foundation::RunLoop::main().advance(0.5);
        tiles[30]->setBackgroundColor(blink % 2 ? Color::red() : Color::green());
        const Image drawn = renderView(*root, 1);
        EXPECT_EQ(pixelsApart(drawn, drawnAfresh(*root, 1)), 0);
        if (pixelsDrawnInLastFrame() >= whole) ++drawnWhole;
    }
    // The first blink is planned with no last frame to draw over; from the second, only the tile.
    EXPECT_LE(drawnWhole, 1);
}

// A long list scrolled in every frame moves all its rows, and the frame's plan finds most of
// them outside the frame: it keeps paying, and no row out of the frame is drawn.
TEST_F(DrawnOverTest, AListScrolledEveryFrameDrawsNoRowOutOfTheFrame) {
    auto root = make<View>(Rect{0, 0, 320, 480});
    root->setBackgroundColor(Color::white());
    auto list = make<ScrollView>(Rect{0, 0, 320, 480});
    list->setBackgroundColor(Color::white());
    constexpr int kRows = 200;
    list->setContentSize({320, kRows * 60.0});
    std::vector<std::shared_ptr<CountingView>> rows;
    for (int i = 0; i < kRows; ++i) {
        auto row = make<CountingView>(Rect{0, i * 60.0, 320, 60});
        auto title = make<Label>(Rect{15, 8, 290, 22});
        title->setText("第 " + std::to_string(i + 1) + " 条");
        row->addSubview(title);
        list->addSubview(row);
        rows.push_back(row);
    }
    root->addSubview(list);
    auto drawnRows = [&] {
        int n = 0;
        for (const auto& row : rows) n += row->drawn;
        return n;
    };
    for (int frame = 1; frame <= 60; ++frame) {
        SCOPED_TRACE(frame);
        list->setContentOffset({0, frame * 7.0});
        const int before = drawnRows();
        (void)renderView(*root, 1);
        // 480 points of 60-point rows, and one at each end: cut, or meeting the frame's edge.
        EXPECT_LE(drawnRows() - before, 10);
    }
}
