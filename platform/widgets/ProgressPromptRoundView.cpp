/*
 * Draws a progress value as a ring or a pie, both in the same tint and over the same angles. The
 * setters store their value and ask for a redraw, and drawRect picks the shape from the annular
 * flag. Progress is clamped to 0..1, so the arc never passes one full turn.
 */
#include "widgets/ProgressPromptRoundView.h"

#include <algorithm>
#include <numbers>

#include "ui/GraphicsContext.h"

namespace widgets {

ProgressPromptRoundView::ProgressPromptRoundView(bool annular) : ui::View(ui::Rect(0, 0, 37, 37)), annular_(annular) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

void ProgressPromptRoundView::setAnnular(bool annular) {
    annular_ = annular;
    setNeedsDisplay();
}

void ProgressPromptRoundView::setProgress(double progress) {
    progress_ = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressPromptRoundView::setProgressTintColor(const ui::Color& c) {
    tint_ = c;
    setNeedsDisplay();
}

ui::Size ProgressPromptRoundView::sizeThatFits(const ui::Size&) const { return {37, 37}; }

void ProgressPromptRoundView::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    const ui::Rect b = bounds();
    const ui::Point c = b.center();
    // Angle 0 points right, so a quarter turn back starts at the top. Progress 0.25 then ends at
    // angle 0, three o'clock.
    const double start = -std::numbers::pi / 2;
    const double end = start + progress_ * 2 * std::numbers::pi;
    if (annular_) {
        const double lineWidth = 5;
        // The stroke is centred on the radius, so half its width must fit outside it: (37 - 5) / 2
        // = 16, with the outer edge at 18.5.
        const double radius = (std::min(b.width(), b.height()) - lineWidth) / 2;
        ctx.saveGState();
        ctx.setLineWidth(lineWidth);
        ctx.setStrokeColor(tint_.withAlpha(0.1));
        ctx.beginPath();
        ctx.addArc(c.x, c.y, radius, 0, 2 * std::numbers::pi, false);
        ctx.strokePath();
        if (progress_ > 0) {
            ctx.setLineCap(ui::LineCap::Butt);
            ctx.setStrokeColor(tint_);
            ctx.beginPath();
            ctx.addArc(c.x, c.y, radius, start, end, false);
            ctx.strokePath();
        }
        ctx.restoreGState();
        return;
    }
    const double lineWidth = 2;
    const ui::Rect circle = b.insetBy(lineWidth / 2, lineWidth / 2);
    ctx.saveGState();
    ctx.setStrokeColor(tint_);
    ctx.setLineWidth(lineWidth);
    ctx.strokeEllipseInRect(circle);
    if (progress_ > 0) {
        // Leaves a gap inside the outline: the circle's radius is 17.5, its stroke reaches in to
        // 16.5, and the pie stops at 15.5.
        const double radius = circle.width() / 2 - lineWidth;
        ctx.setFillColor(tint_);
        ctx.beginPath();
        // Starting at the centre makes the closed path a wedge; the arc alone would close along a
        // chord.
        ctx.moveTo(c.x, c.y);
        ctx.addArc(c.x, c.y, radius, start, end, false);
        ctx.closePath();
        ctx.fillPath();
    }
    ctx.restoreGState();
}

}  // namespace widgets
