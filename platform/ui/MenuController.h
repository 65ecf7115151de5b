#pragma once
// The shared edit menu: custom items, a target rectangle in a view, and visibility. The
// menu shows only the items whose action a responder of the first responder's chain can
// perform, and only when there is at least one. Choosing an item sends its action (see
// EditActionTarget.h) and hides the menu.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Geometry.h"
#include "ui/MenuItem.h"

namespace ui {

class Responder;
class View;

class MenuController {
  public:
    static MenuController& shared();

    const std::vector<MenuItem>& menuItems() const { return items_; }
    void setMenuItems(std::vector<MenuItem> items) { items_ = std::move(items); }
    void setTargetRect(const Rect& rect, const std::shared_ptr<View>& view);
    Rect targetRect() const { return targetRect_; }
    std::shared_ptr<View> targetView() const { return targetView_.lock(); }

    bool isMenuVisible() const { return visible_; }
    // Showing fails (stays hidden) when no item can be performed now.
    void setMenuVisible(bool visible, bool animated = false);
    // Re-checks the shown items (hides the menu when none is left).
    void update();
    // The items shown now (empty while hidden).
    std::vector<MenuItem> visibleItems() const;

    // What a tap on the item does. Returns whether a responder performed the action.
    bool chooseItem(const std::string& title);
    // Sends the action up the first responder's chain; hides the menu.
    bool performAction(const std::string& action);

  private:
    MenuController() = default;
    // The shared reset: hidden, no items, no target.
    void reset();
    std::vector<MenuItem> performable() const;
    std::shared_ptr<Responder> targetFor(const std::string& action) const;
    std::vector<MenuItem> items_;
    Rect targetRect_;
    std::weak_ptr<View> targetView_;
    bool visible_ = false;
};

}  // namespace ui
