#include "ui/TextInput.h"

#include <algorithm>

#include "foundation/Strings.h"
#include "ui/Pasteboard.h"
#include "ui/TextBoundaries.h"
#include "ui/TextPositions.h"
#include "ui/Touch.h"
#include "ui/View.h"

namespace ui {

namespace {

// The most steps undo keeps, and the most text they hold together (a pasted page each).
constexpr std::size_t kMostSteps = 100;
constexpr std::size_t kMostStepBytes = 4 << 20;

bool startsWithSpace(const std::string& text) {
    return !text.empty() && (text[0] == ' ' || text[0] == '\n' || text[0] == '\t');
}

}  // namespace

bool TextInput::applyUserEdit(Range range, const std::string& given, bool keepMarked, Range markedSelection,
                              EditKind kind) {
    column_.reset();
    const std::string replacement = acceptedText(given);
    EditableText& state = editableText();
    Range target = state.clamp(range);
    // A rule may make the edit itself, its own way (cut to a limit), and refuse this one: what
    // it did is the step then.
    const std::uint64_t asked = state.version();
    const std::string textAsked = swapping_ ? std::string() : state.text();
    // What a rule makes of a composition it is asked to commit belongs to the composition's
    // own step (the typing that made it).
    const bool commits = !keepMarked && state.markedRange().has_value();
    composingEdit_ = keepMarked;
    const bool allowed = shouldChangeText(target, replacement);
    composingEdit_ = false;
    if (state.version() != asked && !swapping_) {
        // A rule that refused only because it made the very edit itself (a limiter putting in
        // a text that just fits) made the person's edit: its step is of the edit's kind, so
        // typing up to the limit is one run with the typing before it.
        if (!allowed && !keepMarked && !commits && madeAsAsked(textAsked, target, replacement)) {
            const std::size_t from = foundation::utf16ToByteOffset(textAsked, target.location);
            const std::size_t to = foundation::utf16ToByteOffset(textAsked, target.end());
            noteEdit(kind, target, textAsked.substr(from, to - from),
                     Range(target.location, foundation::utf16Length(replacement)), asked == stepsVersion_);
            // The rule set the text whole, which puts the caret at its end: it goes after what
            // was put in, as the edit would have left it (the next key acts there, and a long
            // text does not scroll away to its end).
            state.setSelectedRange(Range(target.location + foundation::utf16Length(replacement), 0));
            return false;
        }
        noteRuleChange(textAsked, asked, commits && stepOpen_);
    }
    if (!allowed) return false;
    // The rule may have changed the text itself; the range is clamped again.
    const Range replaced = state.clamp(target);
    std::string before = state.substring(replaced);
    const bool continues = state.version() == stepsVersion_;
    Range inserted = state.replace(target, replacement);
    if (!swapping_) noteEdit(kind, replaced, std::move(before), inserted, continues);
    if (keepMarked && inserted.length > 0) {
        state.setMarkedRange(inserted);
        std::size_t caret = std::min(inserted.location + markedSelection.location, inserted.end());
        std::size_t length = std::min(markedSelection.length, inserted.end() - caret);
        state.setSelectedRange(Range(caret, length));
    }
    const std::uint64_t edited = state.version();
    const std::string textEdited = swapping_ ? std::string() : state.text();
    textChangedByUser(target, replacement);
    // Those told of the edit may change the text at once (a field cutting itself to its
    // length): that is the edit's own outcome, and joins its step.
    if (!swapping_ && state.version() != edited && stepsVersion_ == edited) noteRuleChange(textEdited, edited, true);
    return true;
}

// --- Undo ---

bool TextInput::madeAsAsked(const std::string& was, Range range, const std::string& replacement) const {
    const std::string& now = editableText().text();
    const std::size_t from = foundation::utf16ToByteOffset(was, range.location);
    const std::size_t to = foundation::utf16ToByteOffset(was, range.end());
    return now.size() == was.size() - (to - from) + replacement.size() && now.compare(0, from, was, 0, from) == 0 &&
           now.compare(from, replacement.size(), replacement) == 0 &&
           now.compare(from + replacement.size(), std::string::npos, was, to) == 0;
}

void TextInput::forgetSteps() {
    undoSteps_.clear();
    redoSteps_.clear();
    stepOpen_ = false;
}

void TextInput::noteRuleChange(const std::string& was, std::uint64_t wasVersion, bool joins) {
    const std::string& now = editableText().text();
    auto continuation = [](const std::string& s, std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    // What changed lies between what both texts start and end with, on whole characters.
    const std::size_t shorter = std::min(was.size(), now.size());
    std::size_t prefix = 0;
    while (prefix < shorter && was[prefix] == now[prefix]) ++prefix;
    while (prefix > 0 && (continuation(was, prefix) || continuation(now, prefix))) --prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && was[was.size() - 1 - suffix] == now[now.size() - 1 - suffix]) ++suffix;
    while (suffix > 0 && continuation(was, was.size() - suffix)) --suffix;
    std::string before = was.substr(prefix, was.size() - suffix - prefix);
    const std::string after = now.substr(prefix, now.size() - suffix - prefix);
    const std::size_t location = foundation::utf16Length(std::string_view(was).substr(0, prefix));
    const Range replaced(location, foundation::utf16Length(before));
    noteEdit(EditKind::Other, replaced, std::move(before), Range(location, foundation::utf16Length(after)),
             wasVersion == stepsVersion_, joins);
}

void TextInput::noteEdit(EditKind kind, Range replaced, std::string before, Range inserted, bool continues,
                         bool joins) {
    const EditableText& state = editableText();
    // The text changed otherwise since the last step (set, or by a delegate outside its
    // rule): the steps no longer lead back to it.
    if (!continues) forgetSteps();
    stepsVersion_ = state.version();
    redoSteps_.clear();
    std::string after = state.substring(inserted);
    // Nothing changed (a composition committed as it was typed): no step of its own.
    if (before == after) return;
    if (!undoSteps_.empty() && (joins || (stepOpen_ && kind != EditKind::Other && undoSteps_.back().kind == kind))) {
        Step& last = undoSteps_.back();
        // Where the last step's text stood before this edit, and the edit's range then.
        const std::size_t lastEnd = last.location + foundation::utf16Length(last.after);
        const bool touches = replaced.location <= lastEnd && replaced.end() >= last.location;
        // Typing goes on a word at a time: a space after a word begins the next step. A
        // password's steps would show where its spaces are: its typing is one step.
        const bool newWord = !joins && !isSecureTextEntry() && kind == EditKind::Typing && startsWithSpace(after) &&
                             !last.after.empty() && !startsWithSpace(last.after.substr(last.after.size() - 1));
        if (touches && !newWord) {
            const std::size_t from = std::min(replaced.location, last.location);
            const std::size_t to = std::max(replaced.end(), lastEnd);  // before this edit
            // What lay beside the last step's text and this edit took is the step's too.
            const std::size_t added = inserted.length;
            std::string outerBefore = before;
            if (replaced.location < last.location) {
                outerBefore =
                    before.substr(0, foundation::utf16ToByteOffset(before, last.location - replaced.location));
            } else {
                outerBefore.clear();
            }
            std::string outerAfter;
            if (replaced.end() > lastEnd) {
                outerAfter = before.substr(foundation::utf16ToByteOffset(before, lastEnd - replaced.location));
            }
            last.before = outerBefore + last.before + outerAfter;
            last.location = from;
            last.after = state.substring(Range(from, to - from - replaced.length + added));
            // Nothing of the step is left (a key the field cut away at once, a composition dismissed).
            if (last.before == last.after) {
                undoSteps_.pop_back();
                stepOpen_ = false;
            }
            return;
        }
    }
    undoSteps_.push_back(Step{replaced.location, std::move(before), std::move(after), kind});
    stepOpen_ = kind != EditKind::Other;
    // The oldest steps go first where they hold too much.
    std::size_t bytes = 0;
    for (const Step& step : undoSteps_) bytes += step.before.size() + step.after.size();
    while (undoSteps_.size() > 1 && (undoSteps_.size() > kMostSteps || bytes > kMostStepBytes)) {
        bytes -= undoSteps_.front().before.size() + undoSteps_.front().after.size();
        undoSteps_.erase(undoSteps_.begin());
    }
}

bool TextInput::swapStep(const Step& step, bool back) {
    EditableText& state = editableText();
    if (state.markedRange()) return false;
    const std::string& from = back ? step.after : step.before;
    const std::string& to = back ? step.before : step.after;
    const Range range(step.location, foundation::utf16Length(from));
    if (state.version() != stepsVersion_ || state.substring(range) != from) {
        forgetSteps();
        return false;
    }
    const std::size_t fromByte = state.byteOffset(range.location);
    std::string wanted = state.text();
    wanted.replace(fromByte, from.size(), to);
    swapping_ = true;
    const bool done = applyUserEdit(range, to, false, {}, EditKind::Other);
    swapping_ = false;
    // A rule that made the very change itself (a limiter putting in what fits) refused only
    // because it had done it: the step is made all the same.
    const bool made = state.text() == wanted;
    if (!done && !made) {
        // A refusal that changed the text otherwise outdates the steps (the next use sees it).
        return false;
    }
    stepOpen_ = false;
    const Range now(step.location, foundation::utf16Length(to));
    if (!made) {
        // The input took it otherwise (its own rules): the steps no longer hold.
        forgetSteps();
        return true;
    }
    stepsVersion_ = state.version();
    // What came back shows selected; where a step taken back only added text, the caret
    // stands where that text was; a step made again leaves the caret after what it put in
    // (also where a rule set the whole text, which leaves it at the end).
    if (back && !to.empty()) changeSelection(now.location, now.end());
    else changeSelection(now.end(), now.end());
    return true;
}

bool TextInput::moveStep(bool back) {
    std::vector<Step>& from = back ? undoSteps_ : redoSteps_;
    std::vector<Step>& to = back ? redoSteps_ : undoSteps_;
    if (from.empty()) return false;
    const Step step = from.back();
    if (!swapStep(step, back)) return false;
    if (from.empty()) return true;  // forgotten
    from.pop_back();
    to.push_back(step);
    return true;
}

bool TextInput::undo() { return moveStep(true); }

bool TextInput::redo() { return moveStep(false); }

bool TextInput::insertText(const std::string& text) {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.selectedRange();
    return applyUserEdit(range, text, false, {}, EditKind::Typing);
}

bool TextInput::deleteBackward() {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.deletionRange();
    if (range.length == 0) return false;
    const bool oneCharacter = !state.markedRange() && state.selectedRange().length == 0;
    return applyUserEdit(range, "", false, {}, oneCharacter ? EditKind::DeletingBackward : EditKind::Other);
}

bool TextInput::replaceRange(Range range, const std::string& text) {
    return applyUserEdit(range, text, false, {}, EditKind::Other);
}

bool TextInput::setMarkedText(const std::string& markedText, Range selectedRange) {
    const EditableText& state = editableText();
    Range range = state.markedRange() ? *state.markedRange() : state.selectedRange();
    return applyUserEdit(range, markedText, true, selectedRange, EditKind::Typing);
}

bool TextInput::confirmMarkedText(std::optional<std::string> committed) {
    EditableText& state = editableText();
    if (!state.markedRange()) return false;
    Range marked = *state.markedRange();
    std::string current = state.substring(marked);
    // What is committed is asked of the rule even as it was composed: a limit applies to it.
    if (applyUserEdit(marked, committed.value_or(current), false, {}, EditKind::Typing)) return true;
    // Refused: the rule took the composition away itself, or it stays as plain text.
    if (!state.markedRange()) return true;
    marked = *state.markedRange();
    current = state.substring(marked);
    state.setMarkedRange(std::nullopt);
    state.setSelectedRange(Range(marked.end(), 0));
    textChangedByUser(marked, current);
    return true;
}

void TextInput::setSelectedRange(Range range) {
    column_.reset();
    stepOpen_ = false;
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
    return applyUserEdit(range, "", false, {},
                         state.selectedRange().length == 0 ? EditKind::DeletingForward : EditKind::Other);
}

bool TextInput::deleteWordBackward() {
    const EditableText& state = editableText();
    if (state.markedRange()) return false;
    if (state.selectedRange().length > 0) return deleteBackward();
    const std::size_t caret = state.selectedRange().location;
    const std::size_t start = isSecureTextEntry() ? 0 : previousWordStart(state.text(), caret);
    if (start >= caret) return false;
    return applyUserEdit(Range(start, caret - start), "", false, {}, EditKind::DeletingBackward);
}

bool TextInput::deleteWordForward() {
    const EditableText& state = editableText();
    if (state.markedRange()) return false;
    if (state.selectedRange().length > 0) return deleteForward();
    const std::size_t caret = state.selectedRange().location;
    const std::size_t end = isSecureTextEntry() ? state.length() : nextWordEnd(state.text(), caret);
    if (end <= caret) return false;
    return applyUserEdit(Range(caret, end - caret), "", false, {}, EditKind::DeletingForward);
}

bool TextInput::changeSelection(std::size_t anchor, std::size_t focus, bool upstream, bool anchorUpstream) {
    column_.reset();
    stepOpen_ = false;
    EditableText& state = editableText();
    const Range before = state.selectedRange();
    const std::size_t anchorBefore = state.anchor();
    const bool upstreamBefore = state.focusUpstream();
    const bool anchorUpstreamBefore = state.anchorUpstream();
    state.select(anchor, focus, upstream, anchorUpstream);
    if (state.selectedRange() == before && state.anchor() == anchorBefore && state.focusUpstream() == upstreamBefore &&
        state.anchorUpstream() == anchorUpstreamBefore)
        return false;
    selectionChangedByUser();
    return true;
}

bool TextInput::moveCaret(CaretMove move, bool extending) {
    if (editableText().markedRange()) return false;
    // A key that cannot move the caret (Ctrl+Home at the start) still shows where it is: the
    // person pressed it to look there.
    return placeCaretFor(move, extending) || revealCaret();
}

bool TextInput::placeCaretFor(CaretMove move, bool extending) {
    const EditableText& state = editableText();
    const Range selection = state.selectedRange();
    std::size_t from = state.focus();
    bool upstream = state.focusUpstream();
    if (!extending && selection.length > 0) {
        const bool back = move == CaretMove::Backward || move == CaretMove::Up || move == CaretMove::LineStart ||
                          move == CaretMove::WordBackward;
        from = back ? selection.location : selection.end();
        // The anchor where a line wraps keeps to the line it was made on (the end of a line
        // a backwards selection was made from), not the next one starting at the same place.
        if (from != state.focus()) upstream = state.anchorUpstream();
        if (move == CaretMove::Backward || move == CaretMove::Forward) return changeSelection(from, from, upstream);
    }
    const std::size_t anchor = extending ? state.anchor() : 0;
    const bool anchorUpstream = extending && state.anchorUpstream();
    auto select = [&](std::size_t to, bool toUpstream) {
        return changeSelection(extending ? anchor : to, to, toUpstream, anchorUpstream);
    };
    switch (move) {
        case CaretMove::Backward: return select(previousCharacterBoundary(state.text(), from), false);
        case CaretMove::Forward: return select(nextCharacterBoundary(state.text(), from), false);
        case CaretMove::Up:
        case CaretMove::Down: {
            const TextPositions positions = textPositions();
            const int direction = move == CaretMove::Up ? -1 : 1;
            const double column = column_ ? *column_ : positions.caretRect(from, upstream).x();
            bool toUpstream = false;
            const auto next = positions.indexOnNextLine(from, direction, column, upstream, &toUpstream);
            std::size_t to = next ? *next : (direction < 0 ? 0 : state.length());
            // A line inside a character cut across lines gives the character's nearer end, which
            // may be where the caret stands: it goes on to the far end, not nowhere.
            if (next && to == from) {
                to = direction < 0 ? previousCharacterBoundary(state.text(), from)
                                   : nextCharacterBoundary(state.text(), from);
                toUpstream = false;
            }
            const bool moved = select(to, next && toUpstream);
            column_ = column;
            return moved;
        }
        // A character wider than the box is cut across lines; a line's end inside it is no
        // place for a caret, so Home goes to the character's start and End past its end.
        case CaretMove::LineStart: {
            const std::size_t to = textPositions().lineAt(from, upstream).location;
            const std::size_t start = previousCharacterBoundary(state.text(), nextCharacterBoundary(state.text(), to));
            return select(to < state.length() ? start : to, false);
        }
        case CaretMove::LineEnd: {
            const TextPositions positions = textPositions();
            const std::size_t to = positions.lineAt(from, upstream).end();
            if (to > 0 && to < state.length()) {
                const std::size_t end =
                    nextCharacterBoundary(state.text(), previousCharacterBoundary(state.text(), to));
                if (end != to) return select(end, positions.wrapsAt(end));
            }
            // Where a line wraps its end is the next line's start: the caret keeps to its line.
            return select(to, positions.wrapsAt(to));
        }
        case CaretMove::TextStart: return select(0, false);
        case CaretMove::TextEnd: return select(state.length(), false);
        case CaretMove::WordBackward:
            return select(isSecureTextEntry() ? 0 : previousWordStart(state.text(), from), false);
        case CaretMove::WordForward:
            return select(isSecureTextEntry() ? state.length() : nextWordEnd(state.text(), from), false);
    }
    return false;
}

bool TextInput::selectAll() {
    const EditableText& state = editableText();
    if (state.markedRange() || state.length() == 0) return false;
    return changeSelection(0, state.length());
}

void TextInput::placeCaretAt(Point point) {
    if (editableText().markedRange()) return;
    bool upstream = false;
    const std::size_t at = textPositions().caretIndexAt(point, &upstream);
    changeSelection(at, at, upstream);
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
    bool upstream = false;
    const std::size_t at = textPositions().caretIndexAt(point, &upstream);
    changeSelection(state.anchor(), at, upstream, state.anchorUpstream());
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
    return applyUserEdit(editableText().selectedRange(), "", false, {}, EditKind::Other);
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
