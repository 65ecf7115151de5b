#include "ui/TextPositions.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/GraphicsContext.h"
#include "ui/TextBoundaries.h"
#include "ui/internal/TextEngine.h"

namespace ui {

namespace {

constexpr std::size_t kBulletBytes = sizeof("\u2022") - 1;

// One bullet for each code point of `text`.
std::string bulletsFor(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) out += "\u2022";
    }
    return out;
}

// The bytes of the first `count` code points of `text`.
std::size_t bytesOfCodePoints(const std::string& text, std::size_t count) {
    std::size_t byte = 0;
    for (; byte < text.size() && count > 0; --count) {
        ++byte;
        while (byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80) ++byte;
    }
    return byte;
}

double points(int pangoUnits) { return static_cast<double>(pangoUnits) / PANGO_SCALE; }

}  // namespace

Color selectionColor(const Color& tint) { return tint.withAlpha(0.25); }

void drawCaret(GraphicsContext& ctx, const Rect& caret, const Rect& within, const Color& tint) {
    // Centred on the place, moved in where that would leave the rect.
    double x = caret.x() - kCaretWidth / 2;
    x = std::min(x, within.maxX() - kCaretWidth);
    x = std::max(x, within.x());
    ctx.fillRect(Rect{x, caret.y(), kCaretWidth, caret.height()}, tint);
}

