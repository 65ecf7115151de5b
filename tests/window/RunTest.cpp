#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "tests/support/TestFixture.h"
#include "tests/window/OffscreenVideo.h"
#include "ui/Application.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Button.h"
#include "ui/Window.h"
#include "window/Run.h"

using namespace ui;

namespace {

// An app whose window is one big button; launching it also queues a click on the button
// and then the user's quit, as a desktop would deliver them.
class ClickAndQuitApp : public ApplicationDelegate {
  public:
    bool didFinishLaunchingWithOptions(Application&, const foundation::Value& options) override {
        launchedWith = options;
        window_ = make<Window>();
        auto button = make<Button>(window_->bounds());
        button->addTarget(ControlEvent::TouchUpInside, [this](Control&) { clicked = true; });
        window_->addSubview(button);
        window_->makeKeyAndVisible();
        // The top-left pixel lies on the button at either scale the window shows.
        for (std::uint32_t type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 4;
            e.button.y = 4;
            SDL_PushEvent(&e);
        }
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        return true;
    }
    void applicationWillTerminate(Application&) override { terminated = true; }
    std::shared_ptr<Window> window() const override { return window_; }

    foundation::Value launchedWith;
    bool clicked = false;
    bool terminated = false;

  private:
    std::shared_ptr<Window> window_;
};

}  // namespace

class RunTest : public tolvane::test::TolvaneTest {
  protected:
    RunTest() { tolvane::test::useOffscreenVideo(); }
};

TEST_F(RunTest, LaunchesTheAppRunsItOnScreenUntilTheWindowClosesThenTerminates) {
    auto app = std::make_shared<ClickAndQuitApp>();
    Application::shared().setDelegate(app);
    foundation::Value options{{"from", foundation::Value("desktop")}};

    EXPECT_EQ(window::run(options), 0);

    EXPECT_EQ(app->launchedWith, options);
    EXPECT_TRUE(app->clicked);
    EXPECT_TRUE(app->terminated);
}
