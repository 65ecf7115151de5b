#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "foundation/Strings.h"
#include "ui/TextBoundaries.h"
#include "ui/internal/TextEngineParts.h"

namespace ui::internal {

namespace {

bool bounded(double v) { return v > 0 && std::isfinite(v) && v < 1e7; }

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

// Whether a paragraph of `text` is written right to left by its own first strong letter,
// what stands inside an isolate (FSI, LRI or RLI ... PDI) left out: the text around an
// isolate decides its direction, and one that is all isolate (a name from outside drawn
// apart) takes the app's.
bool someParagraphRightToLeft(std::string_view text) {
    // Below U+0590 (two-byte leads under 0xD6) no letter is written right to left.
    if (std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xD6; }))
        return false;
    int isolates = 0;
    bool decided = false;
    for (std::size_t at = 0; at < text.size();) {
        const foundation::Decoded c = foundation::decodeAt(text, at);
        at += c.bytes;
        switch (u_charDirection(static_cast<UChar32>(c.cp))) {
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
            case U_FIRST_STRONG_ISOLATE: ++isolates; break;
            case U_POP_DIRECTIONAL_ISOLATE:
                if (isolates > 0) --isolates;
                break;
            case U_BLOCK_SEPARATOR:
                isolates = 0;
                decided = false;
                break;
            case U_LEFT_TO_RIGHT:
                if (isolates == 0) decided = true;
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                if (isolates == 0 && !decided) return true;
                break;
            default: break;
        }
    }
    return false;
}

guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }

void insertAttr(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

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

PangoAlignment pangoAlignment(TextAlignment a) {
    switch (a) {
        case TextAlignment::Center: return PANGO_ALIGN_CENTER;
        case TextAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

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
thread_local LayoutTally tally;

void countLayout(const std::string& text) {
    ++tally.layouts;
    tally.bytes += text.size();
}
}  // namespace

LayoutTally layoutTally() { return tally; }

// Lays `text` (sanitised, breaking by `language`) out with a Pango layout.
void layOutWithPango(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                     Size constraint, PangoLanguage* language, const LayoutSettings& settings, LaidOutText& out) {
    countLayout(text);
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
    // Pango takes a paragraph's direction from its first strong letter even inside an
    // isolate, and turns a left alignment right for it. Only a paragraph that is right to left
    // by its own letters is aligned so; any other keeps its alignment, its bidirectional levels
    // still resolved from the text with its isolates kept apart.
    pango_layout_set_auto_dir(layout, someParagraphRightToLeft(text));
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

namespace {

// What a code point adds to a text's layout cost, after those before it (see kMostShownCost).
class CostCounter {
  public:
    std::size_t add(char32_t cp, std::size_t bytes) {
        const auto c = static_cast<UChar32>(cp);
        // Emoji and what joins or dresses them (a skin tone, the emoji form), and characters
        // outside the first plane, each looked up and shaped in a face of their own.
        std::size_t cost =
            bytes == 4 || cp == 0x200D || (cp >= 0xFE00 && cp <= 0xFE0F) || cp == 0x20E3 ? kPictureCost : 1;
        int direction = 0;
        switch (u_charDirection(c)) {
            case U_LEFT_TO_RIGHT: direction = 1; break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC: direction = 2; break;
            default: break;
        }
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED || script == USCRIPT_UNKNOWN)
            script = USCRIPT_INVALID_CODE;
        const bool newDirection = direction != 0 && direction_ != 0 && direction != direction_;
        const bool newScript = script != USCRIPT_INVALID_CODE && script_ != USCRIPT_INVALID_CODE && script != script_;
        if (newDirection || newScript) cost += kRunCost;
        if (direction != 0) direction_ = direction;
        if (script != USCRIPT_INVALID_CODE) script_ = script;
        // Letters, digits and marks with no place between them to break a line.
        switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
            case U_LB_ALPHABETIC:
            case U_LB_HEBREW_LETTER:
            case U_LB_NUMERIC:
            case U_LB_COMBINING_MARK:
                ++unbroken_;
                cost += unbroken_ / kUnbrokenStep;
                break;
            default: unbroken_ = 0; break;
        }
        return cost;
    }

  private:
    static constexpr std::size_t kPictureCost = 12;
    static constexpr std::size_t kRunCost = 8;
    // A letter of an unbroken run costs one more for each this many letters before it.
    static constexpr std::size_t kUnbrokenStep = 128;
    int direction_ = 0;
    UScriptCode script_ = USCRIPT_INVALID_CODE;
    std::size_t unbroken_ = 0;
};

// The characters (grapheme clusters) of a UTF-8 text, read where it lies: one iterator per
// thread, apart from those of ui/TextBoundaries.h that the text views hold while they lay out.
class CharacterEdges {
  public:
    explicit CharacterEdges(std::string_view text) : size_(text.size()) { characters().setText(text); }
    std::size_t atOrBefore(std::size_t byte) const {
        if (byte == 0 || byte >= size_) return std::min(byte, size_);
        const InPlaceCharacters& it = characters();
        if (!it.usable()) return byte;
        return it.isBoundary(byte) ? byte : it.preceding(byte);
    }
    std::size_t atOrAfter(std::size_t byte) const {
        if (byte == 0 || byte >= size_) return std::min(byte, size_);
        const InPlaceCharacters& it = characters();
        if (!it.usable()) return byte;
        return it.isBoundary(byte) ? byte : it.following(byte);
    }

  private:
    static InPlaceCharacters& characters() {
        thread_local InPlaceCharacters iterator;
        return iterator;
    }
    std::size_t size_;
};

}  // namespace

std::size_t affordableStart(std::string_view text, std::size_t budget) {
    CostCounter counter;
    std::size_t cost = 0;
    for (std::size_t at = 0; at < text.size();) {
        const foundation::Decoded c = foundation::decodeAt(text, at);
        cost += counter.add(c.cp, c.bytes);
        if (cost > budget) return CharacterEdges(text).atOrBefore(at);
        at += c.bytes;
    }
    return text.size();
}

std::size_t affordableEnd(std::string_view text, std::size_t budget) {
    // Each character costs one at least and has four bytes at most: the end that costs the
    // budget lies within its last 4 x budget bytes, and is counted from where they start.
    std::size_t from = text.size() > 4 * budget ? text.size() - 4 * budget : 0;
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    std::vector<std::pair<std::size_t, std::size_t>> costs;  // each code point's start and cost
    CostCounter counter;
    for (std::size_t at = from; at < text.size();) {
        const foundation::Decoded c = foundation::decodeAt(text, at);
        costs.emplace_back(at, counter.add(c.cp, c.bytes));
        at += c.bytes;
    }
    std::size_t cost = 0, start = text.size();
    for (auto it = costs.rbegin(); it != costs.rend(); ++it) {
        cost += it->second;
        if (cost > budget) break;
        start = it->first;
    }
    return CharacterEdges(text).atOrAfter(start);
}

namespace {

// A text that costs more than this to lay out (see kMostShownCost) whose lines that show are
// bounded is laid out from its start only as far as they reach (see layoutText): 4 KB of Latin,
// a few hundred letters that change direction at every one.
constexpr std::size_t kLongText = 4096;
// The characters wider than their box a shown text is laid out again to wrap inside: a text of
// more is cut to kMostShownCost, at a few dozen code points a character.
constexpr std::size_t kMostWideCharacters = 256;
// How far a line laid out without a width is measured, in points: past any screen.
constexpr double kLongestLine = 4096;

// The characters (code points) of a text's start that fill `lines` lines of `width` points (an
// unbounded width: kLongestLine) in `font`, at least: a guess, the narrowest glyphs being a few
// times narrower than the font's size. Characters fill a line, not bytes: a Chinese one takes
// three bytes, an emoji four, a Latin letter one.
std::size_t guessedReach(const Font& font, int lines, double width) {
    const double perLine =
        std::min(width > 0 ? width : kLongestLine, kLongestLine) / std::max(1.0, font.pointSize() * 0.25);
    return static_cast<std::size_t>((perLine + 16) * std::max(1, lines)) + 16;
}

// The bytes of the first `characters` code points of `text`.
std::size_t bytesOfFirst(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (; at < text.size() && characters > 0; --characters) at += foundation::decodeAt(text, at).bytes;
    return at;
}

// Where the last `characters` code points of `text` begin.
std::size_t startOfLast(std::string_view text, std::size_t characters) {
    std::size_t at = text.size();
    for (; at > 0 && characters > 0; --characters) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    }
    return at;
}

// Whether a layout of a text's start already holds every line the whole text shows as it
// shows it: it has lines past those that show (the last line of the start, which may break
// otherwise in the whole text, is not one of them), or its last line that shows is cut with an
// ellipsis (the rest of a paragraph, cut where it passes the width, starts the same), or, laid
// out without a width, that line already reaches past kLongestLine.
bool holdsWhatShows(const LaidOutText& laid, const LayoutSettings& settings) {
    if (laid.totalLines > laid.visibleLines) return true;
    if (laid.layout && pango_layout_is_ellipsized(laid.layout.get())) return true;
    return settings.width < 0 && laid.width > kLongestLine;
}

// A shown text holding a character wider than its box (see wideCharacters) is laid out again
// with a zero-width space between the code points of each such character, after a joiner rather
// than before it: its lines then wrap inside the character, within the box, as the slices of
// one being edited do.
void wrapWideCharacters(const TextStyle& style, Size constraint, const LayoutSettings& settings, LaidOutText& out) {
    if (settings.width < 0 || out.width * PANGO_SCALE <= settings.width) return;
    const auto wide = wideCharacters(out, static_cast<double>(settings.width) / PANGO_SCALE, kMostWideCharacters);
    if (wide.empty()) return;
    const std::string text = pango_layout_get_text(pangoLayout(out));
    std::string spaced;
    std::size_t from = 0;
    for (const auto& [start, end] : wide) {
        spaced.append(text, from, start - from);
        for (std::size_t at = start; at < end;) {
            const std::size_t next = std::min(end, at + foundation::decodeAt(text, at).bytes);
            spaced.append(text, at, next - at);
            if (next < end && text.compare(next, 3, "\u200D") != 0) spaced += "\u200B";
            at = next;
        }
        from = end;
    }
    spaced.append(text, from);
    const bool truncated = out.truncated;
    LaidOutText again;
    layOutWithPango(spaced, nullptr, style, constraint, lineBreakLanguage(spaced), settings, again);
    again.truncated = again.truncated || truncated;
    out = std::move(again);
}

}  // namespace