namespace {

// A block of paragraphs ends at the first line break after it holds this many bytes or
// paragraphs: few enough that Pango lays each out in time proportional to its text.
constexpr std::size_t kBlockBytes = 4096;
constexpr int kBlockParagraphs = 32;

// Pango's layout of a paragraph costs more than its length where the paragraph has few places
// to break its lines: a run with none (a long word, a line of one letter) is shaped again for
// each line it is wrapped on, its cost growing with the square of its length (30,000 "W" took a
// second, 240,000 a minute and a half). A paragraph is laid out in pieces, each costing at most
// what kBlockBytes of words do: a run of `r` bytes between two places to break costs
// r + r * r / kRunCostDivisor (measured: 4,000 bytes without a break cost 66 times as many with).
constexpr double kPieceCost = kBlockBytes / 2;
constexpr double kRunCostDivisor = 62;

double runCost(std::size_t bytes) {
    const double r = static_cast<double>(bytes);
    return r + r * r / kRunCostDivisor;
}

// The most bytes of a run without a break that `cost` pays for.
std::size_t runBytesFor(double cost) {
    const double k = kRunCostDivisor;
    return static_cast<std::size_t>((-k + std::sqrt(k * k + 4 * k * std::max(cost, 0.0))) / 2);
}

// What a text laid out anew in a view lays out at once of one long paragraph: more than a
// screen of lines holds, of any script.
constexpr std::size_t kShownBytes = kBlockBytes;

// A paragraph no longer than this costs no more than a piece, however it breaks.
const std::size_t kShortestCut = runBytesFor(kPieceCost);

// What Pango does for a picture beyond its bytes: an emoji, or what joins or dresses one (a
// joiner, the emoji form, a keycap), is looked up and shaped in the emoji face, at many times
// what a Chinese character of three bytes costs (see kMostShownCost). Counted by its bytes
// alone, a piece of emoji was 2 KB of them, and a key among families or mixed emoji took 10 ms
// to lay its lines out again where one among Chinese takes a few; counted so, a piece of emoji
// holds a handful of lines.
constexpr double kPictureExtra = 8;

// The cost a run's pictures add to its bytes' (see runCost).
double picturesCost(std::string_view run) {
    std::size_t pictures = 0;
    for (std::size_t i = 0; i < run.size(); ++i) {
        const auto lead = static_cast<unsigned char>(run[i]);
        if (lead >= 0xF0) {
            ++pictures;  // outside the first plane: the emoji themselves
        } else if (i + 2 < run.size() && (lead == 0xE2 || lead == 0xEF)) {
            const auto second = static_cast<unsigned char>(run[i + 1]);
            const auto third = static_cast<unsigned char>(run[i + 2]);
            const bool joiner = lead == 0xE2 && second == 0x80 && third == 0x8D;                 // U+200D
            const bool keycap = lead == 0xE2 && second == 0x83 && third == 0xA3;                 // U+20E3
            const bool form = lead == 0xEF && second == 0xB8 && third >= 0x80 && third <= 0x8F;  // U+FE00-FE0F
            if (joiner || keycap || form) ++pictures;
        }
    }
    return static_cast<double>(pictures) * kPictureExtra;
}

// What a piece takes of a run too long for one: a byte of a run costs more the longer the
// layout's part of it (each line shapes the rest again), and a layout costs something of its
// own whatever its length. Measured on a key typed into a 256 KB run and its frame: pieces of
// 140 bytes cost least (326, what the cost allows, took 1.3 times as much; 100 and 200 more).
constexpr std::size_t kRunPieceBytes = 140;

// A character longer than kLongestCharacterBytes (a family of thousands joined, a letter under
// thousands of marks: a paste may bring one) is laid out a slice at a time, cut between its code
// points: Pango shapes a character whole and cannot wrap inside it, so whole it would cost a
// second a key and run off the view's edge. A slice is a line of its own, a few joined emoji
// wide, narrow enough for any view that edits text. What waits of such a character is taken up
// a part of a few dozen slices at a time.
constexpr std::size_t kCharacterSliceBytes = 48;
constexpr std::size_t kLongCharacterPartBytes = 1024;

bool continuationAt(std::string_view text, std::size_t byte) {
    return byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80;
}

// Whether `byte`, a code point's start, may lie inside a character by what is there: only such a
// code point goes on a character (a mark, a joiner, what a joiner joins, a Hangul jamo, what
// follows a prefix). ICU's answer for any other place may read far back (the start of a row of
// flags, to pair them), so the pieces of ordinary text never ask it.
bool mayBeInsideCharacter(std::string_view text, std::size_t byte) {
    if (byte == 0 || byte >= text.size()) return false;
    switch (u_getIntPropertyValue(static_cast<UChar32>(foundation::decodeAt(text, byte).cp),
                                  UCHAR_GRAPHEME_CLUSTER_BREAK)) {
        case U_GCB_EXTEND:
        case U_GCB_ZWJ:
        case U_GCB_SPACING_MARK:
        case U_GCB_L:
        case U_GCB_V:
        case U_GCB_T:
        case U_GCB_LV:
        case U_GCB_LVT: return true;
        default: break;
    }
    std::size_t before = byte - 1;
    while (before > 0 && continuationAt(text, before)) --before;
    const auto previous = u_getIntPropertyValue(static_cast<UChar32>(foundation::decodeAt(text, before).cp),
                                                UCHAR_GRAPHEME_CLUSTER_BREAK);
    return previous == U_GCB_ZWJ || previous == U_GCB_PREPEND;
}

// Whether `byte` lies inside a character, asked of ICU only where it may.
bool insideCharacter(std::string_view text, const ByteBoundaries& breaks, std::size_t byte) {
    return mayBeInsideCharacter(text, byte) && !breaks.isCharacterBoundary(byte);
}

// The start of the code point at or after `byte`.
std::size_t codePointAtOrAfter(std::string_view text, std::size_t byte) {
    while (continuationAt(text, byte)) ++byte;
    return std::min(byte, text.size());
}

struct Span {
    std::size_t from, to;
};

// Whether lines are wrapped at the width of `size`.
bool wraps(Size size) { return size.width > 0 && std::isfinite(size.width); }

// The paragraph separator Pango knows (a line feed, a carriage return, both, or U+2029) that
// begins first in [from, to); {to, to} when there is none.
Span nextSeparator(const std::string& text, std::size_t from, std::size_t to) {
    // Each kind looked for on its own, up to the nearest found so far: a paragraph of
    // thousands of lines is read at the speed of memchr, not a byte at a time.
    const std::string_view within(text.data(), to);
    std::size_t at = std::min(within.find('\n', from), to);
    at = std::min(within.substr(0, at).find('\r', from), at);
    at = std::min(within.substr(0, std::min(to, at + 2)).find("\u2029", from), at);
    if (at >= to) return {to, to};
    if (text[at] == '\n') return {at, at + 1};
    if (text[at] == '\r') return {at, at + 1 < to && text[at + 1] == '\n' ? at + 2 : at + 1};
    return {at, at + 3};
}

// What an edit changed of `was` to make `now`: the bytes of `now` between what both begin with
// and what both end with (the longest such, not overlapping).
Span editedBytes(const std::string& was, const std::string& now) {
    const std::size_t shorter = std::min(was.size(), now.size());
    std::size_t prefix = 0;
    constexpr std::size_t kChunk = 64;
    while (prefix + kChunk <= shorter && std::memcmp(was.data() + prefix, now.data() + prefix, kChunk) == 0)
        prefix += kChunk;
    while (prefix < shorter && was[prefix] == now[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix + kChunk <= shorter - prefix && std::memcmp(was.data() + was.size() - suffix - kChunk,
                                                              now.data() + now.size() - suffix - kChunk, kChunk) == 0)
        suffix += kChunk;
    while (suffix < shorter - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
    return {prefix, now.size() - suffix};
}

// Where the separator that ends at `end` begins.
std::size_t separatorStart(const std::string& text, std::size_t end) {
    if (end >= 3 && text.compare(end - 3, 3, "\u2029") == 0) return end - 3;
    if (end >= 2 && text[end - 1] == '\n' && text[end - 2] == '\r') return end - 2;
    return end > 0 ? end - 1 : 0;
}

// Whether `byte` begins a paragraph of `text` (the text's start, or just after a separator).
bool startsParagraph(const std::string& text, std::size_t byte) {
    return byte == 0 || text[byte - 1] == '\n' || text[byte - 1] == '\r' ||
           (byte >= 3 && text.compare(byte - 3, 3, "\u2029") == 0);
}

// Where the slice of a character longer than any a person writes that begins at `from` ends
// (`from` at its start or at a slice's end): its end, or a code point at every
// kCharacterSliceBytes from its start. Counted from its start, the cuts stay where they were
// after an edit beside it, so the old slices there hold again.
std::optional<std::size_t> longCharacterSliceEnd(std::string_view text, const ByteBoundaries& breaks,
                                                 std::size_t from) {
    const std::size_t start = breaks.characterBoundaryAtOrBefore(from);
    const std::size_t end = breaks.characterBoundaryAtOrAfter(from + 1);
    if (end - start <= kLongestCharacterBytes) return std::nullopt;
    const std::size_t slices = (from - start) / kCharacterSliceBytes + 1;
    return std::min(end, codePointAtOrAfter(text, start + slices * kCharacterSliceBytes));
}

// Where the first piece of the paragraph [from, to) ends, cut to a bounded cost at a place a
// line may break or, in a run too long for one piece, between two characters: a character (a
// grapheme cluster) is cut only where it is longer than any a person writes, in slices. `to`
// when the paragraph is one piece.
std::size_t firstPieceEnd(std::string_view text, const ByteBoundaries& breaks, std::size_t from, std::size_t to) {
    if (insideCharacter(text, breaks, from)) {
        if (const auto slice = longCharacterSliceEnd(text, breaks, from)) return std::min(*slice, to);
    }
    double cost = 0;
    std::size_t lastBreak = from;
    for (std::size_t at = from; at < to;) {
        // A run longer than the piece still pays for is all the same: no break is looked for
        // past it.
        const std::size_t room = runBytesFor(kPieceCost - cost) + 1;
        const std::size_t next = breaks.nextLineBreak(at, std::min(to, at + room));
        const double run = runCost(next - at) + picturesCost(text.substr(at, next - at));
        // The room's end is no break (it may fall inside a character), even where the run up to
        // it costs just what is left.
        if (cost + run > kPieceCost || (next == at + room && next < to)) {
            if (lastBreak > from) {
                // A run no piece holds whole (a character typed into a long run puts a break in
                // it) is cut anyway: this piece takes its share of it, rather than ending short
                // before it and leaving the next pieces to cut it again about the break.
                if (breaks.nextLineBreak(at, std::min(to, at + kShortestCut + 1)) - at <= kShortestCut)
                    return lastBreak;
                const std::size_t cut =
                    breaks.characterBoundaryAtOrBefore(at + std::min(kRunPieceBytes, runBytesFor(kPieceCost - cost)));
                return cut > at ? std::min(cut, to) : lastBreak;
            }
            // A run alone too long: a piece's share of it, on a character.
            std::size_t cut = breaks.characterBoundaryAtOrBefore(at + kRunPieceBytes);
            if (cut <= from) cut = longCharacterSliceEnd(text, breaks, from).value_or(0);
            if (cut <= from) cut = breaks.characterBoundaryAtOrAfter(from + 1);
            return std::min(cut, to);
        }
        cost += run;
        lastBreak = next;
        at = next;
    }
    return to;
}

// The paragraph separator a walk through a text found last, and where it looked from: no
// separator lies between the two.
struct Separators {
    std::size_t lookedFrom = std::string::npos;
    Span found{0, 0};
};

// The first block of [from, to) of `text`, and in `next` where the block after it begins (`to`
// when none does). A block holds whole paragraphs, cut at a paragraph separator that neither
// block keeps, or (with `pieces`: the lines have a width to wrap at) the first piece of a
// paragraph too costly for one layout, with the paragraphs before it. No block is empty: a
// separator at `to`'s side stays in its block, which Pango then ends with an empty line, as it
// does the whole text. A walk through a long text cuts it only as far as it lays it out, and a
// walk through a long paragraph looks for its end once (`seen`).
Span firstBlockOf(const std::string& text, const ByteBoundaries& breaks, std::size_t from, std::size_t to, bool pieces,
                  std::size_t& next, Separators& seen) {
    std::size_t start = from;
    int paragraphs = 0;
    for (std::size_t paragraph = from;;) {
        if (!(seen.lookedFrom <= paragraph && paragraph <= seen.found.from && seen.found.to <= to))
            seen = {paragraph, nextSeparator(text, paragraph, to)};
        const Span separator = seen.found;
        // Within a long character a piece ends at its slice however short what is left is: its
        // last slice laid out with what follows would run off the view, Pango wrapping neither.
        if (pieces && (separator.from - paragraph > kShortestCut || insideCharacter(text, breaks, paragraph))) {
            const std::size_t cut = firstPieceEnd(text, breaks, paragraph, separator.from);
            if (cut < separator.from) {
                next = cut;
                return {start, cut};
            }
        }
        if (separator.from == to) break;
        ++paragraphs;
        if ((separator.from - start >= kBlockBytes || paragraphs >= kBlockParagraphs) && separator.from > start &&
            separator.to < to) {
            next = separator.to;
            return {start, separator.from};
        }
        paragraph = separator.to;
    }
    next = to;
    return {start, to};
}

// The first character of a laid-out piece wider than `width` on its own (see
// internal::wideCharacters): its bytes in the piece.
std::optional<Span> wideCharacterIn(const internal::LaidOutText& laid, double width) {
    const auto wide = internal::wideCharacters(laid, width, 1);
    if (wide.empty()) return std::nullopt;
    return Span{wide.front().first, wide.front().second};
}

// A cut between code points of a character moves past a joiner there: the joiner ends its slice,
// and the next begins with what it joins.
std::size_t pastJoiner(std::string_view text, std::size_t byte, std::size_t limit) {
    if (byte + 3 <= limit && text.compare(byte, 3, "\u200D") == 0) return byte + 3;
    return byte;
}

}  // namespace

TextPositions TextPositions::inRect(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                                    Point origin, Size size, bool bullets, const TextPositions* before,
                                    bool replacing) {
    TextPositions out;
    const bool edited = before != nullptr && before->split_ && before->blocks_ && before->offset_ == 0 &&
                        before->total_ == before->length_ && !before->bullets_;
    if (edited) {
        // The places of a long text after an edit: those the edit took out and put in. What
        // lies before and after the edit is the text before it, whole characters of valid
        // UTF-8: only what the edit put in is read for bytes that are not (a key does not
        // read the whole text).
        const std::string& was = *before->text_;
        Span edit = editedBytes(was, text);
        // On whole code points of both texts: two characters may begin with the same bytes.
        auto continuation = [](std::string_view in, std::size_t byte) {
            return byte < in.size() && (static_cast<unsigned char>(in[byte]) & 0xC0) == 0x80;
        };
        while (edit.from > 0 && (continuation(text, edit.from) || continuation(was, edit.from))) --edit.from;
        while (continuation(text, edit.to)) ++edit.to;
        const std::string put = foundation::sanitizeUtf8(std::string_view(text).substr(edit.from, edit.to - edit.from));
        std::string now;
        now.reserve(text.size() - (edit.to - edit.from) + put.size());
        now.append(text, 0, edit.from);
        now += put;
        now.append(text, edit.to);
        const std::size_t wasTo = was.size() - (text.size() - edit.to);
        out.length_ = before->length_ -
                      foundation::utf16Length(std::string_view(was).substr(edit.from, wasTo - edit.from)) +
                      foundation::utf16Length(put);
        out.text_ = std::make_shared<const std::string>(std::move(now));
    } else {
        out.text_ = std::make_shared<const std::string>(foundation::sanitizeUtf8(text));
        out.length_ = foundation::utf16Length(*out.text_);
    }
    out.total_ = out.length_;
    out.bullets_ = bullets;
    out.origin_ = origin;
    out.lineHeight_ = std::ceil(style.font.lineHeight());
    out.spacing_ = style.lineSpacing;
    // Blocks stack as the paragraphs of one layout only where every line shows and no run
    // of the text is styled on its own.
    const bool unbounded = !(size.height > 0 && std::isfinite(size.height));
    if (!bullets && (attributed == nullptr || out.text_->empty()) && style.numberOfLines == 0 && unbounded &&
        out.text_->size() > kShortestCut) {
        // A text laid out in blocks before an edit stays so (as one block, if it comes to that):
        // a key does not read the whole text to find out.
        bool split = before != nullptr && before->split_;
        if (!split) {
            const ByteBoundaries breaks(*out.text_);
            std::size_t next = 0;
            Separators seen;
            split =
                firstBlockOf(*out.text_, breaks, 0, out.text_->size(), wraps(size), next, seen).to < out.text_->size();
        }
        if (split) {
            out.layOutBlocks(style, size, before, replacing);
            return out;
        }
    }
    const std::string shown = bullets ? bulletsFor(*out.text_) : *out.text_;
    auto laid = std::make_shared<internal::LaidOutText>(
        internal::layoutText(shown, bullets || out.text_->empty() ? nullptr : attributed, style, size));
    // A character wider than the view, however short the text: in blocks, it is cut into slices
    // that wrap within the view.
    if (!bullets && attributed == nullptr && style.numberOfLines == 0 && unbounded && wraps(size) &&
        laid->width > size.width && wideCharacterIn(*laid, size.width)) {
        out.layOutBlocks(style, size, before, replacing);
        return out;
    }
    Block block;
    block.bytes = block.laidBytes = out.text_->size();
    block.length = out.length_;
    if (PangoLayout* layout = internal::pangoLayout(*laid)) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        block.top = points(y0);
        block.lines = std::max(1, laid->totalLines);
    } else {
        block.lines = 1;
        if (size.width > 0 && std::isfinite(size.width)) {
            // No layout for no text: the caret stands where the alignment puts a line.
            if (style.alignment == TextAlignment::Center) out.emptyX_ = size.width / 2;
            if (style.alignment == TextAlignment::Right) out.emptyX_ = size.width;
        }
    }
    out.width_ = block.width = laid->width;
    out.height_ = block.height = laid->height;
    block.laid = std::move(laid);
    out.blocks_ = std::make_shared<Blocks>();
    out.blocks_->list.push_back(std::move(block));
    return out;
}

// A walk through [from, to) of the text, a paragraph or a run of them, laying out its pieces
// anew, and the old blocks it may meet there: where a line starts at the start of one, the
// same text wraps the same from there on, so it and the old blocks after it hold as they are.
struct TextPositions::Walk {
    std::size_t from = 0, to = 0;
    const std::string* was = nullptr;         // the text the old blocks' bytes count in
    const std::vector<Block>* old = nullptr;  // null: nothing to meet
    // The old blocks again, when nothing else holds them: those kept are moved, not copied (a
    // copy of each of the thousands of blocks of a long text was much of what a key cost).
    std::vector<Block>* spare = nullptr;
    std::ptrdiff_t moved = 0;                // an old block's byte + moved is its place now
    std::size_t firstAfter = 0, tailAt = 0;  // the old blocks it may meet
    // It stops at a line start past this byte while old pieces remain to be met: they wait.
    std::size_t stopAfter = std::string::npos;
    // [from, to) is the end of one paragraph: no separator to look for.
    bool withinParagraph = false;
    // What shows at once of a text laid out anew (a paste into an empty view, a text set) or of
    // a long text an edit put in (a paste into a full one): past waitAfter, where the text up to
    // restTo is one paragraph, the rest up to the next old piece waits in parts counted as the
    // lines laid out were. So a paste lays out what shows of it, whatever the view held before.
    std::size_t waitAfter = std::string::npos, restTo = std::string::npos;
    // Where it came to: its end, the first old block at or after it, whether it met that one.
    std::size_t at = 0, candidate = 0;
    bool met = false;
    std::size_t shifted(std::size_t byte) const {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(byte) + moved);
    }
};

