#include "ui/TextPositions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string_view>

#include "foundation/Strings.h"
#include "ui/AttributedString.h"
#include "ui/GraphicsContext.h"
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

struct Span {
    std::size_t from, to;
};

// Where the line break at `newline` ('\n') begins: "\r\n" is one break.
std::size_t breakStart(const std::string& text, std::size_t newline) {
    return newline > 0 && text[newline - 1] == '\r' ? newline - 1 : newline;
}

// [from, to) of `text` cut into blocks of whole paragraphs, each cut at a line break that
// neither block keeps. No block is empty: a break at `to`'s side stays in its block, which
// Pango then ends with an empty line, as it does the whole text. Whether it cuts at all; with
// no `out` for the blocks, it stops at the first cut.
bool splitParagraphs(const std::string& text, std::size_t from, std::size_t to, std::vector<Span>* out) {
    std::size_t start = from;
    int paragraphs = 0;
    bool cuts = false;
    for (std::size_t at = from; at < to; ++at) {
        const void* found = std::memchr(text.data() + at, '\n', to - at);
        if (found == nullptr) break;
        at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        const std::size_t cut = breakStart(text, at);
        ++paragraphs;
        if ((cut - start >= kBlockBytes || paragraphs >= kBlockParagraphs) && cut > start && at + 1 < to) {
            if (out == nullptr) return true;
            cuts = true;
            out->push_back({start, cut});
            start = at + 1;
            paragraphs = 0;
        }
    }
    if (out != nullptr) out->push_back({start, to});
    return cuts;
}

}  // namespace

TextPositions TextPositions::inRect(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                                    Point origin, Size size, bool bullets, const TextPositions* before) {
    TextPositions out;
    out.text_ = std::make_shared<const std::string>(foundation::sanitizeUtf8(text));
    out.length_ = foundation::utf16Length(*out.text_);
    out.total_ = out.length_;
    out.bullets_ = bullets;
    out.origin_ = origin;
    out.lineHeight_ = std::ceil(style.font.lineHeight());
    out.spacing_ = style.lineSpacing;
    // Blocks stack as the paragraphs of one layout only where every line shows and no run
    // of the text is styled on its own.
    const bool unbounded = !(size.height > 0 && std::isfinite(size.height));
    if (!bullets && (attributed == nullptr || out.text_->empty()) && style.numberOfLines == 0 && unbounded &&
        out.text_->size() > kBlockBytes / 4) {
        if (splitParagraphs(*out.text_, 0, out.text_->size(), nullptr)) {
            out.layOutBlocks(style, size, before);
            return out;
        }
    }
    const std::string shown = bullets ? bulletsFor(*out.text_) : *out.text_;
    auto laid = std::make_shared<internal::LaidOutText>(
        internal::layoutText(shown, bullets || out.text_->empty() ? nullptr : attributed, style, size));
    Block block;
    block.bytes = out.text_->size();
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
    out.width_ = laid->width;
    out.height_ = laid->height;
    block.laid = std::move(laid);
    out.blocks_ = std::make_shared<const std::vector<Block>>(std::vector<Block>{std::move(block)});
    return out;
}

void TextPositions::layOutBlocks(const TextStyle& style, Size size, const TextPositions* before) {
    split_ = true;
    std::vector<Block> blocks;
    // Reuse: what the edit left alone at either end of the text keeps its blocks.
    const std::string& text = *text_;
    std::size_t middleFrom = 0, middleTo = text.size();
    std::vector<Block> tail;
    if (before && before->split_ && before->blocks_) {
        const std::string& was = *before->text_;
        const std::vector<Block>& old = *before->blocks_;
        const std::size_t shorter = std::min(was.size(), text.size());
        const std::size_t prefix = static_cast<std::size_t>(
            std::mismatch(was.begin(), was.begin() + static_cast<std::ptrdiff_t>(shorter), text.begin()).first -
            was.begin());
        std::size_t suffix = 0;
        while (suffix < shorter - prefix && was[was.size() - 1 - suffix] == text[text.size() - 1 - suffix]) ++suffix;
        // A block before the edit, with the break after it.
        std::size_t head = 0;
        while (head + 1 < old.size() && old[head + 1].byte <= prefix) ++head;
        // A block after it, with the break before it.
        std::size_t firstTail = old.size();
        while (firstTail > head + 1 && old[firstTail - 1].byte > 0 &&
               old[firstTail - 2].byte + old[firstTail - 2].bytes >= was.size() - suffix)
            --firstTail;
        const std::ptrdiff_t moved = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(was.size());
        const std::size_t from = head > 0 ? old[head].byte : 0;
        std::size_t to = text.size();
        if (firstTail < old.size()) to = breakStart(text, old[firstTail].byte + moved - 1);
        if (from < to) {
            blocks.assign(old.begin(), old.begin() + static_cast<std::ptrdiff_t>(head));
            for (std::size_t i = firstTail; i < old.size(); ++i) {
                Block block = old[i];
                block.byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(block.byte) + moved);
                tail.push_back(std::move(block));
            }
            middleFrom = from;
            middleTo = to;
        }
    }
    std::vector<Span> spans;
    splitParagraphs(text, middleFrom, middleTo, &spans);
    for (const Span& span : spans) {
        Block block;
        block.byte = span.from;
        block.bytes = span.to - span.from;
        block.length = foundation::utf16Length(std::string_view(text).substr(block.byte, block.bytes));
        auto laid = std::make_shared<internal::LaidOutText>(
            internal::layoutParagraphs(text.substr(block.byte, block.bytes), style, size));
        PangoLayoutIter* iter = pango_layout_get_iter(laid->layout.get());
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        block.top = points(y0);
        block.lines = std::max(1, laid->totalLines);
        block.laid = std::move(laid);
        blocks.push_back(std::move(block));
    }
    for (Block& block : tail) blocks.push_back(std::move(block));
    // The places, lines and tops follow from the blocks before.
    std::size_t index = 0;
    int line = 0;
    double y = 0;
    width_ = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        Block& block = blocks[i];
        if (i > 0) {
            const Block& last = blocks[i - 1];
            index = last.index + last.length + (block.byte - last.byte - last.bytes);  // the break's units
            y = last.y + last.laid->height + spacing_;
        }
        block.index = index;
        block.firstLine = line;
        block.y = y;
        line += block.lines;
        width_ = std::max(width_, block.laid->width);
    }
    height_ = blocks.back().y + blocks.back().laid->height;
    blocks_ = std::make_shared<const std::vector<Block>>(std::move(blocks));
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
    return out;
}

