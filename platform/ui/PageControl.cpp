/*
 * Keeps the selected page and the page whose dot is lit as two values, and draws the dots centred
 * in the bounds. The page setters bring both into line; a tap moves the selected page and, unless
 * display is deferred, the lit one too.
 */
#include "ui/PageControl.h"

#include <algorithm>

#include "ui/GraphicsContext.h"

namespace ui {

PageControl::PageControl() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void PageControl::setNumberOfPages(int n) {
    numberOfPages_ = std::max(0, n);
    // Fewer pages pull the selection back: page 4 of 5 becomes page 2 when n is 3. Zero pages are
    // handled apart because std::clamp needs an upper bound not below the lower one, and here it
    // would be -1.
    currentPage_ = numberOfPages_ == 0 ? 0 : std::clamp(currentPage_, 0, numberOfPages_ - 1);
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
    currentPage_ = numberOfPages_ == 0 ? 0 : std::clamp(page, 0, numberOfPages_ - 1);
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
    hidesForSinglePage_ = on;
    setNeedsDisplay();
}

void PageControl::updateCurrentPageDisplay() {
    displayedPage_ = currentPage_;
    setNeedsDisplay();
}

bool PageControl::showsDots() const {
    if (numberOfPages_ == 0) return false;
    return !(hidesForSinglePage_ && numberOfPages_ == 1);
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> c) {
    pageIndicatorTint_ = c;
    setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> c) {
    currentPageIndicatorTint_ = c;
    setNeedsDisplay();
}

Size PageControl::sizeForNumberOfPages(int pages) {
    if (pages <= 0) return {0, kHeight};
    // There is one gap fewer than dots: 3 pages need 3 * 7 + 2 * 9 = 39 points.
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kHeight};
}

Size PageControl::sizeThatFits(const Size&) const { return sizeForNumberOfPages(numberOfPages_); }

Rect PageControl::dotRect(int page) const {
    Rect b = bounds();
    double width = sizeForNumberOfPages(numberOfPages_).width;
    // With 3 pages in bounds 100 wide starting at 0, the first dot is at (100 - 39) / 2 = 30.5 and
    // the second at 46.5.
    double x = b.x() + (b.width() - width) / 2 + page * (kDotDiameter + kDotSpacing);
    return Rect{x, b.y() + (b.height() - kDotDiameter) / 2, kDotDiameter, kDotDiameter};
}

bool PageControl::tapAt(Point p) {
    if (numberOfPages_ == 0) return false;
    int page = currentPage_ + (p.x < bounds().midX() ? -1 : 1);
    // No wrap-around: a tap past either end changes nothing and sends no event.
    if (page < 0 || page >= numberOfPages_) return false;
    currentPage_ = page;
    if (!defersDisplay_) displayedPage_ = page;
    setNeedsDisplay();
    // Sent last, so handlers already read the new page.
    sendActionsForControlEvents(ControlEvent::ValueChanged);
    return true;
}

void PageControl::endTracking(const Touch* touch, const Event* event) {
    Control::endTracking(touch, event);
    if (touch && isTouchInside()) tapAt(touch->locationInView(this));
}

void PageControl::drawRect(GraphicsContext& ctx, const Rect&) {
    if (!showsDots()) return;
    Color other = pageIndicatorTint_.value_or(Color::white().withAlpha(0.2));
    Color current = currentPageIndicatorTint_.value_or(Color::white());
    for (int i = 0; i < numberOfPages_; ++i) {
        ctx.setFillColor(i == displayedPage_ ? current : other);
        ctx.fillEllipseInRect(dotRect(i));
    }
}

}  // namespace ui
