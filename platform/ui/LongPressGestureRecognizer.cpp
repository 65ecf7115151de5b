/*
 * Turns a held touch into a long press with a single timer on the main run loop. touchesBegan()
 * starts the timer, and its firing moves the state from Possible to Began. Moving too far or
 * lifting first cancels it and fails the gesture; after Began, moves report Changed and the lift
 * reports Ended.
 */
#include "ui/LongPressGestureRecognizer.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/TouchDelivery.h"

namespace ui {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { cancelTimer(); }

// Zero in timer_ means no timer is pending, so repeated calls do nothing more.
void LongPressGestureRecognizer::cancelTimer() {
    if (timer_) foundation::RunLoop::main().cancel(timer_);
    timer_ = 0;
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event* event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (state() != GestureState::Possible) return;
    if (static_cast<int>(numberOfTouches()) != touchesRequired_) return;
    cancelTimer();
    // Held weakly, so a waiting timer does not keep the recognizer alive.
    std::weak_ptr<LongPressGestureRecognizer> weak =
        std::static_pointer_cast<LongPressGestureRecognizer>(weak_from_this().lock());
    timer_ = foundation::RunLoop::main().postAfter(minimumPressDuration_, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // This timer has fired, so its id must not be cancelled later.
        self->timer_ = 0;
        if (self->state() == GestureState::Possible && self->numberOfTouches() > 0 && self->isEnabled()) {
            self->setState(GestureState::Began);
            recognizedBetweenTouches(*self);
        }
    });
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*) {
    if (state() == GestureState::Possible) {
        for (const auto& t : touches) {
            Point p = t->location(), s = startLocation();
            // Measured from the start, not from the last move. At the default limit of 10, a move
            // of (6, 8) is exactly 10 and still passes, while (6, 9) fails.
            if (std::hypot(p.x - s.x, p.y - s.y) > allowableMovement_) {
                cancelTimer();
                setState(GestureState::Failed);
                return;
            }
        }
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event*) {
    cancelTimer();
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event* event) {
    cancelTimer();
    GestureRecognizer::touchesCancelled(touches, event);
}

void LongPressGestureRecognizer::reset() {
    cancelTimer();
    GestureRecognizer::reset();
}

}  // namespace ui
