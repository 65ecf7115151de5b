#include "ui/internal/TextEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "foundation/Strings.h"
#include "ui/internal/Painting.h"

namespace ui::internal {

namespace {

bool bounded(double v) { return v > 0 && std::isfinite(v) && v < 1e7; }

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

bool truncating(LineBreakMode m) {
    return m == LineBreakMode::TruncateHead || m == LineBreakMode::TruncateTail || m == LineBreakMode::TruncateMiddle;
}

PangoEllipsizeMode ellipsizeMode(LineBreakMode m) {
    switch (m) {
        case LineBreakMode::TruncateHead: return PANGO_ELLIPSIZE_START;
        case LineBreakMode::TruncateMiddle: return PANGO_ELLIPSIZE_MIDDLE;
        case LineBreakMode::TruncateTail: return PANGO_ELLIPSIZE_END;
        default: return PANGO_ELLIPSIZE_NONE;
    }
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertAttr(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

}  // namespace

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

PangoContext* pangoContext() {
    struct Holder {
        PangoFontMap* map = nullptr;
        PangoContext* context = nullptr;
        Holder() {
            map = pango_cairo_font_map_new();
            context = pango_font_map_create_context(map);
            cairo_font_options_t* options = cairo_font_options_create();
            // Unhinted metrics: a layout measures the same at every scale it is drawn at.
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
            pango_cairo_context_set_resolution(context, 72);
            pango_context_set_round_glyph_positions(context, FALSE);
        }
        ~Holder() {
            g_object_unref(context);
            g_object_unref(map);
        }
    };
    // One per thread: Pango is not thread-safe.
    thread_local Holder holder;
    return holder.context;
}

PangoLanguage* lineBreakLanguage(const std::string& text) {
    static PangoLanguage* const chinese = pango_language_from_string("zh-cn");
    // Text reaching here is valid UTF-8 (sanitised by the caller).
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        if (g_unichar_get_script(g_utf8_get_char(p)) == G_UNICODE_SCRIPT_HAN) return chinese;
    }
    return nullptr;
}

FontDescriptionPtr fontDescription(const Font& font) {
    FontDescriptionPtr d(pango_font_description_new());
    pango_font_description_set_family(d.get(), kLayoutFamily);
    pango_font_description_set_absolute_size(d.get(), std::max(font.pointSize(), 0.1) * PANGO_SCALE);
    pango_font_description_set_weight(d.get(), font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d.get(), font.isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

double naturalLineHeight(const Font& font) {
    // A few fonts in all: looked through in turn, quicker than a tree for every label.
    struct Known {
        double size;
        int style;
        double height;
    };
    thread_local std::vector<Known> known;
    const int style = (font.isBold() ? 1 : 0) | (font.isItalic() ? 2 : 0);
    for (const Known& k : known)
        if (k.size == font.pointSize() && k.style == style) return k.height;
    LayoutPtr layout(pango_layout_new(pangoContext()));
    auto desc = fontDescription(font);
    pango_layout_set_font_description(layout.get(), desc.get());
    pango_layout_set_text(layout.get(), "Ag", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    double h = static_cast<double>(logical.height) / PANGO_SCALE;
    known.push_back({font.pointSize(), style, h});
    return h;
}

namespace {

PangoAttrList* attributesFor(const std::string& text, const AttributedString& as, const TextStyle& style,
                             double* lineSpacing, TextAlignment* alignment, double* minLine, double* maxLine) {
    PangoAttrList* list = pango_attr_list_new();
    bool paragraphTaken = false;
    for (const auto& run : as.runs()) {
        guint start = static_cast<guint>(foundation::utf16ToByteOffset(text, run.range.location));
        guint end = static_cast<guint>(foundation::utf16ToByteOffset(text, run.range.end()));
        if (end <= start) continue;
        const TextAttributes& a = run.attributes;
        if (a.font) {
            auto d = fontDescription(*a.font);
            insertAttr(list, pango_attr_font_desc_new(d.get()), start, end);
        }
        if (a.foregroundColor) {
            const Color& c = *a.foregroundColor;
            insertAttr(list, pango_attr_foreground_new(channel(c.r), channel(c.g), channel(c.b)), start, end);
            insertAttr(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel(c.a))), start, end);
        }
        if (a.backgroundColor && a.backgroundColor->a > 0) {
            const Color& c = *a.backgroundColor;
            insertAttr(list, pango_attr_background_new(channel(c.r), channel(c.g), channel(c.b)), start, end);
            insertAttr(list, pango_attr_background_alpha_new(std::max<guint16>(1, channel(c.a))), start, end);
        }
        if (a.kern)
            insertAttr(list, pango_attr_letter_spacing_new(static_cast<int>(*a.kern * PANGO_SCALE)), start, end);
        if (a.underlineStyle && *a.underlineStyle != 0)
            insertAttr(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE), start, end);
        if (a.strikethroughStyle && *a.strikethroughStyle != 0)
            insertAttr(list, pango_attr_strikethrough_new(TRUE), start, end);
        if (a.paragraphStyle && !paragraphTaken) {
            // One layout is one paragraph style: the first run that sets one decides.
            paragraphTaken = true;
            *lineSpacing = a.paragraphStyle->lineSpacing;
            if (a.paragraphStyle->alignment != TextAlignment::Natural) *alignment = a.paragraphStyle->alignment;
            *minLine = a.paragraphStyle->minimumLineHeight;
            *maxLine = a.paragraphStyle->maximumLineHeight;
        }
    }
    (void)style;
    return list;
}

}  // namespace

namespace {

// The lines of a laid-out text that show within `height` (at least one always does), and
// their extent.
void countShownLines(LaidOutText& out, int maxLines, double height, bool empty) {
    PangoLayout* layout = out.layout.get();
    out.totalLines = pango_layout_get_line_count(layout);
    int limit = out.totalLines;
    if (maxLines > 0) limit = std::min(limit, maxLines);
    // Lines beyond the height do not count (at least one always does).
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    int index = 0;
    double top = 0, bottom = 0, widest = 0;
    do {
        if (index >= limit) break;
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        double lineBottom = static_cast<double>(y1) / PANGO_SCALE;
        if (index > 0 && bounded(height) && lineBottom > height + 0.01) break;
        if (index == 0) top = static_cast<double>(y0) / PANGO_SCALE;
        bottom = lineBottom;
        widest = std::max(widest, static_cast<double>(logical.width) / PANGO_SCALE);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    out.visibleLines = std::max(index, empty ? 0 : 1);
    out.width = widest;
    out.height = empty ? 0 : bottom - top;
    if (out.visibleLines < out.totalLines) out.truncated = true;
    if (pango_layout_is_ellipsized(layout)) out.truncated = true;
}

}  // namespace

void countVisibleLines(LaidOutText& laid, int maxLines, double height) {
    if (!laid.layout) return;
    // A single line always shows, whole, whatever the limits: the count made with the layout
    // stands (most labels are one line, counted again each time they are measured or drawn).
    if (laid.totalLines == 1) return;
    const char* text = pango_layout_get_text(laid.layout.get());
    laid.truncated = false;
    countShownLines(laid, maxLines, height, text == nullptr || *text == '\0');
}

namespace {

// What every layout of a font, and every plain text in Chinese, is given: made once per
// thread (the Pango context's) rather than once per label laid out.
const PangoFontDescription* layoutFontDescription(const Font& font) {
    struct Made {
        double size;
        bool bold, italic;
        FontDescriptionPtr description;
    };
    thread_local std::vector<Made> made;
    for (const Made& m : made)
        if (m.size == font.pointSize() && m.bold == font.isBold() && m.italic == font.isItalic())
            return m.description.get();
    made.push_back({font.pointSize(), font.isBold(), font.isItalic(), fontDescription(font)});
    return made.back().description.get();
}

// Lets `language`'s rules break the whole text of the layout `list` is given to.
void insertLanguage(PangoAttrList* list, PangoLanguage* language) {
    PangoAttribute* lang = pango_attr_language_new(language);
    lang->start_index = 0;
    lang->end_index = G_MAXUINT;
    pango_attr_list_insert(list, lang);
}

// The attributes of a plain text that breaks by `language`'s rules, which no layout changes.
PangoAttrList* languageAttributes(PangoLanguage* language) {
    struct Lists {
        std::map<PangoLanguage*, PangoAttrList*> byLanguage;
        ~Lists() {
            for (auto& [language, list] : byLanguage) pango_attr_list_unref(list);
        }
    };
    thread_local Lists lists;
    PangoAttrList*& list = lists.byLanguage[language];
    if (!list) {
        list = pango_attr_list_new();
        insertLanguage(list, language);
    }
    return list;
}

// Shapes a plain `text` that Pango lays out as one line with `settings` into `out`, without a
// layout; false where the layout's own rules may decide otherwise (see the definition).
bool shapeOneLine(std::string& text, const TextStyle& style, Size constraint, PangoLanguage* language,
                  const LayoutSettings& settings, LaidOutText& out);

// Lays `text` (sanitised, breaking by `language`) out with a Pango layout.
void layOutWithPango(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                     Size constraint, PangoLanguage* language, const LayoutSettings& settings, LaidOutText& out) {
    out.layout.reset(pango_layout_new(pangoContext()));
    out.plain = attributed == nullptr;
    PangoLayout* layout = out.layout.get();
    pango_layout_set_font_description(layout, layoutFontDescription(style.font));
    pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));

