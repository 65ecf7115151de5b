#pragma once
// The drawn icon of the app-wide text overlays: a check mark (success), an exclamation
// mark (warning) or a cross (error), white, 28 x 28 points.

#include "ui/View.h"
#include "widgets/AppPromptRecord.h"

namespace widgets {

class ProgressPromptIconView : public ui::View {
  public:
    explicit ProgressPromptIconView(AppPromptKind kind);

    AppPromptKind kind() const { return kind_; }
    ui::Size sizeThatFits(const ui::Size& size) const override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

  private:
    AppPromptKind kind_;
};

}  // namespace widgets
