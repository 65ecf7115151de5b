/*
 * Restyles the sharing kit's screens just before they show and lets go of their navigation
 * controller when they close. The title, bar items and bar image are set directly on the screen's
 * navigation parts, while the status bar's style travels in the screen's dress. The shared
 * instance holds no state of its own between calls.
 */
#include "sharing/AGViewDelegate.h"

#include <memory>
#include <mutex>

#include "core/GGUtil.h"
#include "foundation/RunLoop.h"
#include "ui/BarButtonItem.h"
#include "ui/Button.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/NavigationBar.h"
#include "ui/NavigationController.h"
#include "ui/NavigationItem.h"
#include "ui/ViewController.h"

namespace {

bool agViewDelegateIsRelease7() { return ui::Device::current().systemVersionAtLeast("7.0"); }

// Only an item whose custom view is a button is recoloured; a missing item or one of another kind
// is left alone.
void whitenItem(const std::shared_ptr<ui::BarButtonItem>& item) {
    if (!item) return;
    if (auto button = std::dynamic_pointer_cast<ui::Button>(item->customView())) {
        button->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    }
}

// The screen's dress with the status bar's light text over the coloured bar.
void wearLightStatusBar(ui::ViewController& screen) {
    // The dress is read, changed in one setting and written back, so its other settings survive.
    auto dress = screen.dress();
    dress.statusBarStyle = ui::StatusBarStyle::LightContent;
    screen.setDress(dress);
}

}  // namespace

std::shared_ptr<AGViewDelegate> AGViewDelegate::sharedInstance() {
    static std::shared_ptr<AGViewDelegate> shared;
    static std::once_flag registered;
    // The reset hook is registered once, but the instance is made whenever `shared` is empty, so
    // the first ask after a reset gets a new one.
    std::call_once(registered, [] { foundation::registerTestReset([] { shared.reset(); }); });
    if (!shared) shared = std::make_shared<AGViewDelegate>();
    return shared;
}

void AGViewDelegate::viewOnWillDisplay(ui::ViewController& screen, int) {
    auto item = screen.navigationItem();
    auto title = ui::make<ui::Label>(ui::Rect());
    title->setBackgroundColor(ui::Color::clear());
    title->setTextColor(ui::Color::white());
    title->setFont(ui::Font::boldSystemFont(kTitleFontSize));
    title->setText(screen.title());
    // The label starts with an empty frame, so it is sized only after its font and text are set.
    title->sizeToFit();
    item->setTitleView(title);

    if (agViewDelegateIsRelease7()) {
        whitenItem(item->leftBarButtonItem());
        whitenItem(item->rightBarButtonItem());
    }
    // A screen outside a navigation controller still gets its title and dress; only the bar image
    // is left out.
    if (auto nav = screen.navigationController()) {
        if (auto bar = nav->navigationBar()) {
            bar->setBackgroundImage(GGUtil::imageWithColor(kBarColor), ui::BarMetrics::Default);
        }
    }
    if (agViewDelegateIsRelease7()) wearLightStatusBar(screen);
}

void AGViewDelegate::viewOnWillRotate(ui::ViewController&, ui::InterfaceOrientation, double) {}

void AGViewDelegate::viewOnWillDismiss(ui::ViewController& screen, int) {
    if (auto nav = screen.navigationController()) nav->setDelegate({});
}

// The navigation controller puts the dress on once it has told its delegate.
void AGViewDelegate::willShowViewController(ui::NavigationController&, ui::ViewController& viewController, bool) {
    // Unlike viewOnWillDisplay(), this sets the style without asking for the system version.
    wearLightStatusBar(viewController);
}
