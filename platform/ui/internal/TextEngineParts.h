#pragma once
// Internal: what the parts of the text engine (fonts and languages, laying out, shaping one
// line alone, drawing) share among themselves; nothing outside them includes this.

#include <string>

#include "ui/internal/TextEngine.h"

namespace ui::internal {

// A plain text shaped as the one line its Pango layout would have: one item, shaped whole.
struct ShapedLine {
    // What it was laid out for, to make the layout itself where one is asked for.
    std::string text;
    TextStyle style;
    Size constraint;
    LayoutSettings settings;
    PangoItem* item = nullptr;
    PangoGlyphString* glyphs = nullptr;
    PangoRectangle logical{};  // the line's, from its start on the baseline
    int x = 0;                 // where the layout starts the line (its alignment in the width)
    ShapedLine() = default;
    ShapedLine(const ShapedLine&) = delete;
    ShapedLine& operator=(const ShapedLine&) = delete;
    ~ShapedLine() {
        if (glyphs) pango_glyph_string_free(glyphs);
        if (item) pango_item_free(item);
    }
};

// Pango's alignment for a text's.
PangoAlignment pangoAlignment(TextAlignment a);

// What every layout of a font, and every plain text in Chinese, is given: made once per
// thread (the Pango context's) rather than once per label laid out.
const PangoFontDescription* layoutFontDescription(const Font& font);

// Lets `language`'s rules break the whole text of the layout `list` is given to.
void insertLanguage(PangoAttrList* list, PangoLanguage* language);

// The attributes of a plain text that breaks by `language`'s rules, which no layout changes.
PangoAttrList* languageAttributes(PangoLanguage* language);

// Lays `text` (sanitised, breaking by `language`) out with a Pango layout.
void layOutWithPango(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                     Size constraint, PangoLanguage* language, const LayoutSettings& settings, LaidOutText& out);

// Shapes a plain `text` that Pango lays out as one line with `settings` into `out`, without a
// layout; false where the layout's own rules may decide otherwise (see the definition).
bool shapeOneLine(std::string& text, const TextStyle& style, Size constraint, PangoLanguage* language,
                  const LayoutSettings& settings, LaidOutText& out);

// Where Pango starts a line of `lineWidth` in a layout of `layoutWidth` (-1: as wide as its
// widest line, which one line is), by the same sums.
int alignedLineOffset(PangoAlignment alignment, int layoutWidth, int lineWidth);

// A run Pango would draw otherwise than as glyphs at their places in its font's scaled font:
// moved or spaced runs, vertical text, boxes for missing glyphs.
bool plainRun(const PangoLayoutRun* run);

}  // namespace ui::internal
