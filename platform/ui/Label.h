#pragma once
// A read-only text view (the platform's label): plain or attributed text drawn and
// measured with Pango. Labels ignore touches by default.

#include <memory>
#include <optional>
#include <string>

#include "ui/AttributedString.h"
#include "ui/Font.h"
#include "ui/TextLayout.h"
#include "ui/View.h"

namespace ui {

namespace internal {
struct LaidOutText;
struct LayoutSettings;
}  // namespace internal

class Label : public View {
  public:
    Label();
    explicit Label(const Rect& frame);
    ~Label() override;

    // Setting the text replaces any attributed text; reading gives the attributed
    // text's plain string when that was set.
    const std::string& text() const { return text_; }
    virtual void setText(const std::string& text);
    // nullopt when neither text nor attributed text was set (text is "").
    const std::optional<AttributedString>& attributedText() const { return attributedText_; }
    virtual void setAttributedText(std::optional<AttributedString> text);

    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    Color textColor() const { return textColor_; }
    virtual void setTextColor(const Color& color);
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool h);
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool e);
    TextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(TextAlignment a);
    // 0 = unlimited; default 1.
    int numberOfLines() const { return numberOfLines_; }
    virtual void setNumberOfLines(int n);
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    virtual void setLineBreakMode(LineBreakMode m);
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s);
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSize_; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return minimumScaleFactor_; }
    void setMinimumScaleFactor(double f);
    double preferredMaxLayoutWidth() const { return preferredMaxLayoutWidth_; }
    void setPreferredMaxLayoutWidth(double w) { preferredMaxLayoutWidth_ = w; }

    // The style the label lays its text out with (font, alignment, wrap, lines).
    TextStyle textStyle() const;
    // The font used after shrinking to fit the width (adjustsFontSizeToFitWidth).
    Font fittedFont(double width) const;

    // Where the text goes inside `bounds` for `numberOfLines` lines: the measured text
    // size, centred vertically (the platform's vertical placement).
    virtual Rect textRectForBounds(const Rect& bounds, int numberOfLines) const;
    // Draws the text in `rect` (vertically centred). Subclasses inset the rect.
    virtual void drawTextInRect(GraphicsContext& ctx, const Rect& rect);
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;
    // Where the ink of what the label draws in its bounds as it stands lands, its shadow's
    // too, in its bounds coordinates (empty when it draws no text); nothing when it cannot
    // tell (a text Pango draws itself). A frame drawn over the last one asks it.
    std::optional<Rect> drawnInk();
    // Its bounds and the ink of its text, for a label as it stands; a subclass answers for
    // what it draws otherwise.
    std::optional<Rect> ownDrawingReach() override;

    // The measured text size within `size` (0 = unbounded), each side rounded up.
    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;

  private:
    struct DrawnText;
    struct MeasuredText;
    void changed();
    // Drops the kept layout: the text, a font or a line rule changed.
    void forgetLayout();
    DrawnText& drawnText(const Rect& rect);
    // The label's text laid out as internal::layoutText would, from a kept layout that serves;
    // `made` tells the settings the layout was made with. A layout made for `measuring` is
    // kept as the label's measure; one made to draw is kept by the drawing, beside the measure.
    internal::LaidOutText laidOut(const TextStyle& style, Size constraint, bool singleLine = false,
                                  internal::LayoutSettings* made = nullptr, bool measuring = true) const;
    std::string text_;
    std::optional<AttributedString> attributedText_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreakMode_ = LineBreakMode::TruncateTail;
    int numberOfLines_ = 1;
    double minimumScaleFactor_ = 0;
    double preferredMaxLayoutWidth_ = 0;
    bool adjustsFontSize_ = false;
    bool highlighted_ = false;
    bool enabled_ = true;
    // What the last drawing laid out, kept until the text, the style or the size it was
    // drawn at changes: every frame redraws every label, and laying text out is most of
    // what that costs.
    std::unique_ptr<DrawnText> drawn_;
    // The last measure's layout: the drawing takes it where it serves, and a measure the drawn
    // layout does not serve keeps it beside that one.
    mutable std::unique_ptr<MeasuredText> measured_;
};

}  // namespace ui
