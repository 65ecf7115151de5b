/*
 * Lays out the refresh header's animated look and switches it between two states: an arrow while
 * nothing runs, a row of dots while work does. prepared() must run before the start and stop
 * methods can show any dots, since it creates the dot view they both toggle. The dot view calls
 * back here for its colours.
 */
#include "kit/QVADynamic.h"

void QVADynamic::prepared() {
    QVDynamic::prepared();
    using namespace ui::Autoresizing;
    ui::Rect b = bounds();
    ui::Point middle{b.width() / 2, b.height() / 2};

    if (auto arrow = animateImageView()) {
        arrow->setCenter(middle);
        arrow->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    }

    // prepared() may be sent again: the dots are made once.
    if (dotIndicatorView_) dotIndicatorView_->removeFromSuperview();
    dotIndicatorView_ = ui::make<widgets::DotActivityIndicatorView>(ui::Rect{});
    // Held weakly: this view owns the dots, so a strong pointer back would keep both alive for
    // ever.
    dotIndicatorView_->setDelegate(
        std::weak_ptr<widgets::DotActivityIndicatorDelegate>(std::dynamic_pointer_cast<QVADynamic>(self())));
    dotIndicatorView_->setNumberOfCircles(4);
    dotIndicatorView_->setRadius(3.0);
    dotIndicatorView_->setInternalSpacing(3.5);
    dotIndicatorView_->setDuration(0.6);
    dotIndicatorView_->setDelay(0.1);
    // Read once the count, radius and spacing are set, so the frame is taken with them in place.
    ui::Size dots = dotIndicatorView_->intrinsicContentSize();
    dotIndicatorView_->setFrame({0, 0, dots.width, dots.height});
    dotIndicatorView_->setCenter(middle);
    // Follows the arrow when the header grows upwards.
    dotIndicatorView_->setAutoresizingMask(FlexibleLeftMargin | FlexibleRightMargin | FlexibleTopMargin);
    dotIndicatorView_->setBackgroundColor(ui::Color::clear());
    addSubview(dotIndicatorView_);
    dotIndicatorView_->setHidden(true);

    if (auto label = topLabel()) label->setHidden(true);
    if (auto label = bottomLabel()) label->setHidden(true);
    if (auto spinner = indicatorView()) spinner->setHidden(true);
    setClipsToBounds(true);
}

ui::Rect QVADynamic::getAnimateRect() const { return {0, 0, 16, 21}; }

void QVADynamic::startImageViewAnimating() {
    auto arrow = animateImageView();
    // Without an arrow picture nothing changes, so the dots stay hidden too.
    if (!arrow || arrow->image().isNull()) return;
    arrow->setHidden(true);
    if (dotIndicatorView_) {
        dotIndicatorView_->setHidden(false);
        dotIndicatorView_->startAnimating();
    }
}

void QVADynamic::stopImageViewAnimating() {
    // Needs no matching start: the arrow simply comes back and the dots stay hidden.
    if (auto arrow = animateImageView()) arrow->setHidden(false);
    if (dotIndicatorView_) {
        dotIndicatorView_->setHidden(true);
        dotIndicatorView_->stopAnimating();
    }
}

ui::Color QVADynamic::circleBackgroundColorAtIndex(widgets::DotActivityIndicatorView&, long) {
    return widgets::DotActivityIndicatorView::randomColor();
}