void TextPositions::layOutBlocks(const TextStyle& style, Size size, const TextPositions* before, bool replacing) {
    split_ = true;
    const std::string& text = *text_;
    blocks_ = std::make_shared<Blocks>();
    blocks_->style = style;
    blocks_->size = size;
    std::vector<Block> blocks;
    // Laid out anew: [from, to). Of the blocks before the edit, those ahead of it stay; those
    // after it, [firstAfter, tailAt) pieces of the paragraph it ends in and from tailAt on
    // paragraphs it left alone, hold again where the new lines meet them.
    Walk walking;
    walking.to = text.size();
    if (before && before->split_ && before->blocks_) {
        const std::string& previous = *before->text_;
        const Span edit = editedBytes(previous, text);
        const std::size_t prefix = edit.from;
        const std::size_t suffix = text.size() - edit.to;
        const std::size_t suffixFrom = previous.size() - suffix;
        // What still waited to be laid out before the edit, up to where it begins: the blocks
        // ahead of it stay as they are. Those it covers are laid out anew, and the waiting
        // pieces after it may be met as any old piece.
        // Farther on in what waits, the blocks ahead of it wait on, and so do those laid out
        // anew after them (as a waiting piece, they hold where a line begins at their start).
        if (const Block* first = before->firstWaiting(); first && first->byte <= prefix) {
            const std::vector<Block>& list = before->blocks_->list;
            auto holder = std::upper_bound(list.begin(), list.end(), prefix,
                                           [](std::size_t byte, const Block& block) { return byte < block.byte; });
            if (holder - list.begin() <= (first - list.data()) + 2) before->layOutToByte(prefix);
        }
        const std::vector<Block>& blocksBefore = before->blocks_->list;
        // A block before the edit, with the break after it.
        std::size_t head = 0;
        while (head + 1 < blocksBefore.size() && blocksBefore[head + 1].byte <= prefix) ++head;
        // An edit at the very start of a block may change the end of the one before: a mark
        // typed there joins the character before it, a line feed a carriage return.
        while (head > 0 && blocksBefore[head].byte == prefix &&
               (blocksBefore[head].joined || previous[blocksBefore[head].byte - 1] == '\r'))
            --head;
        // An edit on the first line of a piece may let the start of that line go up onto the
        // line before, the last of the piece before.
        if (head > 0 && blocksBefore[head].joined && blocksBefore[head].laid) {
            PangoLayout* layout = internal::pangoLayout(*blocksBefore[head].laid);
            PangoLayoutLine* second = layout ? pango_layout_get_line_readonly(layout, 1) : nullptr;
            if (second == nullptr || prefix < blocksBefore[head].byte + static_cast<std::size_t>(second->start_index))
                --head;
        }
        // Blocks after it, with the break before them; a piece of a paragraph that starts past
        // the edit. The walk meets such a piece only where a new line starts at its start, on a
        // character of the new text: nothing asks here whether one still begins there (in a
        // row of flags that would read back to the row's start for each piece).
        walking.moved = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(previous.size());
        auto staysAfter = [&](std::size_t i) {
            const Block& block = blocksBefore[i];
            if (block.byte == 0) return false;
            if (!block.joined) return blocksBefore[i - 1].byte + blocksBefore[i - 1].bytes >= suffixFrom;
            return block.byte > suffixFrom;
        };
        std::size_t after = 0, tail = 0, start = 0, end = 0;
        // An edit that took away all the blocks from `head` on held (the last line emptied with
        // Backspace, a paste at the end taken back) leaves them nothing to lay out: the block
        // before it now ends the text, or meets what follows, and is laid out again, not the
        // whole text.
        for (;; --head) {
            after = blocksBefore.size();
            while (after > head + 1 && staysAfter(after - 1)) --after;
            tail = after;
            while (tail < blocksBefore.size() && blocksBefore[tail].joined) ++tail;
            start = head > 0 ? blocksBefore[head].byte : 0;
            end = tail < blocksBefore.size() ? separatorStart(text, walking.shifted(blocksBefore[tail].byte))
                                             : text.size();
            if (start < end || head == 0) break;
        }
        if (start < end) {
            // Blocks the positions being replaced alone hold (no copy of them shares them) are
            // taken over.
            if (replacing && before->blocks_.use_count() == 1) {
                walking.spare = &before->blocks_->list;
                blocks.assign(std::make_move_iterator(walking.spare->begin()),
                              std::make_move_iterator(walking.spare->begin() + static_cast<std::ptrdiff_t>(head)));
            } else {
                blocks.assign(blocksBefore.begin(), blocksBefore.begin() + static_cast<std::ptrdiff_t>(head));
            }
            walking.from = start;
            walking.to = end;
            walking.was = &previous;
            walking.old = &blocksBefore;
            walking.firstAfter = after;
            walking.tailAt = tail;
            // A key costs the lines about it: past the edit, the rest of its paragraph waits.
            walking.stopAfter = text.size() - suffix;
            // A paste costs what shows of it: past that, the rest of what it put in waits too.
            walking.waitAfter = prefix + kShownBytes;
            walking.restTo = walking.stopAfter;
        } else {
            walking.moved = 0;
        }
    }
    // A text laid out anew in a view: what shows first, the rest a piece a turn.
    if (before != nullptr && walking.old == nullptr && walking.from == 0) {
        walking.waitAfter = kShownBytes;
        walking.restTo = text.size();
    }
    // Made after what waited before the edit was laid out: one object at a time on a thread.
    const ByteBoundaries breaks(text);
    // The blocks ahead of the edit keep their places, lines and tops.
    const std::size_t kept = blocks.size();
    walk(walking, breaks, style, size, blocks);
    // Laid out after a waiting block of their paragraph: they wait too.
    bool afterWaiting = false;
    for (std::size_t i = kept; i-- > 0;) {
        if (blocks[i].waiting) afterWaiting = true;
        if (afterWaiting || !blocks[i].joined) break;
    }
    for (std::size_t i = kept; afterWaiting && i < blocks.size() && (i == kept || blocks[i].joined); ++i)
        blocks[i].waiting = true;
    stack(blocks, kept);
    blocks_->list = std::move(blocks);
}

