#include "kit/TextInputTaps.h"

#include <optional>

#include "ui/GestureRecognizer.h"
#include "ui/TextField.h"
#include "ui/TextView.h"
#include "ui/Touch.h"
#include "ui/View.h"

namespace text_input_taps {

namespace {

bool startsEditingOnTap(const ui::View& v) {
    if (const auto* field = dynamic_cast<const ui::TextField*>(&v)) return field->isEnabled();
    if (const auto* text = dynamic_cast<const ui::TextView*>(&v)) return text->isEditable();
    return false;
}

class LeaveToTextInputs : public ui::GestureRecognizerDelegate {
  public:
    std::optional<bool> gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                            const ui::Touch& touch) override {
        // From the view touched up to the recogniser's own view, which may itself be an
        // input with a tap of its own.
        const auto owner = recognizer.view();
        for (auto v = touch.view(); v && v != owner; v = v->superview()) {
            if (startsEditingOnTap(*v)) return false;
        }
        return std::nullopt;
    }
};

}  // namespace

std::shared_ptr<ui::GestureRecognizerDelegate> leaveToTextInputs() {
    static const auto shared = std::make_shared<LeaveToTextInputs>();
    return shared;
}

}  // namespace text_input_taps
