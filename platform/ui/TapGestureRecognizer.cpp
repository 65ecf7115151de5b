/*
 * Judges a tap by elimination: too many touches or a finger strayed too far fails it, and a
 * release still in Possible with both counts matching ends it.
 */
#include "ui/TapGestureRecognizer.h"

#include <cmath>

namespace ui {

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event* event) {
    GestureRecognizer::touchesBegan(touches, event);
    // Too few touches is no failure yet, as more may land; touchesEnded checks the exact count.
    if (static_cast<int>(numberOfTouches()) > touchesRequired_) setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*) {
    if (state() != GestureState::Possible) return;
    for (const auto& t : touches) {
        Point p = t->location(), s = startLocation();
        // Straight-line distance: 6 across and 8 down is exactly 10 and still passes.
        if (std::hypot(p.x - s.x, p.y - s.y) > allowableMovement) {
            setState(GestureState::Failed);
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    if (state() != GestureState::Possible || touches.empty()) return;
    const auto& t = touches.front();
    Point p = t->location(), s = startLocation();
    if (std::hypot(p.x - s.x, p.y - s.y) > allowableMovement || t->tapCount() != taps_ ||
        static_cast<int>(numberOfTouches()) != touchesRequired_) {
        setState(GestureState::Failed);
        return;
    }
    setState(GestureState::Ended);
}

}  // namespace ui
