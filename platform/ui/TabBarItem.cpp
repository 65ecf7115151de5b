/*
 * Holds what one tab shows and tells its bar about changes. Each setter stores the value and then
 * calls changed(), which makes the bar refresh at once. Values the item leaves unset are taken
 * from the shared appearance() when they are read.
 */
#include "ui/TabBarItem.h"

#include "foundation/RunLoop.h"
#include "ui/Control.h"
#include "ui/TabBar.h"

namespace ui {

TabBarItem::TabBarItem(std::string title, Image image, Image selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

TabBarItem::Appearance& TabBarItem::appearance() {
    static Appearance a;
    static const bool registered = [] {
        foundation::registerTestReset([] { a = Appearance{}; });
        return true;
    }();
    (void)registered;
    return a;
}

void TabBarItem::changed() {
    // The link is weak: an item in no bar, or whose bar is gone, just keeps the new value.
    if (auto bar = bar_.lock()) bar->itemChanged(this);
}

void TabBarItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void TabBarItem::setImage(Image image) {
    image_ = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(Image image) {
    selectedImage_ = std::move(image);
    changed();
}

const Image& TabBarItem::imageFor(bool selected) const {
    // Without a selected image the normal one serves both states.
    return selected && !selectedImage_.isNull() ? selectedImage_ : image_;
}

void TabBarItem::setBadgeValue(std::optional<std::string> value) {
    badgeValue_ = std::move(value);
    changed();
}

void TabBarItem::setEnabled(bool e) {
    enabled_ = e;
    changed();
}

void TabBarItem::setImageInsets(const EdgeInsets& i) {
    imageInsets_ = i;
    changed();
}

void TabBarItem::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
    // Replaces the whole set for this state; attributes given earlier for it are not merged in.
    titleTextAttributes_[state] = attributes;
    changed();
}

TextAttributes TabBarItem::titleTextAttributes(unsigned state) const {
    TextAttributes result;
    // The normal state's attributes apply to the other states too, then theirs on top;
    // the item's own values win over the appearance's.
    const auto& shared = appearance().titleTextAttributes;
    // Four layers, later ones winning: shared normal, shared state, own normal, own state. If the
    // appearance sets blue for Selected and the item sets red for Normal, the selected title is
    // red, as the item's normal layer comes after the shared Selected one.
    if (auto it = shared.find(ControlState::Normal); it != shared.end()) result.merge(it->second);
    if (state != ControlState::Normal)
        if (auto it = shared.find(state); it != shared.end()) result.merge(it->second);
    if (auto it = titleTextAttributes_.find(ControlState::Normal); it != titleTextAttributes_.end())
        result.merge(it->second);
    if (state != ControlState::Normal)
        if (auto it = titleTextAttributes_.find(state); it != titleTextAttributes_.end()) result.merge(it->second);
    return result;
}

void TabBarItem::setTitlePositionAdjustment(Point offset) {
    titlePositionAdjustment_ = offset;
    changed();
}

Point TabBarItem::titlePositionAdjustment() const {
    // An offset of {0, 0} set on the item counts as set and overrides the shared one.
    return titlePositionAdjustment_ ? *titlePositionAdjustment_ : appearance().titlePositionAdjustment;
}

}  // namespace ui
