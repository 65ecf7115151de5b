#pragma once
// Text measurement through the same Pango engine that draws, so sizes in tests come from
// what is drawn. Widths and heights are each rounded up to whole points where the
// platform rounds (boundingRect results are not; callers ceil, as the client does).

#include <string>

#include "ui/AttributedString.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/TextTypes.h"

namespace ui {

struct TextStyle {
    Font font;
    TextAlignment alignment = TextAlignment::Left;
    LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
    // 0 = as many lines as the height allows.
    int numberOfLines = 0;
    double lineSpacing = 0;
};

struct TextMetrics {
    Size size;  // exact layout size (not rounded)
    int lineCount = 0;
    bool truncated = false;
};

// Lays out `text` within `constraint` (a width or height of 0 or less, or infinity, means
// unbounded) and reports its size. With numberOfLines > 0 only that many lines count;
// truncating modes ellipsise the last one.
TextMetrics measureText(const std::string& text, const TextStyle& style, Size constraint);
TextMetrics measureText(const AttributedString& text, const TextStyle& base, Size constraint);

// The platform's boundingRectWithSize:options:attributes:: origin zero, size not rounded.
// Without UsesLineFragmentOrigin the text is measured as one line.
Rect boundingRect(const std::string& text, Size constraint, unsigned drawingOptions, const Font& font);
Rect boundingRect(const AttributedString& text, Size constraint, unsigned drawingOptions);

// The older sizeWithFont:constrainedToSize:lineBreakMode: each side rounded up.
Size sizeWithFont(const std::string& text, const Font& font, Size constraint = {0, 0},
                  LineBreakMode mode = LineBreakMode::WordWrap);

// Line-height helpers.
int numberOfLines(const std::string& text, const TextStyle& style, double width);

}  // namespace ui
