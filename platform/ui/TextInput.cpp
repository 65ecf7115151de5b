#include "ui/TextInput.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "ui/Pasteboard.h"
#include "ui/TextBoundaries.h"
#include "ui/TextPositions.h"
#include "ui/Touch.h"
#include "ui/View.h"

namespace ui {

bool TextInput::applyUserEdit(Range range, const std::string& given, bool keepMarked, Range markedSelection) {
    column_.reset();
    const std::string replacement = acceptedText(given);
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

void TextInput::setSelectedRange(Range range) {
    column_.reset();
    const Range before = editableText().selectedRange();
    editableText().setSelectedRange(range);
    // The caret or the selection shows elsewhere.
    if (editableText().selectedRange() != before) textInputView().setNeedsDisplay();
}

bool TextInput::deleteForward() {
    const EditableText& state = editableText();
    if (state.markedRange()) return false;
    Range range = state.forwardDeletionRange();
    if (range.length == 0) return false;
    return applyUserEdit(range, "", false, {});
}

bool TextInput::changeSelection(std::size_t anchor, std::size_t focus) {
    column_.reset();
    EditableText& state = editableText();
    const Range before = state.selectedRange();
    const std::size_t anchorBefore = state.anchor();
    state.select(anchor, focus);
    if (state.selectedRange() == before && state.anchor() == anchorBefore) return false;
    selectionChangedByUser();
    return true;
}

bool TextInput::moveCaret(CaretMove move, bool extending) {
    const EditableText& state = editableText();
    if (state.markedRange()) return false;
    const Range selection = state.selectedRange();
    std::size_t from = state.focus();
    if (!extending && selection.length > 0) {
        const bool back = move == CaretMove::Backward || move == CaretMove::Up || move == CaretMove::LineStart;
        from = back ? selection.location : selection.end();
        if (move == CaretMove::Backward || move == CaretMove::Forward) return changeSelection(from, from);
    }
    std::size_t to = from;
    switch (move) {
        case CaretMove::Backward: to = previousCharacterBoundary(state.text(), from); break;
        case CaretMove::Forward: to = nextCharacterBoundary(state.text(), from); break;
        case CaretMove::Up:
        case CaretMove::Down: {
            const TextPositions positions = textPositions();
            const int direction = move == CaretMove::Up ? -1 : 1;
            const double column = column_ ? *column_ : positions.caretRect(from).x();
            const auto next = positions.indexOnNextLine(from, direction, column);
            to = next ? *next : (direction < 0 ? 0 : state.length());
            const bool moved = changeSelection(extending ? state.anchor() : to, to);
            column_ = column;
            return moved;
        }
        case CaretMove::LineStart: to = textPositions().lineAt(from).location; break;
        case CaretMove::LineEnd: to = textPositions().lineAt(from).end(); break;
    }
    return changeSelection(extending ? state.anchor() : to, to);
}

bool TextInput::selectAll() {
    const EditableText& state = editableText();
    if (state.markedRange() || state.length() == 0) return false;
    return changeSelection(0, state.length());
}

void TextInput::placeCaretAt(Point point) {
    if (editableText().markedRange()) return;
    const std::size_t at = textPositions().caretIndexAt(point);
    changeSelection(at, at);
}

void TextInput::selectWordAt(Point point) {
    const EditableText& state = editableText();
    if (state.markedRange()) return;
    // A password's words would show where its spaces are: it is one word.
    const Range word = isSecureTextEntry() ? Range(0, state.length())
                                           : wordRangeAt(state.text(), textPositions().characterIndexAt(point));
    changeSelection(word.location, word.end());
}

void TextInput::extendSelectionTo(Point point) {
    const EditableText& state = editableText();
    if (state.markedRange()) return;
    changeSelection(state.anchor(), textPositions().caretIndexAt(point));
}

bool TextInput::copy() {
    const EditableText& state = editableText();
    const Range selection = state.selectedRange();
    if (isSecureTextEntry() || selection.length == 0) return false;
    Pasteboard::general().setString(state.substring(selection));
    return true;
}

bool TextInput::cut() {
    if (editableText().markedRange() || !copy()) return false;
    return applyUserEdit(editableText().selectedRange(), "", false, {});
}

bool TextInput::paste() {
    const auto text = Pasteboard::general().string();
    if (!text || text->empty()) return false;
    const EditableText& state = editableText();
    return replaceRange(state.markedRange() ? *state.markedRange() : state.selectedRange(), *text);
}

// --- The pointer ---

Point TextInput::pointInInput(const Touch& touch) { return touch.locationInView(&textInputView()); }

void TextInput::textTouchBegan(const Touch& touch, bool editing) {
    pointer_ = {};
    if (!editing || editableText().markedRange()) return;
    pointer_.selecting = true;
    const Point at = pointInInput(touch);
    if (touch.tapCount() >= 2) {
        pointer_.word = true;
        selectWordAt(at);
    } else {
        placeCaretAt(at);
    }
}

void TextInput::textTouchMoved(const Touch& touch) {
    if (pointer_.selecting && !pointer_.word) extendSelectionTo(pointInInput(touch));
}

void TextInput::textTouchEnded(const Touch& touch, bool editing) {
    const Pointer pointer = pointer_;
    pointer_ = {};
    if (pointer.selecting) {
        if (!pointer.word) extendSelectionTo(pointInInput(touch));
        return;
    }
    // A tap that began editing.
    if (!editing) return;
    if (touch.tapCount() >= 2) {
        selectWordAt(pointInInput(touch));
    } else {
        placeCaretAt(pointInInput(touch));
    }
}

}  // namespace ui
