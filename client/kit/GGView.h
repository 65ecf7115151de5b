#pragma once
// A view that, from system 7.0 on, reports alignment insets chosen by its alignment
// setting: 1 a left inset of 20, 2 a right inset of 10, anything else none.

#include "ui/View.h"

class GGView : public ui::View {
  public:
    GGView() = default;

    ui::EdgeInsets alignmentRectInsets() const override;

    long alignment() const { return alignment_; }
    void setAlignment(long alignment) { alignment_ = alignment; }

  private:
    long alignment_ = 0;
};
