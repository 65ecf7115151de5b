#pragma once
// The progress prompt's round progress indicator: a pie filling clockwise from the top,
// or a ring (annular) drawn over a faint full circle. 37 x 37 points.

#include "ui/View.h"

namespace widgets {

class ProgressPromptRoundView : public ui::View {
  public:
    explicit ProgressPromptRoundView(bool annular = false);

    bool isAnnular() const { return annular_; }
    void setAnnular(bool annular);
    double progress() const { return progress_; }
    void setProgress(double progress);
    ui::Color progressTintColor() const { return tint_; }
    void setProgressTintColor(const ui::Color& c);

    ui::Size sizeThatFits(const ui::Size& size) const override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

  private:
    bool annular_;
    double progress_ = 0;
    ui::Color tint_ = ui::Color::white();
};

}  // namespace widgets
