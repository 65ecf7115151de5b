#pragma once
// The main screen: bounds and scale read from the Device settings.

#include "ui/Geometry.h"

namespace ui {

class Screen {
  public:
    static Screen& main();
    // (0, 0, 320, 568) by default: the portrait size (the platform of this era does not
    // swap it on rotation).
    Rect bounds() const;
    double scale() const;
    // The bounds without the status bar.
    Rect applicationFrame() const;
    // One device pixel in points (0.5 at scale 2), for hairlines.
    double hairline() const { return 1.0 / scale(); }
};

}  // namespace ui
