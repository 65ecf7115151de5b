#include "ui/Keyboard.h"

#include <memory>
#include <mutex>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/GeometryValue.h"
#include "ui/Responder.h"
#include "ui/Screen.h"
#include "ui/TextInput.h"

namespace ui {

Keyboard& Keyboard::shared() {
    static Keyboard keyboard;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { Keyboard::shared().reset(); }); });
    return keyboard;
}

Rect Keyboard::shownFrame() const {
    Rect screen = Screen::main().bounds();
    return {0, screen.height() - height_, screen.width(), height_};
}

Rect Keyboard::hiddenFrame() const {
    Rect screen = Screen::main().bounds();
    return {0, screen.height(), screen.width(), height_};
}

void Keyboard::update() {
    if (handovers_ > 0) return;
    auto responder = Responder::currentFirstResponder();
    auto* input = dynamic_cast<TextInput*>(responder.get());
    bool wanted = input != nullptr && input->usesKeyboard();
    if (wanted == visible_) return;
    visible_ = wanted;
    if (wanted) {
        post(kKeyboardWillShowNotification, hiddenFrame(), shownFrame());
        post(kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
    } else {
        post(kKeyboardWillHideNotification, shownFrame(), hiddenFrame());
        post(kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
    }
}

void Keyboard::post(const char* name, const Rect& begin, const Rect& end) const {
    foundation::Value info = foundation::Dictionary{};
    info.set(kKeyboardFrameBeginUserInfoKey, GeometryValue::withRect(begin));
    info.set(kKeyboardFrameEndUserInfoKey, GeometryValue::withRect(end));
    info.set(kKeyboardAnimationDurationUserInfoKey, foundation::Value(kAnimationDuration));
    info.set(kKeyboardAnimationCurveUserInfoKey, foundation::Value(kAnimationCurve));
    foundation::NotificationCenter::defaultCenter().post(name, foundation::Value(), info);
}

Keyboard::Handover::Handover() { ++Keyboard::shared().handovers_; }

Keyboard::Handover::~Handover() {
    Keyboard& keyboard = Keyboard::shared();
    if (--keyboard.handovers_ == 0) keyboard.update();
}

void Keyboard::reset() {
    height_ = kDefaultHeight;
    handovers_ = 0;
    visible_ = false;
}

}  // namespace ui
