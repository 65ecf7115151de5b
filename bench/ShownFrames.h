#pragma once
// Frames as the app's window shows them: the key window laid out, drawn and put on the screen
// (`window::ScreenWindow`, SDL's window surface on an X display, its own Xvfb when $DISPLAY is
// unset), not just drawn into a picture. The anchor of the frame benchmarks is the same for
// an empty window (a white key window with nothing in it), measured in the same rounds: what
// any frame costs before the screen's own views add theirs.

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "bench/Xvfb.h"
#include "ui/Color.h"
#include "ui/DisplayChanges.h"
#include "ui/Window.h"
#include "window/ScreenWindow.h"

namespace bench {

class ShownFrames {
  public:
    // Opens the window (and Xvfb when needed) once; null, said on stderr, when there is no
    // display.
    static ShownFrames* shared() {
        static ShownFrames* frames = []() -> ShownFrames* {
            auto made = std::unique_ptr<ShownFrames>(new ShownFrames);
            if (!ensureDisplay(made->xvfb_)) return nullptr;
            auto opened = window::ScreenWindow::open("Tolvane frames");
            if (!opened.ok()) {
                std::fprintf(stderr, "%s\n", opened.error().message.c_str());
                return nullptr;
            }
            made->screen_ = std::move(opened).value();
            return made.release();
        }();
        return frames;
    }
    ~ShownFrames() {
        screen_.reset();
        if (xvfb_) {
            ::kill(*xvfb_, SIGTERM);
            ::waitpid(*xvfb_, nullptr, 0);
        }
    }
    // Stops Xvfb at the end of the program.
    static void close() { delete shared(); }

    // One frame of the key window on the screen: what changed since the last is drawn, and a
    // screen with no change is drawn again as after an expose. False when no frame came.
    bool frame() {
        const auto before = screen_->framesDrawn();
        ui::noteDisplayChange();
        screen_->processEvents();
        return screen_->framesDrawn() > before;
    }

    window::ScreenWindow& screen() { return *screen_; }

  private:
    ShownFrames() = default;
    std::optional<pid_t> xvfb_;
    std::unique_ptr<window::ScreenWindow> screen_;
};

// The anchor: an empty white key window's frame, on the screen.
inline void EmptyWindowFrame(benchmark::State& state) {
    ShownFrames* shown = ShownFrames::shared();
    if (shown == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    auto window = ui::make<ui::Window>();
    window->setBackgroundColor(ui::Color::white());
    window->makeKeyAndVisible();
    for (auto _ : state) {
        if (!shown->frame()) {
            state.SkipWithError("the window drew no frame");
            break;
        }
    }
    window->setHidden(true);
}

}  // namespace bench
