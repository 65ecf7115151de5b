#pragma once
// A single-line text input (the platform's text field) with the delegate rules:
// - becoming first responder asks should-begin (a veto refuses), the field that was
//   editing resigns first, then did-begin, the begin-editing notification, the
//   editing-did-begin event, and the keyboard comes up;
// - resigning asks should-end (not when forced), then did-end, the end notification and
//   the editing-did-end event;
// - a user edit (typing, paste, delete, composition) asks should-change, mutates, then
//   posts kTextFieldTextDidChangeNotification with the field as object and sends the
//   editing-changed event. setText() is silent.
// The clear button, left and right views are real subviews laid out by the view modes.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/AttributedString.h"
#include "ui/Control.h"
#include "ui/EditableText.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"
#include "ui/TextPositions.h"
#include "ui/TextTypes.h"

namespace ui {

class Button;
class TextFieldDelegate;

inline constexpr const char* kTextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline constexpr const char* kTextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

class TextField : public Control, public TextInput {
  public:
    TextField();
    ~TextField() override;
    void setUp() override;

    // --- Text ---
    const std::string& text() const { return editing_.text(); }
    // Replaces the text without any delegate call or notification; ends a composition. Line
    // breaks become spaces, as typed ones do: text() is what the field shows.
    virtual void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    virtual void setAttributedText(std::optional<AttributedString> text);
    const std::optional<std::string>& placeholder() const { return placeholder_; }
    virtual void setPlaceholder(std::optional<std::string> placeholder);
    // The placeholder as drawn (its own colours); setPlaceholder replaces it.
    const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    virtual void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    virtual void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(TextAlignment a);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on) { adjustsFontSize_ = on; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }

    // --- Look ---
    TextBorderStyle borderStyle() const { return borderStyle_; }
    virtual void setBorderStyle(TextBorderStyle style);
    const Image& background() const { return background_; }
    virtual void setBackground(Image image);
    const Image& disabledBackground() const { return disabledBackground_; }
    virtual void setDisabledBackground(Image image);
    // The grey of placeholders drawn without their own colour.
    static Color defaultPlaceholderColor() { return Color::withWhite(0.7); }

    // --- Clear button and side views ---
    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    virtual void setClearButtonMode(TextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBeginEditing_ = on; }
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    virtual void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    virtual void setLeftViewMode(TextFieldViewMode mode);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    virtual void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    virtual void setRightViewMode(TextFieldViewMode mode);
    // Whether each shows now (mode, editing state and, for the clear button, text).
    bool isClearButtonShown() const;
    bool isLeftViewShown() const;
    bool isRightViewShown() const;
    // The clear button (a subview while shown).
    std::shared_ptr<Button> clearButton() const { return clearButton_; }
    // What a tap on the clear button does: asks should-clear, begins editing if needed,
    // empties the text as a user edit. False when refused.
    virtual bool clearButtonTapped();

