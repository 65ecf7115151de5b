/*
 * Draws a row of page dots and turns taps into page changes. currentPage_ is the chosen page and
 * displayedPage_ the highlighted one; only a tap with deferral on sets them apart, and
 * updateCurrentPageDisplay or a page set in code joins them again. Drawing and tap handling use
 * the same slot geometry from rectForPageIndicator.
 */
#include "widgets/ExtendedPageControl.h"

#include <algorithm>
#include <cmath>

#include "ui/GraphicsContext.h"

namespace widgets {

ExtendedPageControl::ExtendedPageControl() {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void ExtendedPageControl::setNumberOfPages(long n) {
    numberOfPages_ = std::max(n, 0L);
    // Clamps the page again after the count shrinks: page 4 of 5 becomes page 2 when 3 pages are
    // left. It also ends a deferred display.
    setCurrentPage(currentPage_);
    if (hidesForSinglePage_) setHidden(numberOfPages_ <= 1);
    setNeedsDisplay();
}

void ExtendedPageControl::setCurrentPage(long page) {
    // Zero pages need their own case, since std::clamp must not get an upper bound of -1 below its
    // lower bound of 0.
    currentPage_ = numberOfPages_ == 0 ? 0 : std::clamp(page, 0L, numberOfPages_ - 1);
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void ExtendedPageControl::updateCurrentPageDisplay() {
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void ExtendedPageControl::setHidesForSinglePage(bool on) {
    hidesForSinglePage_ = on;
    if (on) setHidden(numberOfPages_ <= 1);
}

void ExtendedPageControl::setPageIndicatorTintColor(const ui::Color& c) {
    pageTint_ = c;
    setNeedsDisplay();
}

void ExtendedPageControl::setCurrentPageIndicatorTintColor(const ui::Color& c) {
    currentTint_ = c;
    setNeedsDisplay();
}

void ExtendedPageControl::setPageIndicatorImage(ui::Image image) {
    pageImage_ = std::move(image);
    setNeedsDisplay();
}

void ExtendedPageControl::setCurrentPageIndicatorImage(ui::Image image) {
    currentImage_ = std::move(image);
    setNeedsDisplay();
}

void ExtendedPageControl::setIndicatorMargin(double m) {
    margin_ = std::max(m, 0.0);
    setNeedsDisplay();
}

void ExtendedPageControl::setIndicatorDiameter(double d) {
    diameter_ = std::max(d, 0.0);
    setNeedsDisplay();
}

void ExtendedPageControl::setAlignment(Alignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

// One width serves all slots, the largest of the diameter and both images, so the dots keep their
// places when the current page moves.
double ExtendedPageControl::dotWidth() const {
    return std::max(
        {diameter_, pageImage_ ? pageImage_.size().width : 0.0, currentImage_ ? currentImage_.size().width : 0.0});
}

double ExtendedPageControl::dotHeight() const {
    return std::max(
        {diameter_, pageImage_ ? pageImage_.size().height : 0.0, currentImage_ ? currentImage_.size().height : 0.0});
}

ui::Size ExtendedPageControl::sizeForNumberOfPages(long pages) const {
    if (pages <= 0) return {0, dotHeight()};
    const double n = static_cast<double>(pages);
    // There is one gap fewer than dots: 5 pages with the defaults take 5 * 6 + 4 * 10 = 70.
    return {n * dotWidth() + (n - 1) * margin_, dotHeight()};
}

ui::Size ExtendedPageControl::sizeThatFits(const ui::Size& size) const {
    ui::Size s = sizeForNumberOfPages(numberOfPages_);
    // The offered height acts as a minimum, with 36 used when none is offered; the offered width
    // is ignored.
    s.height = std::max(s.height, size.height > 0 ? size.height : 36.0);
    return s;
}

ui::Rect ExtendedPageControl::rectForPageIndicator(long page) const {
    const ui::Rect b = bounds();
    const double total = sizeForNumberOfPages(numberOfPages_).width;
    double x = 0;
    switch (alignment_) {
        case Alignment::Left: x = 0; break;
        case Alignment::Center: x = (b.width() - total) / 2; break;
        case Alignment::Right: x = b.width() - total; break;
    }
    const double w = dotWidth();
    const double h = dotHeight();
    // Five default dots centred in a width of 100 start at (100 - 70) / 2 = 15, so page 2 lies at
    // 15 + 2 * 16 = 47.
    return ui::Rect(x + static_cast<double>(page) * (w + margin_), (b.height() - h) / 2, w, h);
}

void ExtendedPageControl::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    for (long i = 0; i < numberOfPages_; ++i) {
        const ui::Rect slot = rectForPageIndicator(i);
        const bool current = i == displayedPage_;
        // Each kind falls back on its own: with only a page image set, the current page is still a
        // tinted circle.
        const ui::Image& image = current ? currentImage_ : pageImage_;
        if (image) {
            const ui::Size s = image.size();
            ctx.drawImage(image, ui::Rect(slot.midX() - s.width / 2, slot.midY() - s.height / 2, s.width, s.height));
            continue;
        }
        ctx.setFillColor(current ? currentTint_ : pageTint_);
        ctx.fillEllipseInRect(ui::Rect(slot.midX() - diameter_ / 2, slot.midY() - diameter_ / 2, diameter_, diameter_));
    }
}

void ExtendedPageControl::endTracking(const ui::Touch* touch, const ui::Event* event) {
    Control::endTracking(touch, event);
    if (!touch || numberOfPages_ == 0) return;
    const ui::Point p = touch->locationInView(this);
    if (!bounds().contains(p)) return;
    // The side is judged from the highlighted dot but the step is taken from currentPage_, so
    // under deferral two taps right of the same dot move two pages on.
    const double centre = rectForPageIndicator(displayedPage_).midX();
    long page = currentPage_;
    if (p.x < centre) {
        page = currentPage_ - 1;
    } else if (p.x > centre) {
        page = currentPage_ + 1;
    }
    page = std::clamp(page, 0L, numberOfPages_ - 1);
    // At the first or last page the clamp gives the same page back, and no event is sent.
    if (page == currentPage_) return;
    // Written directly because setCurrentPage would also move the highlight, and before the event
    // so that listeners read the new page.
    currentPage_ = page;
    if (!defers_) displayedPage_ = page;
    setNeedsDisplay();
    sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
}

}  // namespace widgets
