/*
 * Adds a one-line placeholder to a text view, drawn while the text is empty. Text changes from
 * code and from the user, and a new placeholder or colour, each ask for a redraw.
 */
#include "widgets/GrowingTextViewInternal.h"

#include "ui/GraphicsContext.h"

namespace widgets {

GrowingTextViewInternal::GrowingTextViewInternal() {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
}

void GrowingTextViewInternal::setPlaceholder(const std::string& placeholder) {
    placeholder_ = placeholder;
    setNeedsDisplay();
}

void GrowingTextViewInternal::setPlaceholderColor(const ui::Color& c) {
    placeholderColor_ = c;
    setNeedsDisplay();
}

void GrowingTextViewInternal::setText(const std::string& text) {
    TextView::setText(text);
    setNeedsDisplay();
}

void GrowingTextViewInternal::textChangedByUser(ui::Range replacedRange, const std::string& replacement) {
    TextView::textChangedByUser(replacedRange, replacement);
    // The first character typed or the last one deleted switches the placeholder off or on.
    setNeedsDisplay();
}

void GrowingTextViewInternal::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    TextView::drawRect(ctx, rect);
    if (!isPlaceholderShown()) return;
    ui::TextStyle style;
    style.font = font();
    style.alignment = textAlignment();
    style.numberOfLines = 1;
    // A placeholder too long for the line is cut at its end, not wrapped.
    style.lineBreakMode = ui::LineBreakMode::TruncateTail;
    ctx.drawText(placeholder_, textRectForBounds(bounds()), style, placeholderColor_);
}

}  // namespace widgets
