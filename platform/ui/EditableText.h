#pragma once
// The editing state shared by text fields and text views: UTF-8 text addressed in UTF-16
// units (as the platform's ranges are), the selection and the marked (IME composition)
// range. Ranges are clamped to the text and never end inside a surrogate pair. A plain
// value; the delegate rules live in the views.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/Range.h"

namespace ui {

class EditableText {
  public:
    const std::string& text() const { return text_; }
    // UTF-16 units.
    std::size_t length() const { return length_; }
    // Changes each time the text does (what a kept layout of it is checked against).
    std::uint64_t version() const { return version_; }
    // Replaces everything: the caret goes to the end, the composition ends.
    void setText(std::string text);

    Range selectedRange() const { return selected_; }
    // The selection's anchor is its start: extending it moves its end.
    void setSelectedRange(Range range);
    // A selection from `anchor` to `focus` in either order; extending it moves the focus.
    // `upstream`: the focus, where a line wraps, is the end of the line before rather than
    // the start of the next (the same place in the text); `anchorUpstream` the same of the
    // anchor (a caret's anchor is the caret, and takes `upstream`).
    void select(std::size_t anchor, std::size_t focus, bool upstream = false, bool anchorUpstream = false);
    bool focusUpstream() const { return upstream_; }
    bool anchorUpstream() const { return anchorUpstream_; }
    // The end of the selection that stays where it is while it is extended, and the one
    // that moves (the caret when nothing is selected).
    std::size_t anchor() const { return anchor_; }
    std::size_t focus() const { return anchor_ == selected_.location ? selected_.end() : selected_.location; }
    const std::optional<Range>& markedRange() const { return marked_; }
    void setMarkedRange(std::optional<Range> range);

    // The byte of the text where the place `units` is (moved back off a pair's middle), found
    // from the nearest mark before it rather than read from the text's start.
    std::size_t byteOffset(std::size_t units) const { return byteAt(std::min(units, length_)); }
    // The range inside the text, moved off the middle of a surrogate pair.
    Range clamp(Range range) const;
    std::string substring(Range range) const;
    // Replaces the (clamped) range; the caret goes after the new text. The composition is
    // dropped unless the caller sets it again. Returns the range of the new text.
    Range replace(Range range, const std::string& replacement);
    // What a backspace removes: the selection, else the character (grapheme cluster)
    // before the caret; empty at the start.
    Range deletionRange() const;
    // What the Delete key removes: the selection, else the character after the caret;
    // empty at the end.
    Range forwardDeletionRange() const;

  private:
    std::size_t snap(std::size_t units) const;
    // The byte where the place `units` is (moved back off a pair's middle), and the places
    // before `byte`: read from the nearest mark before it, so that a place far into a long text
    // costs what the text about it does.
    std::size_t byteAt(std::size_t units) const;
    std::size_t unitsAt(std::size_t byte) const;
    // A place every so many bytes of the text, made on first use and moved along by edits.
    struct Mark {
        std::size_t units = 0, byte = 0;
    };
    const std::vector<Mark>& marks() const;
    mutable std::vector<Mark> marks_;
    mutable bool haveMarks_ = false;
    std::string text_;
    std::size_t length_ = 0;
    std::uint64_t version_ = 0;
    Range selected_;
    std::size_t anchor_ = 0;
    bool upstream_ = false;
    bool anchorUpstream_ = false;
    std::optional<Range> marked_;
};

}  // namespace ui
