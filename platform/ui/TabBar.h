#pragma once
// The bar of tabs: one button per item, laid out side by side, showing the item's image
// (the selected image for the selected item), title and badge. A tap on an item reports
// its index to the selection handler (the tab bar controller). Views added by others stay
// in the order they were added; the item buttons are made once per item list.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

class Control;
class ImageView;
class Label;
class TabBarItem;

class TabBar : public View {
  public:
    static constexpr double kHeight = 49;

    struct Appearance {
        Image backgroundImage;
        Image selectionIndicatorImage;
        Image shadowImage;
        std::optional<Color> barTintColor;
        std::optional<Color> selectedImageTintColor;
    };
    static Appearance& appearance();

    TabBar();
    ~TabBar() override;
    void setUp() override;

    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const;
    // nullptr (or an item not in the bar) selects none.
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    // Called by items when they change.
    void itemChanged(const TabBarItem* item);
    // Runs with the index of a tapped (enabled) item.
    void setSelectionHandler(std::function<void(std::size_t)> handler) { handler_ = std::move(handler); }

    Image backgroundImage() const;
    void setBackgroundImage(Image image);
    Image selectionIndicatorImage() const;
    void setSelectionIndicatorImage(Image image);
    Image shadowImage() const;
    void setShadowImage(Image image);
    std::optional<Color> barTintColor() const;
    void setBarTintColor(std::optional<Color> c);
    std::optional<Color> selectedImageTintColor() const;
    void setSelectedImageTintColor(std::optional<Color> c);
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool on) { translucent_ = on; }

    // The button of item `index` (for tests and hit testing), nullptr when out of range.
    std::shared_ptr<Control> buttonForItem(std::size_t index) const;
    // The badge label of item `index`: hidden when the item has no badge value.
    std::shared_ptr<Label> badgeForItem(std::size_t index) const;
    std::shared_ptr<ImageView> imageViewForItem(std::size_t index) const;
    std::shared_ptr<Label> titleLabelForItem(std::size_t index) const;

    void layoutSubviews() override;
    // The process-wide appearance may have changed since the bar was made: a bar takes it
    // again when it enters a window.
    void didMoveToWindow() override;
    Size sizeThatFits(const Size& size) const override;

  private:
    struct Slot {
        std::shared_ptr<Control> button;
        std::shared_ptr<ImageView> selection;
        std::shared_ptr<ImageView> image;
        std::shared_ptr<Label> title;
        std::shared_ptr<Label> badge;
    };
    void rebuild();
    void refresh();
    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<Slot> slots_;
    std::optional<std::size_t> selected_;
    std::function<void(std::size_t)> handler_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<ImageView> shadow_;
    Image backgroundImage_;
    Image selectionIndicatorImage_;
    Image shadowImage_;
    std::optional<Color> barTintColor_;
    std::optional<Color> selectedImageTintColor_;
    bool translucent_ = true;
};

}  // namespace ui
