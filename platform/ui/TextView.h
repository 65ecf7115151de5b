#pragma once
// A multi-line, scrollable text input (the platform's text view). The delegate rules are
// the text field's: becoming first responder asks should-begin, resigning asks should-end
// (unless forced), a user edit asks should-change, mutates, then calls
// textViewDidChange and posts kTextViewTextDidChangeNotification with the view as object.
// setText()/setAttributedText() are silent. insertText() is a user edit (typing).
//
// The text is laid out inside the text container inset and, from system 7.0, the
// container's line fragment padding (5) on both sides; the content size follows the text.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ui/AttributedString.h"
#include "ui/EditableText.h"
#include "ui/Font.h"
#include "ui/ScrollView.h"
#include "ui/TextContainer.h"
#include "ui/TextInput.h"
#include "ui/TextLayout.h"
#include "ui/TextPositions.h"

namespace ui {

class TextViewDelegate;

inline constexpr const char* kTextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline constexpr const char* kTextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextView : public ScrollView, public TextInput {
  public:
    TextView();
    ~TextView() override;

    // --- Text ---
    const std::string& text() const { return editing_.text(); }
    virtual void setText(const std::string& text);
    // nullopt when only plain text was set.
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    virtual void setAttributedText(std::optional<AttributedString> text);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    virtual void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(TextAlignment a);
    // What typed text takes in an attributed text (and what a placeholder may copy):
    // by default the view's font, text colour and alignment.
    TextAttributes typingAttributes() const;
    void setTypingAttributes(std::optional<TextAttributes> attributes) { typingAttributes_ = std::move(attributes); }

    bool isEditable() const { return editable_; }
    void setEditable(bool on);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool on) { selectable_ = on; }

    // --- Layout of the text ---
    EdgeInsets textContainerInset() const { return textContainerInset_; }
    virtual void setTextContainerInset(const EdgeInsets& inset);
    // nullptr on systems before 7.0 (Device::systemVersion), as there the view has none.
    TextContainer* textContainer();
    const TextContainer* textContainer() const;
    // The rectangle the text is laid out in, for these bounds (content coordinates).
    Rect textRectForBounds(const Rect& bounds) const;
    // The height the text needs at the view's width, insets included.
    double contentHeightForWidth(double width) const;

    // --- Input traits ---
    KeyboardType keyboardType() const override { return keyboardType_; }
    void setKeyboardType(KeyboardType t) { keyboardType_ = t; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType t) { returnKeyType_ = t; }
    bool enablesReturnKeyAutomatically() const override { return enablesReturnKeyAutomatically_; }
    void setEnablesReturnKeyAutomatically(bool on) { enablesReturnKeyAutomatically_ = on; }
    bool isSecureTextEntry() const override { return false; }
    KeyboardAppearance keyboardAppearance() const { return keyboardAppearance_; }
    void setKeyboardAppearance(KeyboardAppearance a) { keyboardAppearance_ = a; }
    const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }
    bool usesKeyboard() const override { return editable_; }

    // --- Delegate and editing ---
    std::shared_ptr<TextViewDelegate> delegate() const { return textDelegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> delegate);
    bool isEditing() const { return editingNow_; }

    bool canBecomeFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // Types a newline (through should-change).
    bool pressReturnKey() override;
    View& textInputView() override { return *this; }
    void setSelectedRange(Range range) override;

    void setFrame(const Rect& frame) override;
    void setBounds(const Rect& bounds) override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;
    // The given width (or the current one) and the height the text needs there.
    Size sizeThatFits(const Size& size) const override;
    // A tap begins editing and puts the caret where it lands; while editing a press places
    // the caret, a double tap selects a word and a drag selects.
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void willMoveToWindow(View* newWindow) override;
    TextPositions textPositions() const override;

  protected:
    EditableText& editableText() override { return editing_; }
    const EditableText& editableText() const override { return editing_; }
    bool shouldChangeText(Range range, const std::string& replacement) override;
    void textChangedByUser(Range replacedRange, const std::string& replacement) override;
    // Tells the delegate, and scrolls the caret (the selection's moving end) into view.
    void selectionChangedByUser() override;
    bool revealCaret() override { return scrollToCaret(); }
    TextStyle textStyle() const;
    void updateContentSize();

  private:
    // Scrolls the content by as little as shows the caret (the selection's moving end);
    // whether it scrolled.
    bool scrollToCaret();
    // Whether the caret (the selection's moving end) is within the bounds.
    bool caretShown() const;
    // The text laid out `width` wide, its first line's top left at `origin`: kept until the
    // text, the width or the style changes (every key asks where its places are, and each
    // frame draws them).
    const TextPositions& laidOut(double width, Point origin) const;
    // Lays out, a piece a turn of the run loop, what an edit left waiting of a long paragraph,
    // then sets the content's height it comes to.
    void layOutRestLater();
    static constexpr double kRestGap = 0.001;
    // The origin and width of the text for a view `boundsWidth` wide.
    Point textOrigin() const;
    double textWidth(double boundsWidth) const;

    struct LaidOut {
        std::uint64_t version = 0;
        double width = 0;
        Point origin;
        TextStyle style;
        bool attributed = false;
        TextPositions positions;
    };
    mutable std::optional<LaidOut> laidOut_;
    EditableText editing_;
    std::optional<AttributedString> attributedText_;
    std::optional<TextAttributes> typingAttributes_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
    TextContainer container_;
    std::weak_ptr<TextViewDelegate> textDelegate_;
    std::shared_ptr<View> inputAccessoryView_;
    KeyboardType keyboardType_ = KeyboardType::Default;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardAppearance keyboardAppearance_ = KeyboardAppearance::Default;
    bool enablesReturnKeyAutomatically_ = false;
    bool editable_ = true;
    bool selectable_ = true;
    bool editingNow_ = false;
    bool updatingSize_ = false;
    bool restScheduled_ = false;
};

}  // namespace ui
