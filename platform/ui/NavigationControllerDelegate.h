#pragma once
// What a navigation controller tells its delegate around each change of the shown
// controller. The base bodies do nothing.

namespace ui {

class NavigationController;
class ViewController;

class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    // Before the new top's appearance callbacks.
    virtual void willShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
    // After the transition finished (after the new top's viewDidAppear).
    virtual void didShowViewController(NavigationController&, ViewController&, bool /*animated*/) {}
};

}  // namespace ui