    double lineSpacing = style.lineSpacing;
    TextAlignment alignment = style.alignment;
    double minLine = 0, maxLine = 0;
    PangoAttrList* list = nullptr;
    if (attributed) {
        list = attributesFor(text, *attributed, style, &lineSpacing, &alignment, &minLine, &maxLine);
    }
    double fixedLine = 0;
    if (minLine > 0 || maxLine > 0) {
        const double natural = naturalLineHeight(style.font);
        if (minLine > 0 && minLine > natural) fixedLine = minLine;
        if (maxLine > 0 && maxLine < natural) fixedLine = maxLine;
    }
    if (fixedLine > 0) {
        if (!list) list = pango_attr_list_new();
        PangoAttribute* lh = pango_attr_line_height_new_absolute(static_cast<int>(fixedLine * PANGO_SCALE));
        lh->start_index = 0;
        lh->end_index = G_MAXUINT;
        pango_attr_list_insert(list, lh);
    }
    if (language && !list) {
        list = pango_attr_list_ref(languageAttributes(language));
    } else if (language) {
        insertLanguage(list, language);
    }
    if (list) {
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
    }
    pango_layout_set_alignment(layout, pangoAlignment(alignment));
    pango_layout_set_spacing(layout, static_cast<int>(lineSpacing * PANGO_SCALE));

