#pragma once
// What text fields, text views and the keyboard share (the platform's key-input and
// text-input protocols): typing, deleting, pasting and the IME composition ("marked
// text"), each through the owner's should-change rule, then the change announced as a
// user edit. Ranges are UTF-16 ranges.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/EditableText.h"
#include "ui/Geometry.h"
#include "ui/Range.h"
#include "ui/TextInputMode.h"
#include "ui/TextInputTypes.h"

namespace ui {

class TextPositions;
class Touch;
class View;

// Where the arrow keys, Home and End (with Ctrl: the whole text's ends, and a word back or on
// for the left and right arrows) move the caret.
enum class CaretMove { Backward, Forward, Up, Down, LineStart, LineEnd, TextStart, TextEnd, WordBackward, WordForward };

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
    // Ends the composition: the marked range is replaced by `committed` (the chosen
    // candidate; without one the composed text as it stands) through the should-change rule.
    // Refused, the composed text stays as plain text unless the rule took it away itself. The
    // change is announced either way. False when there was no composition.
    virtual bool confirmMarkedText(std::optional<std::string> committed = std::nullopt);
    // The platform's unmarkText: confirms the composition as it stands.
    void unmarkText() { confirmMarkedText(); }
    // Whether the edit the should-change rule is asked about now is a composition's: its text
    // stays marked and nothing is committed yet (a rule that limits what is committed lets it
    // be, and applies its limit when the composition is confirmed).
    bool isComposingEdit() const { return composingEdit_; }
    // The return key (a field asks its should-return rule; a text view types a newline).
    // False when the key does nothing (disabled or refused).
    virtual bool pressReturnKey() = 0;
    // The Delete key: the selection, or the character after the caret. Nothing while a
    // composition shows (its keys are the IME's).
    bool deleteForward();
    // Ctrl+Backspace and Ctrl+Delete: the selection, or from the caret back to the start of a
    // word (forward to the end of one), the words a double tap selects (ui/TextBoundaries.h);
    // a password is one word. Nothing while a composition shows.
    bool deleteWordBackward();
    bool deleteWordForward();

    // --- Caret and selection (keys and the pointer; none while a composition shows) ---
    // Moves the caret by a character (a grapheme cluster), a word (ui/TextBoundaries.h: the
    // words a double tap selects; a password is one word), a line, or to its line's start or
    // end; `extending` (Shift held) moves the selection's moving end, its anchor staying.
    // Without it a selection first collapses: Backward and Forward only to its start or end,
    // Up and Down from there. Up and Down keep to the column they started from through
    // shorter lines; going up from the first line reaches the start, down from the last the
    // end. A caret that cannot move (Ctrl+Home at the start) is brought into view where it
    // is. False when nothing moved or scrolled.
    bool moveCaret(CaretMove move, bool extending = false);
    // Selects the whole text. False when there is none or it already was.
    bool selectAll();
    // The pointer: the caret to the place nearest `point` (the view's coordinates), the
    // word under it (a double tap; a password is one word), or the selection from its
    // anchor to there (a drag).
    void placeCaretAt(Point point);
    void selectWordAt(Point point);
    void extendSelectionTo(Point point);
    // Where the text's places are on screen, in the view's coordinates, as it draws them.
    virtual TextPositions textPositions() const = 0;

    // --- The pasteboard (never out of a password: secure text entry) ---
    // The selection to the general pasteboard. False when nothing was copied.
    bool copy();
    // Copies the selection, then deletes it as a user edit. False when nothing was cut.
    bool cut();
    // The pasteboard's text over the selection (or the composition), as one user edit.
    bool paste();

