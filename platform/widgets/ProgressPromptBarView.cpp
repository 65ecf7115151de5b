/*
 * Draws a pill-shaped bar whose fill follows a progress value clamped to 0..1, each change asking
 * for a redraw.
 */
#include "widgets/ProgressPromptBarView.h"

#include <algorithm>

#include "ui/GraphicsContext.h"

namespace widgets {

ProgressPromptBarView::ProgressPromptBarView() : ui::View(ui::Rect(0, 0, 120, 20)) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void ProgressPromptBarView::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

ui::Size ProgressPromptBarView::sizeThatFits(const ui::Size&) const { return {120, 20}; }

void ProgressPromptBarView::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    const ui::Rect b = bounds();
    // Half the line width, so the whole stroke stays inside the bounds: 120 x 20 becomes 118 x 18
    // with corner radius 9.
    const ui::Rect outline = b.insetBy(1, 1);
    ctx.saveGState();
    ctx.setLineWidth(2);
    ctx.setStrokeColor(ui::Color::white());
    ctx.beginPath();
    ctx.addRoundedRect(outline, outline.height() / 2);
    ctx.strokePath();
    if (progress_ > 0) {
        const ui::Rect inner = b.insetBy(4, 4);
        const double w = std::max(inner.width() * progress_, 0.0);
        ctx.setFillColor(ui::Color::white());
        ctx.beginPath();
        // The fill is never narrower than it is high, so its round ends keep their shape. The
        // inner area is 112 x 12: progress 0.05 gives 5.6, raised to 12, while 0.5 gives 56.
        ctx.addRoundedRect(ui::Rect(inner.x(), inner.y(), std::max(w, inner.height()), inner.height()),
                           inner.height() / 2);
        ctx.fillPath();
    }
    ctx.restoreGState();
}

}  // namespace widgets
