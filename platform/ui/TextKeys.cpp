/*
 * Decides which text input gets hardware key presses, and turns each key into a call on that
 * input. textInputTakingKeys picks the first responder if the visible keyboard is in the key
 * window and nothing modal lies over the input. pressTextKey then maps the key to a caret move, an
 * edit, an undo step or a pasteboard action, answering whether it did anything. Tab, and Return in
 * some fields, go through moveToNextInput, which collects the window's usable inputs, sorts them
 * by position and hands first responder status to a neighbour.
 */
#include "ui/TextKeys.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "ui/Keyboard.h"
#include "ui/Responder.h"
#include "ui/TextField.h"
#include "ui/TextInput.h"
#include "ui/Window.h"
#include "ui/internal/FrontMost.h"

namespace ui {

TextInput* textInputTakingKeys(std::shared_ptr<Responder>& holder) {
    // The returned pointer points into the object `holder` owns, so the caller must keep `holder`
    // while using it. It is set even when the answer is null.
    holder = Responder::currentFirstResponder();
    auto* input = dynamic_cast<TextInput*>(holder.get());
    if (input == nullptr) return nullptr;
    const Keyboard& keyboard = Keyboard::shared();
    auto keyWindow = Window::keyWindow();
    if (!keyboard.isVisible() || !keyWindow || keyboard.window() != keyWindow) return nullptr;
    // A modal view over the input (an alert, a sheet, a popup) is what the person answers:
    // what it covers takes no keys until it goes.
    const View& inputView = input->textInputView();
    const View* front = internal::frontMost(
        *keyWindow, [&](View& view) -> const View* { return &view == &inputView || view.isModal() ? &view : nullptr; });
    // A null `front` means neither the input nor a modal view was found, and the input still takes
    // the keys.
    if (front != nullptr && front != &inputView) return nullptr;
    return input;
}

namespace {

// Whether `view` and every view above it show.
bool shows(const View& view) {
    for (const View* v = &view; v != nullptr; v = v->superview().get()) {
        // An alpha of 0.01 or less counts as hidden: 0.01 stops here, 0.02 passes. gatherInputs
        // uses the same limit, so change both together.
        if (v->isHidden() || v->alpha() <= 0.01) return false;
    }
    return true;
}

void gatherInputs(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<View>>& out) {
    // Returning here drops the whole subtree, so inputs inside a hidden container are never
    // reached.
    if (view->isHidden() || view->alpha() <= 0.01) return;
    const auto* input = dynamic_cast<const TextInput*>(view.get());
    const bool takesTyping = input != nullptr && input->usesKeyboard();
    if (takesTyping && view->canBecomeFirstResponder() && view->isUserInteractionEnabled()) out.push_back(view);
    for (const auto& subview : view->subviews()) gatherInputs(subview, out);
}

}  // namespace

bool moveToNextInput(TextInput& input, bool backwards) {
    View& from = input.textInputView();
    auto window = from.window();
    if (!window || !shows(from)) return false;
    std::vector<std::shared_ptr<View>> inputs;
    gatherInputs(window, inputs);
    // Where each sits in the window: rows top to bottom (a point's difference is one row),
    // left to right within a row.
    auto place = [](const View& view) {
        const Point at = view.convertPointToView(view.bounds().origin, nullptr);
        // The pair compares y first, then x: tops at 99.8 and 100.3 both round to 100, so the
        // smaller x comes first.
        return std::pair{std::round(at.y), at.x};
    };
    // Stable, so inputs at the same place keep their order in the view tree.
    std::stable_sort(inputs.begin(), inputs.end(), [&](const auto& a, const auto& b) { return place(*a) < place(*b); });
    auto at = std::find_if(inputs.begin(), inputs.end(), [&](const auto& v) { return v.get() == &from; });
    // `from` itself is missing when, for example, its user interaction is disabled; then there is
    // no place to move on from.
    if (at == inputs.end()) return false;
    if (backwards) {
        // No wrapping round: the first input has nothing before it, the last nothing after.
        if (at == inputs.begin()) return false;
        return (*std::prev(at))->becomeFirstResponder();
    }
    if (std::next(at) == inputs.end()) return false;
    return (*std::next(at))->becomeFirstResponder();
}

bool pressTextKey(TextInput& input, TextKey key, bool shift) {
    // During a composition every key is refused here, undo and paste included.
    if (input.markedTextRange()) return false;
    switch (key) {
        case TextKey::Left: return input.moveCaret(CaretMove::Backward, shift);
        case TextKey::Right: return input.moveCaret(CaretMove::Forward, shift);
        case TextKey::Up: return input.moveCaret(CaretMove::Up, shift);
        case TextKey::Down: return input.moveCaret(CaretMove::Down, shift);
        case TextKey::Home: return input.moveCaret(CaretMove::LineStart, shift);
        case TextKey::End: return input.moveCaret(CaretMove::LineEnd, shift);
        case TextKey::TextStart: return input.moveCaret(CaretMove::TextStart, shift);
        case TextKey::TextEnd: return input.moveCaret(CaretMove::TextEnd, shift);
        case TextKey::WordLeft: return input.moveCaret(CaretMove::WordBackward, shift);
        case TextKey::WordRight: return input.moveCaret(CaretMove::WordForward, shift);
        case TextKey::Backspace: return input.deleteBackward();
        case TextKey::Delete: return input.deleteForward();
        case TextKey::DeleteWordBackward: return input.deleteWordBackward();
        case TextKey::DeleteWordForward: return input.deleteWordForward();
        case TextKey::Return: {
            View& view = input.textInputView();
            // Pressing Return can run delegate code that lets go of the view; this reference keeps
            // it alive for the checks below.
            auto keep = view.self();
            if (!input.pressReturnKey()) return false;
            // A field whose return key says "next" goes on, unless its delegate moved on itself.
            if (input.returnKeyType() == ReturnKeyType::Next && dynamic_cast<TextField*>(&view) != nullptr &&
                view.isFirstResponder())
                moveToNextInput(input);
            // Return was handled even when no next input took over, so that result is ignored.
            return true;
        }
        case TextKey::Tab: return moveToNextInput(input, shift);
        case TextKey::Undo: return input.undo();
        case TextKey::Redo: return input.redo();
        case TextKey::SelectAll: return input.selectAll();
        case TextKey::Copy: return input.copy();
        case TextKey::Cut: return input.cut();
        case TextKey::Paste: return input.paste();
    }
    return false;
}

}  // namespace ui
