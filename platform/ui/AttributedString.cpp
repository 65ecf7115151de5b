/*
 * Stores text together with runs of attributes, whose ranges count UTF-16 units. The runs stay
 * sorted, cover the text without gaps or overlaps, and are never empty. Edits clip their range to
 * the text, split runs at its two ends, change the runs inside and call normalize() to join equal
 * neighbours. Cutting and replacing build new strings from pieces, and equality relies on the runs
 * being in this joined form.
 */
#include "ui/AttributedString.h"

#include <algorithm>

#include "foundation/Strings.h"

namespace ui {

// Fields unset in the argument leave the current value, so merging can add or replace attributes
// but not remove them.
void TextAttributes::merge(const TextAttributes& o) {
    if (o.font) font = o.font;
    if (o.foregroundColor) foregroundColor = o.foregroundColor;
    if (o.backgroundColor) backgroundColor = o.backgroundColor;
    if (o.paragraphStyle) paragraphStyle = o.paragraphStyle;
    if (o.shadowColor) shadowColor = o.shadowColor;
    if (o.shadowOffset) shadowOffset = o.shadowOffset;
    if (o.kern) kern = o.kern;
    if (o.underlineStyle) underlineStyle = o.underlineStyle;
    if (o.strikethroughStyle) strikethroughStyle = o.strikethroughStyle;
    if (o.link) link = o.link;
}

AttributedString::AttributedString(std::string text, TextAttributes attributes) : text_(std::move(text)) {
    std::size_t len = length();
    // Empty text gets no run, so its attributes are dropped.
    if (len > 0) runs_.push_back({{0, len}, std::move(attributes)});
}

std::size_t AttributedString::length() const { return foundation::utf16Length(text_); }

// Cuts the run that strictly contains the index: {0, 10} split at 4 becomes {0, 4} and {4, 6}. An
// index on a run's edge or outside the text changes nothing.
void AttributedString::splitAt(std::size_t index) {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        Run& run = runs_[i];
        if (index > run.range.location && index < run.range.end()) {
            Run tail{{index, run.range.end() - index}, run.attributes};
            run.range.length = index - run.range.location;
            runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            // Must stop here: the insertion may have invalidated the reference, and no other run
            // can contain the index.
            return;
        }
    }
}

// Drops empty runs and joins touching ones with equal attributes, so strings that reached the same
// look by different edits compare equal.
void AttributedString::normalize() {
    std::vector<Run> out;
    for (auto& run : runs_) {
        if (run.range.length == 0) continue;
        if (!out.empty() && out.back().attributes == run.attributes && out.back().range.end() == run.range.location) {
            out.back().range.length += run.range.length;
        } else {
            out.push_back(std::move(run));
        }
    }
    runs_ = std::move(out);
}

namespace {
// For a length of 10, {3, 100} becomes {3, 7} and {12, 5} becomes {10, 0}. Comparing with the
// length left, not adding location and length, avoids overflow for huge lengths.
Range clip(Range r, std::size_t len) {
    if (r.location >= len) return {len, 0};
    return {r.location, std::min(r.length, len - r.location)};
}
}  // namespace

void AttributedString::addAttributes(const TextAttributes& attributes, Range range) {
    range = clip(range, length());
    if (range.length == 0) return;
    // After both cuts each run lies wholly inside or outside the range. With one run {0, 10} and
    // range {2, 3}, the runs are {0, 2}, {2, 3} and {5, 5}, and only the middle one changes.
    // Uncut, a partly covered run would fail the test below and be skipped.
    splitAt(range.location);
    splitAt(range.end());
    for (auto& run : runs_) {
        if (run.range.location >= range.location && run.range.end() <= range.end()) run.attributes.merge(attributes);
    }
    normalize();
}

// Unlike addAttributes(), replaces the whole set, so attributes missing from the argument are lost
// within the range.
void AttributedString::setAttributes(const TextAttributes& attributes, Range range) {
    range = clip(range, length());
    if (range.length == 0) return;
    splitAt(range.location);
    splitAt(range.end());
    for (auto& run : runs_) {
        if (run.range.location >= range.location && run.range.end() <= range.end()) run.attributes = attributes;
    }
    normalize();
}

void AttributedString::addFont(const Font& font, Range range) {
    TextAttributes a;
    a.font = font;
    addAttributes(a, range);
}

void AttributedString::addForegroundColor(const Color& color, Range range) {
    TextAttributes a;
    a.foregroundColor = color;
    addAttributes(a, range);
}

void AttributedString::addParagraphStyle(const ParagraphStyle& style, Range range) {
    TextAttributes a;
    a.paragraphStyle = style;
    addAttributes(a, range);
}

TextAttributes AttributedString::attributesAt(std::size_t index, Range* effective) const {
    for (const auto& run : runs_) {
        if (run.range.contains(index)) {
            if (effective) *effective = run.range;
            return run.attributes;
        }
    }
    // Reached for an index at or past the end, which gives default attributes and an empty
    // effective range.
    if (effective) *effective = {index, 0};
    return {};
}

void AttributedString::append(const AttributedString& other) {
    // Taken before the text grows, as it is the shift for the appended runs.
    std::size_t offset = length();
    text_ += other.text_;
    for (const auto& run : other.runs_)
        runs_.push_back({{run.range.location + offset, run.range.length}, run.attributes});
    normalize();
}

void AttributedString::append(const std::string& text, const TextAttributes& attributes) {
    append(AttributedString(text, attributes));
}

AttributedString AttributedString::substring(Range range) const {
    range = clip(range, length());
    AttributedString out;
    out.text_ = foundation::utf16Substring(text_, range.location, range.length);
    // The cut may have moved off a surrogate pair's middle: use the real length.
    std::size_t len = out.length();
    for (const auto& run : runs_) {
        // Each run is intersected with the range and shifted to start from zero: run {2, 3} cut by
        // range {4, 4} overlaps from 4 to 5 and becomes {0, 1}.
        std::size_t s = std::max(run.range.location, range.location);
        std::size_t e = std::min(run.range.end(), range.end());
        if (e <= s) continue;
        std::size_t ls = std::min(s - range.location, len), le = std::min(e - range.location, len);
        if (le > ls) out.runs_.push_back({{ls, le - ls}, run.attributes});
    }
    out.normalize();
    return out;
}

// New text takes the look of the first replaced character. A plain insertion takes that of the
// character before it, or at the start that of the first character; in an empty string it gets
// defaults.
void AttributedString::replaceCharacters(Range range, const std::string& text) {
    std::size_t len = length();
    range = clip(range, len);
    TextAttributes attrs;
    if (range.length > 0) {
        attrs = attributesAt(range.location);
    } else if (range.location > 0) {
        attrs = attributesAt(range.location - 1);
    } else if (len > 0) {
        attrs = attributesAt(0);
    }
    // Built from the untouched original, which is overwritten only at the end. Replacing {2, 3} in
    // 10 units joins {0, 2}, the new text and {5, 5}.
    AttributedString result = substring({0, range.location});
    result.append(AttributedString(text, attrs));
    result.append(substring({range.end(), len - range.end()}));
    *this = std::move(result);
}

bool AttributedString::operator==(const AttributedString& o) const { return text_ == o.text_ && runs_ == o.runs_; }

}  // namespace ui
