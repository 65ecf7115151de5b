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

TextPositions TextPositions::inRect(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                                    Point origin, Size size, bool bullets) {
    TextPositions out;
    out.text_ = foundation::sanitizeUtf8(text);
    out.length_ = foundation::utf16Length(out.text_);
    out.total_ = out.length_;
    out.bullets_ = bullets;
    out.origin_ = origin;
    out.lineHeight_ = std::ceil(style.font.lineHeight());
    const std::string shown = bullets ? bulletsFor(out.text_) : out.text_;
    auto laid = std::make_shared<internal::LaidOutText>(
        internal::layoutText(shown, bullets || out.text_.empty() ? nullptr : attributed, style, size));
    if (PangoLayout* layout = internal::pangoLayout(*laid)) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int y0 = 0, y1 = 0;
        pango_layout_iter_get_line_yrange(iter, &y0, &y1);
        pango_layout_iter_free(iter);
        out.top_ = points(y0);
    } else if (size.width > 0 && std::isfinite(size.width)) {
        // No layout for no text: the caret stands where the alignment puts a line.
        if (style.alignment == TextAlignment::Center) out.emptyX_ = size.width / 2;
        if (style.alignment == TextAlignment::Right) out.emptyX_ = size.width;
    }
    out.laid_ = std::move(laid);
    return out;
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

std::size_t TextPositions::byteOf(std::size_t index) const {
    index = std::min(std::max(index, offset_) - offset_, length_);
    if (!bullets_) return foundation::utf16ToByteOffset(text_, index);
    const std::size_t byte = foundation::utf16ToByteOffset(text_, index);
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < byte; ++i) {
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) ++codePoints;
    }
    return codePoints * kBulletBytes;
}

std::size_t TextPositions::indexOfByte(std::size_t byte) const {
    const std::size_t textByte =
        bullets_ ? bytesOfCodePoints(text_, byte / kBulletBytes) : std::min(byte, text_.size());
    return offset_ + foundation::utf16Length(std::string_view(text_).substr(0, textByte));
}

void TextPositions::toLayout(Point point, int& x, int& y) const {
    const int shift = laid_ ? laid_->lineShift : 0;
    x = static_cast<int>(std::lround((point.x - origin_.x) * PANGO_SCALE)) - shift;
    y = static_cast<int>(std::lround((point.y - origin_.y + top_) * PANGO_SCALE));
}

std::size_t TextPositions::hit(Point point, int& trailing) const {
    trailing = 0;
    PangoLayout* layout = laid_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr || length_ == 0) return 0;
    int x = 0, y = 0;
    toLayout(point, x, y);
    int index = 0;
    pango_layout_xy_to_index(layout, x, y, &index, &trailing);
    return static_cast<std::size_t>(std::max(index, 0));
}

std::size_t TextPositions::caretIndexAt(Point point, bool* upstream) const {
    if (upstream) *upstream = false;
    int trailing = 0;
    std::size_t byte = hit(point, trailing);
    if (trailing > 0) {
        PangoLayout* layout = internal::pangoLayout(*laid_);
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
            *upstream = wrapsAt(indexOfByte(byte));
    }
    return indexOfByte(byte);
}

bool TextPositions::wrapsAt(std::size_t index) const {
    PangoLayout* layout = laid_ && total_ == length_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr) return false;
    const int byte = static_cast<int>(byteOf(index));
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout, byte, FALSE, &lineNumber, &x);
    if (lineNumber <= 0) return false;
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumber);
    PangoLayoutLine* before = pango_layout_get_line_readonly(layout, lineNumber - 1);
    return line && before && line->start_index == byte && before->start_index + before->length == byte;
}

int TextPositions::lineNumberOf(std::size_t index, bool upstream) const {
    PangoLayout* layout = internal::pangoLayout(*laid_);
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout, static_cast<int>(byteOf(index)), FALSE, &lineNumber, &x);
    return upstream && wrapsAt(index) ? lineNumber - 1 : lineNumber;
}

std::size_t TextPositions::characterIndexAt(Point point) const {
    int trailing = 0;
    return indexOfByte(hit(point, trailing));
}

Rect TextPositions::caretRect(std::size_t index, bool upstream) const {
    PangoLayout* layout = laid_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr) return Rect{origin_.x + emptyX_, origin_.y, 0, lineHeight_};
    PangoRectangle strong{};
    if (upstream && wrapsAt(index)) {
        // After the last character of the line before, on that line.
        const char* shown = pango_layout_get_text(layout);
        const char* at = shown + byteOf(index);
        const int last = static_cast<int>(g_utf8_prev_char(at) - shown);
        pango_layout_get_cursor_pos(layout, last, &strong, nullptr);
        PangoRectangle character{};
        pango_layout_index_to_pos(layout, last, &character);
        const int edge = std::max(character.x, character.x + character.width);
        return Rect{origin_.x + points(edge + laid_->lineShift), origin_.y + points(strong.y) - top_, 0,
                    points(strong.height)};
    }
    pango_layout_get_cursor_pos(layout, static_cast<int>(byteOf(index)), &strong, nullptr);
    return Rect{origin_.x + points(strong.x + laid_->lineShift), origin_.y + points(strong.y) - top_, 0,
                points(strong.height)};
}

std::vector<Rect> TextPositions::selectionRects(Range range) const {
    std::vector<Rect> out;
    PangoLayout* layout = laid_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr || range.length == 0) return out;
    const int from = static_cast<int>(byteOf(range.location));
    const int to = static_cast<int>(byteOf(range.end()));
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
            const double left = points(ranges[2 * i] + laid_->lineShift);
            const double right = points(ranges[2 * i + 1] + laid_->lineShift);
            out.push_back(Rect{origin_.x + left, origin_.y + points(y0) - top_, right - left, points(y1 - y0)});
        }
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return out;
}

Range TextPositions::lineAt(std::size_t index, bool upstream) const {
    // A part of a line: the line is the whole text.
    if (total_ != length_) return Range(0, total_);
    PangoLayout* layout = laid_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr) return Range(0, length_);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, lineNumberOf(index, upstream));
    if (line == nullptr) return Range(0, length_);
    const std::size_t start = indexOfByte(static_cast<std::size_t>(line->start_index));
    const std::size_t end = indexOfByte(static_cast<std::size_t>(line->start_index + line->length));
    return Range(start, end - start);
}

std::optional<std::size_t> TextPositions::indexOnNextLine(std::size_t index, int direction, double x, bool upstream,
                                                          bool* toUpstream) const {
    if (toUpstream) *toUpstream = false;
    PangoLayout* layout = laid_ ? internal::pangoLayout(*laid_) : nullptr;
    if (layout == nullptr) return std::nullopt;
    const int lineNumber = lineNumberOf(index, upstream);
    const int target = lineNumber + (direction < 0 ? -1 : 1);
    if (target < 0 || target >= pango_layout_get_line_count(layout)) return std::nullopt;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (int i = 0; i < target; ++i) pango_layout_iter_next_line(iter);
    int y0 = 0, y1 = 0;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    pango_layout_iter_free(iter);
    return caretIndexAt(Point{x, origin_.y + points((y0 + y1) / 2) - top_}, toUpstream);
}

double TextPositions::width() const { return laid_ ? laid_->width : 0; }
double TextPositions::height() const { return laid_ ? laid_->height : 0; }

void TextPositions::draw(GraphicsContext& ctx, const Color& color) const {
    if (laid_ && length_ > 0) ctx.drawText(*laid_, origin_, color);
}

}  // namespace ui
