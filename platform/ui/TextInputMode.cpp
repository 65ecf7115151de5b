#include "platform/ui/TextInputMode.h"

#include "platform/ui/Device.h"

namespace ui {

TextInputMode TextInputMode::current() {
    return TextInputMode(Device::current().textInputLanguage());
}

}  // namespace ui