    if (settings.width >= 0) {
        pango_layout_set_width(layout, settings.width);
        // Chinese breaks between any two characters already, by its own rules: wrapping by
        // characters alone would start lines with "，" and "。".
        pango_layout_set_wrap(layout, settings.wrapByCharacter && !language ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        if (settings.ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_ellipsize(layout, settings.ellipsize);
            pango_layout_set_height(layout, settings.height);
        }
    }

    countShownLines(out, style.numberOfLines, constraint.height, text.empty());
}

}  // namespace

LaidOutText layoutText(const std::string& rawText, const AttributedString* attributed, const TextStyle& style,
                       Size constraint, bool singleLineMeasure) {
    LaidOutText out;
    std::string text = foundation::sanitizeUtf8(attributed ? attributed->string() : rawText);
    PangoLanguage* language = lineBreakLanguage(text);
    const LayoutSettings settings = layoutSettings(style, constraint, singleLineMeasure);
    if (!attributed && shapeOneLine(text, style, constraint, language, settings, out)) return out;
    layOutWithPango(text, attributed, style, constraint, language, settings, out);
    return out;
}

PangoLayout* pangoLayout(const LaidOutText& laid) {
    if (!laid.layout && laid.shaped) {
        const ShapedLine& line = *laid.shaped;
        LaidOutText made;
        layOutWithPango(line.text, nullptr, line.style, line.constraint, lineBreakLanguage(line.text), line.settings,
                        made);
        laid.layout = std::move(made.layout);
    }
    return laid.layout.get();
}

LayoutSettings layoutSettings(const TextStyle& style, Size constraint, bool singleLineMeasure) {
    LayoutSettings s;
    s.pointSize = style.font.pointSize();
    s.bold = style.font.isBold();
    s.italic = style.font.isItalic();
    s.alignment = style.alignment;
    s.lineSpacing = style.lineSpacing;
    if (singleLineMeasure || !bounded(constraint.width)) return s;
    s.width = static_cast<int>(std::floor(constraint.width * PANGO_SCALE));
    s.wrapByCharacter = style.lineBreakMode == LineBreakMode::CharWrap;
    // Truncating modes wrap by words and cut only the last line that shows; with neither a
    // line limit nor a height there is no last line to cut.
    const int maxLines = style.numberOfLines;
    if (truncating(style.lineBreakMode) && (maxLines > 0 || bounded(constraint.height))) {
        s.ellipsize = ellipsizeMode(style.lineBreakMode);
        s.height = maxLines > 0 ? -maxLines : static_cast<int>(std::floor(constraint.height * PANGO_SCALE));
    }
    return s;
}

namespace {

// The height Pango guesses for a text's first line before laying it out: an empty line's at
// the text's start (its font there, and any line height set on it).
int firstLineGuess(const LaidOutText& laid, const LayoutSettings& s) {
    auto measure = [&] {
        LayoutPtr empty(pango_layout_copy(laid.layout.get()));
        pango_layout_set_text(empty.get(), "", 0);
        PangoRectangle logical{};
        if (PangoLayoutLine* line = pango_layout_get_line_readonly(empty.get(), 0))
            pango_layout_line_get_extents(line, nullptr, &logical);
        return logical.height;
    };
    // A plain text's only attribute is its language, which leaves the guess to the font.
    if (!laid.plain) return measure();
    thread_local std::map<std::tuple<double, bool, bool>, int> guesses;
    auto [it, added] = guesses.try_emplace({s.pointSize, s.bold, s.italic}, 0);
    if (added) it->second = measure();
    return it->second;
}

// Whether a line of wrapped text is what Pango makes where it lays a line out as its
// paragraph's last: all the rest of the paragraph with no wrapping, cut only where it is wider
// than `width`. Tabs and line separators are placed otherwise there, a hyphen or letter
// spacing changes the widths, so those are left to a new layout.
bool layoutLineIsUncut(const PangoLayoutLine* line, const char* text, int width) {
    const char* start = text + line->start_index;
    const char* end = start + line->length;
    if (std::find(start, end, '\t') != end) return false;
    static constexpr char kLineSeparator[] = "\xE2\x80\xA8";  // U+2028
    if (std::search(start, end, kLineSeparator, kLineSeparator + 3) != end) return false;
    int runsWidth = 0;
    for (const GSList* l = line->runs; l; l = l->next) {
        const auto* run = static_cast<const PangoLayoutRun*>(l->data);
        if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_NEED_HYPHEN) return false;
        for (const GSList* a = run->item->analysis.extra_attrs; a; a = a->next)
            if (static_cast<const PangoAttribute*>(a->data)->klass->type == PANGO_ATTR_LETTER_SPACING) return false;
        runsWidth += pango_glyph_string_get_width(run->glyphs);
    }
    return runsWidth <= width;
}

// Whether Pango, laying the text out with `s`, gives the lines `laid` has. With ellipsizing,
// Pango lays a line out as its paragraph's last (the whole rest of it, cut to the width) where
// two lines of the height of the one before no longer fit the height left, or at the line
// limit; after a paragraph whose last line leaves less than its own height, it stops. A
// wrapped layout is the same where every such line already ends its paragraph uncut and no
// paragraph is left out. `madeWithThem`: `laid` was made with `s`, and is the wrapped layout
// only where no line of it was laid out that way.
bool sameLinesWith(const LaidOutText& laid, const LayoutSettings& s, bool madeWithThem) {
    if (s.ellipsize == PANGO_ELLIPSIZE_NONE || s.width < 0) return true;
    PangoLayout* layout = laid.layout.get();
    if (pango_layout_get_justify(layout) || pango_layout_get_indent(layout) != 0 ||
        pango_layout_get_line_spacing(layout) != 0)
        return false;
    const char* text = pango_layout_get_text(layout);
    const bool byHeight = s.height >= 0;
    const int spacing = pango_layout_get_spacing(layout);
    int remaining = s.height;
    int guess = byHeight ? firstLineGuess(laid, s) : 0;
    int lineOfParagraph = 0;
    for (const GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        const bool lastLine = l->next == nullptr;
        const bool endsParagraph = lastLine || static_cast<const PangoLayoutLine*>(l->next->data)->is_paragraph_start;
        lineOfParagraph = line->is_paragraph_start ? 1 : lineOfParagraph + 1;
        if (!byHeight && lineOfParagraph > -s.height) return false;
        const bool laidAsLast = byHeight ? guess * 2 > remaining : lineOfParagraph == -s.height;
        if (laidAsLast && (madeWithThem || !endsParagraph || !layoutLineIsUncut(line, text, s.width))) return false;
        if (lastLine && line->start_index + line->length != static_cast<int>(std::strlen(text))) return false;
        if (byHeight) {
            PangoRectangle logical;
            pango_layout_line_get_extents(line, nullptr, &logical);
            remaining -= logical.height + spacing;
            guess = logical.height;
            if (endsParagraph && !lastLine && remaining < guess) return false;
        }
    }
    return true;
}

}  // namespace

namespace {

// The settings are the same but for the width and how the text wraps or is cut at it.
bool sameButWidthAndCut(LayoutSettings a, LayoutSettings b) {
    for (LayoutSettings* s : {&a, &b}) {
        s->width = -1;
        s->wrapByCharacter = false;
        s->ellipsize = PANGO_ELLIPSIZE_NONE;
        s->height = -1;
    }
    return a == b;
}

// A line of `logical` extents fits both widths. One exactly as wide as the width still fits:
// Pango neither wraps nor cuts it.
bool lineFitsBoth(const PangoRectangle& logical, const LayoutSettings& made, const LayoutSettings& wanted) {
    for (int width : {made.width, wanted.width})
        if (width >= 0 && logical.x + logical.width > width) return false;
    return true;
}

}  // namespace

bool layoutServes(const LaidOutText& laid, const LayoutSettings& made, const LayoutSettings& wanted) {
    if (!laid.layout && !laid.shaped) return false;
    if (made == wanted) return true;
    // One whole left-to-right line, uncut: the same at any width it fits, whatever the rules
    // of wrapping and cutting.
    if (laid.shaped) return sameButWidthAndCut(made, wanted) && lineFitsBoth(laid.shaped->logical, made, wanted);
    LayoutSettings uncut = made, other = wanted;
    uncut.ellipsize = other.ellipsize = PANGO_ELLIPSIZE_NONE;
    uncut.height = other.height = -1;
    // Only where and how the text is cut differs: the same lines, where neither cuts any.
    if (uncut == other) return sameLinesWith(laid, made, true) && sameLinesWith(laid, wanted, false);
    if (!sameButWidthAndCut(made, wanted)) return false;
    PangoLayout* layout = laid.layout.get();
    // Another width changes where a longer text wraps or is cut. It moves a line aligned right
    // or centred, by as much as servedFor moves it back; a right-to-left one Pango aligns the
    // other way, and a justified or indented one otherwise again, so those are left out.
    if (pango_layout_get_line_count(layout) != 1 || pango_layout_is_ellipsized(layout) ||
        pango_layout_get_justify(layout) || pango_layout_get_indent(layout) != 0)
        return false;
    // The line must be the whole text: a height may have left the paragraphs after it out.
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
    if (!line || line->resolved_dir != PANGO_DIRECTION_LTR ||
        line->length != static_cast<int>(std::strlen(pango_layout_get_text(layout))))
        return false;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    return lineFitsBoth(logical, made, wanted);
}

namespace {

// Where Pango starts a line of `lineWidth` in a layout of `layoutWidth` (-1: as wide as its
// widest line, which one line is), by the same sums.
int alignedLineOffset(PangoAlignment alignment, int layoutWidth, int lineWidth) {
    if (layoutWidth <= 0) return 0;
    if (alignment == PANGO_ALIGN_RIGHT) return layoutWidth - lineWidth;
    if (alignment != PANGO_ALIGN_CENTER) return 0;
    int offset = (layoutWidth - lineWidth) / 2;
    // Pango keeps a centred line on whole points where both widths are.
    if (((layoutWidth | lineWidth) & (PANGO_SCALE - 1)) == 0) offset = PANGO_UNITS_ROUND(offset);
    return offset;
}

}  // namespace

LaidOutText servedFor(const LaidOutText& laid, const LayoutSettings& wanted) {
    LaidOutText served = shared(laid);
    served.lineShift = 0;
    if (laid.shaped) {
        const ShapedLine& line = *laid.shaped;
        const PangoAlignment alignment = pangoAlignment(line.style.alignment);
        if (line.settings.width == wanted.width || alignment == PANGO_ALIGN_LEFT) return served;
        served.lineShift = alignedLineOffset(alignment, wanted.width, line.logical.width) -
                           alignedLineOffset(alignment, line.settings.width, line.logical.width);
        return served;
    }
    PangoLayout* layout = laid.layout.get();
    // Only one line serves another width (layoutServes), and a left-aligned one stays put.
    if (!layout || pango_layout_get_width(layout) == wanted.width) return served;
    const PangoAlignment alignment = pango_layout_get_alignment(layout);
    if (alignment == PANGO_ALIGN_LEFT || pango_layout_get_line_count(layout) != 1) return served;
    PangoRectangle own;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, 0), nullptr, &own);
    served.lineShift = alignedLineOffset(alignment, wanted.width, own.width) -
                       alignedLineOffset(alignment, pango_layout_get_width(layout), own.width);
    return served;
}

