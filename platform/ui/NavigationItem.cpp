/*
 * Holds what one screen contributes to the navigation bar: its title or title view, the button
 * items on both sides, the back item and whether the back button is hidden. Each setter stores its
 * value first and then notifies the bar through changed(), so the bar finds the new state when it
 * looks.
 */
#include "ui/NavigationItem.h"

#include "ui/BarButtonItem.h"
#include "ui/NavigationBar.h"

namespace ui {

void NavigationItem::changed() {
    // The bar is held weakly; an item that is in no bar just keeps its values.
    if (auto bar = bar_.lock()) bar->itemChanged(this);
}

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    // Null gives an empty list, which clears the side, instead of a list with a null entry.
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items), animated);
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items), animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

}  // namespace ui