    // --- Undo ---
    // Takes back the last step of the user's edits (a run of typing, of deleting, a paste,
    // a cut), or makes again the last step taken back, as a user edit through the
    // should-change rule (a refusal leaves text and steps as they are). The text taken back
    // shows selected. What a should-change rule changed itself (a paste cut to a limit) is a
    // step too; a text set otherwise (setText) ends what can be taken back. False when there
    // was nothing to do or it was refused.
    bool undo();
    bool redo();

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
    // What a typed or pasted text becomes in this input before anything is asked of it (a
    // one-line input has no line breaks).
    virtual std::string acceptedText(const std::string& text) const { return text; }
    // The should-change rule (the delegate's answer, true when it has none).
    virtual bool shouldChangeText(Range range, const std::string& replacement) = 0;
    // Called after `range` was replaced by a user edit (also when only the composition
    // ended): redraw, delegate, notification, control events.
    virtual void textChangedByUser(Range replacedRange, const std::string& replacement) = 0;

    // What an edit is, for the steps undo takes back: typing, and deleting one character after
    // another one way (Backspace, or Delete), make one step of each run.
    enum class EditKind { Typing, DeletingBackward, DeletingForward, Other };
    // Shared body of the edits: asks, replaces, sets the composition, announces.
    bool applyUserEdit(Range range, const std::string& replacement, bool keepMarked, Range markedSelection,
                       EditKind kind);

    // The caret or the selection was moved by the user (keys, pointer): redraw, and what the
    // view tells of it.
    virtual void selectionChangedByUser() = 0;
    // Brings the caret (the selection's moving end) into view where a key left it; whether
    // anything scrolled. An input that keeps its caret in view as it draws has nothing to do.
    virtual bool revealCaret() { return false; }

    // A finger (the pointer) on the text, from the view's touch handlers. While the input is
    // being edited a press places the caret (a double tap selects a word) and a drag selects
    // from there; a tap that begins editing places the caret where it lands. `editing` is
    // whether the input is being edited now.
    void textTouchBegan(const Touch& touch, bool editing);
    void textTouchMoved(const Touch& touch);
    void textTouchEnded(const Touch& touch, bool editing);
    void textTouchCancelled() { pointer_ = {}; }

  private:
    // Selects from `anchor` to `focus` (`upstream`, `anchorUpstream`: that end at the end of a
    // wrapped line, not the start of the next); tells of a change. Whether the selection
    // changed.
    bool changeSelection(std::size_t anchor, std::size_t focus, bool upstream = false, bool anchorUpstream = false);
    // moveCaret's move itself; whether the selection changed.
    bool placeCaretFor(CaretMove move, bool extending);

    // One step undo takes back: at `location`, `before` was replaced by `after`.
    struct Step {
        std::size_t location = 0;
        std::string before;
        std::string after;
        EditKind kind = EditKind::Other;
    };
    // Notes an accepted edit of `replaced` that left `inserted` in the text; `continues`:
    // the last step ended where the text was just before it.
    // `joins`: the edit is the outcome of the last step's (what its rule or its listeners did
    // to it) and belongs to that step where they touch.
    void noteEdit(EditKind kind, Range replaced, std::string before, Range inserted, bool continues,
                  bool joins = false);
    // Notes what a should-change rule (or, `joins`, those told of an edit) changed itself, the
    // text having been `was` at version `wasVersion` before.
    void noteRuleChange(const std::string& was, std::uint64_t wasVersion, bool joins = false);
    // Whether the text now is `was` with `range` replaced by `replacement`.
    bool madeAsAsked(const std::string& was, Range range, const std::string& replacement) const;
    void forgetSteps();
    // Replaces one step's text by the other; false when refused or no longer in the text.
    bool swapStep(const Step& step, bool back);
    // Undo (`back`) or redo: the last step of one list made or taken back, then the other's.
    bool moveStep(bool back);
    std::vector<Step> undoSteps_;
    std::vector<Step> redoSteps_;
    // The last step may take the next edit of its kind (no caret move came between).
    bool stepOpen_ = false;
    bool swapping_ = false;
    bool composingEdit_ = false;
    // The text's version the steps end at: any other change of it outdates them.
    std::uint64_t stepsVersion_ = 0;
    Point pointInInput(const Touch& touch);

    struct Pointer {
        bool selecting = false;  // a press that began while editing
        bool word = false;       // a double tap: the word stays selected
    };
    Pointer pointer_;
    // The column (the view's x) a run of Up and Down keys keeps to.
    std::optional<double> column_;
};

}  // namespace ui
