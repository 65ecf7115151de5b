#pragma once
// A second kit navigation controller, with the same rotation answers as
// QVNavigationController: those of its top controller.

#include <memory>

#include "ui/NavigationController.h"

class QVNavigation2Controller : public ui::NavigationController {
  public:
    using ui::NavigationController::NavigationController;

    bool shouldAutorotate() const override;
    unsigned supportedInterfaceOrientations() const override;
};
