#include <memory>
#include <string>
#include <vector>

#include "ui/internal/TextEngineParts.h"

namespace ui::internal {

namespace {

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

}  // namespace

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

}  // namespace ui::internal
