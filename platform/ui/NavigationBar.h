#pragma once
// The bar at the top of a navigation controller: shows the top item's title (or title
// view), its left and right items, and a back button to the item below. Title attributes,
// background images and tint belong to the bar and so persist across screens; what a bar
// does not set comes from the process-wide appearance.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "ui/AttributedString.h"
#include "ui/Image.h"
#include "ui/View.h"

namespace ui {

class Button;
class ImageView;
class Label;
class NavigationItem;

enum class BarMetrics { Default = 0, LandscapePhone = 1 };
enum class BarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

class NavigationBar : public View {
  public:
    static constexpr double kHeight = 44;

    struct Appearance {
        std::map<BarMetrics, Image> backgroundImages;
        std::optional<TextAttributes> titleTextAttributes;
        Image shadowImage;
        std::optional<Color> barTintColor;
        std::optional<Color> tintColor;
    };
    static Appearance& appearance();

    NavigationBar();
    ~NavigationBar() override;
    void setUp() override;

    // --- Items ---
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    // The item below the top (whose title the back button shows).
    std::shared_ptr<NavigationItem> backItem() const;
    // Called by items when they change.
    void itemChanged(const NavigationItem* item);
    // Runs when the back button is tapped (the navigation controller pops).
    void setBackHandler(std::function<void()> handler) { backHandler_ = std::move(handler); }

    // --- Appearance of this bar ---
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; }
    // Translucent by default from system 7.0 on.
    bool isTranslucent() const;
    void setTranslucent(bool on) { translucent_ = on; }
    std::optional<Color> barTintColor() const;
    void setBarTintColor(std::optional<Color> c);
    void setBackgroundImage(Image image, BarMetrics metrics);
    // Own image for the metrics, else the appearance's.
    Image backgroundImage(BarMetrics metrics) const;
    // What a person sees behind the items: the middle of the default background image laid
    // over the bar's fill, so items can pick a picture that stands out from the bar.
    Color faceColor() const;
    // The colour of the back button and the system-drawn items: a tint set on the bar (or
    // above it) or by the appearance; else the system blue where it stands out from the
    // face, and the title's colour on a coloured face, where the blue would not read.
    Color itemTintColor() const;
    Image shadowImage() const;
    void setShadowImage(Image image) { shadowImage_ = std::move(image); }
    // Font, foreground colour and shadow of the title; own value, else the appearance's.
    TextAttributes titleTextAttributes() const;
    void setTitleTextAttributes(std::optional<TextAttributes> attributes);

    // --- What is shown (for tests and layout) ---
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<Button> backButton() const { return backButton_; }
    // The back button shows when an item is below the top, the top item does not hide it
    // and has no left item.
    bool showsBackButton() const;

    void layoutSubviews() override;
    void tintColorDidChange() override;
    // The process-wide appearance may have changed since the bar was made: a bar takes it
    // again when it enters a window.
    void didMoveToWindow() override;
    Size sizeThatFits(const Size& size) const override;

  private:
    void refresh();
    void applyTitleAttributes();
    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::vector<std::shared_ptr<View>> shownItemViews_;
    std::shared_ptr<View> shownTitleView_;
    std::shared_ptr<ImageView> background_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    std::function<void()> backHandler_;
    std::map<BarMetrics, Image> backgroundImages_;
    Image shadowImage_;
    std::optional<TextAttributes> titleTextAttributes_;
    std::optional<Color> barTintColor_;
    std::optional<bool> translucent_;
    BarStyle barStyle_ = BarStyle::Default;
};

}  // namespace ui
