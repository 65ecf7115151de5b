/*
 * Builds the current mode afresh from the device's language setting at each call.
 */
#include "ui/TextInputMode.h"

#include "ui/Device.h"

namespace ui {

TextInputMode TextInputMode::current() { return TextInputMode(Device::current().textInputLanguage()); }

}  // namespace ui