struct ShownGlyphs {
    struct Run {
        cairo_scaled_font_t* font = nullptr;
        double x = 0;  // from the line's start
        size_t first = 0, count = 0;
    };
    struct Line {
        int x = 0;  // Pango units
        double baseline = 0;
        size_t firstRun = 0, runs = 0;
    };
    // Pango draws the text itself where a run is not plain glyphs of a Cairo font.
    bool drawnByPango = false;
    double top = 0;
    std::vector<Line> lines;
    std::vector<Run> runs;
    std::vector<cairo_glyph_t> glyphs;  // from their run's start
    ShownGlyphs() = default;
    ShownGlyphs(const ShownGlyphs&) = delete;
    ShownGlyphs& operator=(const ShownGlyphs&) = delete;
    ~ShownGlyphs() {
        for (const Run& run : runs) cairo_scaled_font_destroy(run.font);
    }
};

namespace {

// A run Pango would draw otherwise than as glyphs at their places in its font's scaled font:
// moved or spaced runs, vertical text, boxes for missing glyphs.
bool plainRun(const PangoLayoutRun* run) {
    if (run->y_offset != 0 || run->start_x_offset != 0 || run->end_x_offset != 0) return false;
    if (run->item->analysis.flags & PANGO_ANALYSIS_FLAG_CENTERED_BASELINE) return false;
    if (!PANGO_IS_CAIRO_FONT(run->item->analysis.font)) return false;
    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
        const PangoGlyph glyph = run->glyphs->glyphs[i].glyph;
        if (glyph != PANGO_GLYPH_EMPTY && (glyph & PANGO_GLYPH_UNKNOWN_FLAG) &&
            glyph != (0x20 | PANGO_GLYPH_UNKNOWN_FLAG))
            return false;
    }
    return true;
}

