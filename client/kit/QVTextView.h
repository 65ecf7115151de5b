#pragma once
// A multi-line text view that draws a grey placeholder (plain or attributed) while it
// holds no text. Every change that moves or restyles the text asks for a redraw, so the
// placeholder shows, hides and follows the insets, font and alignment.

#include <optional>
#include <string>

#include "foundation/NotificationCenter.h"
#include "ui/AttributedString.h"
#include "ui/TextView.h"

class QVTextView : public ui::TextView {
  public:
    // The placeholder's colour when it is built from a plain string.
    static constexpr ui::Color kPlaceholderColor = ui::Color::withWhite(0.702, 1);

    QVTextView() = default;
    ~QVTextView() override;
    // initWithFrame: / initWithCoder:: the platform's initialiser, then initialize.
    void setUp() override;

    // --- The platform's behaviour, then a redraw ---
    void setText(const std::string& text) override;
    bool insertText(const std::string& text) override;
    void setAttributedText(std::optional<ui::AttributedString> text) override;
    void setContentInset(const ui::EdgeInsets& inset) override;
    void setFont(const ui::Font& font) override;
    void setTextAlignment(ui::TextAlignment alignment) override;

    // Builds the attributed placeholder: the typing attributes while editing, else the
    // view's font, grey 0.702 and (when not left-aligned) the view's alignment. Nothing
    // happens when the text is the current placeholder's.
    void setPlaceholder(const std::string& placeholder);
    // The plain text of the attributed placeholder ("" when there is none).
    std::string placeholder() const;
    // Stores and redraws only when it differs from the current one.
    void setAttributedPlaceholder(std::optional<ui::AttributedString> placeholder);
    const std::optional<ui::AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    // Where the placeholder goes for these bounds.
    virtual ui::Rect placeholderRectForBounds(const ui::Rect& bounds) const;

    // Observes the view's own text-change notification.
    void initialize();
    // The text changed: a redraw.
    void textChanged(const foundation::Notification& notification);

  private:
    std::optional<ui::AttributedString> attributedPlaceholder_;
    foundation::ObserverToken textChangeToken_;
};