void TextPositions::walk(Walk& w, const ByteBoundaries& breaks, const TextStyle& style, Size size,
                         std::vector<Block>& blocks) const {
    const std::string& text = *text_;
    const bool wrapping = wraps(size);
    const std::vector<Block>* old = w.old;
    auto layOut = [&](Span span) {
        return std::make_shared<internal::LaidOutText>(
            internal::layoutParagraphs(text.substr(span.from, span.to - span.from), style, size));
    };
    // The old piece after the edit whose text the new text at `at` holds, the text its layout
    // holds past it included, and which the next piece went on from: from a place where a line
    // of the whole paragraph begins, the same text wraps the same, so it holds there as it is.
    std::size_t candidate = w.firstAfter;
    auto sameText = [&](std::size_t at) -> const Block* {
        for (std::size_t i = std::max(candidate, w.firstAfter + 1) - 1; i < w.tailAt && i <= candidate; ++i) {
            const Block& block = (*old)[i];
            const bool goesOn = block.laid && block.laidBytes > block.bytes && i + 1 < old->size() &&
                                (*old)[i + 1].joined && (*old)[i + 1].byte == block.byte + block.bytes;
            if (goesOn && at + block.laidBytes <= w.to &&
                text.compare(at, block.laidBytes, *w.was, block.byte, block.laidBytes) == 0)
                return &block;
        }
        return nullptr;
    };
    // Whether an old piece after the edit begins at `at` (the new text's place); `candidate`
    // moves on to the first that begins there or later.
    auto oldStartsAt = [&](std::size_t at) {
        if (old == nullptr) return false;
        while (candidate < w.tailAt && w.shifted((*old)[candidate].byte) < at) ++candidate;
        return candidate < w.tailAt && w.shifted((*old)[candidate].byte) == at;
    };
    // Lines are wrapped greedily: from a place where a line of the whole paragraph begins, a
    // piece's lines are the whole's, all but its last, which its end cut short. So a piece the
    // next one goes on from keeps all its lines but the last, where the next begins: the pieces
    // meet where the whole paragraph wraps, and each line it keeps is whole, wrapped with the
    // text after it there (a word cut by the width ends in its hyphen). After an edit, where a
    // new line begins where an old piece after the edit did, the old lines hold from there on.
    Separators seen;
    if (w.withinParagraph) seen = {w.from, {w.to, w.to}};
    bool met = false, restWaits = false;
    std::size_t at = w.from;
    while (at < w.to && !met) {
        if (oldStartsAt(at)) {
            met = true;
            break;
        }
        // Inside a character laid out in slices, a few dozen of them: one is cheap, and a walk
        // a slice long would take a turn of the run loop for each.
        if (at > w.stopAfter && old && candidate < w.tailAt &&
            (at > w.stopAfter + kLongCharacterPartBytes || !insideCharacter(text, breaks, at)))
            break;
        if (at > w.waitAfter && at < w.restTo && !startsParagraph(text, at) &&
            nextSeparator(text, at, w.restTo).from == w.restTo) {
            restWaits = true;
            break;
        }
        if (old) {
            if (const Block* same = sameText(at)) {
                Block block = *same;
                block.byte = at;
                block.joined = !startsParagraph(text, at);
                block.waiting = false;
                at += block.bytes;
                blocks.push_back(std::move(block));
                continue;
            }
        }
        std::size_t next = 0;
        Span span = firstBlockOf(text, breaks, at, w.to, wrapping, next, seen);
        auto laid = layOut(span);
        // A slice of a long character wider than the view (its code points drawn apart, a box
        // each where the font has no picture for them) keeps as many of them as the width holds.
        auto tooWide = [&] {
            if (!wrapping || laid->width <= size.width) return false;
            if (insideCharacter(text, breaks, span.to)) return true;
            return insideCharacter(text, breaks, span.from) && span.to == breaks.characterBoundaryAtOrAfter(span.from);
        };
        for (int tries = 0; tries < 4 && tooWide(); ++tries) {
            const double share = 0.9 * size.width / laid->width;
            std::size_t cut = codePointAtOrAfter(
                text, span.from + static_cast<std::size_t>(share * static_cast<double>(span.to - span.from)));
            // Within the long character: what comes before it on the line is cut between characters.
            if (!insideCharacter(text, breaks, span.from))
                cut = std::max(cut, breaks.characterBoundaryAtOrBefore(span.to));
            if (cut <= span.from) cut = codePointAtOrAfter(text, span.from + 1);
            if (cut >= span.to) break;
            span.to = next = cut;
            laid = layOut(span);
        }
        // A character wider than the view, however short: the piece ends before it (its line
        // ends there), or is as much of it as the width holds, cut between code points as a long
        // character's slices are. Only a piece that runs off the view is searched for one.
        bool beforeWide = false;
        if (wrapping && laid->width > size.width) {
            if (const auto wide = wideCharacterIn(*laid, size.width)) {
                const std::size_t start = breaks.characterBoundaryAtOrBefore(span.from + wide->from);
                if (start > span.from) {
                    span.to = next = start;
                    beforeWide = true;
                    laid = layOut(span);
                } else {
                    const std::size_t end = span.from + wide->to;
                    // One longer than any a person writes keeps to its slices.
                    if (const auto slice = longCharacterSliceEnd(text, breaks, span.from); slice && *slice < span.to) {
                        span.to = next = *slice;
                        laid = layOut(span);
                    }
                    double shownWidth = laid->width;
                    for (int tries = 0; tries < 4 && shownWidth > size.width; ++tries) {
                        const double share = 0.9 * size.width / shownWidth;
                        const std::size_t within = std::min(span.to, end) - span.from;
                        std::size_t cut = codePointAtOrAfter(
                            text, span.from + static_cast<std::size_t>(share * static_cast<double>(within)));
                        cut = pastJoiner(text, cut, end);
                        if (cut <= span.from) cut = pastJoiner(text, codePointAtOrAfter(text, span.from + 1), end);
                        if (cut >= std::min(span.to, end)) break;
                        span.to = next = cut;
                        laid = layOut(span);
                        shownWidth = laid->width;
                    }
                }
            }
        }
        // A slice of a long character ends a line: Pango could not wrap the rest of the
        // character onto it, nor lay out the character whole at a bounded cost.
        auto goesOn = [&] {
            return wrapping && !beforeWide && next == span.to && next < w.to && !startsParagraph(text, next) &&
                   !insideCharacter(text, breaks, next) && !insideCharacter(text, breaks, span.from);
        };
        std::size_t lastStart = span.from;
        int lineCount = 1;
        while (goesOn()) {
            PangoLayout* layout = internal::pangoLayout(*laid);
            lineCount = layout ? pango_layout_get_line_count(layout) : 1;
            PangoLayoutLine* last = layout ? pango_layout_get_line_readonly(layout, lineCount - 1) : nullptr;
            lastStart = last ? span.from + static_cast<std::size_t>(last->start_index) : span.from;
            if (lastStart > span.from) break;
            // Not a whole line (a character of thousands of marks): it goes with the next piece.
            span.to = firstBlockOf(text, breaks, next, w.to, wrapping, next, seen).to;
            laid = layOut(span);
        }
        Block block;
        block.byte = span.from;
        block.bytes = span.to - span.from;
        block.laidBytes = block.bytes;
        block.joined = !startsParagraph(text, span.from);
        at = next;
        // Its paragraph's first line is its last: the block ends before the separator.
        const std::size_t end = startsParagraph(text, lastStart) ? separatorStart(text, lastStart) : lastStart;
        if (goesOn() && end > span.from) {
            int kept = lineCount - 1;
            std::size_t keptEnd = end;
            at = lastStart;
            if (old) {
                PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(*laid));
                for (int line = 1; line < lineCount - 1 && pango_layout_iter_next_line(iter); ++line) {
                    const std::size_t start = span.from + static_cast<std::size_t>(pango_layout_iter_get_index(iter));
                    if (oldStartsAt(start)) {
                        kept = line;
                        keptEnd = at = start;
                        met = true;
                        break;
                    }
                }
                pango_layout_iter_free(iter);
            }
            internal::countVisibleLines(*laid, kept, 0);
            block.bytes = keptEnd - span.from;
        }
        block.length = foundation::utf16Length(std::string_view(text).substr(block.byte, block.bytes));
        PangoLayoutIter* iter = pango_layout_get_iter(laid->layout.get());
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        block.top = points(y0);
        block.lines = std::max(1, laid->visibleLines);
        block.width = laid->width;
        block.height = laid->height;
        block.laid = std::move(laid);
        blocks.push_back(std::move(block));
    }
    w.at = at;
    w.candidate = candidate;
    w.met = met;
    // The parts end where an old piece begins (an edit's end may fall inside a character).
    if (restWaits)
        waitInParts(w, breaks, old && candidate < w.tailAt ? w.shifted((*old)[candidate].byte) : w.to, blocks);
    if (old == nullptr) return;
    const std::vector<Block>& before = *old;
    std::size_t rest = w.tailAt;
    if (met) {
        // A waiting piece met at its start holds again, and so do the waiting pieces after it
        // in its paragraph; the part before waiting pieces still waits where it begins.
        rest = candidate;
        bool holds = before[candidate].waiting && before[candidate].laid;
        for (std::size_t i = candidate; i < before.size() && holds && before[i].waiting; ++i) {
            if (i > candidate && !before[i].joined) break;
            if (!before[i].laid || before[i].cut) break;
            Block block = w.spare ? std::move((*w.spare)[i]) : before[i];
            block.byte = w.shifted(block.byte);
            block.waiting = false;
            blocks.push_back(std::move(block));
            rest = i + 1;
        }
    } else if (restWaits) {
        // What the edit put in waits in parts, and the old pieces after it wait too.
        for (std::size_t i = candidate; i < w.tailAt; ++i) {
            Block block = w.spare ? std::move((*w.spare)[i]) : before[i];
            block.byte = w.shifted(block.byte);
            block.waiting = true;
            blocks.push_back(std::move(block));
        }
    } else if (at < w.to) {
        // Stopped: the text up to the next old piece waits as one block, counted as the lines
        // it took before the edit, and the old pieces after it wait too.
        const Block& next = before[candidate];
        Block part;
        part.byte = at;
        part.bytes = w.shifted(next.byte) - at;
        part.joined = !startsParagraph(text, at);
        part.waiting = true;
        part.length = foundation::utf16Length(std::string_view(text).substr(part.byte, part.bytes));
        // The old block that held the same text, and its lines from there on.
        const std::size_t was = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) - w.moved);
        auto holder = std::upper_bound(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(candidate), was,
                                       [](std::size_t byte, const Block& block) { return byte < block.byte; });
        const Block& on = holder == before.begin() ? before.front() : *(holder - 1);
        int lines = on.lines;
        PangoLayout* layout = on.laid ? internal::pangoLayout(*on.laid) : nullptr;
        if (layout && was >= on.byte && was - on.byte <= on.laidBytes) {
            int line = 0, x = 0;
            pango_layout_index_to_line_x(layout, static_cast<int>(was - on.byte), FALSE, &line, &x);
            lines = on.lines - line;
        } else if (on.bytes > 0 && was >= on.byte) {
            const double share = static_cast<double>(on.byte + on.bytes - std::min(was, on.byte + on.bytes)) /
                                 static_cast<double>(on.bytes);
            lines = static_cast<int>(std::lround(on.lines * share));
        }
        part.lines = std::max(1, lines);
        part.height = on.lines > 0 ? on.height * part.lines / on.lines : part.lines * lineHeight_;
        part.width = on.width;
        blocks.push_back(std::move(part));
        for (std::size_t i = candidate; i < w.tailAt; ++i) {
            Block block = w.spare ? std::move((*w.spare)[i]) : before[i];
            block.byte = w.shifted(block.byte);
            block.waiting = true;
            blocks.push_back(std::move(block));
        }
    }
    for (std::size_t i = rest; i < before.size(); ++i) {
        Block block = w.spare ? std::move((*w.spare)[i]) : before[i];
        block.byte = w.shifted(block.byte);
        blocks.push_back(std::move(block));
    }
}