const TextPositions::Block& TextPositions::blockOfIndex(std::size_t index) const {
    const std::vector<Block>& blocks = *blocks_;
    const std::size_t at = std::max(index, offset_) - offset_;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), at,
                                  [](std::size_t i, const Block& block) { return i < block.index; });
    return after == blocks.begin() ? blocks.front() : *(after - 1);
}

const TextPositions::Block& TextPositions::blockOfLine(int line) const {
    const std::vector<Block>& blocks = *blocks_;
    auto after = std::upper_bound(blocks.begin(), blocks.end(), line,
                                  [](int l, const Block& block) { return l < block.firstLine; });
    return after == blocks.begin() ? blocks.front() : *(after - 1);
}

const TextPositions::Block& TextPositions::blockAtY(double y) const {
    // Above the first block: the first; in the spacing under a block, or below the last: that
    // block.
    const std::vector<Block>& blocks = *blocks_;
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
    int index = 0;
    pango_layout_xy_to_index(layout, x, y, &index, &trailing);
    return static_cast<std::size_t>(std::max(index, 0));
}

std::size_t TextPositions::caretIndexAt(Point point, bool* upstream) const {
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
    }
    return indexOfByte(block, byte);
}

bool TextPositions::wrapsAt(std::size_t index) const {
    const Block& block = blockOfIndex(index);
    PangoLayout* layout = block.laid && total_ == length_ ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr) return false;
    // A block starts a paragraph: its first line never wraps from the one before.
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
    const Block& block = blockAtY(point.y);
    int trailing = 0;
    return indexOfByte(block, hit(block, point, trailing));
}

Rect TextPositions::caretRect(std::size_t index, bool upstream) const {
    const Block& block = blockOfIndex(index);
    PangoLayout* layout = block.laid ? internal::pangoLayout(*block.laid) : nullptr;
    if (layout == nullptr) return Rect{origin_.x + emptyX_, origin_.y, 0, lineHeight_};
    const double top = origin_.y + block.y - block.top;
    const int shift = block.laid->lineShift;
    PangoRectangle strong{};
    if (upstream && wrapsAt(index)) {
        // After the last character of the line before, on that line.
        const char* shown = pango_layout_get_text(layout);
        const char* at = shown + byteOf(block, index);
        const int last = static_cast<int>(g_utf8_prev_char(at) - shown);
        pango_layout_get_cursor_pos(layout, last, &strong, nullptr);
        PangoRectangle character{};
        pango_layout_index_to_pos(layout, last, &character);
        const int edge = std::max(character.x, character.x + character.width);
        return Rect{origin_.x + points(edge + shift), top + points(strong.y), 0, points(strong.height)};
    }
    pango_layout_get_cursor_pos(layout, static_cast<int>(byteOf(block, index)), &strong, nullptr);
    return Rect{origin_.x + points(strong.x + shift), top + points(strong.y), 0, points(strong.height)};
}

std::vector<Rect> TextPositions::selectionRects(Range range) const {
    std::vector<Rect> out;
    if (range.length == 0) return out;
    const std::vector<Block>& blocks = *blocks_;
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
    {
        const Block& block = blockOfIndex(index);
        if (!block.laid || internal::pangoLayout(*block.laid) == nullptr) return std::nullopt;
    }
    const int lineNumber = lineNumberOf(index, upstream);
    const int target = lineNumber + (direction < 0 ? -1 : 1);
    if (target < 0 || target >= lineCount()) return std::nullopt;
    const Block& block = blockOfLine(target);
    PangoLayoutIter* iter = pango_layout_get_iter(internal::pangoLayout(*block.laid));
    for (int i = block.firstLine; i < target; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return caretIndexIn(block, Point{x, origin_.y + block.y + points((y0 + y1) / 2) - block.top}, toUpstream);
}

double TextPositions::width() const { return width_; }
double TextPositions::height() const { return height_; }

int TextPositions::lineCount() const {
    if (!blocks_) return 1;
    const Block& last = blocks_->back();
    return last.firstLine + last.lines;
}

void TextPositions::draw(GraphicsContext& ctx, const Color& color) const {
    if (!blocks_ || length_ == 0) return;
    const std::vector<Block>& blocks = *blocks_;
    if (blocks.size() == 1) {
        if (blocks.front().laid) ctx.drawText(*blocks.front().laid, origin_, color);
        return;
    }
    // Only the blocks the frame shows.
    const Rect shown = ctx.clipBoundingBox();
    for (auto it = &blockAtY(shown.y()); it != blocks.data() + blocks.size(); ++it) {
        if (origin_.y + it->y > shown.maxY()) break;
        ctx.drawText(*it->laid, Point{origin_.x, origin_.y + it->y}, color);
    }
}

}  // namespace ui
