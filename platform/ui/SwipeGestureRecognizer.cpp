/*
 * Judges a swipe once, when touches end, by the straight line from the start location to the first
 * lifted touch; the way taken between them is not looked at.
 */
#include "ui/SwipeGestureRecognizer.h"

#include <cmath>

namespace ui {

void SwipeGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    if (state() != GestureState::Possible || touches.empty()) return;
    Point p = touches.front()->location(), s = startLocation();
    double dx = p.x - s.x, dy = p.y - s.y;
    // Stays 0 when neither axis wins. With dx 60, dy -25 gives Right (25 <= 30), while dy -35 is
    // too slanted and fails.
    unsigned dir = 0;
    // Mostly along one axis: the other component at most half as long.
    if (std::fabs(dx) >= minimumDistance && std::fabs(dy) <= std::fabs(dx) / 2) {
        dir = dx > 0 ? SwipeDirection::Right : SwipeDirection::Left;
    } else if (std::fabs(dy) >= minimumDistance && std::fabs(dx) <= std::fabs(dy) / 2) {
        dir = dy > 0 ? SwipeDirection::Down : SwipeDirection::Up;
    }
    if (dir != 0 && (direction_ & dir) && static_cast<int>(numberOfTouches()) == touchesRequired_) {
        setState(GestureState::Ended);
    } else {
        setState(GestureState::Failed);
    }
}

}  // namespace ui