// The drawn glyphs of a run, placed from its start.
void appendGlyphs(const PangoGlyphString* glyphs, std::vector<cairo_glyph_t>& out) {
    int position = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& gi = glyphs->glyphs[i];
        if (gi.glyph != PANGO_GLYPH_EMPTY && !(gi.glyph & PANGO_GLYPH_UNKNOWN_FLAG)) {
            cairo_glyph_t g;
            g.index = gi.glyph;
            g.x = static_cast<double>(position + gi.geometry.x_offset) / PANGO_SCALE;
            g.y = static_cast<double>(gi.geometry.y_offset) / PANGO_SCALE;
            out.push_back(g);
        }
        position += gi.geometry.width;
    }
}

// The glyphs of every line with the positions pango_cairo_show_layout_line gives them (the
// same sums in the same order, so they land on the same pixels).
std::shared_ptr<const ShownGlyphs> gatherGlyphs(const LaidOutText& laid) {
    auto shown = std::make_shared<ShownGlyphs>();
    shown->drawnByPango = true;
    if (laid.shaped) {
        // Its run is plain glyphs of a Cairo font (shapeOneLine saw to that).
        const ShapedLine& line = *laid.shaped;
        ShownGlyphs::Line shownLine;
        shownLine.x = line.x + line.logical.x;
        shownLine.baseline = static_cast<double>(-line.logical.y) / PANGO_SCALE;
        shownLine.runs = 1;
        ShownGlyphs::Run run;
        run.font =
            cairo_scaled_font_reference(pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(line.item->analysis.font)));
        shown->glyphs.reserve(static_cast<size_t>(line.glyphs->num_glyphs));
        appendGlyphs(line.glyphs, shown->glyphs);
        run.count = shown->glyphs.size();
        shown->runs.push_back(run);
        shown->lines.push_back(shownLine);
        shown->drawnByPango = false;
        return shown;
    }
    if (!laid.plain) return shown;
    // Sized once: the glyphs of a row's labels would otherwise grow their vectors a few times.
    size_t runs = 0, glyphs = 0, lines = 0;
    for (const GSList* l = pango_layout_get_lines_readonly(laid.layout.get()); l; l = l->next, ++lines) {
        for (const GSList* r = static_cast<const PangoLayoutLine*>(l->data)->runs; r; r = r->next, ++runs)
            glyphs += static_cast<size_t>(static_cast<const PangoLayoutRun*>(r->data)->glyphs->num_glyphs);
    }
    shown->lines.reserve(lines);
    shown->runs.reserve(runs);
    shown->glyphs.reserve(glyphs);
    PangoLayoutIter* iter = pango_layout_get_iter(laid.layout.get());
    bool plain = true;
    int index = 0;
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        if (index == 0) shown->top = static_cast<double>(y0) / PANGO_SCALE;
        ShownGlyphs::Line line;
        line.x = logical.x;
        line.baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        line.firstRun = shown->runs.size();
        int lineX = 0;
        for (GSList* l = pango_layout_iter_get_line_readonly(iter)->runs; l && plain; l = l->next) {
            const auto* run = static_cast<const PangoLayoutRun*>(l->data);
            plain = plainRun(run);
            if (!plain) break;
            cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                plain = false;
                break;
            }
            ShownGlyphs::Run r;
            r.font = cairo_scaled_font_reference(font);
            r.x = static_cast<double>(lineX) / PANGO_SCALE;
            r.first = shown->glyphs.size();
            appendGlyphs(run->glyphs, shown->glyphs);
            r.count = shown->glyphs.size() - r.first;
            shown->runs.push_back(r);
            lineX += pango_glyph_string_get_width(run->glyphs);
            ++line.runs;
        }
        shown->lines.push_back(line);
        ++index;
    } while (plain && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    shown->drawnByPango = !plain;
    return shown;
}

