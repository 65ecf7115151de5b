#pragma once
// Tabs of controllers with a tab bar at the bottom. Its view holds two subviews: the
// content view (showing the selected controller's view) and the tab bar. The content
// view ends where the tab bar begins, and takes the whole height while the selected
// navigation controller shows a controller that hides the bottom bar (the tab bar is then
// hidden). Frames that others set on the bar or the content are kept until the next tab
// switch or stack change.

#include <memory>
#include <optional>
#include <vector>

#include "ui/ViewController.h"

namespace ui {

class TabBar;
class TabBarControllerDelegate;

class TabBarController : public ViewController {
  public:
    TabBarController();
    ~TabBarController() override;
    void setUp() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
    // Selects the first tab when none (or an out-of-range one) was selected.
    void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated = false);
    std::shared_ptr<ViewController> selectedViewController() const;
    // Selecting in code does not ask the delegate. Selecting while shown puts the dress of the
    // tab's screen on (its navigation bar, the status bar).
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);
    // NSNotFound-like: nullopt when there are no tabs.
    std::optional<std::size_t> selectedIndex() const { return selected_; }
    void setSelectedIndex(std::size_t index);

    std::shared_ptr<TabBar> tabBar() const { return tabBar_; }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TabBarControllerDelegate> d) { delegate_ = std::move(d); }

    // What a tap on tab `index` does: asks the delegate, selects, tells the delegate. A tap
    // on the selected navigation tab pops it to its root, animated.
    void userSelectedIndex(std::size_t index);

    std::shared_ptr<View> contentView();
    void loadView() override;
    // The selected tab's (this one's own with none selected).
    const ViewController& dressedController() const override;

    // Called by children: a tab's navigation stack changed; a tab's item was replaced.
    void childStackChanged(const ViewController* child);
    void tabBarItemsChanged();

  protected:
    std::vector<std::shared_ptr<ViewController>> appearanceChildren() const override;

  private:
    void select(std::size_t index, const std::shared_ptr<ViewController>& old);
    void layoutBottomBar();
    bool selectedHidesBottomBar() const;

    std::vector<std::shared_ptr<ViewController>> tabs_;
    std::optional<std::size_t> selected_;
    std::shared_ptr<TabBar> tabBar_;
    std::shared_ptr<View> content_;
    std::weak_ptr<TabBarControllerDelegate> delegate_;
};

}  // namespace ui
