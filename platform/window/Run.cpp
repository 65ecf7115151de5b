#include "window/Run.h"

#include <fmt/core.h>

#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "window/ScreenWindow.h"

namespace window {

namespace {

// Keeps the window as the loop's waiter for exactly as long as the loop runs with it.
class WaiterScope {
  public:
    explicit WaiterScope(ScreenWindow& window) { foundation::RunLoop::main().setWaiter(&window); }
    ~WaiterScope() { foundation::RunLoop::main().setWaiter(nullptr); }
    WaiterScope(const WaiterScope&) = delete;
    WaiterScope& operator=(const WaiterScope&) = delete;
};

}  // namespace

int run(const foundation::Value& launchOptions) {
    auto opened = ScreenWindow::open();
    if (!opened.ok()) {
        fmt::print(stderr, "tolvane: {}\n", opened.error().message);
        return 1;
    }
    std::unique_ptr<ScreenWindow> screen = std::move(opened).value();
    auto& application = ui::Application::shared();
    {
        WaiterScope scope(*screen);
        application.launch(launchOptions);
        foundation::RunLoop::main().run();
    }
    application.terminate();
    return 0;
}

}  // namespace window
