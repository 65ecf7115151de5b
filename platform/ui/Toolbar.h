#pragma once
// A bar of items (the platform's toolbar): plain, image or custom-view bar button items
// laid out left to right with the bar's margins; flexible spaces share the room that is
// left, fixed spaces take their width.

#include <memory>
#include <optional>
#include <vector>

#include "ui/Image.h"
#include "ui/NavigationBar.h"
#include "ui/View.h"

namespace ui {

class BarButtonItem;

class Toolbar : public View {
  public:
    static constexpr double kHeight = 44;
    static constexpr double kMargin = 12;
    static constexpr double kItemSpacing = 10;

    Toolbar();
    ~Toolbar() override;

    const std::vector<std::shared_ptr<BarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle style);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on);
    std::optional<Color> barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> c);
    const Image& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(Image image);

    // The frame the item's view gets (zero for spaces and items not in the bar).
    Rect frameForItem(const BarButtonItem& item);

    void layoutSubviews() override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

  private:
    std::vector<std::shared_ptr<BarButtonItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;
    std::vector<Rect> frames_;
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> barTintColor_;
    Image backgroundImage_;
    bool translucent_ = true;
};

}  // namespace ui
