#pragma once
// What text fields, text views and the keyboard share (the platform's key-input and
// text-input protocols): typing, deleting, pasting and the IME composition ("marked
// text"), each through the owner's should-change rule, then the change announced as a
// user edit. Ranges are UTF-16 ranges.

#include <optional>
#include <string>

#include "ui/EditableText.h"
#include "ui/Range.h"
#include "ui/TextInputMode.h"
#include "ui/TextInputTypes.h"

namespace ui {

class View;

class TextInput {
  public:
    virtual ~TextInput() = default;

    // The view that takes the input (the field or text view itself).
    virtual View& textInputView() = 0;

    // --- User edits ---
    // Each asks the should-change rule with the range it replaces; a veto leaves the text
    // as it is (the rule may have changed it itself) and answers false. An accepted edit
    // replaces the range, moves the caret after the new text and announces the change.
    // Typing: replaces the composition when there is one, else the selection.
    virtual bool insertText(const std::string& text);
    // Backspace: the selection, or the character before the caret; nothing at the start.
    virtual bool deleteBackward();
    // Paste and other replacements of a range, as one edit.
    virtual bool replaceRange(Range range, const std::string& text);
    // IME composition: the marked text replaces the composition (or the selection) and
    // stays marked, inside text(); `selectedRange` is relative to the marked text.
    // Empty marked text removes the composition.
    virtual bool setMarkedText(const std::string& markedText, Range selectedRange);
    // Ends the composition. With `committed` (the chosen candidate) the marked range is
    // replaced by it through the should-change rule first. The change is announced
    // either way. False when there was no composition.
    virtual bool confirmMarkedText(std::optional<std::string> committed = std::nullopt);
    // The platform's unmarkText: confirms the composition as it stands.
    void unmarkText() { confirmMarkedText(); }
    // The return key (a field asks its should-return rule; a text view types a newline).
    // False when the key does nothing (disabled or refused).
    virtual bool pressReturnKey() = 0;

    // --- State ---
    const std::string& inputText() const { return editableText().text(); }
    bool hasText() const { return editableText().length() > 0; }
    std::optional<Range> markedTextRange() const { return editableText().markedRange(); }
    Range selectedRange() const { return editableText().selectedRange(); }
    virtual void setSelectedRange(Range range);
    TextInputMode textInputMode() const { return TextInputMode::current(); }

    // --- Traits ---
    virtual KeyboardType keyboardType() const = 0;
    virtual ReturnKeyType returnKeyType() const = 0;
    virtual bool enablesReturnKeyAutomatically() const = 0;
    virtual bool isSecureTextEntry() const = 0;
    // Whether the simulated keyboard comes up while this input is the first responder.
    virtual bool usesKeyboard() const { return true; }
    // The return key is disabled while the text is empty when the input asks for that.
    bool isReturnKeyEnabled() const { return !enablesReturnKeyAutomatically() || hasText(); }

  protected:
    virtual EditableText& editableText() = 0;
    virtual const EditableText& editableText() const = 0;
    // The should-change rule (the delegate's answer, true when it has none).
    virtual bool shouldChangeText(Range range, const std::string& replacement) = 0;
    // Called after `range` was replaced by a user edit (also when only the composition
    // ended): redraw, delegate, notification, control events.
    virtual void textChangedByUser(Range replacedRange, const std::string& replacement) = 0;

    // Shared body of the edits: asks, replaces, sets the composition, announces.
    bool applyUserEdit(Range range, const std::string& replacement, bool keepMarked, Range markedSelection);
};

}  // namespace ui
