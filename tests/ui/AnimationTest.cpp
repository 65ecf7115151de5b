/*
 * Checks that animated changes reach a view's own values at once, while the completions run later
 * on the main run loop. The tests start an animation whose completion writes to a local, then let
 * time pass with advance, drain the loop with runUntilIdle, or end everything with the log's
 * finishAll. AnimationLog::shared() supplies the kind, timing and touched properties of what was
 * run. Since completions capture locals by reference, none may fire after its test body has
 * returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/RunLoop.h"
#include "tests/ui/CoreUiFixture.h"
#include "ui/Animation.h"

using namespace ui;
using uitest::CoreUiTest;

class AnimationTest : public CoreUiTest {
  protected:
    foundation::RunLoop& loop = foundation::RunLoop::main();
};

TEST_F(AnimationTest, ValuesApplyAtOnceAndTheCompletionWaitsForDelayPlusDuration) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    std::vector<bool> done;
    animate(
        0.3, 0.2, AnimationOption::CurveEaseOut,
        [&] {
            v->setAlpha(0.2);
            v->setFrame({5, 5, 20, 20});
        },
        [&](bool finished) { done.push_back(finished); });
    EXPECT_DOUBLE_EQ(v->alpha(), 0.2);
    EXPECT_EQ(v->frame(), (Rect{5, 5, 20, 20}));
    loop.runUntilIdle();
    // Due at 0.2 + 0.3 = 0.5, so 0.49 stops just short and the next 0.01 gets there.
    loop.advance(0.49);
    EXPECT_TRUE(done.empty());
    loop.advance(0.01);
    EXPECT_EQ(done, std::vector<bool>{true});

    const AnimationRecord* rec = AnimationLog::shared().last();
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->kind, AnimationKind::Plain);
    EXPECT_DOUBLE_EQ(rec->duration, 0.3);
    EXPECT_DOUBLE_EQ(rec->delay, 0.2);
    EXPECT_TRUE(rec->touched(v.get(), "alpha"));
    EXPECT_TRUE(rec->touched(v.get(), "frame"));
    EXPECT_FALSE(rec->touched(v.get(), "transform"));
    EXPECT_TRUE(rec->completed);
}

TEST_F(AnimationTest, ChainedCompletionsAndFinishAll) {
    auto v = make<View>(Rect{0, 0, 10, 10});
    std::vector<int> order;
    animateWithSpring(
        0.35, 0, 0.5, 15, 0, [&] { v->setAlpha(1); },
        [&](bool) {
            order.push_back(1);
            animate(
                0.15, [&] { v->setTransform(AffineTransform::identity()); }, [&](bool) { order.push_back(2); });
        });
    // Started after the spring but due at 0.07 rather than 0.35, so its 0 comes first in the
    // order.
    animateKeyframes(
        0.07, 0, 0,
        [&] {
            addKeyframe(0, 0.5, [&] { v->setCenter({1, 1}); });
            addKeyframe(0.5, 0.5, [&] { v->setCenter({2, 2}); });
        },
        [&](bool) { order.push_back(0); });
    EXPECT_EQ(v->center(), (Point{2, 2}));
    // The 0.15 animation is not counted yet: it starts inside the spring's completion, so
    // finishAll must also finish work added while it runs.
    EXPECT_EQ(AnimationLog::shared().pendingCount(), 2u);
    AnimationLog::shared().finishAll();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    auto springs = AnimationLog::shared().ofKind(AnimationKind::Spring);
    ASSERT_EQ(springs.size(), 1u);
    EXPECT_DOUBLE_EQ(springs[0].damping, 0.5);
    // The scheduled runs do nothing afterwards.
    loop.advance(1);
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(AnimationTest, TransitionFromViewSwapsInTheSuperview) {
    auto parent = make<View>();
    auto a = make<View>(), b = make<View>(), c = make<View>();
    parent->addSubview(a);
    parent->addSubview(c);
    bool done = false;
    transitionFromView(a, b, 0.5, AnimationOption::TransitionCrossDissolve, [&](bool) { done = true; });
    ASSERT_EQ(parent->subviews().size(), 2u);
    // The new view takes index 0 from the old one, so c stays behind it in the order.
    EXPECT_EQ(parent->subviews()[0], b);
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(AnimationLog::shared().last()->transitionType, "crossDissolve");
    loop.advance(0.5);
    EXPECT_TRUE(done);
}

TEST_F(AnimationTest, WithAnimationsOffTheCompletionStillRunsOnTheLoop) {
    auto v = make<View>();
    bool done = false;
    setAnimationsEnabled(false);
    animate(
        5, [&] { v->setAlpha(0); }, [&](bool) { done = true; });
    // Switched back on before the loop runs: the setting at the animate call decides, and no five
    // seconds have to pass.
    setAnimationsEnabled(true);
    EXPECT_FALSE(done);
    loop.runUntilIdle();
    EXPECT_TRUE(done);
}