void TextPositions::waitInParts(const Walk& w, const ByteBoundaries& breaks, std::size_t to,
                                std::vector<Block>& blocks) const {
    const std::string& text = *text_;
    // The pieces laid out tell how many lines a byte takes, and how much text a piece costs.
    std::size_t bytes = 0;
    int lines = 0;
    double height = 0, width = 0;
    std::size_t pieces = 0;
    for (auto it = blocks.rbegin(); it != blocks.rend() && it->byte >= w.from; ++it) {
        bytes += it->bytes;
        lines += it->lines;
        height += it->height;
        width = std::max(width, it->width);
        ++pieces;
    }
    const double linesAByte = bytes > 0 ? static_cast<double>(lines) / static_cast<double>(bytes) : 0;
    const double lineStep = lines > 0 ? height / lines : lineHeight_;
    const std::size_t partBytes = std::max<std::size_t>(pieces > 0 ? bytes / pieces : kBlockBytes, 64);
    for (std::size_t at = w.at; at < to;) {
        // At a place to break a line, which is read near where it lies (a character's bounds in a
        // row of flags are read from the row's start), else at a character.
        std::size_t end = to;
        if (to - at > partBytes + partBytes / 2) {
            const std::size_t limit = std::min(to, at + 4 * partBytes);
            end = breaks.nextLineBreak(at + partBytes, limit);
            if (end >= limit && limit < to) end = breaks.characterBoundaryAtOrAfter(at + partBytes);
            // Inside a character longer than any a person writes: a part of a few dozen of its
            // slices, each cheap to lay out, so that a turn taking up a part does more than one.
            if (end > limit) end = codePointAtOrAfter(text, at + std::max(partBytes, kLongCharacterPartBytes));
        }
        Block part;
        part.byte = at;
        part.bytes = std::min(end, to) - at;
        part.joined = true;
        part.waiting = true;
        part.length = foundation::utf16Length(std::string_view(text).substr(part.byte, part.bytes));
        part.lines = std::max(1, static_cast<int>(std::lround(linesAByte * static_cast<double>(part.bytes))));
        part.height = part.lines * lineStep;
        part.width = width;
        blocks.push_back(std::move(part));
        at = std::min(end, to);
    }
}

