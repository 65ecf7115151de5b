#include "ui/test/KeyDriver.h"

#include "ui/EscapeKey.h"
#include "ui/Window.h"

namespace ui::test {

bool pressEscape() {
    auto window = Window::keyWindow();
    return window && deliverEscapeKey(*window);
}

}  // namespace ui::test
