#pragma once
// Internal: the shared Pango context (made once per thread: Pango is slow to start and
// not thread-safe) and the layout set-up shared by measuring and drawing, so both agree.

#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "ui/AttributedString.h"
#include "ui/Font.h"
#include "ui/TextLayout.h"

namespace ui::internal {

// The family every font lays out with (installed from the distribution, CJK-capable).
inline constexpr const char* kLayoutFamily = "WenQuanYi Micro Hei";

PangoContext* pangoContext();

// The language Pango breaks a text's lines by: Chinese for a text with Han characters (so
// "。" and "，" never start a line, nor "【" end one), else none (Pango's default rules).
PangoLanguage* lineBreakLanguage(const std::string& text);

struct PangoFontDescriptionDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, PangoFontDescriptionDeleter>;
FontDescriptionPtr fontDescription(const Font& font);

struct GObjectDeleter {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectDeleter>;

// A laid-out text with the platform's line limits applied.
struct LaidOutText {
    LayoutPtr layout;
    int visibleLines = 0;  // lines that count (numberOfLines / height limits)
    int totalLines = 0;
    double width = 0;   // widest visible line (logical)
    double height = 0;  // top of the first to bottom of the last visible line
    bool truncated = false;
};

// `width`/`height` <= 0 or infinite: unbounded. `forDrawing` sets the layout width even
// when not wrapping so that alignment applies.
LaidOutText layoutText(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                       Size constraint, bool singleLineMeasure = false);

// Whether laying a text out in `constraint` gives another layout for another height: a
// truncating mode with no line limit cuts the text at the height. Otherwise one layout serves
// every height, and only which of its lines show changes (countVisibleLines).
bool layoutDependsOnHeight(const TextStyle& style, Size constraint);
// Counts again the lines of `laid` that show, and their extent, within `height` (<= 0: any),
// as layoutText does.
void countVisibleLines(LaidOutText& laid, int maxLines, double height);

// Natural one-line height of a font in points.
double naturalLineHeight(const Font& font);

}  // namespace ui::internal
