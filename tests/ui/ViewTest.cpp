/*
 * Checks the view tree and the layers behind it: subview order, move hooks, geometry,
 * autoresizing, layout passes, change counting and layer animations. Most tests build a small
 * tree, change one thing and compare the result with numbers worked out by hand. Layout is put off
 * until the main run loop turns or `layoutIfNeeded` is called, so a test must do one of these
 * before it reads a frame set by a rule. Display changes are collected until `takeDisplayChange`
 * reads and clears them, so they have to be drained before the step under test. Views that need
 * watching are small subclasses which log or count their hooks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/Animation.h"
#include "ui/AnimationLog.h"
#include "ui/DisplayChanges.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "ui/ShapeLayer.h"
#include "ui/TableViewCell.h"
#include "ui/View.h"

using namespace ui;
using uitest::CoreUiTest;
using uitest::RootWindow;

namespace {

constexpr double kViewPi = 3.14159265358979323846;

// Records the hooks it receives, with the window it sees at each one.
class HookView : public View {
  public:
    explicit HookView(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) {}
    // Logs the argument, which is the window the view is going to, with nil for removal.
    void willMoveToWindow(View* w) override { log_->push_back(name_ + ".willMoveToWindow(" + (w ? "w" : "nil") + ")"); }
    // This hook has no argument, so it logs what `window()` answers at that moment. The entry
    // therefore shows whether the window link has already changed when the hook runs.
    void didMoveToWindow() override { log_->push_back(name_ + ".didMoveToWindow(" + (window() ? "w" : "nil") + ")"); }
    void willMoveToSuperview(View* s) override {
        log_->push_back(name_ + ".willMoveToSuperview(" + (s ? "s" : "nil") + ")");
    }
    void didMoveToSuperview() override { log_->push_back(name_ + ".didMoveToSuperview"); }
    // The base call keeps the ordinary layout work going; without it the subclass would replace
    // that work and not just count it.
    void layoutSubviews() override {
        View::layoutSubviews();
        ++layouts;
    }
    int layouts = 0;

  private:
    // Not owned. Several views can write to the same vector, which puts the hooks of parent and
    // child in one sequence.
    std::vector<std::string>* log_;
    std::string name_;
};

// Lists the tags in subview order, from back to front, so the last number in an expected list is
// the view drawn on top.
std::vector<int> tags(const View& v) {
    std::vector<int> out;
    for (auto& s : v.subviews()) out.push_back(s->tag());
    return out;
}

std::shared_ptr<View> tagged(int tag, Rect frame = {}) {
    auto v = make<View>(frame);
    v->setTag(tag);
    return v;
}

}  // namespace

class ViewTest : public CoreUiTest {};

TEST_F(ViewTest, SubviewOrderOperations) {
    auto root = make<View>();
    auto a = tagged(1), b = tagged(2), c = tagged(3);
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(c);
    EXPECT_EQ(tags(*root), (std::vector<int>{1, 2, 3}));
    // Front means the end of the list: 1 moves from first to last and the others keep their order.
    root->bringSubviewToFront(a.get());
    EXPECT_EQ(tags(*root), (std::vector<int>{2, 3, 1}));
    root->sendSubviewToBack(c.get());
    EXPECT_EQ(tags(*root), (std::vector<int>{3, 2, 1}));
    auto d = tagged(4);
    // Below means just before the sibling in the list, so 4 lands directly ahead of 2.
    root->insertSubviewBelow(d, b.get());
    EXPECT_EQ(tags(*root), (std::vector<int>{3, 4, 2, 1}));
    auto e = tagged(5);
    // Above means just after the sibling: 5 follows 3 and does not go to the end.
    root->insertSubviewAbove(e, c.get());
    EXPECT_EQ(tags(*root), (std::vector<int>{3, 5, 4, 2, 1}));
    // Index 0 is the back of the list.
    root->insertSubview(tagged(6), 0);
    EXPECT_EQ(tags(*root), (std::vector<int>{6, 3, 5, 4, 2, 1}));
    // Adding an existing subview moves it to the front.
    root->addSubview(c);
    EXPECT_EQ(tags(*root), (std::vector<int>{6, 5, 4, 2, 1, 3}));
    // Adding to another superview takes it out of the first.
    auto other = make<View>();
    other->addSubview(b);
    EXPECT_EQ(tags(*root), (std::vector<int>{6, 5, 4, 1, 3}));
    EXPECT_EQ(b->superview(), other);
    // Removing last-first leaves the order of the rest.
    while (!root->subviews().empty()) root->subviews().back()->removeFromSuperview();
    EXPECT_TRUE(root->subviews().empty());
    EXPECT_EQ(a->superview(), nullptr);
    // No cycles.
    a->addSubview(root);
    root->addSubview(a);
    EXPECT_EQ(a->superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstSelfFirst) {
    auto root = tagged(7);
    // Two views carry tag 418 on purpose. `grand` is deeper but in the first branch, `later` is a
    // direct child of the root; finding `grand` shows that a branch is searched to its end before
    // the next sibling.
    auto child = tagged(1), grand = tagged(418), later = tagged(418);
    root->addSubview(child);
    child->addSubview(grand);
    root->addSubview(later);
    EXPECT_EQ(root->viewWithTag(7), root);
    EXPECT_EQ(root->viewWithTag(418), grand);
    EXPECT_EQ(root->viewWithTag(99), nullptr);
    // Tag 0 is every untagged view: the receiver itself answers first.
    auto plain = make<View>();
    plain->addSubview(make<View>());
    EXPECT_EQ(plain->viewWithTag(0), plain);
}

TEST_F(ViewTest, WindowHooksRunOnEveryMoveAlsoOnRemoval) {
    std::vector<std::string> log;
    auto parent = std::make_shared<HookView>(&log, "p");
    auto child = std::make_shared<HookView>(&log, "c");
    parent->addSubview(child);
    // The parent is in no window yet, so the child gets only the superview hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"c.willMoveToSuperview(s)", "c.didMoveToSuperview"}));
    log.clear();

    // One call moves the whole branch: every "will" hook for the window runs before any "did"
    // hook, parent before child each time. The superview hooks of the moved view enclose them, and
    // the child gets none because its superview stays the same.
    window->addSubview(parent);
    EXPECT_EQ(log,
              (std::vector<std::string>{"p.willMoveToSuperview(s)", "p.willMoveToWindow(w)", "c.willMoveToWindow(w)",
                                        "p.didMoveToWindow(w)", "c.didMoveToWindow(w)", "p.didMoveToSuperview"}));
    EXPECT_EQ(child->window(), window);
    log.clear();

    // Removal: the hooks see nil and run before the view has left.
    parent->removeFromSuperview();
    EXPECT_EQ(log, (std::vector<std::string>{"p.willMoveToSuperview(nil)", "p.willMoveToWindow(nil)",
                                             "c.willMoveToWindow(nil)", "p.didMoveToWindow(nil)",
                                             "c.didMoveToWindow(nil)", "p.didMoveToSuperview"}));
    EXPECT_EQ(child->window(), nullptr);
    log.clear();

    // Moving within the same window changes no window.
    auto holder = make<View>();
    window->addSubview(holder);
    window->addSubview(parent);
    log.clear();
    // The parent goes from the window itself into a view of that window. Its superview changes but
    // its window does not, so neither it nor its child hears a window hook.
    holder->addSubview(parent);
    EXPECT_EQ(log, (std::vector<std::string>{"p.willMoveToSuperview(s)", "p.didMoveToSuperview"}));
}

TEST_F(ViewTest, FrameBoundsCentreAndTransform) {
    auto v = make<View>(Rect{10, 20, 100, 40});
    EXPECT_EQ(v->bounds(), (Rect{0, 0, 100, 40}));
    // The centre is the origin plus half the size: 10 + 100/2 = 60 and 20 + 40/2 = 40.
    EXPECT_EQ(v->center(), (Point{60, 40}));
    // Moving the centre keeps the size, so the origin follows: 0 - 50 and 0 - 20.
    v->setCenter({0, 0});
    EXPECT_EQ(v->frame(), (Rect{-50, -20, 100, 40}));
    // A quarter turn shows in the frame with width and height swapped; bounds keep.
    v->setCenter({60, 40});
    v->setTransform(AffineTransform::makeRotation(kViewPi / 2));
    // The turn is made about the centre (60, 40). The turned box is 40 wide and 100 high, so its
    // origin is 60 - 20 = 40 and 40 - 50 = -10. The sine and cosine are not exact, hence the
    // tolerance.
    EXPECT_TRUE(nearlyEqual(v->frame(), Rect{40, -10, 40, 100}, 1e-9));
    EXPECT_EQ(v->bounds().size, (Size{100, 40}));
    // The 3-D layer tilt reads back as the view transform.
    v->layer().setTransform(Transform3D::makeRotation(-0.1, 0, 0, 1));
    EXPECT_NEAR(v->transform().angle(), -0.1, 1e-12);
    v->setTransform(AffineTransform::identity());
    // With the transform gone the first frame returns, since bounds and centre were never changed
    // by turning.
    EXPECT_TRUE(nearlyEqual(v->frame(), Rect{10, 20, 100, 40}, 1e-9));
    // Layer geometry is the view's.
    v->layer().setPosition({0, 0});
    EXPECT_EQ(v->center(), (Point{0, 0}));
}

TEST_F(ViewTest, ConvertsBetweenViewsThroughTheWindow) {
    auto a = make<View>(Rect{10, 10, 100, 100});
    auto b = make<View>(Rect{5, 5, 50, 50});
    window->addSubview(a);
    a->addSubview(b);
    a->setBounds({0, 20, 100, 100});  // scrolled by 20
    // A null target means window coordinates. The origin of `b` is (5, 5) in `a`; the scroll takes
    // off 20 to give (5, -15), and the frame origin of `a` adds (10, 10) to give (15, -5).
    EXPECT_EQ(b->convertPointToView({0, 0}, nullptr), (Point{15, -5}));
    EXPECT_EQ(window->convertPointToView({15, -5}, b.get()), (Point{0, 0}));
    // The scroll plays no part here, because the result is in the coordinates of `a` itself.
    EXPECT_EQ(b->convertRectToView({0, 0, 10, 10}, a.get()), (Rect{5, 5, 10, 10}));
    // The reverse of the first conversion: the window's origin lies 15 to the left of `b` and 5
    // below its top.
    EXPECT_EQ(b->convertRectFromView({0, 0, 10, 10}, nullptr), (Rect{-15, 5, 10, 10}));
}

TEST_F(ViewTest, AutoresizingMasksResizeChildren) {
    using namespace Autoresizing;
    // The width grows by 100 and the height shrinks by 100. The child starts with margins of 10
    // left, 210 right, 20 top and 410 bottom. Flexible parts share a change in proportion to their
    // size: with top and bottom flexible the sum is 430, so the top loses 100 * 20 / 430, about
    // 4.65, and y becomes about 15.35. With left margin and width flexible the sum is 110, so x
    // gains about 9.09 and the width about 90.91.
    struct Case {
        unsigned mask;
        Rect expected;  // child frame after the superview goes from 320x480 to 420x380
    } cases[] = {
        {None, {10, 20, 100, 50}},
        {FlexibleWidth, {10, 20, 200, 50}},
        {FlexibleHeight, {10, 20, 100, 0}},  // 50 - 100 stops at zero
        {FlexibleLeftMargin, {110, 20, 100, 50}},
        {FlexibleRightMargin, {10, 20, 100, 50}},
        {FlexibleTopMargin | FlexibleBottomMargin, {10, 20 - 100 * 20.0 / 430, 100, 50}},
        // Proportional to the flexible parts: left margin 10, right margin 210.
        {FlexibleLeftMargin | FlexibleRightMargin, {10 + 100 * 10.0 / 220, 20, 100, 50}},
        {FlexibleLeftMargin | FlexibleWidth, {10 + 100 * 10.0 / 110, 20, 100 + 100 * 100.0 / 110, 50}},
        {FlexibleWidth | FlexibleHeight, {10, 20, 200, 0}},
        {FlexibleTopMargin, {10, -80, 100, 50}},
    };
    for (const auto& c : cases) {
        // Each case gets a new pair of views, since a resize starts from the current frame and an
        // earlier case would otherwise shift the next one.
        auto parent = make<View>(Rect{0, 0, 320, 480});
        auto child = make<View>(Rect{10, 20, 100, 50});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The mask is applied at the moment the parent's size changes, so the child has to be
        // added and its mask set before this line.
        parent->setFrame({0, 0, 420, 380});
        EXPECT_TRUE(nearlyEqual(child->frame(), c.expected, 1e-9))
            << "mask " << c.mask << " got " << child->frame().description();
    }
}

TEST_F(ViewTest, AutoresizingCascadesAndCanBeTurnedOff) {
    auto parent = make<View>(Rect{0, 0, 320, 480});
    auto bar = make<View>(Rect{0, 436, 320, 44});
    bar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
    auto button = make<View>(Rect{260, 7, 50, 30});
    button->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
    parent->addSubview(bar);
    bar->addSubview(button);
    // The keyboard takes 216 points: the bar stays at the bottom, the button at the right.
    parent->setFrame({0, 0, 320, 264});
    // A flexible top margin takes the whole loss of 216: 436 - 216 = 220, and the height stays 44.
    EXPECT_EQ(bar->frame(), (Rect{0, 220, 320, 44}));
    parent->setFrame({0, 0, 480, 264});
    EXPECT_EQ(bar->frame(), (Rect{0, 220, 480, 44}));
    // Resizing the parent widens the bar by 160, and the bar in turn moves its button: 260 + 160 =
    // 420. The gap of 10 on the right is kept.
    EXPECT_EQ(button->frame(), (Rect{420, 7, 50, 30}));
    // This switch acts on the bar's own subviews only. The bar still shrinks to 320 with its
    // parent, while the button stays at 420 and so ends up beyond the bar's right edge.
    bar->setAutoresizesSubviews(false);
    parent->setFrame({0, 0, 320, 264});
    EXPECT_EQ(button->frame(), (Rect{420, 7, 50, 30}));
}

TEST_F(ViewTest, LayoutRulesRunOnTheLayoutPassAndASecondMakeReplaces) {
    std::vector<std::string> log;
    auto host = std::make_shared<HookView>(&log, "host");
    host->setFrame({0, 0, 200, 100});
    window->addSubview(host);
    auto panel = make<View>();
    host->addSubview(panel);
    int runs = 0;
    // This rule is replaced before any layout pass, so it must never run; the counter staying at 0
    // proves that it was dropped and not merely overruled by the second one.
    panel->makeLayoutRule([&](const Rect& b) {
        ++runs;
        return b;  // edges = host
    });
    panel->makeLayoutRule([](const Rect& b) { return Rect{b.midX() - 20, b.midY() - 10, 40, 20}; });
    // Nothing until the main loop's layout pass.
    EXPECT_EQ(panel->frame(), Rect{});
    // The host's bounds are 200x100 with their middle at (100, 50), which puts the 40x20 panel at
    // (80, 40).
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(panel->frame(), (Rect{80, 40, 40, 20}));
    EXPECT_GE(host->layouts, 1);
    // A size change lays out again with the new bounds.
    int before = host->layouts;
    host->setFrame({0, 0, 300, 300});
    host->layoutIfNeeded();
    // The middle of 300x300 is (150, 150), so the origin is 150 - 20 and 150 - 10.
    EXPECT_EQ(panel->frame(), (Rect{130, 140, 40, 20}));
    EXPECT_EQ(host->layouts, before + 1);
    // Nothing marked: no layout.
    host->layoutIfNeeded();
    EXPECT_EQ(host->layouts, before + 1);
}

// A pass walks only into branches where something asked for layout: what asks deep in a
// tree, in a tree built apart and then added, or during the pass itself (after its branch
// was passed) must still be laid out.
TEST_F(ViewTest, LayoutReachesEveryViewThatAskedWhereverItIs) {
    class Counting : public View {
      public:
        void layoutSubviews() override {
            View::layoutSubviews();
            ++layouts;
            // The callback is taken out of `then` before it is called, so it runs once even if it
            // leads to another layout of this same view.
            if (then) std::exchange(then, nullptr)();
        }
        int layouts = 0;
        std::function<void()> then;
    };
    // Builds a single line of nested views and returns them from the outside in: `front()` is the
    // one to add to a parent, `back()` is the deepest.
    auto branch = [](int depth) {
        std::vector<std::shared_ptr<Counting>> chain{make<Counting>()};
        for (int i = 1; i < depth; ++i) {
            chain.push_back(make<Counting>());
            chain[i - 1]->addSubview(chain[i]);
        }
        return chain;
    };
    auto first = branch(4), second = branch(4);
    window->addSubview(first.front());
    window->addSubview(second.front());
    // Uses up the layout that new views ask for, so from here on each count rises only for a
    // request the test makes.
    window->layoutIfNeeded();
    for (auto& v : first) EXPECT_EQ(v->layouts, 1);

    // Deep down, after a pass: the next pass finds it; its ancestors are not laid out again.
    first.back()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(first.back()->layouts, 2);
    // Finding the deep view means walking through its ancestors, but passing through one must not
    // lay it out.
    EXPECT_EQ(first.front()->layouts, 1);
    EXPECT_EQ(second.back()->layouts, 1);

    // Asked during a pass, by a later branch, of a branch the pass has left: the next pass.
    second.back()->setNeedsLayout();
    // `second` was added after `first`, so its branch is walked later. When this callback marks
    // the end of `first`, the pass has already gone by, and that view's count stays at 2 until the
    // next call raises it to 3.
    second.back()->then = [&] { first.back()->setNeedsLayout(); };
    window->layoutIfNeeded();
    EXPECT_EQ(second.back()->layouts, 2);
    EXPECT_EQ(first.back()->layouts, 2);
    window->layoutIfNeeded();
    EXPECT_EQ(first.back()->layouts, 3);

    // A tree that asked before it was in the window, added deep into it.
    auto apart = branch(3);
    apart.back()->setNeedsLayout();
    // The request was made while the tree had no window, so joining the window must carry it up
    // through the ancestors of `second`; otherwise the pass would never walk down that far.
    second.back()->addSubview(apart.front());
    foundation::RunLoop::main().runUntilIdle();
    for (auto& v : apart) EXPECT_EQ(v->layouts, 1);
    // The branch that asked for nothing is left alone by the same pass.
    EXPECT_EQ(first.back()->layouts, 3);
}

TEST_F(ViewTest, SizeToFitKeepsTheOrigin) {
    class Fixed : public View {
      public:
        // `sizeToFit` takes its size from this answer, so 33x44 replaces 1x1 whatever size is
        // offered.
        Size sizeThatFits(const Size&) const override { return {33, 44}; }
    };
    auto v = make<Fixed>(Rect{5, 6, 1, 1});
    v->sizeToFit();
    EXPECT_EQ(v->frame(), (Rect{5, 6, 33, 44}));
}

TEST_F(ViewTest, LayerPropertiesAreTheViewsOwn) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    v->layer().setCornerRadius(4);
    v->layer().setMasksToBounds(true);
    v->layer().setBorderWidth(0.5);
    v->layer().setShadowColor(Color::red());
    v->layer().setShadowOpacity(1);
    // Set through the layer, read through the view: there is one stored value behind both names.
    EXPECT_TRUE(v->clipsToBounds());
    v->setAlpha(0.4);
    EXPECT_DOUBLE_EQ(v->layer().opacity(), 0.4);
    v->layer().setHidden(true);
    EXPECT_TRUE(v->isHidden());
    // Values out of range are clamped, so 7 is held as 1.
    v->setAlpha(7);
    EXPECT_DOUBLE_EQ(v->alpha(), 1.0);
    EXPECT_EQ(v->layer().shadowColor(), Color::red());
}

// An idle window draws only after a counted change: every look a layer's setter changes
// counts once, and setting the value it already has counts nothing.
TEST_F(ViewTest, LayerSettersCountADisplayChangeOnlyWhenTheLookChanges) {
    auto host = make<View>(Rect{0, 0, 100, 100});
    window->addSubview(host);
    auto shape = std::make_shared<ShapeLayer>();
    host->layer().addSublayer(shape);
    Path box;
    box.addRect({0, 0, 4, 4});
    // The image and the path are made once, outside the cases, so that the second call passes the
    // very value the first one stored.
    const Image picture = Image::filled({2, 2}, Color::red());

    struct Case {
        const char* setter;
        std::function<void()> set;
    };
    // Each value must differ from the one the layer starts with; a case that repeated the default
    // would count nothing on its first call and fail. Keep to this when adding a setter.
    const Case cases[] = {
        {"corner radius", [&] { host->layer().setCornerRadius(6); }},
        {"border width", [&] { host->layer().setBorderWidth(1); }},
        {"border colour", [&] { host->layer().setBorderColor(Color::red()); }},
        {"shadow colour", [&] { host->layer().setShadowColor(Color::blue()); }},
        {"shadow offset",
         [&] {
             host->layer().setShadowOffset({2, 2});
         }},
        {"shadow radius", [&] { host->layer().setShadowRadius(5); }},
        {"shadow opacity", [&] { host->layer().setShadowOpacity(0.5); }},
        {"shadow path", [&] { host->layer().setShadowPath(box); }},
        {"contents", [&] { host->layer().setContents(picture); }},
        {"contents gravity", [&] { host->layer().setContentsGravity(ContentsGravity::Center); }},
        {"anchor point",
         [&] {
             shape->setAnchorPoint({0, 0});
         }},
        {"sublayer transform",
         [&] {
             shape->setSublayerTransform(Transform3D::makeAffine({1, 0, 0, 1, 3, 0}));
         }},
        {"shape path", [&] { shape->setPath(box); }},
        {"shape fill", [&] { shape->setFillColor(Color::green()); }},
        {"shape even-odd fill", [&] { shape->setEvenOddFill(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        // Throws away changes left over from the set-up or the case before, so the next answer
        // belongs to this setter alone.
        takeDisplayChange();
        c.set();
        EXPECT_TRUE(takeDisplayChange());
        c.set();
        // The call above also cleared the count, so a true answer here could only come from the
        // repeated set.
        EXPECT_FALSE(takeDisplayChange()) << "the same value again";
    }
}

TEST_F(ViewTest, ViewSettersStampNothingWhenGivenTheValueTheyHold) {
    // A reload that shows the same rows sets each part again; a value it already holds must
    // neither count as a change nor stamp the row, or its pixels are drawn again every time.
    auto host = make<View>(Rect{0, 0, 200, 200});
    window->addSubview(host);
    // `front` is added to the host last, which leaves `image` at the back. The "subview to front"
    // case needs this: if `image` were already in front, its first call would change nothing.
    auto front = make<View>(Rect{0, 0, 10, 10});
    auto image = make<ImageView>(Rect{0, 0, 20, 20});
    auto label = make<Label>(Rect{0, 20, 100, 20});
    auto cell = make<TableViewCell>(Rect{0, 40, 200, 44});
    for (const std::shared_ptr<View>& v : std::vector<std::shared_ptr<View>>{image, label, cell, front})
        host->addSubview(v);
    const Image picture = Image::filled({2, 2}, Color::red());
    struct Case {
        const char* setter;
        std::function<void()> set;
    };
    // The cases share one tree and run in order, so each relies on its value not having been set
    // before. The frame case moves the host but keeps its size, so it resizes no child.
    const Case cases[] = {
        {"frame",
         [&] {
             host->setFrame({5, 5, 200, 200});
         }},
        {"hidden", [&] { front->setHidden(true); }},
        {"background colour", [&] { host->setBackgroundColor(Color::green()); }},
        {"image", [&] { image->setImage(picture); }},
        {"text colour", [&] { label->setTextColor(Color::red()); }},
        {"highlighted label", [&] { label->setHighlighted(true); }},
        {"enabled label", [&] { label->setEnabled(false); }},
        {"subview to front", [&] { host->bringSubviewToFront(image.get()); }},
        {"cell editing", [&] { cell->setEditing(true); }},
        {"cell editing style", [&] { cell->setEditingStyle(TableViewCellEditingStyle::Delete); }},
        {"cell separator",
         [&] {
             cell->applyTableSeparator(TableViewCellSeparatorStyle::None, Color::red(), {0, 15, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        // Layout still waiting from the set-up or the last case is done first; otherwise its
        // changes would be counted against this setter.
        window->layoutIfNeeded();
        takeDisplayChange();
        // The mark divides old stamps from new ones: a view changed afterwards has a greater
        // stamp, an untouched one a smaller stamp.
        std::uint64_t marked = markChangeStamps();
        c.set();
        // Some of a setter's effect may come only with layout, so the pass is run before the
        // change is looked for.
        window->layoutIfNeeded();
        EXPECT_TRUE(takeDisplayChange());
        // The stamp is read from the window although the change was made further down, so a change
        // in a subview has to reach the views above it.
        EXPECT_GT(window->changeStamp(), marked);
        // A new mark is needed here, as the first set has already pushed the window's stamp past
        // the old one.
        marked = markChangeStamps();
        c.set();
        window->layoutIfNeeded();
        EXPECT_FALSE(takeDisplayChange()) << "the same value again";
        EXPECT_LT(window->changeStamp(), marked) << "the same value again";
    }

    // Inside an animation block the same frame is still the animation asked for.
    animate(0.2, [&] { host->setFrame({5, 5, 200, 200}); });
    const AnimationRecord* rec = AnimationLog::shared().last();
    // Stops the test here if nothing was recorded, since the next line uses the pointer.
    ASSERT_NE(rec, nullptr);
    EXPECT_TRUE(rec->touched(host.get(), "frame"));
}

TEST_F(ViewTest, LayerAnimationsAreRecordedByKey) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    // `finished` starts as false, the same value that is expected at the end, so only `stopped`
    // shows that the callback ran at all.
    bool stopped = false, finished = false;
    auto shake = LayerAnimation::keyframe("transform", {-5, 5}, 0.07);
    shake.autoreverses = true;
    shake.repeatCount = 2;
    shake.didStop = [&](bool f) {
        stopped = true;
        finished = f;
    };
    v->layer().addAnimation(shake, "shake");
    ASSERT_NE(v->layer().animationForKey("shake"), nullptr);
    EXPECT_EQ(v->layer().animationForKey("shake")->values.size(), 2u);
    // Taking an animation off before its end still reports to `didStop`, with false for not
    // finished.
    v->layer().removeAllAnimations();
    EXPECT_TRUE(v->layer().animationKeys().empty());
    // The loop is given a turn before the flags are read, so the test does not depend on the
    // callback running inside the removal itself.
    foundation::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(finished);
}
