#pragma once
// One tab of a tab bar: title, image, selected image, badge value and per-state title
// attributes. Changes reach the bar that shows the item.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "foundation/ValueDecl.h"
#include "ui/AttributedString.h"
#include "ui/Geometry.h"
#include "ui/Image.h"

namespace ui {

class TabBar;

class TabBarItem : public foundation::Object {
  public:
    TabBarItem() = default;
    TabBarItem(std::string title, Image image, Image selectedImage = {});

    // Defaults that every item uses for what it does not set itself (the process-wide
    // appearance).
    struct Appearance {
        std::map<unsigned, TextAttributes> titleTextAttributes;  // by ControlState
        Point titlePositionAdjustment;
    };
    static Appearance& appearance();

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const Image& image() const { return image_; }
    void setImage(Image image);
    // Shown while selected; a null image uses image().
    const Image& selectedImage() const { return selectedImage_; }
    void setSelectedImage(Image image);
    // The image for the state.
    const Image& imageFor(bool selected) const;
    // nullopt: no badge. "" shows an empty badge.
    const std::optional<std::string>& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::optional<std::string> value);
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);
    EdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(const EdgeInsets& i);

    // Per ControlState (Normal, Selected, Highlighted); falls back to the appearance.
    void setTitleTextAttributes(const TextAttributes& attributes, unsigned state);
    TextAttributes titleTextAttributes(unsigned state) const;
    // The horizontal (x) and vertical (y) offset of the title.
    void setTitlePositionAdjustment(Point offset);
    Point titlePositionAdjustment() const;

    // Set by the bar that shows the item.
    void setBar(std::weak_ptr<TabBar> bar) { bar_ = std::move(bar); }

  private:
    void changed();
    std::string title_;
    Image image_;
    Image selectedImage_;
    std::optional<std::string> badgeValue_;
    std::map<unsigned, TextAttributes> titleTextAttributes_;
    std::optional<Point> titlePositionAdjustment_;
    EdgeInsets imageInsets_;
    std::weak_ptr<TabBar> bar_;
    int tag_ = 0;
    bool enabled_ = true;
};

}  // namespace ui
