/*
 * Holds the path and the paint settings that drawContents reads when the layer is painted. The
 * setters pass the field and its new value to the inherited change() instead of assigning
 * directly, so a new property should take the same route.
 */
#pragma once
// A layer that paints a path (the platform's shape layer).

#include <optional>

#include "ui/Layer.h"

namespace ui {

class ShapeLayer : public Layer {
  public:
    const Path& path() const { return path_; }
    void setPath(Path p) { change(path_, std::move(p)); }
    // nullopt: not filled. Default black, as the platform.
    std::optional<Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<Color> c) { change(fillColor_, c); }
    // nullopt (default): not stroked.
    std::optional<Color> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<Color> c) { change(strokeColor_, c); }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { change(lineWidth_, w); }
    bool evenOddFill() const { return evenOdd_; }
    void setEvenOddFill(bool on) { change(evenOdd_, on); }
    double strokeStart() const { return strokeStart_; }
    void setStrokeStart(double s) { change(strokeStart_, s); }
    double strokeEnd() const { return strokeEnd_; }
    void setStrokeEnd(double e) { change(strokeEnd_, e); }

    void drawContents(GraphicsContext& ctx) override;

  private:
    Path path_;
    std::optional<Color> fillColor_ = Color::black();
    std::optional<Color> strokeColor_;
    // Already 1 while no stroke colour is set, so setting strokeColor alone is enough to get an
    // outline. A width of 0 or less turns the stroke off even with a colour set.
    double lineWidth_ = 1;
    bool evenOdd_ = false;
    double strokeStart_ = 0;
    double strokeEnd_ = 1;
};

}  // namespace ui
