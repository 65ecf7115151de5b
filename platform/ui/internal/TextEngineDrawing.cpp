#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "ui/internal/Painting.h"
#include "ui/internal/TextEngineParts.h"

namespace ui::internal {

struct ShownGlyphs {
    struct Run {
        cairo_scaled_font_t* font = nullptr;
        double x = 0;  // from the line's start
        size_t first = 0, count = 0;
        // An attributed run's own colour and alpha (16-bit channels), as Pango sets them.
        std::optional<PangoColor> colour;
        guint16 alpha = 0;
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

namespace {

// Whether an attributed run changes nothing in how its glyphs are drawn but their colour:
// what moves glyphs is already in their places; anything drawn beside them (a background,
// lines) or instead of them is left to Pango.
bool onlyColoured(const PangoLayoutRun* run, std::optional<PangoColor>& colour, guint16& alpha) {
    for (const GSList* a = run->item->analysis.extra_attrs; a; a = a->next) {
        const auto* attr = static_cast<const PangoAttribute*>(a->data);
        switch (attr->klass->type) {
            case PANGO_ATTR_FOREGROUND: colour = reinterpret_cast<const PangoAttrColor*>(attr)->color; break;
            case PANGO_ATTR_FOREGROUND_ALPHA: alpha = reinterpret_cast<const PangoAttrInt*>(attr)->value; break;
            case PANGO_ATTR_LETTER_SPACING:
            case PANGO_ATTR_LINE_HEIGHT:
            case PANGO_ATTR_ABSOLUTE_LINE_HEIGHT: break;
            default: return false;
        }
    }
    return true;
}

// The drawn glyphs of a run, placed from its start.
void appendGlyphs(const PangoGlyphString* glyphs, std::vector<cairo_glyph_t>& out) {
    // Pango units: a long line (a pasted page) passes what an int holds.
    std::int64_t position = 0;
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
        std::int64_t lineX = 0;
        for (GSList* l = pango_layout_iter_get_line_readonly(iter)->runs; l && plain; l = l->next) {
            const auto* run = static_cast<const PangoLayoutRun*>(l->data);
            ShownGlyphs::Run r;
            plain = plainRun(run) && (laid.plain || onlyColoured(run, r.colour, r.alpha));
            if (!plain) break;
            cairo_scaled_font_t* font = pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(run->item->analysis.font));
            if (!font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) {
                plain = false;
                break;
            }
            r.font = cairo_scaled_font_reference(font);
            r.x = static_cast<double>(lineX) / PANGO_SCALE;
            r.first = shown->glyphs.size();
            appendGlyphs(run->glyphs, shown->glyphs);
            r.count = shown->glyphs.size() - r.first;
            shown->runs.push_back(r);
            for (int i = 0; i < run->glyphs->num_glyphs; ++i) lineX += run->glyphs->glyphs[i].geometry.width;
            ++line.runs;
        }
        shown->lines.push_back(line);
        ++index;
    } while (plain && pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    shown->drawnByPango = !plain;
    return shown;
}

// The colour Pango's Cairo renderer draws an attributed run in: the run's colour, opaque,
// else the context's; the run's alpha over either.
Color runColour(cairo_t* cr, const ShownGlyphs::Run& run) {
    Color c{0, 0, 0, 1};
    if (run.colour) {
        c = {run.colour->red / 65535., run.colour->green / 65535., run.colour->blue / 65535., 1.};
    } else {
        cairo_pattern_t* source = cairo_get_source(cr);
        if (source && cairo_pattern_get_type(source) == CAIRO_PATTERN_TYPE_SOLID)
            cairo_pattern_get_rgba(source, &c.r, &c.g, &c.b, &c.a);
    }
    if (run.alpha != 0) c.a = run.alpha / 65535.;
    return c;
}

// Cairo blends the glyphs drawn next itself: tells the listener, as their rows are drawn
// otherwise in part than whole.
void noteGlyphsLeftToCairo() {
    if (PicturesDrawn* listener = picturesDrawnListener()) listener->glyphsCutByMeasure = true;
}

void showThroughPango(cairo_t* cr, const LaidOutText& laid, Point origin) {
    noteGlyphsLeftToCairo();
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
            // An attributed run's own colour; a plain one is drawn in the context's source.
            const std::optional<Color> colour =
                run.colour || run.alpha != 0 ? std::optional<Color>(runColour(cr, run)) : std::nullopt;
            if (blender.show(run.font, placed.data(), static_cast<int>(placed.size()), colour ? &*colour : nullptr))
                continue;
            if (colour) {
                cairo_save(cr);
                cairo_set_source_rgba(cr, colour->r, colour->g, colour->b, colour->a);
            }
            noteGlyphsLeftToCairo();
            cairo_set_scaled_font(cr, run.font);
            cairo_show_glyphs(cr, placed.data(), static_cast<int>(placed.size()));
            if (colour) cairo_restore(cr);
        }
    }
}

}  // namespace ui::internal
