#include "ui/TextKeys.h"

#include "ui/Keyboard.h"
#include "ui/Responder.h"
#include "ui/TextInput.h"
#include "ui/Window.h"

namespace ui {

TextInput* textInputTakingKeys(std::shared_ptr<Responder>& holder) {
    holder = Responder::currentFirstResponder();
    auto* input = dynamic_cast<TextInput*>(holder.get());
    if (input == nullptr) return nullptr;
    const Keyboard& keyboard = Keyboard::shared();
    auto keyWindow = Window::keyWindow();
    if (!keyboard.isVisible() || !keyWindow || keyboard.window() != keyWindow) return nullptr;
    return input;
}

bool pressTextKey(TextInput& input, TextKey key, bool shift) {
    if (input.markedTextRange()) return false;
    switch (key) {
        case TextKey::Left: return input.moveCaret(CaretMove::Backward, shift);
        case TextKey::Right: return input.moveCaret(CaretMove::Forward, shift);
        case TextKey::Up: return input.moveCaret(CaretMove::Up, shift);
        case TextKey::Down: return input.moveCaret(CaretMove::Down, shift);
        case TextKey::Home: return input.moveCaret(CaretMove::LineStart, shift);
        case TextKey::End: return input.moveCaret(CaretMove::LineEnd, shift);
        case TextKey::Backspace: return input.deleteBackward();
        case TextKey::Delete: return input.deleteForward();
        case TextKey::Return: return input.pressReturnKey();
        case TextKey::SelectAll: return input.selectAll();
        case TextKey::Copy: return input.copy();
        case TextKey::Cut: return input.cut();
        case TextKey::Paste: return input.paste();
    }
    return false;
}

}  // namespace ui
