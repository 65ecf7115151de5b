#pragma once
// The view delegate the app hands to the social-sharing kit in every set of authorisation
// options: it gives the kit's own screens (its authorisation screen) the app's bar look,
// a white bold title on the blue-green bar, and a dress with the status bar's light text. As
// a navigation controller's delegate it dresses every screen shown so.
//
// One instance serves the whole app: sharedInstance(), which the app delegate's
// agViewDelegte() answers.

#include <memory>

#include "foundation/ValueDecl.h"
#include "services/SharingViewDelegate.h"
#include "ui/Color.h"
#include "ui/NavigationControllerDelegate.h"

class AGViewDelegate : public foundation::Object,
                       public services::SharingViewDelegate,
                       public ui::NavigationControllerDelegate {
  public:
    static constexpr ui::Color kBarColor = ui::Color::rgb255(10, 173, 202, 0.97);
    static constexpr double kTitleFontSize = 16;

    // Made on the first ask, kept for the app's lifetime, never null.
    static std::shared_ptr<AGViewDelegate> sharedInstance();

    // Styles the kit's screen about to show: title view, bar item titles, bar image and
    // the status bar's style in its dress (which the kit puts on as it shows the screen).
    void viewOnWillDisplay(ui::ViewController& screen, int network) override;
    void viewOnWillRotate(ui::ViewController& screen, ui::InterfaceOrientation to, double duration) override;
    // The kit's screen is about to close: its navigation controller loses its delegate.
    void viewOnWillDismiss(ui::ViewController& screen, int network) override;
    void willShowViewController(ui::NavigationController& navigationController, ui::ViewController& viewController,
                                bool animated) override;
};
