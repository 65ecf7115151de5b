#pragma once
// A count badge: a pill (a rectangle with round ends) sized to its text, filled and
// outlined, optionally with a drop shadow and a white shine over its upper part, the text
// on top. The pill is drawn inside the bounds, placed by `style`; the badge never changes
// its own frame.
//
// setValue() may be called from any thread: its work (store the trimmed text, show or
// hide, redraw) runs later on the main loop, in the order of the calls, so value() right
// after it still answers the previous text. A value that begins with "0" draws its pill
// without text ("0" is a plain dot the size of one digit). The other setters only store;
// the next redraw shows them.

#include <optional>
#include <string>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Path.h"
#include "ui/View.h"

class QVBadgeView : public ui::View {
  public:
    QVBadgeView();
    explicit QVBadgeView(const ui::Rect& frame);
    ~QVBadgeView() override;

    // The defaults: not opaque, clear background, bold system font of 16, shadow (0, 3)
    // black at alpha 0.5, shine, red fill, white outline of 2, white text, centred.
    void initializate();

    // Queued on the main loop: stores the trimmed text and sets the badge hidden exactly
    // when hideWhenEmpty is on and the text is empty or one character other than 1 to 9;
    // otherwise visible. Then redraws.
    void setValue(std::optional<std::string> value);
    const std::optional<std::string>& value() const { return value_; }

    // 0 left, 1 centred, 2 right (any other value: centred).
    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }
    bool shadow() const { return shadow_; }
    void setShadow(bool on) { shadow_ = on; }
    ui::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(ui::Size offset) { shadowOffset_ = offset; }
    ui::Color shadowColor() const { return shadowColor_; }
    void setShadowColor(const ui::Color& color) { shadowColor_ = color; }
    bool shine() const { return shine_; }
    void setShine(bool on) { shine_ = on; }
    const ui::Font& font() const { return font_; }
    void setFont(const ui::Font& font) { font_ = font; }
    ui::Color fillColor() const { return fillColor_; }
    void setFillColor(const ui::Color& color) { fillColor_ = color; }
    ui::Color strokeColor() const { return strokeColor_; }
    void setStrokeColor(const ui::Color& color) { strokeColor_ = color; }
    double strokeWidth() const { return strokeWidth_; }
    void setStrokeWidth(double width) { strokeWidth_ = width; }
    ui::Color textColor() const { return textColor_; }
    void setTextColor(const ui::Color& color) { textColor_ = color; }
    bool hideWhenEmpty() const { return hideWhenEmpty_; }
    void setHideWhenEmpty(bool on) { hideWhenEmpty_ = on; }

    // The pill for a text of that size: height 2R with R half the text height rounded
    // up, and longer than high by the text width less half its height (when positive).
    static ui::Path newBadgePathForTextSize(ui::Size textSize);

    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

  private:
    std::optional<std::string> value_;
    int style_ = 1;
    bool shadow_ = true;
    ui::Size shadowOffset_{0, 3};
    ui::Color shadowColor_ = ui::Color(0, 0, 0, 0.5);
    bool shine_ = true;
    ui::Font font_ = ui::Font::boldSystemFont(16);
    ui::Color fillColor_ = ui::Color::red();
    ui::Color strokeColor_ = ui::Color::white();
    double strokeWidth_ = 2;
    ui::Color textColor_ = ui::Color::white();
    bool hideWhenEmpty_ = false;
};
