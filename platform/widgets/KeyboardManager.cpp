/*
 * Moves the key window's root view up so that the focused input stays above the keyboard, and
 * gives inputs a toolbar that ends editing. Enabling subscribes to keyboard and begin-editing
 * notifications, which all lead to adjust; hiding the keyboard or disabling leads to restore. Both
 * work from originalY_, movedView_ and shift_, which together describe one moved view: its resting
 * position, the view itself and how far up it is.
 */
#include "widgets/KeyboardManager.h"

#include <algorithm>
#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Button.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Screen.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace widgets {

namespace {

std::shared_ptr<ui::View> makeToolbar() {
    const double width = ui::Screen::main().bounds().width();
    auto bar = ui::make<ui::View>(ui::Rect(0, 0, width, KeyboardManager::kToolbarHeight));
    bar->setBackgroundColor(ui::Color::withWhite(0.97));
    auto done =
        ui::make<ui::Button>(ui::Rect(width - 64, 0, 64, KeyboardManager::kToolbarHeight), ui::ButtonType::System);
    done->setTitle(std::string(KeyboardManager::kDoneTitle), ui::ControlState::Normal);
    done->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    // The first responder is looked up at the moment of the tap, so the button holds no reference
    // to the input it was made for.
    done->addTarget(ui::ControlEvent::TouchUpInside, [](ui::Control&) {
        if (auto responder = ui::Responder::currentFirstResponder()) responder->resignFirstResponder();
    });
    bar->addSubview(done);
    return bar;
}

}  // namespace

KeyboardManager& KeyboardManager::shared() {
    static KeyboardManager manager;
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset([] { KeyboardManager::shared().reset(); }); });
    return manager;
}

void KeyboardManager::setEnable(bool on) {
    // Enabling twice would otherwise subscribe again, and disabling twice would run the teardown
    // for nothing.
    if (on == enabled_) return;
    enabled_ = on;
    if (!on) {
        showToken_.reset();
        hideToken_.reset();
        fieldBeginToken_.reset();
        textViewBeginToken_.reset();
        restore();
        return;
    }
    auto& center = foundation::NotificationCenter::defaultCenter();
    showToken_ = center.addObserver(ui::kKeyboardWillShowNotification, [](const foundation::Notification& n) {
        KeyboardManager::shared().keyboardWillShow(n);
    });
    hideToken_ = center.addObserver(ui::kKeyboardWillHideNotification, [](const foundation::Notification&) {
        KeyboardManager::shared().keyboardWillHide();
    });
    // When focus passes between inputs with the keyboard up, its current frame is used. While it
    // is not yet visible nothing is done here, and the show notification does the placing.
    auto focusMoved = [](const foundation::Notification&) {
        auto& keyboard = ui::Keyboard::shared();
        if (keyboard.isVisible()) KeyboardManager::shared().adjust(keyboard.frame(), ui::Keyboard::kAnimationDuration);
    };
    fieldBeginToken_ = center.addObserver(ui::kTextFieldTextDidBeginEditingNotification, focusMoved);
    textViewBeginToken_ = center.addObserver(ui::kTextViewTextDidBeginEditingNotification, focusMoved);
}

void KeyboardManager::keyboardWillShow(const foundation::Notification& n) {
    adjust(ui::GeometryValue::rectValue(n.userInfo.objectForKey(ui::kKeyboardFrameEndUserInfoKey)),
           n.userInfo.objectForKey(ui::kKeyboardAnimationDurationUserInfoKey).doubleValue());
}

void KeyboardManager::adjust(const ui::Rect& keyboard, double duration) {
    auto responderView = std::dynamic_pointer_cast<ui::View>(ui::Responder::currentFirstResponder());
    if (!responderView) return;

    // Runs before the window checks, so an input outside the root view still gets its toolbar.
    // Once given, the toolbar counts as an accessory view, so later calls do not build another for
    // the same input.
    if (autoToolbar_) {
        if (auto field = std::dynamic_pointer_cast<ui::TextField>(responderView);
            field && !field->inputAccessoryView()) {
            toolbar_ = makeToolbar();
            field->setInputAccessoryView(toolbar_);
        } else if (auto tv = std::dynamic_pointer_cast<ui::TextView>(responderView); tv && !tv->inputAccessoryView()) {
            toolbar_ = makeToolbar();
            tv->setInputAccessoryView(toolbar_);
        }
    }

    auto window = ui::Window::keyWindow();
    if (!window) return;
    auto root = window->rootViewController() ? window->rootViewController()->view() : nullptr;
    // Moving the root view only helps an input that lies inside it.
    if (!root || !responderView->isDescendantOf(root.get())) return;

    if (keyboard.isEmpty()) return;
    // Where the input would be with the root view back in place.
    if (!originalY_ || movedView_.lock() != root) {
        // Puts back a view moved earlier and zeroes shift_ before the new resting position is
        // read; a shift left over from another view would spoil the sum below.
        restore();
        originalY_ = root->frame().y();
        movedView_ = root;
    }
    const ui::Rect input = responderView->convertRectToView(responderView->bounds(), nullptr);
    // The input is measured where it is now, already raised by shift_, so adding the shift gives
    // its resting place. With a resting bottom of 600, a distance of 10 and the keyboard at 500,
    // needed is 110. Measured again at 490, it comes to 600 and 110 once more, and nothing moves.
    // An input resting at 300 needs 0, which brings the view back down.
    const double restingBottom = input.maxY() + shift_;
    const double needed = std::max(0.0, restingBottom + distance_ - keyboard.y());
    if (needed == shift_) return;
    shift_ = needed;
    // Counted from the resting position and not from the current frame, so repeated calls do not
    // add up.
    const double y = *originalY_ - shift_;
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState, [root, y] {
        ui::Rect f = root->frame();
        f.origin.y = y;
        root->setFrame(f);
    });
}

void KeyboardManager::keyboardWillHide() { restore(); }

void KeyboardManager::restore() {
    auto root = movedView_.lock();
    // The animation runs only for a view that still exists and was moved, but the state below is
    // cleared in any case.
    if (root && originalY_ && shift_ != 0) {
        const double y = *originalY_;
        ui::animate(ui::Keyboard::kAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState, [root, y] {
            ui::Rect f = root->frame();
            f.origin.y = y;
            root->setFrame(f);
        });
    }
    shift_ = 0;
    originalY_.reset();
    movedView_.reset();
}

// Unlike restore, this drops the record of the moved view without moving it back. The values set
// here repeat the initialisers in the class and must change along with them.
void KeyboardManager::reset() {
    showToken_.reset();
    hideToken_.reset();
    fieldBeginToken_.reset();
    textViewBeginToken_.reset();
    movedView_.reset();
    originalY_.reset();
    toolbar_.reset();
    shift_ = 0;
    distance_ = 10;
    enabled_ = false;
    autoToolbar_ = true;
}

}  // namespace widgets