// Whether a character leaves a plain text on the path a line shaped alone takes through
// Pango's layout. Line and paragraph breaks, tabs, control and format characters (bidi marks,
// zero widths, soft hyphens), right-to-left scripts and what may show as emoji take others;
// only the common scripts of this app's texts pass: ASCII, CJK, kana, their punctuation and
// full-width forms.
bool shapedAlone(gunichar c) {
    if (c >= 0x20 && c <= 0x7E) return true;
    if (c >= 0x4E00 && c <= 0x9FFF) return true;                        // CJK ideographs
    if (c >= 0x3001 && c <= 0x30FF) return c != 0x3030 && c != 0x303D;  // CJK punctuation, kana
    if (c >= 0xFF01 && c <= 0xFF60) return true;                        // full-width forms
    if (c >= 0x2010 && c <= 0x2027) return true;                        // dashes, quotes, ellipsis
    return false;
}

// The first font of the fontset Pango itemizes a text of `font` in `language` with (the font
// it takes for every character that font has), and what characters it has.
struct FirstFont {
    PangoFont* font = nullptr;
    PangoCoverage* coverage = nullptr;
};

// Looked up once per thread, font and language.
FirstFont firstFontOf(PangoContext* context, const Font& font, PangoLanguage* language) {
    struct Made {
        double size;
        bool bold, italic;
        PangoLanguage* language;
        PangoFontset* fontset;
        FirstFont first;
    };
    struct Fonts {
        std::vector<Made> made;
        ~Fonts() {
            for (Made& m : made) {
                if (m.first.coverage) pango_coverage_unref(m.first.coverage);
                if (m.first.font) g_object_unref(m.first.font);
                if (m.fontset) g_object_unref(m.fontset);
            }
        }
    };
    thread_local Fonts fonts;
    for (const Made& m : fonts.made)
        if (m.size == font.pointSize() && m.bold == font.isBold() && m.italic == font.isItalic() &&
            m.language == language)
            return m.first;
    Made m{font.pointSize(), font.isBold(), font.isItalic(), language, nullptr, {}};
    m.fontset = pango_context_load_fontset(context, layoutFontDescription(font), language);
    if (m.fontset) {
        pango_fontset_foreach(
            m.fontset,
            [](PangoFontset*, PangoFont* f, gpointer data) -> gboolean {
                if (!f) return FALSE;
                *static_cast<PangoFont**>(data) = PANGO_FONT(g_object_ref(f));
                return TRUE;
            },
            &m.first.font);
    }
    if (m.first.font) m.first.coverage = pango_font_get_coverage(m.first.font, language);
    fonts.made.push_back(m);
    return m.first;
}

