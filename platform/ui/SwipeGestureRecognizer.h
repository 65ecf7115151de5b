#pragma once
// Recognised when the finger lifts after moving far enough in one of the allowed
// directions, mostly along it.

#include "ui/GestureRecognizer.h"

namespace ui {

namespace SwipeDirection {
enum : unsigned { Right = 1 << 0, Left = 1 << 1, Up = 1 << 2, Down = 1 << 3 };
}

class SwipeGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction() const { return direction_; }
    void setDirection(unsigned d) { direction_ = d; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }

    void touchesEnded(const TouchSet& touches, const Event* event) override;

    static constexpr double minimumDistance = 50;

  private:
    unsigned direction_ = SwipeDirection::Right;
    int touchesRequired_ = 1;
};

}  // namespace ui