void TextPositions::stack(std::vector<Block>& blocks, std::size_t from) const {
    const std::string& text = *text_;
    for (std::size_t i = from; i < blocks.size(); ++i) {
        Block& block = blocks[i];
        if (i == 0) {
            block.index = 0;
            block.firstLine = 0;
            block.y = 0;
            continue;
        }
        const Block& last = blocks[i - 1];
        const std::size_t end = last.byte + last.bytes;
        // The break's units between them.
        block.index =
            last.index + last.length + foundation::utf16Length(std::string_view(text).substr(end, block.byte - end));
        block.firstLine = last.firstLine + last.lines;
        block.y = last.y + last.height + spacing_;
    }
}

const TextPositions::Block* TextPositions::firstWaiting() const {
    if (!split_ || !blocks_) return nullptr;
    for (const Block& block : blocks_->list)
        if (block.waiting) return &block;
    return nullptr;
}

bool TextPositions::takeUpWaiting(std::size_t byte) const {
    const Block* first = firstWaiting();
    if (first == nullptr) return false;
    std::vector<Block>& list = blocks_->list;
    const std::size_t from = static_cast<std::size_t>(first - list.data());
    // The waiting pieces of its paragraph, which the walk may meet.
    std::size_t end = from + 1;
    while (end < list.size() && list[end].joined) ++end;
    Walk walking;
    walking.from = list[from].byte;
    walking.to = list[end - 1].byte + list[end - 1].bytes;
    walking.was = text_.get();
    walking.old = &list;
    walking.firstAfter = from + 1;
    walking.tailAt = end;
    walking.stopAfter = byte;
    walking.withinParagraph = true;
    // Its own blocks: those kept are moved.
    walking.spare = &list;
    std::vector<Block> blocks;
    blocks.reserve(list.size());
    blocks.assign(std::make_move_iterator(list.begin()),
                  std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(from)));
    {
        const ByteBoundaries breaks(*text_);
        walk(walking, breaks, blocks_->style, blocks_->size, blocks);
    }
    stack(blocks, from);
    list = std::move(blocks);
    return true;
}

void TextPositions::layOutToByte(std::size_t byte) const {
    for (const Block* first = firstWaiting(); first && first->byte <= byte; first = firstWaiting()) takeUpWaiting(byte);
}

void TextPositions::layOutToIndex(std::size_t index) const {
    if (!firstWaiting()) return;
    const std::size_t at = std::max(index, offset_) - offset_;
    auto blockAt = [&] { return static_cast<std::size_t>(&blockOfIndex(index) - blocks_->list.data()); };
    auto byteAt = [&](std::size_t i) {
        const Block& block = blocks_->list[i];
        return block.byte + byteOf(block, index);
    };
    for (int tries = 0; tries < 4; ++tries) {
        std::size_t i = blockAt();
        if (ready(i, byteAt(i))) continue;
        // A caret at a block's start may stand at the end of the line before (a wrapped line's).
        const Block& block = blocks_->list[i];
        if (i > 0 && block.index == at && ready(i - 1, blocks_->list[i - 1].byte + blocks_->list[i - 1].bytes))
            continue;
        break;
    }
}

void TextPositions::layOutToLine(int line) const {
    for (int tries = 0; tries < 4 && firstWaiting(); ++tries) {
        const Block& block = blockOfLine(line);
        if (!ready(static_cast<std::size_t>(&block - blocks_->list.data()), block.byte)) break;
    }
}

void TextPositions::layOutToY(double y) const {
    for (int tries = 0; tries < 4 && firstWaiting(); ++tries) {
        const Block& block = blockAtY(y + origin_.y);
        if (!ready(static_cast<std::size_t>(&block - blocks_->list.data()), block.byte + block.bytes)) break;
    }
}

bool TextPositions::ready(std::size_t i, std::size_t byte) const {
    const std::vector<Block>& list = blocks_->list;
    if (i >= list.size() || !list[i].waiting) return false;
    const Block* first = firstWaiting();
    const std::size_t firstAt = static_cast<std::size_t>(first - list.data());
    if (i <= firstAt + 1) return takeUpWaiting(byte);
    if (list[i].laid) return false;
    layOutAlone(i);
    return true;
}

void TextPositions::layOutAlone(std::size_t i) const {
    std::vector<Block>& list = blocks_->list;
    Walk walking;
    walking.from = list[i].byte;
    walking.to = list[i].byte + list[i].bytes;
    walking.withinParagraph = true;
    std::vector<Block> laid;
    {
        const ByteBoundaries breaks(*text_);
        walk(walking, breaks, blocks_->style, blocks_->size, laid);
    }
    if (laid.empty()) return;
    for (Block& block : laid) block.waiting = true;
    laid.back().cut = i + 1 < list.size() && list[i + 1].joined;
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(i), std::make_move_iterator(laid.begin()),
                std::make_move_iterator(laid.end()));
    stack(list, i);
}

bool TextPositions::pending() const { return firstWaiting() != nullptr; }

bool TextPositions::layOutMore() const {
    if (const Block* first = firstWaiting()) takeUpWaiting(first->byte);
    return pending();
}

TextPositions TextPositions::oneLine(const std::string& text, const AttributedString* attributed,
                                     const TextStyle& style, Point origin, bool bullets) {
    return inRect(text, attributed, style, origin, Size{0, 0}, bullets);
}

TextPositions TextPositions::onePart(const std::string& text, std::size_t from, std::size_t to,
                                     const AttributedString* attributed, const TextStyle& style, Point origin,
                                     bool bullets) {
    const std::string clean = foundation::sanitizeUtf8(text);
    const std::size_t total = foundation::utf16Length(clean);
    // The part's ends on whole code points (off the middle of a surrogate pair).
    const std::size_t toByte = foundation::utf16ToByteOffset(clean, std::min(to, total));
    const std::size_t fromByte = foundation::utf16ToByteOffset(clean, std::min(from, to));
    from = foundation::utf16Length(std::string_view(clean).substr(0, fromByte));
    to = from + foundation::utf16Length(std::string_view(clean).substr(fromByte, toByte - fromByte));
    std::optional<AttributedString> part;
    if (attributed && attributed->string() == clean) part = attributed->substring(Range(from, to - from));
    TextPositions out =
        oneLine(clean.substr(fromByte, toByte - fromByte), part ? &*part : nullptr, style, origin, bullets);
    out.offset_ = from;
    out.total_ = total;
    const ByteBoundaries breaks(clean);
    auto cutAt = [&](std::size_t byte) -> std::optional<Range> {
        if (!insideCharacter(clean, breaks, byte)) return std::nullopt;
        const std::size_t start = breaks.characterBoundaryAtOrBefore(byte);
        const std::size_t end = breaks.characterBoundaryAtOrAfter(byte);
        const std::size_t at = foundation::utf16Length(std::string_view(clean).substr(0, start));
        return Range(at, foundation::utf16Length(std::string_view(clean).substr(start, end - start)));
    };
    out.cutAtStart_ = cutAt(fromByte);
    out.cutAtEnd_ = cutAt(toByte);
    return out;
}

const TextPositions::Block& TextPositions::blockOfIndex(std::size_t index) const {
    const std::vector<Block>& blocks = blocks_->list;
    const std::size_t at = std::max(index, offset_) - offset_;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), at,
                                  [](std::size_t i, const Block& block) { return i < block.index; });
    return after == blocks.begin() ? blocks.front() : *(after - 1);
}

const TextPositions::Block& TextPositions::blockOfLine(int line) const {
    const std::vector<Block>& blocks = blocks_->list;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), line,
                                  [](int l, const Block& block) { return l < block.firstLine; });
    return after == blocks.begin() ? blocks.front() : *(after - 1);
}

const TextPositions::Block& TextPositions::blockAtY(double y) const {
    // Above the first block: the first; in the spacing under a block, or below the last: that
    // block.
    const std::vector<Block>& blocks = blocks_->list;
    const double from = y - origin_.y;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), from,
                                  [](double at, const Block& block) { return at < block.y; });
    return after == blocks.begin() ? blocks.front() : *(after - 1);
}