// The one item Pango's itemizing makes of a text in one script (characters of none, such as
// digits and punctuation, join the script around them) whose characters the first font of its
// fontset all has (spaces take the font around them): that font, chosen by the language Pango
// derives for the script, the script and the text's language, left to right (shapedAlone
// passes no right-to-left character). Null where it may be itemized otherwise.
PangoItem* wholeItem(PangoContext* context, const std::string& text, const Font& font, PangoLanguage* language) {
    PangoScript script = PANGO_SCRIPT_COMMON;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
        const gunichar c = g_utf8_get_char(p);
        if (!shapedAlone(c)) return nullptr;
        const auto own = static_cast<PangoScript>(g_unichar_get_script(c));
        if (own == PANGO_SCRIPT_COMMON || own == PANGO_SCRIPT_INHERITED) continue;
        if (own == PANGO_SCRIPT_UNKNOWN || (script != PANGO_SCRIPT_COMMON && own != script)) return nullptr;
        script = own;
    }
    // A context with no language set itemizes in the default one.
    PangoLanguage* base = language ? language : pango_context_get_language(context);
    if (!base) base = pango_language_get_default();
    PangoLanguage* derived =
        base && pango_language_includes_script(base, script) ? base : pango_script_get_sample_language(script);
    if (!derived) derived = pango_language_from_string("xx");
    const FirstFont first = firstFontOf(context, font, derived);
    if (!first.font || !first.coverage) return nullptr;
    int chars = 0;
    for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p), ++chars) {
        const gunichar c = g_utf8_get_char(p);
        if (c != ' ' && pango_coverage_get(first.coverage, static_cast<int>(c)) == PANGO_COVERAGE_NONE) return nullptr;
    }
    PangoItem* item = pango_item_new();
    item->offset = 0;
    item->length = static_cast<int>(text.size());
    item->num_chars = chars;
    item->analysis.font = PANGO_FONT(g_object_ref(first.font));
    item->analysis.level = 0;
    item->analysis.gravity = PANGO_GRAVITY_SOUTH;
    item->analysis.flags = 0;
    item->analysis.script = static_cast<guint8>(script);
    item->analysis.language = base;
    item->analysis.extra_attrs = nullptr;
    return item;
}

bool shapeOneLine(std::string& text, const TextStyle& style, Size constraint, PangoLanguage* language,
                  const LayoutSettings& settings, LaidOutText& out) {
    // A space at the end is handled apart where a line wraps; the empty text has no run.
    if (text.empty() || text.back() == ' ') return false;
    PangoContext* context = pangoContext();
    const int length = static_cast<int>(text.size());
    // One item: Pango lays it out whole where it fits. Where a text has more (a font or a
    // script changes), whether it may break between them decides how the layout splits them.
    auto line = std::make_shared<ShapedLine>();
    line->item = wholeItem(context, text, style.font, language);
    if (!line->item) return false;
    const PangoAnalysis& analysis = line->item->analysis;
    if (!PANGO_IS_CAIRO_FONT(analysis.font)) return false;
    line->glyphs = pango_glyph_string_new();
    pango_shape_with_flags(
        text.c_str(), length, text.c_str(), length, &analysis, line->glyphs,
        pango_context_get_round_glyph_positions(context) ? PANGO_SHAPE_ROUND_POSITIONS : PANGO_SHAPE_NONE);
    PangoGlyphItem run{line->item, line->glyphs, 0, 0, 0};
    if (!plainRun(&run)) return false;
    cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(analysis.font));
    if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
    pango_glyph_string_extents(line->glyphs, analysis.font, nullptr, &line->logical);
    if (settings.width >= 0 && line->logical.x + line->logical.width > settings.width) return false;
    line->x = alignedLineOffset(pangoAlignment(style.alignment), settings.width, line->logical.width);
    line->text = std::move(text);
    line->style = style;
    line->constraint = constraint;
    line->settings = settings;
    out.plain = true;
    out.totalLines = out.visibleLines = 1;
    out.width = static_cast<double>(line->logical.width) / PANGO_SCALE;
    out.height = static_cast<double>(line->logical.height) / PANGO_SCALE;
    out.shaped = std::move(line);
    return true;
}

