#include "ui/EditableText.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "ui/TextBoundaries.h"

namespace ui {

void EditableText::setText(std::string text) {
    text_ = foundation::sanitizeUtf8(text);
    length_ = foundation::utf16Length(text_);
    ++version_;
    selected_ = Range(length_, 0);
    anchor_ = length_;
    upstream_ = anchorUpstream_ = false;
    marked_.reset();
}

void EditableText::setSelectedRange(Range range) {
    selected_ = clamp(range);
    anchor_ = selected_.location;
    upstream_ = anchorUpstream_ = false;
}

void EditableText::select(std::size_t anchor, std::size_t focus, bool upstream, bool anchorUpstream) {
    anchor = snap(anchor);
    focus = snap(focus);
    selected_ = Range(std::min(anchor, focus), anchor > focus ? anchor - focus : focus - anchor);
    anchor_ = anchor;
    upstream_ = upstream;
    anchorUpstream_ = anchor == focus ? upstream : anchorUpstream;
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
    ++version_;
    std::size_t added = foundation::utf16Length(clean);
    selected_ = Range(r.location + added, 0);
    anchor_ = selected_.location;
    upstream_ = anchorUpstream_ = false;
    marked_.reset();
    return Range(r.location, added);
}

Range EditableText::deletionRange() const {
    if (selected_.length > 0) return selected_;
    const std::size_t caret = selected_.location;
    const std::size_t from = previousCharacterBoundary(text_, caret);
    return Range(from, caret - from);
}

Range EditableText::forwardDeletionRange() const {
    if (selected_.length > 0) return selected_;
    const std::size_t caret = selected_.location;
    const std::size_t to = std::max(caret, nextCharacterBoundary(text_, caret));
    return Range(caret, to - caret);
}

}  // namespace ui