std::size_t TextPositions::byteOf(const Block& block, std::size_t index) const {
    index = std::min(std::max(index, offset_ + block.index) - offset_ - block.index, block.length);
    const std::string_view text = std::string_view(*text_).substr(block.byte, block.bytes);
    if (!bullets_) return foundation::utf16ToByteOffset(text, index);
    const std::size_t byte = foundation::utf16ToByteOffset(text, index);
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < byte; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++codePoints;
    }
    return codePoints * kBulletBytes;
}

std::size_t TextPositions::indexOfByte(const Block& block, std::size_t byte) const {
    const std::string_view text = std::string_view(*text_).substr(block.byte, block.bytes);
    const std::size_t textByte =
        bullets_ ? bytesOfCodePoints(*text_, byte / kBulletBytes) : std::min(byte, text.size());
    return offset_ + block.index + foundation::utf16Length(text.substr(0, textByte));
}

void TextPositions::toLayout(const Block& block, Point point, int& x, int& y) const {
    const int shift = block.laid ? block.laid->lineShift : 0;
    x = static_cast<int>(std::lround((point.x - origin_.x) * PANGO_SCALE)) - shift;
    y = static_cast<int>(std::lround((point.y - origin_.y - block.y + block.top) * PANGO_SCALE));
}

std::size_t TextPositions::hit(const Block& block, Point point, int& trailing) const {
    trailing = 0;
    PangoLayout* layout = block.laid ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr || length_ == 0) return 0;
    int x = 0, y = 0;
    toLayout(block, point, x, y);
    // Below its last line, not on the line its layout holds after it (the next block's first).
    if (split_) y = std::min(y, static_cast<int>(std::lround((block.top + block.laid->height) * PANGO_SCALE)) - 1);
    int index = 0;
    pango_layout_xy_to_index(layout, x, y, &index, &trailing);
    return static_cast<std::size_t>(std::max(index, 0));
}

std::size_t TextPositions::caretIndexAt(Point point, bool* upstream) const {
    layOutToY(point.y - origin_.y);
    return caretIndexIn(blockAtY(point.y), point, upstream);
}

std::size_t TextPositions::caretIndexIn(const Block& block, Point point, bool* upstream) const {
    if (upstream) *upstream = false;
    int trailing = 0;
    std::size_t byte = hit(block, point, trailing);
    if (trailing > 0) {
        PangoLayout* layout = internal::pangoLayout(*block.laid);
        const char* shown = pango_layout_get_text(layout);
        const std::size_t size = std::strlen(shown);
        int lineNumber = 0, x = 0;
        pango_layout_index_to_line_x(layout, static_cast<int>(byte), FALSE, &lineNumber, &x);
        for (; trailing > 0 && byte < size; --trailing) {
            ++byte;
            while (byte < size && (static_cast<unsigned char>(shown[byte]) & 0xC0) == 0x80) ++byte;
        }
        // Past the last character of a wrapped line: its end, not the next line's start.
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumber);
        if (upstream && line && static_cast<std::size_t>(line->start_index + line->length) == byte)
            *upstream = wrapsAt(indexOfByte(block, byte));
    } else {
        byte = pastWrappedEnd(block, point, byte, upstream);
    }
    return wholeCharacterIndex(block, byte, upstream);
}

std::size_t TextPositions::wholeCharacterIndex(const Block& block, std::size_t byte, bool* upstream) const {
    if (!split_) {
        // A part laid out alone offers places inside a character its ends cut.
        std::size_t index = indexOfByte(block, byte);
        for (const std::optional<Range>& cut : {cutAtStart_, cutAtEnd_}) {
            if (!cut || index <= cut->location || index >= cut->end()) continue;
            index = index - cut->location <= cut->end() - index ? cut->location : cut->end();
            if (upstream) *upstream = false;
        }
        return index;
    }
    // Only a character laid out in slices offers places inside itself.
    if (bullets_) return indexOfByte(block, byte);
    const std::string& text = *text_;
    const std::size_t at = block.byte + std::min(byte, block.bytes);
    const ByteBoundaries breaks(text);
    const bool slice =
        insideCharacter(text, breaks, block.byte) || insideCharacter(text, breaks, block.byte + block.bytes);
    if (!slice || !insideCharacter(text, breaks, at)) return indexOfByte(block, byte);
    const std::size_t start = breaks.characterBoundaryAtOrBefore(at);
    const std::size_t end = breaks.characterBoundaryAtOrAfter(at);
    const std::size_t to = at - start <= end - at ? start : end;
    if (upstream) *upstream = false;
    const std::size_t blockIndex = offset_ + block.index;
    if (to >= block.byte)
        return blockIndex + foundation::utf16Length(std::string_view(text).substr(block.byte, to - block.byte));
    return blockIndex - foundation::utf16Length(std::string_view(text).substr(to, block.byte - to));
}

namespace {

// The width of the character at `byte` (its box `width` wide, in Pango units) without the hyphen
// Pango draws after it where the line is cut within a word: shaped into the character's own
// cluster as the last glyph of its run, it widens the box past the letter.
int widthWithoutHyphen(PangoLayoutLine* line, std::size_t byte, int width) {
    for (GSList* r = line->runs; r != nullptr; r = r->next) {
        const auto* run = static_cast<const PangoLayoutRun*>(r->data);
        const PangoItem* item = run->item;
        if (byte < std::size_t(item->offset) || byte >= std::size_t(item->offset + item->length)) continue;
        const PangoGlyphString* glyphs = run->glyphs;
        const int lastGlyph = glyphs->num_glyphs - 1;
        if ((item->analysis.flags & PANGO_ANALYSIS_FLAG_NEED_HYPHEN) && lastGlyph > 0 &&
            std::size_t(glyphs->log_clusters[lastGlyph]) == byte - std::size_t(item->offset))
            return std::max(0, width - glyphs->glyphs[lastGlyph].geometry.width);
        return width;
    }
    return width;
}

}  // namespace

std::size_t TextPositions::pastWrappedEnd(const Block& block, Point point, std::size_t byte, bool* upstream) const {
    PangoLayout* layout = block.laid && length_ > 0 ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr) return byte;
    const char* shown = pango_layout_get_text(layout);
    int lineNumber = 0, lineX = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(byte), FALSE, &lineNumber, &lineX);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumber);
    // A line wrapped between words ends in a space (or a zero-width one), and one wrapped at a
    // soft hyphen in it; Pango's place before it is the end of the line's last word (or part):
    // a letter typed after it would begin the next line's.
    const gunichar last = g_utf8_get_char(shown + byte);
    if (line == nullptr || g_unichar_isspace(last) || g_unichar_break_type(last) == G_UNICODE_BREAK_ZERO_WIDTH_SPACE ||
        last == 0x00AD)
        return byte;
    // Right to left, the end of a line is on its left: Pango's place stands there.
    if (line->resolved_dir != PANGO_DIRECTION_LTR) return byte;
    // A line that wraps into the next: in a piece, its last line shown wraps into the line its
    // layout holds but does not show, the next block's first.
    PangoLayoutLine* next = pango_layout_get_line_readonly(layout, lineNumber + 1);
    const int end = line->start_index + line->length;
    if (next == nullptr || next->start_index != end || static_cast<int>(byte) < line->start_index ||
        static_cast<int>(byte) >= end)
        return byte;
    // The hit is the line's last character, however many code points it holds.
    int attributes = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &attributes);
    const glong from = g_utf8_pointer_to_offset(shown, shown + byte);
    glong after = from + 1;
    while (after < attributes - 1 && !attrs[after].is_cursor_position) ++after;
    if (g_utf8_offset_to_pointer(shown + byte, after - from) != shown + end) return byte;
    // On the character's trailing half or right of it: Pango's leading edge stands only for its
    // leading half. A right-to-left character ends the line on its left: Pango's place stands.
    int x = 0, y = 0;
    toLayout(block, point, x, y);
    PangoRectangle at{};
    pango_layout_index_to_pos(layout, static_cast<int>(byte), &at);
    if (at.width <= 0) return byte;
    if (x < at.x + widthWithoutHyphen(line, byte, at.width) / 2) return byte;
    if (upstream) *upstream = true;
    return static_cast<std::size_t>(end);
}