void showThroughPango(cairo_t* cr, const LaidOutText& laid, Point origin) {
    PangoLayoutIter* iter = pango_layout_get_iter(pangoLayout(laid));
    int index = 0;
    double top = 0;
    do {
        if (index >= laid.visibleLines) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        if (index == 0) top = static_cast<double>(y0) / PANGO_SCALE;
        double baseline = static_cast<double>(pango_layout_iter_get_baseline(iter)) / PANGO_SCALE;
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        cairo_move_to(cr, origin.x + static_cast<double>(logical.x + laid.lineShift) / PANGO_SCALE,
                      origin.y + baseline - top);
        pango_cairo_show_layout_line(cr, line);
        ++index;
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
}

}  // namespace

bool inkBox(cairo_t* cr, const LaidOutText& laid, Point origin, Rect& box) {
    if ((!laid.layout && !laid.shaped) || cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) return false;
    if (!laid.glyphs) laid.glyphs = gatherGlyphs(laid);
    if (laid.glyphs->drawnByPango) return false;
    PangoRectangle ink;
    if (laid.shaped) {
        // The layout's ink is its one run's, where the line starts, from its top.
        const ShapedLine& line = *laid.shaped;
        pango_glyph_string_extents(line.glyphs, line.item->analysis.font, &ink, nullptr);
        ink.x += line.x;
        ink.y -= line.logical.y;
    } else {
        pango_layout_get_extents(laid.layout.get(), &ink, nullptr);
    }
    box = {origin.x + static_cast<double>(ink.x + laid.lineShift) / PANGO_SCALE,
           origin.y + static_cast<double>(ink.y) / PANGO_SCALE - laid.glyphs->top,
           static_cast<double>(ink.width) / PANGO_SCALE, static_cast<double>(ink.height) / PANGO_SCALE};
    return ink.width > 0 && ink.height > 0;
}

void showLines(cairo_t* cr, const LaidOutText& laid, Point origin) {
    if (!laid.layout && !laid.shaped) return;
    // A surface that keeps text with its glyphs (a document) takes it from Pango.
    if (cairo_surface_has_show_text_glyphs(cairo_get_target(cr))) return showThroughPango(cr, laid, origin);
    if (!laid.glyphs) laid.glyphs = gatherGlyphs(laid);
    const ShownGlyphs& shown = *laid.glyphs;
    if (shown.drawnByPango) return showThroughPango(cr, laid, origin);
    thread_local std::vector<cairo_glyph_t> placed;
    GlyphBlender blender(cr);
    const size_t lines = std::min(shown.lines.size(), static_cast<size_t>(std::max(laid.visibleLines, 0)));
    for (size_t i = 0; i < lines; ++i) {
        const ShownGlyphs::Line& line = shown.lines[i];
        // Pango starts a line where Cairo keeps the current point, which Cairo rounds.
        cairo_move_to(cr, origin.x + static_cast<double>(line.x + laid.lineShift) / PANGO_SCALE,
                      origin.y + line.baseline - shown.top);
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        for (size_t r = line.firstRun; r < line.firstRun + line.runs; ++r) {
            const ShownGlyphs::Run& run = shown.runs[r];
            if (run.count == 0) continue;
            const double runX = x + run.x;
            placed.assign(shown.glyphs.begin() + static_cast<std::ptrdiff_t>(run.first),
                          shown.glyphs.begin() + static_cast<std::ptrdiff_t>(run.first + run.count));
            for (cairo_glyph_t& g : placed) {
                g.x = runX + g.x;
                g.y = y + g.y;
            }
            if (blender.show(run.font, placed.data(), static_cast<int>(placed.size()))) continue;
            cairo_set_scaled_font(cr, run.font);
            cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
        }
    }
}

}  // namespace ui::internal

#if defined(__has_feature)
#if __has_feature(address_sanitizer) && !defined(__SANITIZE_ADDRESS__)
#define __SANITIZE_ADDRESS__ 1  // clang's way of saying it
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps process-wide caches it never frees (they are not ours to free: its
// FcFini would pull them from under Pango). Linked in exactly when text is laid out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
