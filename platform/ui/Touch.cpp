/*
 * Holds a touch's current and previous points in root coordinates, converting them to a view's own
 * when asked; each move turns the current point into the previous.
 */
#include "ui/Touch.h"

#include "ui/View.h"

namespace ui {

Point Touch::locationInView(const View* view) const {
    if (!view) return location_;
    return view->convertPointFromView(location_, nullptr);
}

Point Touch::previousLocationInView(const View* view) const {
    if (!view) return previous_;
    return view->convertPointFromView(previous_, nullptr);
}

void Touch::moveTo(Point rootLocation, double timestamp) {
    previous_ = location_;
    location_ = rootLocation;
    timestamp_ = timestamp;
}

}  // namespace ui
