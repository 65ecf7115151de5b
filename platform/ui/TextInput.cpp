#include "ui/TextInput.h"

#include <algorithm>

namespace ui {

bool TextInput::applyUserEdit(Range range, const std::string& replacement, bool keepMarked, Range markedSelection) {
    Range target = editableText().clamp(range);
    if (!shouldChangeText(target, replacement)) return false;
    EditableText& state = editableText();
    // The rule may have changed the text itself; the range is clamped again.
    Range inserted = state.replace(target, replacement);
    if (keepMarked && inserted.length > 0) {
        state.setMarkedRange(inserted);
        std::size_t caret = std::min(inserted.location + markedSelection.location, inserted.end());
        std::size_t length = std::min(markedSelection.length, inserted.end() - caret);
        state.setSelectedRange(Range(caret, length));
    }
    textChangedByUser(target, replacement);
    return true;
}

bool TextInput::insertText(const std::string& text) {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.selectedRange();
    return applyUserEdit(range, text, false, {});
}

bool TextInput::deleteBackward() {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.deletionRange();
    if (range.length == 0) return false;
    return applyUserEdit(range, "", false, {});
}

bool TextInput::replaceRange(Range range, const std::string& text) { return applyUserEdit(range, text, false, {}); }

bool TextInput::setMarkedText(const std::string& markedText, Range selectedRange) {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.selectedRange();
    return applyUserEdit(range, markedText, true, selectedRange);
}

bool TextInput::confirmMarkedText(std::optional<std::string> committed) {
    EditableText& state = editableText();
    if (!state.markedRange()) return false;
    Range marked = *state.markedRange();
    std::string current = state.substring(marked);
    if (committed && *committed != current) {
        if (applyUserEdit(marked, *committed, false, {})) return true;
        // A refused candidate leaves the composed text as plain text.
        if (!state.markedRange()) return true;
        marked = *state.markedRange();
        current = state.substring(marked);
    }
    state.setMarkedRange(std::nullopt);
    state.setSelectedRange(Range(marked.end(), 0));
    textChangedByUser(marked, current);
    return true;
}

void TextInput::setSelectedRange(Range range) { editableText().setSelectedRange(range); }

}  // namespace ui