    // --- Input traits ---
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    bool enablesReturnKeyAutomatically() const override { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKeyAutomatically_ = on; }
    bool isSecureTextEntry() const override { return secure_; }
    virtual void setSecureTextEntry(bool on);
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance a) { keyboardAppearance_ = a; }
    TextAutocapitalizationType autocapitalizationType() const { return autocapitalization_; }
    void setAutocapitalizationType(TextAutocapitalizationType t) { autocapitalization_ = t; }
    TextAutocorrectionType autocorrectionType() const { return autocorrection_; }
    void setAutocorrectionType(TextAutocorrectionType t) { autocorrection_ = t; }
    TextSpellCheckingType spellCheckingType() const { return spellChecking_; }
    void setSpellCheckingType(TextSpellCheckingType t) { spellChecking_ = t; }
    // A custom input view replaces the keyboard (no keyboard notifications for it).
    const std::shared_ptr<View>& inputView() const { return inputView_; }
    void setInputView(std::shared_ptr<View> view) { inputView_ = std::move(view); }
    const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
    bool usesKeyboard() const override { return inputView_ == nullptr; }

    // --- Delegate and editing ---
    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
    bool isEditing() const { return editingNow_; }

    // --- Responder ---
    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool pressReturnKey() override;
    View& textInputView() override { return *this; }

    // --- Layout (overridable, as the platform's) ---
    virtual Rect borderRectForBounds(const Rect& bounds) const;
    virtual Rect textRectForBounds(const Rect& bounds) const;
    virtual Rect placeholderRectForBounds(const Rect& bounds) const;
    virtual Rect editingRectForBounds(const Rect& bounds) const;
    virtual Rect clearButtonRectForBounds(const Rect& bounds) const;
    virtual Rect leftViewRectForBounds(const Rect& bounds) const;
    virtual Rect rightViewRectForBounds(const Rect& bounds) const;
    void layoutSubviews() override;

    // --- Drawing ---
    // The text as shown (bullets for secure entry).
    std::string displayedText() const;
    virtual void drawTextInRect(GraphicsContext& ctx, const Rect& rect);
    virtual void drawPlaceholderInRect(GraphicsContext& ctx, const Rect& rect);
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;
    Size sizeThatFits(const Size& size) const override;

    // A tap on the field begins editing and puts the caret where it lands; while editing a
    // press places the caret, a double tap selects a word and a drag selects.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    // Where the text's places are: as drawn in the editing rect (the text rect when not
    // editing), a text wider than it scrolled to keep the caret in view.
    TextPositions textPositions() const override;
    void willMoveToWindow(View* newWindow) override;

  protected:
    EditableText& editableText() override { return editing_; }
    const EditableText& editableText() const override { return editing_; }
    // A line break typed, pasted or set is a space: the field has one line to show.
    std::string acceptedText(const std::string& text) const override;
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void textChangedByUser(Range replacedRange, const std::string& replacement) override;
    void selectionChangedByUser() override;

  private:
    TextStyle shownTextStyle() const;
    TextPositions positionsIn(const Rect& rect) const;
    // The text laid out on `line`: the places [from, to) on one line however wide, or
    // (`fitted`) the whole text in the line's width, as aligned there. Kept until asked for
    // another or the text changes.
    const TextPositions& laidOut(const Rect& line, std::size_t from, std::size_t to, bool fitted) const;
    void forgetLayout() { laidOut_ = {}; }
    bool showsFor(TextFieldViewMode mode) const;
    void updateSideViews();
    double horizontalPadding() const;

    EditableText editing_;
    std::optional<AttributedString> attributedText_;
    std::optional<std::string> placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    Image background_;
    Image disabledBackground_;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_;
    std::shared_ptr<View> rightView_;
    std::shared_ptr<Button> clearButton_;
    std::shared_ptr<View> inputView_;
    std::shared_ptr<View> inputAccessoryView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    TextAutocapitalizationType autocapitalization_ = TextAutocapitalizationType::Sentences;
    TextAutocorrectionType autocorrection_ = TextAutocorrectionType::Default;
    TextSpellCheckingType spellChecking_ = TextSpellCheckingType::Default;
    double minimumFontSize_ = 0;
    bool adjustsFontSize_ = false;
    bool clearsOnBeginEditing_ = false;
    bool enablesReturnKeyAutomatically_ = false;
    bool secure_ = false;
    bool editingNow_ = false;
    // How far a text wider than the field is scrolled to keep its caret in view (points), from
    // the start of the part of it laid out (scrolledFrom_), and where that left the caret.
    mutable double scrolledBy_ = 0;
    mutable std::size_t scrolledFrom_ = 0;
    mutable double caretShownAt_ = 0;
    struct LaidOut {
        std::uint64_t version = 0;
        Rect line;
        std::size_t from = 0, to = 0;
        TextPositions positions;
    };
    // One kept on one line, one fitted to the field.
    mutable std::array<std::optional<LaidOut>, 2> laidOut_;
};

}  // namespace ui