bool TextPositions::wrapsAt(std::size_t index) const {
    layOutToIndex(index);
    const Block& block = blockOfIndex(index);
    PangoLayout* layout = block.laid && total_ == length_ ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr) return false;
    // A block starts a paragraph, whose first line never wraps from the one before, or goes on
    // with the paragraph of the block before, whose last line wraps into it.
    if (index == offset_ + block.index) return block.joined;
    const int byte = static_cast<int>(byteOf(block, index));
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout, byte, FALSE, &lineNumber, &x);
    if (lineNumber <= 0) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumber);
    PangoLayoutLine* before = pango_layout_get_line_readonly(layout, lineNumber - 1);
    return line && before && line->start_index == byte && before->start_index + before->length == byte;
}

int TextPositions::lineNumberOf(std::size_t index, bool upstream) const {
    const Block& block = blockOfIndex(index);
    PangoLayout* layout = internal::pangoLayout(*block.laid);
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(byteOf(block, index)), FALSE, &lineNumber, &x);
    return block.firstLine + (upstream && wrapsAt(index) ? lineNumber - 1 : lineNumber);
}

std::size_t TextPositions::characterIndexAt(Point point) const {
    layOutToY(point.y - origin_.y);
    const Block& block = blockAtY(point.y);
    int trailing = 0;
    return indexOfByte(block, hit(block, point, trailing));
}

Rect TextPositions::caretRect(std::size_t index, bool upstream) const {
    layOutToIndex(index);
    const Block& block = blockOfIndex(index);
    PangoLayout* layout = block.laid ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr) return Rect{origin_.x + emptyX_, origin_.y, 0, lineHeight_};
    const double top = origin_.y + block.y - block.top;
    const int shift = block.laid->lineShift;
    PangoRectangle strong{};
    if (upstream && wrapsAt(index)) {
        // After the last character of the line before, on that line: the last of the block
        // before where a paragraph's pieces meet.
        const bool seam = index == offset_ + block.index;
        const Block& on = seam ? *(&block - 1) : block;
        PangoLayout* onLayout = internal::pangoLayout(*on.laid);
        const char* shown = pango_layout_get_text(onLayout);
        const char* at = shown + byteOf(on, index);
        const int last = static_cast<int>(g_utf8_prev_char(at) - shown);
        pango_layout_get_cursor_pos(onLayout, last, &strong, nullptr);
        PangoRectangle character{};
        pango_layout_index_to_pos(onLayout, last, &character);
        const int edge = std::max(character.x, character.x + character.width);
        const double onTop = origin_.y + on.y - on.top;
        return Rect{origin_.x + points(edge + on.laid->lineShift), onTop + points(strong.y), 0, points(strong.height)};
    }
    pango_layout_get_cursor_pos(layout, static_cast<int>(byteOf(block, index)), &strong, nullptr);
    return Rect{origin_.x + points(strong.x + shift), top + points(strong.y), 0, points(strong.height)};
}

std::vector<Rect> TextPositions::selectionRects(Range range) const {
    std::vector<Rect> out;
    if (range.length == 0) return out;
    layOutToIndex(range.end());
    const std::vector<Block>& blocks = blocks_->list;
    const Block& first = blockOfIndex(range.location);
    for (auto it = blocks.begin() + (&first - blocks.data()); it != blocks.end(); ++it) {
        const Block& block = *it;
        if (offset_ + block.index > range.end()) break;
        PangoLayout* layout = block.laid ? internal::pangoLayout(*block.laid) : nullptr;
        if (layout == nullptr) continue;
        const int from = static_cast<int>(byteOf(block, range.location));
        const int to = static_cast<int>(byteOf(block, range.end()));
        const double top = origin_.y + block.y - block.top;
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            const int start = std::max(from, line->start_index);
            const int end = std::min(to, line->start_index + line->length);
            if (start >= end) continue;
            int y0 = 0, y1 = 0;
            pango_layout_iter_get_line_yrange(iter, &y0, &y1);
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, start, end, &ranges, &count);
            for (int i = 0; i < count; ++i) {
                const double left = points(ranges[2 * i] + block.laid->lineShift);
                const double right = points(ranges[2 * i + 1] + block.laid->lineShift);
                out.push_back(Rect{origin_.x + left, top + points(y0), right - left, points(y1 - y0)});
            }
            g_free(ranges);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    return out;
}

Range TextPositions::lineAt(std::size_t index, bool upstream) const {
    // A part of a line: the line is the whole text.
    if (total_ != length_) return Range(0, total_);
    layOutToIndex(index);
    {
        const Block& block = blockOfIndex(index);
        if (!block.laid || internal::pangoLayout(*block.laid) == nullptr) return Range(0, length_);
    }
    const int number = lineNumberOf(index, upstream);
    const Block& block = blockOfLine(number);
    PangoLayout* layout = internal::pangoLayout(*block.laid);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, number - block.firstLine);
    if (line == nullptr) return Range(0, length_);
    const std::size_t start = indexOfByte(block, static_cast<std::size_t>(line->start_index));
    const std::size_t end = indexOfByte(block, static_cast<std::size_t>(line->start_index + line->length));
    return Range(start, end - start);
}

std::optional<std::size_t> TextPositions::indexOnNextLine(std::size_t index, int direction, double x, bool upstream,
                                                          bool* toUpstream) const {
    if (toUpstream) *toUpstream = false;
    layOutToIndex(index);
    {
        const Block& block = blockOfIndex(index);
        if (!block.laid || internal::pangoLayout(*block.laid) == nullptr) return std::nullopt;
    }
    const int lineNumber = lineNumberOf(index, upstream);
    const int target = lineNumber + (direction < 0 ? -1 : 1);
    // What waits past the line is not asked for: the line below is there if anything is.
    layOutToLine(target);
    if (target < 0 || target >= estimatedLineCount()) return std::nullopt;
    const Block& block = blockOfLine(target);
    PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(*block.laid));
    for (int i = block.firstLine; i < target; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return caretIndexIn(block, Point{x, origin_.y + block.y + points((y0 + y1) / 2) - block.top}, toUpstream);
}

double TextPositions::width() const {
    if (!split_) return width_;
    layOutToByte(std::string::npos);
    double widest = 0;
    for (const Block& block : blocks_->list) widest = std::max(widest, block.width);
    return widest;
}

double TextPositions::height() const {
    layOutToByte(std::string::npos);
    return estimatedHeight();
}

double TextPositions::estimatedHeight() const {
    if (!split_) return height_;
    const Block& last = blocks_->list.back();
    return last.y + last.height;
}

int TextPositions::estimatedLineCount() const {
    if (!blocks_) return 1;
    const Block& last = blocks_->list.back();
    return last.firstLine + last.lines;
}

int TextPositions::lineCount() const {
    layOutToByte(std::string::npos);
    if (!blocks_) return 1;
    const Block& last = blocks_->list.back();
    return last.firstLine + last.lines;
}

void TextPositions::layOutShown(double top, double bottom) const {
    if (!split_ || !blocks_) return;
    const Rect shown{origin_.x, top, 0, bottom - top};
    for (std::size_t more = firstWaiting() != nullptr ? blocks_->list.size() : 0; more > 0;) {
        const std::size_t next = more - 1;
        more = 0;
        const std::vector<Block>& list = blocks_->list;
        for (const Block* it = &blockAtY(shown.y()); it != list.data() + list.size(); ++it) {
            if (origin_.y + it->y > shown.maxY()) break;
            if (ready(static_cast<std::size_t>(it - list.data()), it->byte + it->bytes)) {
                more = next;
                break;
            }
        }
    }
}

void TextPositions::draw(GraphicsContext& ctx, const Color& color) const {
    if (!blocks_ || length_ == 0) return;
    // Only the blocks the frame shows.
    const Rect shown = ctx.clipBoundingBox();
    layOutShown(shown.y(), shown.maxY());
    const std::vector<Block>& blocks = blocks_->list;
    if (blocks.size() == 1) {
        if (blocks.front().laid) ctx.drawText(*blocks.front().laid, origin_, color);
        return;
    }
    for (auto it = &blockAtY(shown.y()); it != blocks.data() + blocks.size(); ++it) {
        if (origin_.y + it->y > shown.maxY()) break;
        if (it->laid) ctx.drawText(*it->laid, Point{origin_.x, origin_.y + it->y}, color);
    }
}

}  // namespace ui
