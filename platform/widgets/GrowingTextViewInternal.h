#pragma once
// The text view inside the growing text view: a platform text view that draws a grey
// placeholder while it holds no text.

#include <string>

#include "ui/TextView.h"

namespace widgets {

class GrowingTextViewInternal : public ui::TextView {
  public:
    GrowingTextViewInternal();

    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    ui::Color placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const ui::Color& c);
    // Whether the placeholder shows now (it has one and the text is empty).
    bool isPlaceholderShown() const { return !placeholder_.empty() && text().empty(); }

    void setText(const std::string& text) override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

  protected:
    void textChangedByUser(ui::Range replacedRange, const std::string& replacement) override;

  private:
    std::string placeholder_;
    ui::Color placeholderColor_ = ui::Color::withWhite(0.702);
};

}  // namespace widgets
