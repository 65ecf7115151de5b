/*
 * Floats a button over the keyboard, driven by notifications. configKeyboard() subscribes a
 * controller, the did-show handler calls keyBoradDidShow() to build the button and put it in the
 * window, and a tap on it runs finishAction(). The button and the observer tokens live in one
 * process-wide State, so registered controllers share a single button.
 */
#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "kit/UIViewController+Custom.h"
#include "ui/Control.h"
#include "ui/GeometryValue.h"
#include "ui/Image.h"
#include "ui/Keyboard.h"
#include "ui/View.h"

namespace UIViewControllerCustom {

namespace {

struct State {
    std::shared_ptr<ui::Button> button;
    // One did-show registration per controller.
    std::vector<std::pair<std::weak_ptr<ui::ViewController>, foundation::ObserverToken>> didShow;
    // The will-hide handlers are never removed.
    std::vector<foundation::ObserverToken> willHide;
};

State& state() {
    static State s;
    static std::once_flag once;
    // The reset lambda calls state() itself, so it must run only after this call_once has
    // returned; run from inside, it would re-enter the same once_flag.
    std::call_once(once, [] {
        foundation::registerTestReset([] {
            state().button.reset();
            state().didShow.clear();
            state().willHide.clear();
        });
    });
    return s;
}

void removeButton() {
    // Detaches the view but keeps the pointer, so currentFinishButton() still returns the last
    // button after the keyboard has gone.
    if (auto& button = state().button) button->removeFromSuperview();
}

}  // namespace

void configKeyboard(ui::ViewController& controller) {
    auto self = std::static_pointer_cast<ui::ViewController>(controller.shared_from_this());
    auto& s = state();
    // Entries of controllers that have died go too, so the list does not grow with closed screens.
    std::erase_if(s.didShow, [&](const auto& entry) {
        auto owner = entry.first.lock();
        return !owner || owner == self;
    });
    // The token sits in static state, so a strong pointer captured by the handler would keep the
    // controller alive with it.
    std::weak_ptr<ui::ViewController> weak = self;
    auto& center = foundation::NotificationCenter::defaultCenter();
    s.didShow.emplace_back(
        weak, center.addObserver(ui::kKeyboardDidShowNotification, [weak](const foundation::Notification& n) {
            if (auto c = weak.lock()) keyBoradDidShow(*c, n);
        }));
    s.willHide.push_back(
        center.addObserver(ui::kKeyboardWillHideNotification, [](const foundation::Notification&) { removeButton(); }));
}

void keyBoradDidShow(ui::ViewController& controller, const foundation::Notification& note) {
    const ui::Rect end = ui::GeometryValue::rectValue(note.userInfo.objectForKey(ui::kKeyboardFrameEndUserInfoKey));
    removeButton();
    // With an end frame 375 wide starting at y 451, the button lands at (350, 426), one point
    // clear of the right edge and of the keyboard.
    auto button =
        ui::make<ui::Button>(ui::Rect{end.size.width - 25, end.origin.y - 25, 24, 24}, ui::ButtonType::Custom);
    button->setImage(ui::Image::named(kFinishButtonImage), ui::ControlState::Normal);
    button->setImage(ui::Image::named(kFinishButtonHighlightedImage), ui::ControlState::Highlighted);
    std::weak_ptr<ui::ViewController> weak =
        std::static_pointer_cast<ui::ViewController>(controller.shared_from_this());
    button->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto c = weak.lock()) finishAction(*c);
    });
    state().button = button;
    // Without a loaded view or a window, the new button stays stored but is not shown.
    if (!controller.isViewLoaded()) return;
    if (auto window = controller.view()->window()) window->addSubview(button);
}

void finishAction(ui::ViewController& controller) {
    if (controller.isViewLoaded()) controller.view()->endEditing(true);
}

std::shared_ptr<ui::Button> currentFinishButton() { return state().button; }

}  // namespace UIViewControllerCustom
