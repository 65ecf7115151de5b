#pragma once
// Taps that belong to a text input. The kit's tap recognisers (a screen's tap that ends
// editing, a view's tap block) take no touch that lands on an editable text field or text
// view, or on anything inside one: the input takes its own tap and starts editing where it
// was touched, wherever in its bounds that is.

#include <memory>

#include "ui/GestureRecognizerDelegate.h"

namespace text_input_taps {

// The delegate that refuses those touches to the recogniser it is set on (one shared,
// stateless instance; a recogniser holds its delegate weakly).
std::shared_ptr<ui::GestureRecognizerDelegate> leaveToTextInputs();

}  // namespace text_input_taps
