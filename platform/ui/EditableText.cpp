#include "ui/EditableText.h"

#include <algorithm>

#include "foundation/Strings.h"

namespace ui {

namespace {

bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

void EditableText::setText(std::string text) {
    text_ = foundation::sanitizeUtf8(text);
    length_ = foundation::utf16Length(text_);
    selected_ = Range(length_, 0);
    marked_.reset();
}

void EditableText::setMarkedRange(std::optional<Range> range) {
    if (range && range->length > 0) {
        marked_ = clamp(*range);
    } else {
        marked_.reset();
    }
}

std::size_t EditableText::snap(std::size_t units) const {
    units = std::min(units, length_);
    if (units == 0 || units == length_) return units;
    // utf16ToByteOffset moves back off a pair's middle; measure what it kept.
    std::size_t byte = foundation::utf16ToByteOffset(text_, units);
    return foundation::utf16Length(std::string_view(text_).substr(0, byte));
}

Range EditableText::clamp(Range range) const {
    std::size_t start = snap(std::min(range.location, length_));
    std::size_t end = range.length >= length_ - start ? length_ : snap(start + range.length);
    if (end < start) end = start;
    return Range(start, end - start);
}

std::string EditableText::substring(Range range) const {
    Range r = clamp(range);
    return foundation::utf16Substring(text_, r.location, r.length);
}

Range EditableText::replace(Range range, const std::string& replacement) {
    Range r = clamp(range);
    std::string clean = foundation::sanitizeUtf8(replacement);
    std::size_t from = foundation::utf16ToByteOffset(text_, r.location);
    std::size_t to = foundation::utf16ToByteOffset(text_, r.location + r.length);
    text_.replace(from, to - from, clean);
    length_ = foundation::utf16Length(text_);
    std::size_t added = foundation::utf16Length(clean);
    selected_ = Range(r.location + added, 0);
    marked_.reset();
    return Range(r.location, added);
}

Range EditableText::deletionRange() const {
    if (selected_.length > 0) return selected_;
    std::size_t caret = selected_.location;
    if (caret == 0) return Range(0, 0);
    std::u16string units = foundation::toUtf16(text_);
    std::size_t len = 1;
    if (caret >= 2 && caret <= units.size() && isLowSurrogate(units[caret - 1]) && !isLowSurrogate(units[caret - 2]) &&
        units[caret - 2] >= 0xD800 && units[caret - 2] <= 0xDBFF) {
        len = 2;
    }
    return Range(caret - len, len);
}

}  // namespace ui
