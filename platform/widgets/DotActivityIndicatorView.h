#pragma once
// A row of dots that pulse one after another while the indicator animates. Each start
// asks the delegate for every dot's colour (grey without a delegate) and gives dot i a
// repeating scale animation ("transform.scale", 1 -> 0.3, autoreversing) of `duration`
// that begins i * `delay` later. Stopping removes the dots.

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Random.h"
#include "ui/View.h"
#include "widgets/DotActivityIndicatorDelegate.h"

namespace widgets {

class DotActivityIndicatorView : public ui::View {
  public:
    static constexpr const char* kAnimationKey = "dotScale";
    static constexpr double kRepeatForever = 1.0e6;

    DotActivityIndicatorView();

    std::shared_ptr<DotActivityIndicatorDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<DotActivityIndicatorDelegate> d) { delegate_ = std::move(d); }

    long numberOfCircles() const { return numberOfCircles_; }
    void setNumberOfCircles(long n) { numberOfCircles_ = n < 0 ? 0 : n; }
    double radius() const { return radius_; }
    void setRadius(double r) { radius_ = r; }
    double internalSpacing() const { return spacing_; }
    void setInternalSpacing(double s) { spacing_ = s; }
    double duration() const { return duration_; }
    void setDuration(double d) { duration_ = d; }
    double delay() const { return delay_; }
    void setDelay(double d) { delay_ = d; }

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    // The dots while animating, left to right.
    const std::vector<std::shared_ptr<ui::View>>& circles() const { return circles_; }

    // The width and height of the row of dots.
    ui::Size intrinsicContentSize() const override;
    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;

    // An opaque colour with independent random red, green and blue from 0 to 255, drawn
    // from `rng` (the process-wide generator by default; tests seed it).
    static ui::Color randomColor(foundation::Random& rng = foundation::Random::shared());

  private:
    std::weak_ptr<DotActivityIndicatorDelegate> delegate_;
    std::vector<std::shared_ptr<ui::View>> circles_;
    long numberOfCircles_ = 5;
    double radius_ = 10;
    double spacing_ = 5;
    double duration_ = 1.2;
    double delay_ = 0.2;
    bool animating_ = false;
};

}  // namespace widgets