LaidOutText layoutText(const std::string& rawText, const AttributedString* attributed, const TextStyle& style,
                       Size constraint, bool singleLineMeasure, bool shownOnly) {
    LaidOutText out;
    std::string text = foundation::sanitizeUtf8(attributed ? attributed->string() : rawText);
    const bool startShows =
        style.lineBreakMode != LineBreakMode::TruncateHead && style.lineBreakMode != LineBreakMode::TruncateMiddle;
    // What is only shown costs at most kMostShownCost to lay out, whatever road it came by (a
    // label's text or attributed text, a measure, a drawing): a reply's body of thousands of
    // families, or of letters that change direction at every one, held the main loop for a
    // second. It is cut between two characters and the cut shows as "…".
    std::optional<AttributedString> affordable;
    if (shownOnly) {
        static constexpr std::string_view kEllipsis = "\u2026";
        const std::size_t head = affordableStart(text, startShows ? kMostShownCost : kMostShownCost / 2);
        if (head < text.size()) {
            // Cut at its head or in its middle, a label shows the text's end too.
            const std::size_t tail = startShows ? text.size() : std::max(head, affordableEnd(text, kMostShownCost / 2));
            if (attributed) {
                const std::size_t headUnits = foundation::utf16Length(std::string_view(text).substr(0, head));
                const std::size_t tailUnits = foundation::utf16Length(std::string_view(text).substr(tail));
                const std::size_t length = attributed->length();
                AttributedString cut = attributed->substring({0, headUnits});
                cut.append(std::string(kEllipsis), attributed->attributesAt(headUnits > 0 ? headUnits - 1 : 0));
                if (tailUnits > 0) cut.append(attributed->substring({length - std::min(tailUnits, length), tailUnits}));
                affordable = std::move(cut);
                attributed = &*affordable;
                text = foundation::sanitizeUtf8(attributed->string());
            } else {
                text = text.substr(0, head) + std::string(kEllipsis) + text.substr(tail);
            }
        }
    }
    PangoLanguage* language = lineBreakLanguage(text);
    const LayoutSettings settings = layoutSettings(style, constraint, singleLineMeasure);
    // What a label shows of a long text is its start when its lines are bounded (a line limit,
    // a height) and it is cut at its tail or not at all: that start is laid out, growing until
    // its layout holds what shows, rather than the whole text (a name of 100 KB shaped whole
    // to show one line held the main loop for a second).
    int lines = singleLineMeasure ? 1 : std::max(0, style.numberOfLines);
    if (bounded(constraint.height)) {
        const int fit = static_cast<int>(constraint.height / std::max(1.0, style.font.pointSize() * 0.8)) + 1;
        lines = lines > 0 ? std::min(lines, fit) : fit;
    }
    const bool longText = shownOnly && lines > 0 && affordableStart(text, kLongText) < text.size();
    if (longText && startShows) {
        const double width = settings.width >= 0 ? static_cast<double>(settings.width) / PANGO_SCALE : 0;
        for (std::size_t characters = guessedReach(style.font, lines, width);; characters *= 4) {
            const std::size_t reach = bytesOfFirst(text, characters);
            if (reach >= text.size()) break;
            // Cut between two characters: the line it ends in never shows, and no flag or
            // family is left half in it.
            const std::size_t cut = CharacterEdges(text).atOrBefore(reach);
            std::string start = text.substr(0, cut);
            LaidOutText part;
            PangoLanguage* startLanguage = lineBreakLanguage(start);
            if (attributed) {
                // Its attributes over the start, as over the whole.
                const AttributedString startAttributed =
                    attributed->substring({0, foundation::utf16Length(std::string_view(start))});
                layOutWithPango(start, &startAttributed, style, constraint, startLanguage, settings, part);
            } else if (!shapeOneLine(start, style, constraint, startLanguage, settings, part)) {
                layOutWithPango(start, nullptr, style, constraint, startLanguage, settings, part);
            } else {
                countLayout(part.shaped->text);
            }
            if (holdsWhatShows(part, settings)) {
                part.truncated = part.partial = true;
                return part;
            }
        }
    }
    // Cut in its middle or at its head, what shows of it is its start and its end: a label
    // lays out as much of each as its lines could show, joined, rather than the whole text.
    if (longText && !attributed && !startShows) {
        const double width = settings.width >= 0 ? static_cast<double>(settings.width) / PANGO_SCALE : 0;
        const CharacterEdges edges(text);
        const std::size_t characters = guessedReach(style.font, lines, width);
        const std::size_t head = edges.atOrBefore(bytesOfFirst(text, characters));
        const std::size_t tail = edges.atOrAfter(startOfLast(text, characters));
        if (head < tail) {
            const std::string ends = text.substr(0, head) + text.substr(tail);
            layOutWithPango(ends, nullptr, style, constraint, lineBreakLanguage(ends), settings, out);
            out.truncated = out.partial = true;
            return out;
        }
    }
    if (!attributed && shapeOneLine(text, style, constraint, language, settings, out)) {
        countLayout(text);
    } else {
        layOutWithPango(text, attributed, style, constraint, language, settings, out);
    }
    if (shownOnly && !attributed) wrapWideCharacters(style, constraint, settings, out);
    return out;
}

