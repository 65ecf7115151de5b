#include "ui/internal/TextEngine.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "ui/internal/TextEngineParts.h"

namespace ui::internal {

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
