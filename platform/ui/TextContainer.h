#pragma once
// The region a text view lays its text out in (the platform's text container, present
// from system 7.0): the line fragment padding inset on both sides of every line.

#include <functional>

#include "ui/Geometry.h"
#include "ui/TextTypes.h"

namespace ui {

class TextContainer {
  public:
    TextContainer() = default;
    // It tells the view that holds it of its changes: a copy would tell that view too.
    TextContainer(const TextContainer&) = delete;
    TextContainer& operator=(const TextContainer&) = delete;
    double lineFragmentPadding() const { return lineFragmentPadding_; }
    void setLineFragmentPadding(double p) {
        lineFragmentPadding_ = p;
        changed();
    }
    // 0 = unlimited.
    int maximumNumberOfLines() const { return maximumNumberOfLines_; }
    void setMaximumNumberOfLines(int n) {
        maximumNumberOfLines_ = n;
        changed();
    }
    LineBreakMode lineBreakMode() const { return lineBreakMode_; }
    void setLineBreakMode(LineBreakMode m) {
        lineBreakMode_ = m;
        changed();
    }

  private:
    friend class TextView;
    // The text view that holds the container draws its text by it.
    void changed() const {
        if (onChange_) onChange_();
    }
    std::function<void()> onChange_;
    double lineFragmentPadding_ = 5;
    int maximumNumberOfLines_ = 0;
    LineBreakMode lineBreakMode_ = LineBreakMode::WordWrap;
};

}  // namespace ui
