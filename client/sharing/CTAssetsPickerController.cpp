/*
 * Builds the picker around a new album list and gives its delegate two roles: picker delegate,
 * held weakly here, and navigation delegate, passed to the base class.
 */
#include "sharing/CTAssetsPickerController.h"

#include "sharing/CTAssetsGroupViewController.h"
#include "ui/Control.h"
#include "ui/Device.h"
#include "ui/Font.h"
#include "ui/Label.h"
#include "ui/ViewController.h"

CTAssetsPickerController::CTAssetsPickerController()
    : QVNavigationController(ui::make<CTAssetsGroupViewController>()) {}

CTAssetsPickerController::~CTAssetsPickerController() = default;

void CTAssetsPickerController::setDelegate(std::weak_ptr<CTAssetsPickerControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
    // The typed pointer turns the picker delegate into its navigation base; an expired or empty
    // delegate gives null, which is passed on as well.
    std::shared_ptr<ui::NavigationControllerDelegate> navigationDelegate = delegate_.lock();
    ui::NavigationController::setDelegate(navigationDelegate);
}

std::shared_ptr<ui::Button> CTAssetsPickerController::makeCancelButton(std::function<void()> action) {
    auto button = ui::Button::withType(ui::ButtonType::Custom);
    button->setFrame({0, 0, 44, 44});
    button->setTitle("取消", ui::ControlState::Normal);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    button->setTitleColor(ui::Color::rgb255(206, 248, 255), ui::ControlState::Normal);
    const bool release7 = ui::Device::current().systemVersionAtLeast("7.0");
    // The negative inset lets the title's area reach past the button's right edge.
    button->setTitleEdgeInsets({0, 0, 0, release7 ? -25.0 : 0.0});
    button->addTarget(ui::ControlEvent::TouchUpInside, [action = std::move(action)](ui::Control&) {
        // With an empty action a tap does nothing.
        if (action) action();
    });
    return button;
}
