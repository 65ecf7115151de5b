#pragma once
// What a tab bar controller asks and tells its delegate when the user picks a tab.

namespace ui {

class TabBarController;
class ViewController;

class TabBarControllerDelegate {
  public:
    virtual ~TabBarControllerDelegate() = default;
    // Asked before a tab the user tapped is selected; false keeps the current one.
    virtual bool shouldSelectViewController(TabBarController&, ViewController&) { return true; }
    // Told after a tab the user tapped was selected (also when it was selected already).
    virtual void didSelectViewController(TabBarController&, ViewController&) {}
};

}  // namespace ui
