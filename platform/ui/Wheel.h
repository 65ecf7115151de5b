#pragma once
// A view with wheels that turn under a finger themselves (a picker's): a scroll view around
// it never takes its drags, and a mouse wheel over it turns the wheel under the pointer.

#include "ui/Geometry.h"

namespace ui {

class Wheel {
  public:
    virtual ~Wheel() = default;
    // `notches` of a mouse wheel at `point` (the view's coordinates); positive turns towards
    // the rows above. False when no wheel is there to turn.
    virtual bool turnByNotches(Point point, double notches) = 0;
};

}  // namespace ui
