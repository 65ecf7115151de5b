#pragma once
// What a navigation bar shows for one controller: title or title view, left and right bar
// button items, the back item for the controller above, and whether the back button is
// hidden. Changes reach the bar that shows the item.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

namespace ui {

class BarButtonItem;
class NavigationBar;
class View;

class NavigationItem : public foundation::Object {
  public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    // A view shown instead of the title (centred in the bar).
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    // Left items from the left edge inwards; right items from the right edge inwards.
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The item whose title the back button shows when this item is below the top.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);

    // Set by the bar that shows the item.
    void setBar(std::weak_ptr<NavigationBar> bar) { bar_ = std::move(bar); }

  private:
    void changed();
    std::string title_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<BarButtonItem>> left_;
    std::vector<std::shared_ptr<BarButtonItem>> right_;
    std::shared_ptr<BarButtonItem> back_;
    std::weak_ptr<NavigationBar> bar_;
    bool hidesBackButton_ = false;
};

}  // namespace ui