std::vector<std::pair<std::size_t, std::size_t>> wideCharacters(const LaidOutText& laid, double width,
                                                                std::size_t most) {
    std::vector<std::pair<std::size_t, std::size_t>> found;
    PangoLayout* layout = pangoLayout(laid);
    if (layout == nullptr || most == 0) return found;
    const int limit = static_cast<int>(std::floor(width * PANGO_SCALE));
    const char* text = pango_layout_get_text(layout);
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        auto* line = static_cast<PangoLayoutLine*>(l->data);
        PangoRectangle logical{};
        pango_layout_line_get_extents(line, nullptr, &logical);
        if (logical.width <= limit) continue;
        const char* const end = text + line->start_index + line->length;
        glong offset = g_utf8_pointer_to_offset(text, text + line->start_index);
        const char* start = text + line->start_index;
        int codePoints = 0;
        for (const char* at = start; at < end; at = g_utf8_next_char(at), ++offset) {
            if (at > start && offset < count && attrs[offset].is_cursor_position) {
                start = at;
                codePoints = 0;
            }
            ++codePoints;
            const char* after = g_utf8_next_char(at);
            const bool last = after >= end || (offset + 1 < count && attrs[offset + 1].is_cursor_position);
            if (!last || codePoints < 2) continue;
            int from = 0, to = 0;
            pango_layout_line_index_to_x(line, static_cast<int>(start - text), FALSE, &from);
            pango_layout_line_index_to_x(line, static_cast<int>(std::min(after, end) - text), FALSE, &to);
            if (std::abs(to - from) <= limit) continue;
            found.emplace_back(static_cast<std::size_t>(start - text), static_cast<std::size_t>(after - text));
            if (found.size() >= most) return found;
        }
    }
    return found;
}

LaidOutText layoutParagraphs(const std::string& text, const TextStyle& style, Size constraint) {
    LaidOutText out;
    layOutWithPango(text, nullptr, style, constraint, lineBreakLanguage(text), layoutSettings(style, constraint), out);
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
    if ((!laid.layout && !laid.shaped) || laid.partial) return false;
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

}  // namespace ui::internal
