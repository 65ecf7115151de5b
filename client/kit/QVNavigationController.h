#pragma once
// The navigation controller of the kit (each tab, and screens presented modally). Its
// rotation answers are those of its top controller, so a kit screen stays portrait while a
// screen that allows rotation (the video player) turns; with no top controller both answer
// no (false and 0).

#include "ui/NavigationController.h"

class QVNavigationController : public ui::NavigationController {
  public:
    using ui::NavigationController::NavigationController;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
};
