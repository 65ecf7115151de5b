#pragma once
// View animations. The changes apply at once (the model values are final, as the
// platform's model layer); the completion runs on the main loop at now + delay + duration
// with finished = true, so tests advance the clock to see it. Every animation is recorded
// in the AnimationLog with the view properties its changes touched.

#include <functional>
#include <memory>

#include "ui/AnimationLog.h"

namespace ui {

class View;

namespace AnimationOption {
enum : unsigned {
    None = 0,
    LayoutSubviews = 1u << 0,
    AllowUserInteraction = 1u << 1,
    BeginFromCurrentState = 1u << 2,
    Repeat = 1u << 3,
    Autoreverse = 1u << 4,
    OverrideInheritedDuration = 1u << 5,
    OverrideInheritedCurve = 1u << 6,
    AllowAnimatedContent = 1u << 7,
    ShowHideTransitionViews = 1u << 8,
    CurveEaseInOut = 0u << 16,
    CurveEaseIn = 1u << 16,
    CurveEaseOut = 2u << 16,
    CurveLinear = 3u << 16,
    TransitionNone = 0u << 20,
    TransitionFlipFromLeft = 1u << 20,
    TransitionFlipFromRight = 2u << 20,
    TransitionCurlUp = 3u << 20,
    TransitionCurlDown = 4u << 20,
    TransitionCrossDissolve = 5u << 20,
    TransitionFlipFromTop = 6u << 20,
    TransitionFlipFromBottom = 7u << 20,
};
}

using AnimationChanges = std::function<void()>;
using AnimationCompletion = std::function<void(bool finished)>;

void animate(double duration, AnimationChanges changes, AnimationCompletion completion = {});
void animate(double duration, double delay, unsigned options, AnimationChanges changes,
             AnimationCompletion completion = {});
// Spring: recorded as such; the end values are the same as a plain animation's.
void animateWithSpring(double duration, double delay, double damping, double velocity, unsigned options,
                       AnimationChanges changes, AnimationCompletion completion = {});
// Key frames: the changes (which may call addKeyframe) apply at once.
void animateKeyframes(double duration, double delay, unsigned options, AnimationChanges changes,
                      AnimationCompletion completion = {});
// Inside animateKeyframes: the frame's changes run at once (in call order).
void addKeyframe(double relativeStart, double relativeDuration, AnimationChanges changes);
// transitionWithView:duration:options:animations:completion:.
void transition(View& view, double duration, unsigned options, AnimationChanges changes,
                AnimationCompletion completion = {});
// transitionFromView:toView:: `to` takes `from`'s place in its superview, `from` is removed
// (unless ShowHideTransitionViews, which hides `from` and shows `to`).
void transitionFromView(const std::shared_ptr<View>& from, const std::shared_ptr<View>& to, double duration,
                        unsigned options, AnimationCompletion completion = {});

// With animations disabled the completion still runs on the main loop, at once.
bool areAnimationsEnabled();
void setAnimationsEnabled(bool enabled);
void performWithoutAnimation(const AnimationChanges& changes);
// True while the changes of an animation run (views note the properties they set).
bool insideAnimation();
// Called by views' setters: notes a property touched inside an animation.
void noteAnimatedChange(const View* view, const char* property);

}  // namespace ui
