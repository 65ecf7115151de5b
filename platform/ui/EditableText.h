#pragma once
// The editing state shared by text fields and text views: UTF-8 text addressed in UTF-16
// units (as the platform's ranges are), the selection and the marked (IME composition)
// range. Ranges are clamped to the text and never end inside a surrogate pair. A plain
// value; the delegate rules live in the views.

#include <optional>
#include <string>

#include "ui/Range.h"

namespace ui {

class EditableText {
  public:
    const std::string& text() const { return text_; }
    // UTF-16 units.
    std::size_t length() const { return length_; }
    // Replaces everything: the caret goes to the end, the composition ends.
    void setText(std::string text);

    Range selectedRange() const { return selected_; }
    void setSelectedRange(Range range) { selected_ = clamp(range); }
    const std::optional<Range>& markedRange() const { return marked_; }
    void setMarkedRange(std::optional<Range> range);

    // The range inside the text, moved off the middle of a surrogate pair.
    Range clamp(Range range) const;
    std::string substring(Range range) const;
    // Replaces the (clamped) range; the caret goes after the new text. The composition is
    // dropped unless the caller sets it again. Returns the range of the new text.
    Range replace(Range range, const std::string& replacement);
    // What a backspace removes: the selection, else the composed character before the
    // caret (two units for a surrogate pair); empty at the start.
    Range deletionRange() const;

  private:
    std::size_t snap(std::size_t units) const;
    std::string text_;
    std::size_t length_ = 0;
    Range selected_;
    std::optional<Range> marked_;
};

}  // namespace ui
