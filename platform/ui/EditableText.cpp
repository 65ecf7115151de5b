#include "ui/EditableText.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "ui/TextBoundaries.h"

namespace ui {

namespace {

// Bytes between two marks: a place is found reading at most this much of the text.
constexpr std::size_t kMarkBytes = 1024;
// What Backspace reads of the text before the caret to find the character it takes.
constexpr std::size_t kWindowBytes = 1024;

bool continuationByte(const std::string& text, std::size_t byte) {
    return byte < text.size() && (static_cast<unsigned char>(text[byte]) & 0xC0) == 0x80;
}

}  // namespace

const std::vector<EditableText::Mark>& EditableText::marks() const {
    if (haveMarks_) return marks_;
    marks_.clear();
    Mark mark;
    marks_.push_back(mark);
    while (mark.byte + kMarkBytes < text_.size()) {
        std::size_t byte = mark.byte + kMarkBytes;
        while (continuationByte(text_, byte)) ++byte;
        mark.units += foundation::utf16Length(std::string_view(text_).substr(mark.byte, byte - mark.byte));
        mark.byte = byte;
        marks_.push_back(mark);
    }
    haveMarks_ = true;
    return marks_;
}

std::size_t EditableText::byteAt(std::size_t units) const {
    const std::vector<Mark>& all = marks();
    auto after =
        std::upper_bound(all.begin(), all.end(), units, [](std::size_t u, const Mark& mark) { return u < mark.units; });
    const Mark& mark = *(after - 1);
    return mark.byte + foundation::utf16ToByteOffset(std::string_view(text_).substr(mark.byte), units - mark.units);
}

std::size_t EditableText::unitsAt(std::size_t byte) const {
    const std::vector<Mark>& all = marks();
    auto after =
        std::upper_bound(all.begin(), all.end(), byte, [](std::size_t b, const Mark& mark) { return b < mark.byte; });
    const Mark& mark = *(after - 1);
    return mark.units + foundation::utf16Length(std::string_view(text_).substr(mark.byte, byte - mark.byte));
}

void EditableText::setText(std::string text) {
    text_ = foundation::sanitizeUtf8(text);
    haveMarks_ = false;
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
    // byteAt moves back off a pair's middle; measure what it kept.
    return unitsAt(byteAt(units));
}

Range EditableText::clamp(Range range) const {
    std::size_t start = snap(std::min(range.location, length_));
    std::size_t end = range.length >= length_ - start ? length_ : snap(start + range.length);
    if (end < start) end = start;
    return Range(start, end - start);
}

std::string EditableText::substring(Range range) const {
    Range r = clamp(range);
    const std::size_t from = byteAt(r.location);
    return text_.substr(from, byteAt(r.end()) - from);
}

Range EditableText::replace(Range range, const std::string& replacement) {
    Range r = clamp(range);
    std::string clean = foundation::sanitizeUtf8(replacement);
    std::size_t from = byteAt(r.location);
    std::size_t to = byteAt(r.location + r.length);
    text_.replace(from, to - from, clean);
    std::size_t added = foundation::utf16Length(clean);
    // The range's ends are on whole code points: it held r.length units.
    length_ = length_ - r.length + added;
    ++version_;
    // The marks before the edit hold; those after it move with the text after it; a long text
    // put in is marked anew.
    if (haveMarks_ && clean.size() <= kMarkBytes) {
        auto past = std::upper_bound(marks_.begin(), marks_.end(), from,
                                     [](std::size_t b, const Mark& mark) { return b < mark.byte; });
        auto kept =
            std::lower_bound(past, marks_.end(), to, [](const Mark& mark, std::size_t b) { return mark.byte < b; });
        past = marks_.erase(past, kept);
        for (; past != marks_.end(); ++past) {
            past->byte = past->byte - to + from + clean.size();
            past->units = past->units - r.length + added;
        }
    } else {
        haveMarks_ = false;
    }
    selected_ = Range(r.location + added, 0);
    anchor_ = selected_.location;
    upstream_ = anchorUpstream_ = false;
    marked_.reset();
    return Range(r.location, added);
}

Range EditableText::deletionRange() const {
    if (selected_.length > 0) return selected_;
    const std::size_t caret = selected_.location;
    if (caret == 0) return Range(0, 0);
    // The text just before the caret is read, not all of it back to its start (in a long row of
    // flags the character iterator reads back to the row's start): from where a character
    // surely begins, as far as those before it go, a window's characters are the whole text's.
    const std::size_t caretByte = byteAt(caret);
    std::size_t from = caretByte > kWindowBytes ? caretByte - kWindowBytes : 0;
    while (continuationByte(text_, from)) --from;
    // Flags pair their letters from the start of their row: the window starts on a pair.
    auto regional = [&](std::size_t byte) {
        return text_.compare(byte, 3, "\xF0\x9F\x87") == 0 && byte + 3 < text_.size() &&
               static_cast<unsigned char>(text_[byte + 3]) >= 0xA6 &&
               static_cast<unsigned char>(text_[byte + 3]) <= 0xBF;
    };
    if (from >= 4 && regional(from) && regional(from - 4)) {
        std::size_t before = 0;
        for (std::size_t at = from; at >= 4 && regional(at - 4); at -= 4) ++before;
        if (before % 2 == 1) from -= 4;
    }
    const std::string_view window = std::string_view(text_).substr(from, caretByte - from);
    const std::size_t windowUnits = foundation::utf16Length(window);
    const std::size_t start = previousCharacterBoundary(window, windowUnits);
    // A character that may reach back out of the window (thousands of marks): the whole text.
    if (from > 0 && start < windowUnits / 4) {
        const std::size_t whole = previousCharacterBoundary(text_, caret);
        return Range(whole, caret - whole);
    }
    return Range(caret - (windowUnits - start), windowUnits - start);
}

Range EditableText::forwardDeletionRange() const {
    if (selected_.length > 0) return selected_;
    const std::size_t caret = selected_.location;
    const std::size_t to = std::max(caret, nextCharacterBoundary(text_, caret));
    return Range(caret, to - caret);
}

}  // namespace ui
