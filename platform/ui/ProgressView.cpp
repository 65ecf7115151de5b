/*
 * Draws a bar of fixed height whose filled part is a share of its width. The setters store a value
 * and ask for a redraw, and drawRect works out the colours and the filled width from those values
 * each time.
 */
#include "ui/ProgressView.h"

#include <algorithm>
#include <cmath>

#include "ui/GraphicsContext.h"

namespace ui {

ProgressView::ProgressView(ProgressViewStyle style) : style_(style) {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
    View::setFrame(Rect{0, 0, 150, kHeight});
}

void ProgressView::setProgressViewStyle(ProgressViewStyle s) {
    style_ = s;
    setNeedsDisplay();
}

void ProgressView::setProgress(double progress, bool) {
    // NaN is caught first because std::clamp would let it through, and it would end up in the
    // filled width.
    progress_ = std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(std::optional<Color> c) {
    progressTint_ = c;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(std::optional<Color> c) {
    trackTint_ = c;
    setNeedsDisplay();
}

void ProgressView::setProgressImage(Image image) {
    progressImage_ = std::move(image);
    setNeedsDisplay();
}

void ProgressView::setTrackImage(Image image) {
    trackImage_ = std::move(image);
    setNeedsDisplay();
}

// The height asked for is dropped, so layout code can move and widen the bar but not thicken it.
void ProgressView::setFrame(const Rect& frame) { View::setFrame(Rect{frame.x(), frame.y(), frame.width(), kHeight}); }

Size ProgressView::sizeThatFits(const Size&) const { return Size{bounds().width(), kHeight}; }

void ProgressView::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    // At progress 0.25 a bar 150 wide is filled for 37.5 points.
    Rect filled{b.x(), b.y(), b.width() * progress_, b.height()};
    if (!trackImage_.isNull()) {
        ctx.drawImage(trackImage_, b);
    } else {
        // An image takes precedence over a tint; without either, the Bar style leaves the track
        // clear.
        ctx.setFillColor(
            trackTint_.value_or(style_ == ProgressViewStyle::Bar ? Color::clear() : Color::rgb255(183, 183, 183)));
        ctx.fillRect(b);
    }
    if (!progressImage_.isNull()) {
        ctx.drawImage(progressImage_, filled);
    } else {
        ctx.setFillColor(progressTint_.value_or(tintColor()));
        ctx.fillRect(filled);
    }
}

}  // namespace ui
