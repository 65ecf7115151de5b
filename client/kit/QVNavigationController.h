#pragma once
// The navigation controller of the kit (each tab, and screens presented modally). Its
// rotation answers are those of its top controller, so a kit screen stays portrait while a
// screen that allows rotation (the video player) turns; with no top controller both answer
// no (false and 0). A screen that comes on top puts on its dress (kit/ScreenDress.h) first.

#include <memory>
#include <vector>

#include "ui/NavigationController.h"

class QVNavigationController : public ui::NavigationController {
  public:
    using ui::NavigationController::NavigationController;

    // A root given at construction puts on its dress too (a screen presented in its own
    // navigation controller).
    void setUp() override;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;

    void pushViewController(const std::shared_ptr<ui::ViewController>& controller, bool animated) override;
    std::shared_ptr<ui::ViewController> popViewController(bool animated) override;
    std::vector<std::shared_ptr<ui::ViewController>> popToViewController(const ui::ViewController* controller,
                                                                         bool animated) override;
};
