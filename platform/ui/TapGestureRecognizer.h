#pragma once
// Recognises on touch up when the touch count and tap count match and the finger did not
// move far.

#include "ui/GestureRecognizer.h"

namespace ui {

class TapGestureRecognizer : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
    int numberOfTapsRequired() const { return taps_; }
    void setNumberOfTapsRequired(int n) { taps_ = n; }
    int numberOfTouchesRequired() const { return touchesRequired_; }
    void setNumberOfTouchesRequired(int n) { touchesRequired_ = n; }
    bool isSingleTap() const override { return taps_ == 1 && touchesRequired_ == 1; }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;

    // How far the finger may move and still tap.
    static constexpr double allowableMovement = 10;

  private:
    int taps_ = 1;
    int touchesRequired_ = 1;
};

}  // namespace ui
