/*
 * The returned closure owns the given opener, tests it for emptiness before each call, and treats
 * a false result the same way.
 */
#include "widgets/DesktopOpenerPrompt.h"

#include <utility>

#include "widgets/ProgressPrompt.h"

namespace widgets {

ui::URLOpener desktopOpenerWithPrompt(ui::URLOpener browser) {
    return [browser = std::move(browser)](const std::string& url) {
        if (browser && browser(url)) return true;
        ProgressPrompt::showWarning(kNoDesktopBrowserText);
        return false;
    };
}

}  // namespace widgets
