/*
 * Shifts and shrinks the text rect by the insets, then leaves the drawing to the base label.
 */
#include "kit/QVLabel.h"

void QVLabel::drawTextInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    const ui::EdgeInsets& i = edgeInsets_;
    ui::Label::drawTextInRect(ctx, ui::Rect{rect.x() + i.left, rect.y() + i.top, rect.width() - i.left - i.right,
                                            rect.height() - i.top - i.bottom});
}
