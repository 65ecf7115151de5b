#pragma once
// The root tab bar controller of the app. It slides its tab bar out of and into the screen
// with a short animation, resizing the content, and stays portrait. One animation runs at a
// time across every instance: a call made while one runs is dropped and its completion
// never runs.

#include <functional>

#include "ui/TabBarController.h"

class QVTabBarController : public ui::TabBarController {
  public:
    static constexpr double kAnimationDuration = 0.15;

    QVTabBarController();
    ~QVTabBarController() override;

    // Hides (true) or shows (false) the tab bar; `complete` runs once the state changed.
    void setHidden(bool hidden, std::function<void()> complete = {});
    bool isTabbarHidden() const { return isTabbarHidden_; }
    // Whether a hide or show animation is running (on any instance).
    static bool isAnimating();

    bool shouldAutorotate() const override { return false; }
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMask::Portrait; }

  private:
    bool isTabbarHidden_ = false;
};
