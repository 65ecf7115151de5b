#pragma once
// The on/off switch (the platform's switch): a fixed size of 51 x 31 points; a tap flips
// it and sends value-changed; setOn by code sends nothing.

#include <optional>

#include "ui/Control.h"

namespace ui {

class Switch : public Control {
  public:
    static constexpr Size kSize{51, 31};

    Switch();

    bool isOn() const { return on_; }
    virtual void setOn(bool on, bool animated = false);
    std::optional<Color> onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<Color> c);
    std::optional<Color> thumbTintColor() const { return thumbTintColor_; }
    void setThumbTintColor(std::optional<Color> c);

    // What a tap does: flips, then value-changed.
    void toggleByUser();

    // The size stays fixed whatever frame is asked for (only the origin moves).
    void setFrame(const Rect& frame) override;
    Size sizeThatFits(const Size&) const override { return kSize; }
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  protected:
    void endTracking(const Touch* touch, const Event* event) override;

  private:
    std::optional<Color> onTintColor_;
    std::optional<Color> thumbTintColor_;
    bool on_ = false;
};

}  // namespace ui
