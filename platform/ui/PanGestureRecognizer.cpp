/*
 * Follows the first touch of each set in window coordinates and derives translation and velocity
 * from it, converted to a view's directions when asked. Moves take the state from Possible to
 * Began and Changed; a lift ends the gesture or, if it never began, fails it.
 */
#include "ui/PanGestureRecognizer.h"

#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/View.h"

namespace ui {

namespace {
// A window-space vector in a view's coordinate directions.
Point vectorInView(Point v, const View* view) {
    if (!view) return v;
    // Both ends of the vector are converted and subtracted, so the view's position cancels out and
    // only its scale and rotation affect the result.
    Point a = view->convertPointFromView({0, 0}, nullptr), b = view->convertPointFromView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
Point vectorFromView(Point v, const View* view) {
    if (!view) return v;
    Point a = view->convertPointToView({0, 0}, nullptr), b = view->convertPointToView(v, nullptr);
    return {b.x - a.x, b.y - a.y};
}
}  // namespace

Point PanGestureRecognizer::translationInView(const View* view) const {
    return vectorInView({last_.x - origin_.x, last_.y - origin_.y}, view);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view) {
    Point w = vectorFromView(translation, view);
    // The origin moves, not the last point, so later moves add to the given translation. After
    // setting {0, 0}, a move of 5 points reads as 5. The start distance is measured from this
    // origin as well.
    origin_ = {last_.x - w.x, last_.y - w.y};
}

Point PanGestureRecognizer::velocityInView(const View* view) const { return vectorInView(velocity_, view); }

void PanGestureRecognizer::touchesBegan(const TouchSet& touches, const Event* event) {
    GestureRecognizer::touchesBegan(touches, event);
    if (touches.empty()) return;
    origin_ = last_ = touches.front()->location();
    lastTime_ = foundation::RunLoop::main().now();
    velocity_ = {};
}

void PanGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*) {
    if (touches.empty()) return;
    Point p = touches.front()->location();
    double now = foundation::RunLoop::main().now();
    double dt = now - lastTime_;
    // Needs the previous point and time, so it comes before they are overwritten: 8 points in
    // 0.016 s give 500 points per second.
    velocity_ = dt > 0 ? Point{(p.x - last_.x) / dt, (p.y - last_.y) / dt} : Point{};
    last_ = p;
    lastTime_ = now;
    if (state() == GestureState::Possible) {
        // A touch count out of range does not fail the gesture; it stays Possible and a later move
        // is checked again.
        if (static_cast<int>(numberOfTouches()) < minTouches_ || static_cast<int>(numberOfTouches()) > maxTouches_)
            return;
        // The straight-line distance counts: 6 across and 8 down is exactly 10 and begins the pan.
        if (std::hypot(p.x - origin_.x, p.y - origin_.y) >= hysteresis) setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*) {
    // The lift updates the position but leaves the velocity at what the last move gave.
    if (!touches.empty()) last_ = touches.front()->location();
    if (state() == GestureState::Began || state() == GestureState::Changed) setState(GestureState::Ended);
    else if (state() == GestureState::Possible) setState(GestureState::Failed);
}

void PanGestureRecognizer::touchesCancelled(const TouchSet& touches, const Event* event) {
    GestureRecognizer::touchesCancelled(touches, event);
}

void PanGestureRecognizer::reset() {
    GestureRecognizer::reset();
    velocity_ = {};
}

}  // namespace ui
