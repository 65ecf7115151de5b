#pragma once
// The title of the picker's photo grid: the album's name with a small down-pointing mark
// after it, a control as high as the bar so that a tap anywhere on it counts. It shows as
// the bar's own title would (font, colour and shadow taken from the bar it is placed in),
// and the mark takes the title's colour. A name too long for the room the bar leaves is cut
// at its end, so the mark always shows.

#include <memory>
#include <string>

#include "ui/Control.h"
#include "ui/Label.h"

class CTAssetsTitleView : public ui::Control {
  public:
    static constexpr double kMarkWidth = 9;
    static constexpr double kMarkHeight = 5;
    // Between the end of the name and the mark.
    static constexpr double kMarkGap = 5;

    void setUp() override;

    const std::string& title() const { return titleLabel_->text(); }
    // Sizes the view to the name and asks the bar to centre it again.
    void setTitle(const std::string& title);
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // Where the mark is drawn, in the view's coordinates.
    ui::Rect markFrame() const { return markFrame_; }

    ui::Size sizeThatFits(const ui::Size& size) const override;
    void layoutSubviews() override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    // Placed in a navigation bar: takes the look of the bar's title.
    void didMoveToSuperview() override;

  protected:
    void stateDidChange() override;

  private:
    void fitToTitle();
    std::shared_ptr<ui::Label> titleLabel_;
    ui::Rect markFrame_;
};
