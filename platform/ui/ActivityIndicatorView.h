#pragma once
// A spinner: styles, colour, start/stop, hidden while stopped (by default).

#include <optional>

#include "ui/View.h"

namespace ui {

enum class ActivityIndicatorStyle { WhiteLarge = 0, White = 1, Gray = 2 };

class ActivityIndicatorView : public View {
  public:
    // Frame (0, 0, 20, 20), or 37 x 37 for the large style. Starts stopped (and hidden).
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);

    ActivityIndicatorStyle style() const { return style_; }
    void setStyle(ActivityIndicatorStyle s);
    // nullopt: the style's colour (white or grey).
    std::optional<Color> color() const { return color_; }
    void setColor(std::optional<Color> c);
    Color effectiveColor() const;

    virtual void startAnimating();
    virtual void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool on);

    Size sizeThatFits(const Size& size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  private:
    ActivityIndicatorStyle style_;
    std::optional<Color> color_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

}  // namespace ui
