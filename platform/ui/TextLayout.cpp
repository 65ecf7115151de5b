/*
 * Turns each public measuring call into one run of the internal layout engine and copies the size
 * out of its result. The plain and attributed forms differ only in whether styled runs go along
 * with the string, and the two helpers at the end go through measureText, so they count lines as
 * it does.
 */
#include "ui/TextLayout.h"

#include <cmath>

#include "ui/internal/TextEngine.h"

namespace ui {

TextMetrics measureText(const std::string& text, const TextStyle& style, Size constraint) {
    auto laid = internal::layoutText(text, nullptr, style, constraint, false, true);
    return {{laid.width, laid.height}, laid.visibleLines, laid.truncated};
}

TextMetrics measureText(const AttributedString& text, const TextStyle& base, Size constraint) {
    auto laid = internal::layoutText(text.string(), &text, base, constraint, false, true);
    return {{laid.width, laid.height}, laid.visibleLines, laid.truncated};
}

namespace {
Rect boundingFrom(const internal::LaidOutText& laid) { return {0, 0, laid.width, laid.height}; }

TextStyle boundingStyle(const Font& font, unsigned options) {
    TextStyle style;
    style.font = font;
    // Only the last-line option picks an ellipsis; other option bits leave word wrapping.
    style.lineBreakMode =
        (options & DrawingOptions::TruncatesLastVisibleLine) ? LineBreakMode::TruncateTail : LineBreakMode::WordWrap;
    return style;
}
}  // namespace

Rect boundingRect(const std::string& text, Size constraint, unsigned options, const Font& font) {
    bool multiline = options & DrawingOptions::UsesLineFragmentOrigin;
    auto laid = internal::layoutText(text, nullptr, boundingStyle(font, options), constraint, !multiline, true);
    return boundingFrom(laid);
}

Rect boundingRect(const AttributedString& text, Size constraint, unsigned options) {
    Font font;
    // The first character's font becomes the base for the whole text; empty text has no character
    // to ask, so it keeps the default Font.
    if (text.length() > 0) {
        auto attrs = text.attributesAt(0);
        if (attrs.font) font = *attrs.font;
    }
    bool multiline = options & DrawingOptions::UsesLineFragmentOrigin;
    auto laid = internal::layoutText(text.string(), &text, boundingStyle(font, options), constraint, !multiline, true);
    return boundingFrom(laid);
}

Size sizeWithFont(const std::string& text, const Font& font, Size constraint, LineBreakMode mode) {
    TextStyle style;
    style.font = font;
    style.lineBreakMode = mode;
    auto m = measureText(text, style, constraint);
    // Rounds up only here: a width of 40.2 gives 41, while 40.0 stays 40.
    return {std::ceil(m.size.width), std::ceil(m.size.height)};
}

int numberOfLines(const std::string& text, const TextStyle& style, double width) {
    TextStyle s = style;
    // Lifts the caller's limit on a copy, or a five-line text styled with a limit of 2 would count
    // as 2.
    s.numberOfLines = 0;
    return measureText(text, s, {width, 0}).lineCount;
}

}  // namespace ui
