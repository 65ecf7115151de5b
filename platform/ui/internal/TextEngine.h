#pragma once
// Internal: the shared Pango context (made once per thread: Pango is slow to start and
// not thread-safe) and the layout set-up shared by measuring and drawing, so both agree.

#include <pango/pangocairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

struct ShownGlyphs;
struct ShapedLine;

// A laid-out text with the platform's line limits applied.
struct LaidOutText {
    // Null for a shaped line until something asks for the Pango layout (pangoLayout).
    mutable LayoutPtr layout;
    int visibleLines = 0;  // lines that count (numberOfLines / height limits)
    int totalLines = 0;
    double width = 0;   // widest visible line (logical)
    double height = 0;  // top of the first to bottom of the last visible line
    bool truncated = false;
    // Laid out from a plain string: no attribute changes how a run is drawn.
    bool plain = false;
    // Pango units to move its line by when it is drawn: a one-line layout made for another
    // width, drawn where Pango would place the line for this one (servedFor).
    int lineShift = 0;
    // Its glyphs where they are drawn, gathered on the first drawing.
    mutable std::shared_ptr<const ShownGlyphs> glyphs;
    // A plain text that is one line at its width, shaped without a Pango layout: Pango's
    // line breaking and its layout's bookkeeping cost more than shaping such a line.
    std::shared_ptr<const ShapedLine> shaped;
    // Laid out from the start of a long text only, as far as the lines that show within its
    // bounds reach: it serves no other bounds.
    bool partial = false;
};

// The Pango layout of `laid`: a shaped line's is made on first use (it is the layout
// layoutText would have made), then kept.
PangoLayout* pangoLayout(const LaidOutText& laid);

// Draws the lines of `laid` that show, the first line's top at `origin`, in the source and
// state `cr` has. A plain text's glyphs go to Cairo as Pango would put them there, without
// going through Pango each time.
void showLines(cairo_t* cr, const LaidOutText& laid, Point origin);

// Where the glyphs of `laid` showLines draws at `origin` leave ink, in user space, with their
// lines placed as showLines places them (all lines, those that do not show too). False when
// showLines would hand the text to Pango.
bool inkBox(cairo_t* cr, const LaidOutText& laid, Point origin, Rect& box);

// What Pango is told to lay a text out with besides the text itself: one text laid out twice
// with equal settings gives the same layout. Width and height in Pango units.
struct LayoutSettings {
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    TextAlignment alignment = TextAlignment::Left;
    double lineSpacing = 0;
    int width = -1;  // -1: unbounded (then no wrapping nor ellipsizing applies)
    bool wrapByCharacter = false;
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    int height = -1;  // with ellipsizing: the height, or minus the lines, to cut at
    bool operator==(const LayoutSettings&) const = default;
};
// The settings layoutText lays a text out with.
LayoutSettings layoutSettings(const TextStyle& style, Size constraint, bool singleLineMeasure = false);

// Whether `laid`, made with `made`, is the layout that `wanted` would make of the same text:
// - the settings are equal;
// - or they differ only in where the text is cut (ellipsizing, the height or line limit it
//   cuts at) and neither cuts any of its lines: Pango lays them out by wrapping alone, and a
//   line it lays out as its paragraph's last already is that, whole and within the width (a
//   label measured with no height is drawn in a rect its lines fit);
// - or they differ only in the width and its rules and the text is one left-to-right line
//   that neither wraps nor is cut at any of the widths (a label measured on one line is
//   drawn in a width the line fits); a line aligned right or centred then moves, which
//   servedFor gives.
// Where only which lines show differs, the caller counts them again (countVisibleLines).
// A partial layout serves nothing else: its settings do not say how far it reaches.
bool layoutServes(const LaidOutText& laid, const LayoutSettings& made, const LayoutSettings& wanted);

// Another handle on `laid` that layoutServes found to serve `wanted`, its line placed where
// Pango places it for `wanted`'s width.
LaidOutText servedFor(const LaidOutText& laid, const LayoutSettings& wanted);

// Another handle on the same layout, which nobody changes once it is made.
inline LaidOutText shared(const LaidOutText& laid) {
    LaidOutText copy{LayoutPtr(laid.layout ? PANGO_LAYOUT(g_object_ref(laid.layout.get())) : nullptr),
                     laid.visibleLines,
                     laid.totalLines,
                     laid.width,
                     laid.height,
                     laid.truncated,
                     laid.plain,
                     laid.lineShift,
                     laid.glyphs,
                     laid.shaped,
                     laid.partial};
    return copy;
}

// What laying a text out costs Pango, counted as it costs (measured: Pango 1.50 here), in
// characters of Chinese or Latin: each character one, and more where Pango does more work than
// it has characters for. An emoji, a flag or a family is its code points each looked up and
// shaped in the emoji face (a family of four, seven of them, costs as much as 80 Chinese
// characters); every change of direction or of script starts a run Pango itemises and shapes
// apart ("aא" repeated is a run a character); and a run of letters with nowhere to break a line
// costs Pango more for each letter the longer it grows.
inline constexpr std::size_t kMostShownCost = 8000;

// The bytes of the longest start of `text` (valid UTF-8) that costs at most `budget` to lay
// out and ends between two characters (never inside a flag, a family, a letter with its
// accents); the text's size when the whole does.
std::size_t affordableStart(std::string_view text, std::size_t budget = kMostShownCost);
// Where the longest end of `text` that costs at most `budget` begins, between two characters;
// the text's size when not even its last character does.
std::size_t affordableEnd(std::string_view text, std::size_t budget);

// `width`/`height` <= 0 or infinite: unbounded. `forDrawing` sets the layout width even
// when not wrapping so that alignment applies. `shownOnly`: for a text that is only shown (a
// label's, a measure's, a drawing's), what is laid out costs at most kMostShownCost: a text
// that costs more is cut between two characters, past its affordable start and ended with "…"
// (cut at its head or in its middle, its affordable start and end joined, the join not shown);
// and a text that costs much to lay out whose lines that show are bounded may be laid out from
// its start only, as far as they reach (`partial`). Editing needs the whole.
LaidOutText layoutText(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                       Size constraint, bool singleLineMeasure = false, bool shownOnly = false);

// A plain `text` (valid UTF-8) laid out with a Pango layout, as layoutText would without its
// shortcut for one line.
LaidOutText layoutParagraphs(const std::string& text, const TextStyle& style, Size constraint);

// The characters of `laid` (its first `most`) that hold more than one code point and are wider on
// their own than `width` points, as bytes of its text: men joined by U+200D that no font draws as
// one picture are drawn side by side, and Pango wraps lines only between characters, so such a
// character runs off its box whatever its length. Only lines wider than `width` are searched:
// ordinary text wraps within it.
std::vector<std::pair<std::size_t, std::size_t>> wideCharacters(const LaidOutText& laid, double width,
                                                                std::size_t most);

// The layouts made on this thread so far and the bytes of text they laid out: what editing
// costs, told by the engine itself.
struct LayoutTally {
    std::uint64_t layouts = 0;
    std::uint64_t bytes = 0;
};
LayoutTally layoutTally();

// Counts again the lines of `laid` that show, and their extent, within `height` (<= 0: any),
// as layoutText does.
void countVisibleLines(LaidOutText& laid, int maxLines, double height);

// Natural one-line height of a font in points.
double naturalLineHeight(const Font& font);

}  // namespace ui::internal
