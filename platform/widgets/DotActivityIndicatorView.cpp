/*
 * Builds a centred row of round views on start, each with its own repeating pulse, and drops them
 * on stop. Count, colours, corner radius and timing are read while the dots are made, so changing
 * them during a run shows only after a stop and a new start. Layout reads radius and spacing
 * afresh on each pass. The animating flag makes a repeated start or stop do nothing.
 */
#include "widgets/DotActivityIndicatorView.h"

#include "ui/Layer.h"
#include "ui/LayerAnimation.h"

namespace widgets {

DotActivityIndicatorView::DotActivityIndicatorView() {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

ui::Color DotActivityIndicatorView::randomColor(foundation::Random& rng) {
    const double r = static_cast<double>(rng.uniformInt(0, 255));
    const double g = static_cast<double>(rng.uniformInt(0, 255));
    const double b = static_cast<double>(rng.uniformInt(0, 255));
    return ui::Color::rgb255(r, g, b);
}

ui::Size DotActivityIndicatorView::intrinsicContentSize() const {
    // Without this case an empty row would get a negative width: with the default spacing, 0 + (0
    // - 1) * 5 = -5.
    if (numberOfCircles_ == 0) return {0, 0};
    const double n = static_cast<double>(numberOfCircles_);
    return {n * 2 * radius_ + (n - 1) * spacing_, 2 * radius_};
}

ui::Size DotActivityIndicatorView::sizeThatFits(const ui::Size&) const { return intrinsicContentSize(); }

void DotActivityIndicatorView::layoutSubviews() {
    View::layoutSubviews();
    const ui::Size row = intrinsicContentSize();
    // With the defaults the row is 5 * 20 + 4 * 5 = 120 wide, so in a 200 wide view x0 is 40 and
    // dot i starts at 40 + 25 * i.
    const double x0 = (bounds().width() - row.width) / 2;
    const double y = (bounds().height() - 2 * radius_) / 2;
    for (std::size_t i = 0; i < circles_.size(); ++i) {
        circles_[i]->setFrame(
            ui::Rect(x0 + static_cast<double>(i) * (2 * radius_ + spacing_), y, 2 * radius_, 2 * radius_));
    }
}

void DotActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    auto d = delegate();
    for (long i = 0; i < numberOfCircles_; ++i) {
        auto dot = std::make_shared<ui::View>();
        dot->setUserInteractionEnabled(false);
        dot->setBackgroundColor(d ? d->circleBackgroundColorAtIndex(*this, i) : ui::Color::gray());
        dot->layer().setCornerRadius(radius_);
        ui::LayerAnimation pulse = ui::LayerAnimation::basic("transform.scale", duration_);
        pulse.fromValue = 1.0;
        pulse.toValue = 0.3;
        pulse.autoreverses = true;
        // "Forever" as a finite count: a due time at infinity would reach the run loop's waits.
        pulse.repeatCount = kRepeatForever;
        pulse.beginTime = static_cast<double>(i) * delay_;
        pulse.timingFunction = "easeInEaseOut";
        pulse.removedOnCompletion = false;
        dot->layer().addAnimation(pulse, kAnimationKey);
        circles_.push_back(dot);
        addSubview(dot);
    }
    // The new dots have no frame until layoutSubviews gives them one, so the pass is forced here.
    setNeedsLayout();
    layoutIfNeeded();
}

void DotActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    for (auto& dot : circles_) {
        dot->layer().removeAnimation(kAnimationKey);
        dot->removeFromSuperview();
    }
    // startAnimating appends to this list, so it must be empty before the next run.
    circles_.clear();
}

}  // namespace widgets
