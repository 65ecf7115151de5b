/*
 * Sends keys as the desktop window does: Escape and back go to the key window, editing keys to the
 * input that takes them. Without a receiver the result is false.
 */
#include "ui/test/KeyDriver.h"

#include "ui/BackKey.h"
#include "ui/EscapeKey.h"
#include "ui/Responder.h"
#include "ui/Window.h"

namespace ui::test {

bool pressEscape() {
    auto window = Window::keyWindow();
    return window && deliverEscapeKey(*window);
}

bool pressBackKey() {
    auto window = Window::keyWindow();
    return window && deliverBackKey(*window);
}

bool pressKey(TextKey key, bool shift) {
    // Declared outside the call so that whatever it is given to own outlives the use of the plain
    // `input` pointer.
    std::shared_ptr<Responder> holder;
    TextInput* input = textInputTakingKeys(holder);
    return input != nullptr && pressTextKey(*input, key, shift);
}

}  // namespace ui::test
