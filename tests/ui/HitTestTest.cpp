/*
 * Drives touches through a window to check which view is hit, how an unclaimed touch climbs the
 * responder chain, and when a control or gesture recogniser takes it instead. Views are built as
 * tagged boxes, so a hit or a fired recogniser can be named by number. The touch helpers send the
 * phases, while long presses also need the main run loop's clock moved forward between touch down
 * and lift. Callbacks write into locals captured by reference, and the assertions read those after
 * each gesture.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/RunLoop.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/Control.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/Label.h"
#include "ui/LongPressGestureRecognizer.h"
#include "ui/PanGestureRecognizer.h"
#include "ui/SwipeGestureRecognizer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/TouchDelivery.h"

using namespace ui;
using uitest::CoreUiTest;

namespace {

std::shared_ptr<View> box(int tag, Rect frame) {
    auto v = make<View>(frame);
    v->setTag(tag);
    return v;
}

// Stands in for a view controller at the end of the responder chain.
class Catcher : public Responder {
  public:
    void touchesBegan(const TouchSet&, const Event*) override { ++began; }
    void touchesEnded(const TouchSet&, const Event*) override { ++ended; }
    int began = 0;
    int ended = 0;
};

// Answers false for any touch, so a recogniser with this delegate stays silent even though it is
// enabled and attached.
class RefuseTouches : public GestureRecognizerDelegate {
  public:
    std::optional<bool> gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) override { return false; }
};

}  // namespace

class HitTestTest : public CoreUiTest {};

TEST_F(HitTestTest, DeepestVisibleInteractiveViewContainingThePointWins) {
    auto back = box(1, {0, 0, 200, 200});
    auto front = box(2, {50, 50, 100, 100});
    auto inner = box(3, {10, 10, 20, 20});
    window->addSubview(back);
    window->addSubview(front);
    front->addSubview(inner);
    // In window coordinates inner covers 60 to 80 on both axes (50 + 10, 20 long), so (65, 65)
    // falls inside all three boxes and the deepest wins.
    EXPECT_EQ(window->hitTest({65, 65})->tag(), 3);
    EXPECT_EQ(window->hitTest({100, 100})->tag(), 2);  // front-most sibling first
    EXPECT_EQ(window->hitTest({10, 10})->tag(), 1);

    // Each case makes one change and names the view that should then be hit at (65, 65). Taking
    // inner out leaves front, tag 2; taking front out also removes inner, so the point falls
    // through to back, tag 1.
    struct Case {
        const char* name;
        std::function<void()> change;
        int expectedTag;
    } cases[] = {
        {"hidden", [&] { inner->setHidden(true); }, 2},
        {"alpha below 0.01", [&] { inner->setAlpha(0.009); }, 2},
        {"alpha at 0.01 still counts", [&] { inner->setAlpha(0.01); }, 3},
        {"interaction off passes to the superview", [&] { inner->setUserInteractionEnabled(false); }, 2},
        {"a parent without interaction takes its subtree out", [&] { front->setUserInteractionEnabled(false); }, 1},
    };
    for (const auto& c : cases) {
        c.change();
        auto hit = window->hitTest({65, 65});
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->tag(), c.expectedTag) << c.name;
        // All the changed properties are put back whichever case ran; otherwise one case's change
        // would carry into the next and decide its result.
        inner->setHidden(false);
        inner->setAlpha(1);
        inner->setUserInteractionEnabled(true);
        front->setUserInteractionEnabled(true);
    }
}

TEST_F(HitTestTest, APartOutsideTheSuperviewIsNotHitEvenWithoutClipping) {
    auto parent = box(1, {0, 0, 100, 100});
    auto sticking = box(2, {80, 80, 50, 50});
    window->addSubview(parent);
    parent->addSubview(sticking);
    EXPECT_FALSE(parent->clipsToBounds());
    // (90, 90) lies in both boxes. (120, 120) is inside the child's frame, which reaches 130, but
    // outside the parent's 100, so the search never gets to the child and the window itself is
    // returned.
    EXPECT_EQ(window->hitTest({90, 90})->tag(), 2);
    EXPECT_EQ(window->hitTest({120, 120}), window);
    // A rotated view is hit in its own coordinates.
    auto turned = box(3, {200, 0, 100, 20});
    // The quarter turn is about the centre (250, 10), so the view now covers x 240 to 260 and y
    // -40 to 60. That takes in (250, 45), which the unturned frame missed, and leaves out (210,
    // 5), which it held.
    turned->setTransform(AffineTransform::makeRotation(3.14159265358979323846 / 2));
    window->addSubview(turned);
    EXPECT_EQ(window->hitTest({250, 45})->tag(), 3);
    EXPECT_EQ(window->hitTest({210, 5})->tag() == 3, false);
}

TEST_F(HitTestTest, UnclaimedTouchesTravelUpTheResponderChainToTheController) {
    auto catcher = std::make_shared<Catcher>();
    auto root = box(1, {0, 0, 320, 480});
    // The catcher is reached through the root box: a touch on the label that nobody handles climbs
    // to root and then to its controller.
    root->setViewController(catcher);
    window->addSubview(root);
    auto label = make<Label>(Rect{10, 10, 100, 20});
    root->addSubview(label);
    tapAt(*window, {20, 15});
    EXPECT_EQ(catcher->began, 1);
    EXPECT_EQ(catcher->ended, 1);
}

TEST_F(HitTestTest, AControlsActionWinsOverAnAncestorsTap) {
    auto sheet = box(1, {0, 0, 320, 480});
    window->addSubview(sheet);
    int dimTaps = 0, saves = 0;
    sheet->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++dimTaps; }));
    auto save = make<Control>(Rect{10, 10, 60, 30});
    save->addTarget(ControlEvent::TouchUpInside, [&](Control&) { ++saves; });
    sheet->addSubview(save);

    // The point is inside the button, and the sheet's tap recogniser sits further up the same
    // chain. Only the button's action may run, so a tap on it does not count as a tap on the
    // sheet.
    tapAt(*window, {20, 20});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dimTaps, 0);
    tapAt(*window, {200, 200});
    EXPECT_EQ(dimTaps, 1);
    // A disabled control takes nothing: the tap goes to the view behind.
    save->setEnabled(false);
    tapAt(*window, {20, 20});
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(dimTaps, 2);
}

TEST_F(HitTestTest, TheNearestRecogniserUpTheChainGetsTheTapAndCancelsTheView) {
    auto outer = box(1, {0, 0, 300, 300});
    auto inner = box(2, {0, 0, 100, 100});
    window->addSubview(outer);
    outer->addSubview(inner);
    auto catcher = std::make_shared<Catcher>();
    outer->setViewController(catcher);
    // Holds the tag of the view whose recogniser fired, in order, so one comparison shows both
    // which one fired and that it fired once.
    std::vector<int> fired;
    auto outerTap =
        std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) { fired.push_back(g.view()->tag()); });
    outer->addGestureRecognizer(outerTap);
    auto innerTap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        EXPECT_EQ(g.state(), GestureState::Ended);
        fired.push_back(g.view()->tag());
    });
    inner->addGestureRecognizer(innerTap);

    tapAt(*window, {50, 50});
    EXPECT_EQ(fired, (std::vector<int>{2}));
    // The recogniser claimed the touch: the chain saw it begin but never end.
    EXPECT_EQ(catcher->began, 1);
    EXPECT_EQ(catcher->ended, 0);

    // Removed recognisers make later taps do nothing.
    inner->removeAllGestureRecognizers();
    // Removal goes by raw pointer, while the local shared pointer keeps the recogniser alive so
    // its view can still be queried below.
    outer->removeGestureRecognizer(outerTap.get());
    fired.clear();
    tapAt(*window, {50, 50});
    EXPECT_TRUE(fired.empty());
    // With no recogniser left to claim it, this second touch runs to its end and the catcher gets
    // the ended call it missed the first time.
    EXPECT_EQ(catcher->ended, 1);
    EXPECT_EQ(outerTap->view(), nullptr);

    // A delegate can refuse the touch; a disabled recogniser sees nothing.
    auto refuse = std::make_shared<RefuseTouches>();
    auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { fired.push_back(9); });
    tap->setDelegate(refuse);
    inner->addGestureRecognizer(tap);
    tapAt(*window, {50, 50});
    EXPECT_TRUE(fired.empty());
    // The delegate is cleared before the recogniser is disabled, so the silence that follows can
    // only come from the disabled state.
    tap->setDelegate({});
    tap->setEnabled(false);
    tapAt(*window, {50, 50});
    EXPECT_TRUE(fired.empty());
    tap->setEnabled(true);
    tapAt(*window, {50, 50});
    EXPECT_EQ(fired, (std::vector<int>{9}));
    // A double-tap recogniser wants a second tap.
    tap->setNumberOfTapsRequired(2);
    tapAt(*window, {50, 50});
    // The one entry is the 9 from the earlier tap; a single tap adds nothing now that two are
    // required.
    EXPECT_EQ(fired.size(), 1u);
    tapAt(*window, {50, 50}, 2);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(HitTestTest, LongPressBeginsOnceAfterTheMinimumDurationOnTheLoopClock) {
    auto cell = box(1, {0, 0, 320, 60});
    window->addSubview(cell);
    std::vector<GestureState> states;
    auto press =
        std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) { states.push_back(g.state()); });
    cell->addGestureRecognizer(press);
    auto& loop = foundation::RunLoop::main();

    auto touch = touchBegin(*window, {10, 10});
    // The clock is moved by hand to 0.4 and then 0.6 seconds in total, on either side of the
    // minimum duration, so the press has to begin in the second step.
    loop.advance(0.4);
    EXPECT_TRUE(states.empty());
    loop.advance(0.2);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began}));
    touchEnd(touch);
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));

    // Lifted early: nothing.
    states.clear();
    tapAt(*window, {10, 10});
    // Runs well past the minimum duration after the finger has gone, so a timer left running by
    // the short touch would show up here as a press.
    loop.advance(1);
    EXPECT_TRUE(states.empty());
}

// A long press begins from its timer, between touch phases: it stops a tap on the same view
// then, as a recogniser that wins on a touch phase does, so lifting the finger is no tap.
TEST_F(HitTestTest, ALongPressFromItsTimerStopsATapOnTheSameView) {
    auto picture = box(1, {0, 0, 100, 100});
    window->addSubview(picture);
    std::vector<std::string> heard;
    picture->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureState::Ended) heard.push_back("tap");
    }));
    picture->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& g) {
        if (g.state() == GestureState::Began) heard.push_back("press");
    }));
    auto& loop = foundation::RunLoop::main();

    auto touch = touchBegin(*window, {50, 50});
    // No touch phase is sent between touch down and lift, so only the timer can start the press;
    // the tap must already be out of the running when the finger lifts.
    loop.advance(0.6);
    touchEnd(touch);
    EXPECT_EQ(heard, (std::vector<std::string>{"press"}));

    // A short touch is still a tap, and the next press is a press again.
    heard.clear();
    tapAt(*window, {50, 50});
    touch = touchBegin(*window, {50, 50});
    loop.advance(0.6);
    touchEnd(touch);
    EXPECT_EQ(heard, (std::vector<std::string>{"tap", "press"}));
}

TEST_F(HitTestTest, PanAndSwipeFollowTheFinger) {
    auto area = box(1, {0, 0, 320, 480});
    window->addSubview(area);
    std::vector<Point> translations;
    auto pan = std::make_shared<PanGestureRecognizer>();
    pan->addTarget([&](GestureRecognizer& g) {
        // The cast holds because this target is attached to the pan recogniser alone.
        translations.push_back(static_cast<PanGestureRecognizer&>(g).translationInView(nullptr));
    });
    area->addGestureRecognizer(pan);
    int swipes = 0;
    auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swipes; });
    swipe->setDirection(SwipeDirection::Left);
    // This box is a later sibling lying over area from y 300 to 400, so the touches at y 350 reach
    // the swipe recogniser and not the pan.
    auto swipeArea = box(2, {0, 300, 320, 100});
    swipeArea->addGestureRecognizer(swipe);
    window->addSubview(swipeArea);

    auto t = touchBegin(*window, {100, 100});
    touchMove(t, {104, 100});  // within the slop: not yet
    EXPECT_TRUE(translations.empty());
    touchMove(t, {130, 110});
    touchMove(t, {150, 120});
    touchEnd(t);
    // Two moves past the slop and the lift give one call each; the 4 point move gave none.
    // Translation counts from the touch down at (100, 100), not from where the slop was left, so
    // the first is (30, 10).
    ASSERT_EQ(translations.size(), 3u);
    EXPECT_EQ(translations[0], (Point{30, 10}));
    EXPECT_EQ(translations[2], (Point{50, 20}));
    EXPECT_EQ(pan->state(), GestureState::Possible);  // reset after the gesture

    // The finger goes 100 points left and 5 down, and the lift itself carries the new position
    // with no move before it. The small drift down still counts as a left swipe, while the same
    // distance to the right adds nothing.
    auto s = touchBegin(*window, {250, 350});
    touchEnd(s, {150, 355});
    EXPECT_EQ(swipes, 1);
    auto wrongWay = touchBegin(*window, {100, 350});
    touchEnd(wrongWay, {200, 350});
    EXPECT_EQ(swipes, 1);
}
