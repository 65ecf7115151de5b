#pragma once
// A label that draws its text inside edge insets.

#include "ui/Label.h"

class QVLabel : public ui::Label {
  public:
    // initWithFrame:insets: is make<QVLabel>(frame, insets); initWithInsets: is
    // make<QVLabel>(Rect{}, insets).
    QVLabel() = default;
    explicit QVLabel(const ui::EdgeInsets& insets) : edgeInsets_(insets) {}

    // The platform's drawing in the rect moved by left and top and shrunk by both sides.
    void drawTextInRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;

    const ui::EdgeInsets& edgeInsets() const { return edgeInsets_; }
    // Takes effect at the next redraw, which it does not ask for.
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }

  private:
    ui::EdgeInsets edgeInsets_;
};
