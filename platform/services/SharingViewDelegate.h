#pragma once
// What the social-sharing kit tells the app about its own screens (its authorisation
// screen), so the app can style them. Every callback is optional: the base bodies do
// nothing.

#include "ui/Device.h"

namespace ui {
class ViewController;
}

namespace services {

class SharingViewDelegate {
  public:
    virtual ~SharingViewDelegate() = default;
    // The kit's screen (the root of its own navigation controller) is about to show.
    virtual void viewOnWillDisplay(ui::ViewController& /*screen*/, int /*network*/) {}
    virtual void viewOnWillRotate(ui::ViewController& /*screen*/, ui::InterfaceOrientation /*to*/,
                                  double /*duration*/) {}
    // The kit's screen is about to close.
    virtual void viewOnWillDismiss(ui::ViewController& /*screen*/, int /*network*/) {}
};

}  // namespace services
