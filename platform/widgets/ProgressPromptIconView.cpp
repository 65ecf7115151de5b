/*
 * Draws one white symbol chosen by the kind given at construction, with points set as fractions of
 * the bounds so the strokes scale with the view.
 */
#include "widgets/ProgressPromptIconView.h"

#include "ui/GraphicsContext.h"

namespace widgets {

ProgressPromptIconView::ProgressPromptIconView(AppPromptKind kind) : ui::View(ui::Rect(0, 0, 28, 28)), kind_(kind) {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setUserInteractionEnabled(false);
}

ui::Size ProgressPromptIconView::sizeThatFits(const ui::Size&) const { return {28, 28}; }

void ProgressPromptIconView::drawRect(ui::GraphicsContext& ctx, const ui::Rect&) {
    const ui::Rect b = bounds();
    const double w = b.width();
    const double h = b.height();
    ctx.saveGState();
    ctx.setStrokeColor(ui::Color::white());
    ctx.setFillColor(ui::Color::white());
    ctx.setLineWidth(3);
    ctx.setLineCap(ui::LineCap::Round);
    ctx.setLineJoin(ui::LineJoin::Round);
    switch (kind_) {
        case AppPromptKind::Success:
            ctx.beginPath();
            ctx.moveTo(w * 0.15, h * 0.55);
            ctx.addLineTo(w * 0.40, h * 0.80);
            ctx.addLineTo(w * 0.85, h * 0.22);
            ctx.strokePath();
            break;
        case AppPromptKind::Error:
            // The points are read in pairs, each pair one separate line, which gives the two
            // diagonals of the cross.
            ctx.strokeLineSegments({{w * 0.2, h * 0.2}, {w * 0.8, h * 0.8}, {w * 0.8, h * 0.2}, {w * 0.2, h * 0.8}});
            break;
        case AppPromptKind::Warning:
            ctx.strokeLineSegments({{w * 0.5, h * 0.12}, {w * 0.5, h * 0.62}});
            // The dot keeps its 5 point size at any scale. At 28 x 28 it spans x 11.5 to 16.5 and
            // y 22.4 to 27.4, clear of the stem that ends at 17.36.
            ctx.fillEllipseInRect(ui::Rect(w * 0.5 - 2.5, h * 0.80, 5, 5));
            break;
        // The spinner kind has no icon, so nothing is drawn for it.
        case AppPromptKind::Spinner: break;
    }
    ctx.restoreGState();
}

}  // namespace widgets
