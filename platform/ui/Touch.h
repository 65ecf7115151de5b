#pragma once
// One finger on the screen (the platform's UITouch) and the event that carries touches.

#include <memory>
#include <vector>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"

namespace ui {

class View;

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Cancelled = 4 };

class Touch : public foundation::Object {
  public:
    TouchPhase phase() const { return phase_; }
    int tapCount() const { return tapCount_; }
    // The view hit when the touch began, and the root (window) it was delivered in.
    std::shared_ptr<View> view() const { return view_.lock(); }
    std::shared_ptr<View> window() const { return window_.lock(); }
    // Location in the coordinates of `view` (nullptr: the root's coordinates).
    Point locationInView(const View* view) const;
    Point previousLocationInView(const View* view) const;
    // Root coordinates.
    Point location() const { return location_; }
    double timestamp() const { return timestamp_; }

    // Set by the delivery code.
    void setPhase(TouchPhase p) { phase_ = p; }
    void setTapCount(int n) { tapCount_ = n; }
    void setView(const std::shared_ptr<View>& v) { view_ = v; }
    void setWindow(const std::shared_ptr<View>& w) { window_ = w; }
    void moveTo(Point rootLocation, double timestamp);

  private:
    TouchPhase phase_ = TouchPhase::Began;
    int tapCount_ = 1;
    std::weak_ptr<View> view_;
    std::weak_ptr<View> window_;
    Point location_;
    Point previous_;
    double timestamp_ = 0;
};

using TouchSet = std::vector<std::shared_ptr<Touch>>;

struct Event {
    TouchSet allTouches;
};

}  // namespace ui
