#pragma once
// A layer that paints a path (the platform's shape layer).

#include <optional>

#include "ui/Layer.h"

namespace ui {

class ShapeLayer : public Layer {
  public:
    const Path& path() const { return path_; }
    void setPath(Path p) {
        path_ = std::move(p);
        changed();
    }
    // nullopt: not filled. Default black, as the platform.
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c) {
        fillColor_ = c;
        changed();
    }
    // nullopt (default): not stroked.
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c) {
        strokeColor_ = c;
        changed();
    }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) {
        lineWidth_ = w;
        changed();
    }
    bool evenOddFill() const { return evenOdd_; }
    void setEvenOddFill(bool on) {
        evenOdd_ = on;
        changed();
    }
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double s) {
        strokeStart_ = s;
        changed();
    }
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double e) {
        strokeEnd_ = e;
        changed();
    }

    void drawContents(GraphicsContext& ctx) override;

  private:
    // What the layer paints changed: the window showing it draws again.
    void changed();

    Path path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    double lineWidth_ = 1;
    bool evenOdd_ = false;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
};

}  // namespace ui
