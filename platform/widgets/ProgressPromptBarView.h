#pragma once
// The progress prompt's horizontal bar: a rounded white outline filled from the left.
// 120 x 20 points.

#include "ui/View.h"

namespace widgets {

class ProgressPromptBarView : public ui::View {
  public:
    ProgressPromptBarView();

    double progress() const { return progress_; }
    void setProgress(double progress);

    ui::Size sizeThatFits(const ui::Size& size) const override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

  private:
    double progress_ = 0;
};

}  // namespace widgets
