#pragma once
// Begins once the finger moved past a small distance; changes with every move; ends when
// it lifts. Translation is measured from where the touch began.

#include "ui/GestureRecognizer.h"

namespace ui {

class PanGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    // In `view`'s coordinate directions (nullptr: the window's).
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second over the last move (main loop clock; 0 when no time passed).
    Point velocityInView(const View* view) const;
    int minimumNumberOfTouches() const { return minTouches_; }
    void setMinimumNumberOfTouches(int n) { minTouches_ = n; }
    int maximumNumberOfTouches() const { return maxTouches_; }
    void setMaximumNumberOfTouches(int n) { maxTouches_ = n; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void reset() override;

    static constexpr double hysteresis = 10;

  private:
    Point origin_;  // window coordinates, moved by setTranslation
    Point last_;
    Point velocity_;
    double lastTime_ = 0;
    int minTouches_ = 1;
    int maxTouches_ = 1 << 30;
};

}  // namespace ui
