// What an idle client costs in its window: the on-screen window (the main loop's waiter) shows a
// signed-in screen (a navigation bar, a tab bar and a list of 20 rows of labels and pictures)
// while nothing moves on it, for 30 seconds of real time a run. Three cases: nothing wakes
// the loop (no timer of a visible screen: the goal, 0.00 % CPU); timers fire whose work
// changes nothing shown (a banner's page timer every 3 s on a screen behind another tab, its
// views in no window, and a 1 s bookkeeping timer): no frame may be drawn, the CPU is what
// the wake-ups cost; and the anchor beside them, the banner turning on screen, one frame a
// turn (what every firing cost while any timer marked the window for a frame). Each prints
// the CPU the process used (all threads, as the scheduler counts it) as a share of the run's
// time, the frames drawn and the timer firings, min/median/max of the runs.
//
// The window needs a display: without $DISPLAY the benchmark starts its own Xvfb (SDL's
// offscreen driver has no event wait of its own and would poll every millisecond, which says
// nothing of the client). Usage: bench_idle_window [seconds per run, default 30].

#include <SDL.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/Xvfb.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "window/ScreenWindow.h"

namespace {

using ui::Color;
using ui::Rect;

// The CPU time of all the process's threads, to the nanosecond the scheduler counts (the
// sampled user and system times of getrusage charge a whole tick to a short wake-up).
double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// A picture of a solid colour, as a row's avatar.
ui::Image swatch(Color colour) {
    auto view = ui::make<ui::View>(Rect{0, 0, 40, 40});
    view->setBackgroundColor(colour);
    return ui::renderView(*view, 2);
}

// The signed-in screen: navigation bar, 20 rows, tab bar.
std::shared_ptr<ui::View> listScreen(const Rect& bounds) {
    auto screen = ui::make<ui::View>(bounds);
    screen->setBackgroundColor(Color::white());
    auto bar = ui::make<ui::View>(Rect{0, 0, bounds.width(), 64});
    bar->setBackgroundColor(Color(0.2, 0.6, 0.4));
    auto title = ui::make<ui::Label>(Rect{60, 20, bounds.width() - 120, 44});
    title->setText("班级圈");
    title->setTextAlignment(ui::TextAlignment::Center);
    bar->addSubview(title);
    screen->addSubview(bar);
    const ui::Image avatar = swatch(Color(0.9, 0.5, 0.2));
    for (int row = 0; row < 20; ++row) {
        auto cell = ui::make<ui::View>(Rect{0, 64 + row * 60.0, bounds.width(), 60});
        auto picture = ui::make<ui::ImageView>(Rect{10, 10, 40, 40});
        picture->setImage(avatar);
        auto name = ui::make<ui::Label>(Rect{60, 8, bounds.width() - 70, 20});
        name->setText(fmt::format("王老师 {}", row + 1));
        auto text = ui::make<ui::Label>(Rect{60, 30, bounds.width() - 70, 20});
        text->setText("今天下午三点召开家长会，请各位家长准时参加");
        text->setTextColor(Color::withWhite(0.5));
        cell->addSubview(picture);
        cell->addSubview(name);
        cell->addSubview(text);
        screen->addSubview(cell);
    }
    auto tabs = ui::make<ui::View>(Rect{0, bounds.height() - 49, bounds.width(), 49});
    tabs->setBackgroundColor(Color(0.97, 0.97, 0.97));
    screen->addSubview(tabs);
    return screen;
}

// The campus banner: pages of pictures that a timer turns.
std::shared_ptr<ui::ScrollView> banner(double width) {
    auto pages = ui::make<ui::ScrollView>(Rect{0, 64, width, 120});
    for (int page = 0; page < 4; ++page) {
        auto picture = ui::make<ui::View>(Rect{page * width, 0, width, 120});
        picture->setBackgroundColor(Color(0.2 * page, 0.3, 0.8 - 0.15 * page));
        pages->addSubview(picture);
    }
    pages->setContentSize({4 * width, 120});
    return pages;
}

struct Run {
    double cpuPercent = 0;
    std::uint64_t frames = 0;
    int firings = 0;
};

// What runs while the screen sits still.
enum class Timers {
    None,       // no timer of a visible screen: nothing should wake the loop
    Invisible,  // timers whose work changes nothing shown: a banner behind another tab, bookkeeping
    Visible,    // the anchor: the banner on screen, each of its turns a change that shows
};

// `seconds` of the loop asleep in the window over the signed-in screen.
Run idleFor(window::ScreenWindow& screen, ui::Window& key, double seconds, Timers timers) {
    auto content = listScreen(key.bounds());
    auto pages = banner(key.bounds().width());
    if (timers == Timers::Visible) content->addSubview(pages);
    key.addSubview(content);
    // The screen as it first shows, laid out, before the idle time starts.
    foundation::RunLoop::main().runUntilIdle();
    screen.processEvents();

    Run run;
    int page = 0;
    std::shared_ptr<foundation::Timer> turn, tick;
    if (timers != Timers::None) {
        turn = foundation::Timer::scheduled(3, true, [&](foundation::Timer&) {
            page = (page + 1) % 4;
            pages->setContentOffset({page * pages->bounds().width(), 0});
            ++run.firings;
        });
        tick = foundation::Timer::scheduled(1, true, [&](foundation::Timer&) { ++run.firings; });
    }
    foundation::dispatchAfter(seconds, [] { foundation::RunLoop::main().stop(); });

    const std::uint64_t framesBefore = screen.framesDrawn();
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds();
    foundation::RunLoop::main().run();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    run.cpuPercent = 100 * cpu / wall;
    run.frames = screen.framesDrawn() - framesBefore;

    if (turn) turn->invalidate();
    if (tick) tick->invalidate();
    content->removeFromSuperview();
    screen.processEvents();
    return run;
}

std::string spread(const std::vector<double>& v, const char* format) {
    return fmt::format(fmt::runtime(fmt::format("{0}/{0}/{0}", format)), bench::minOf(v), bench::median(v),
                       bench::maxOf(v));
}

}  // namespace

int main(int argc, char** argv) {
    // A number first is the seconds of a run; scripts/bench passes the benchmark flags on.
    const bool given = argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]));
    const double seconds = given ? std::max(1.0, std::atof(argv[1])) : 30;
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    int status = 0;
    {
        auto opened = window::ScreenWindow::open("Tolvane idle");
        if (!opened.ok()) {
            std::fprintf(stderr, "%s\n", opened.error().message.c_str());
            status = 1;
        } else {
            std::unique_ptr<window::ScreenWindow> screen = std::move(opened).value();
            std::printf("video driver: %s\n", SDL_GetCurrentVideoDriver());
            auto key = ui::make<ui::Window>();
            key->makeKeyAndVisible();
            foundation::RunLoop::main().setWaiter(screen.get());

            constexpr int kRuns = 3;
            auto report = [&](const char* what, Timers timers, int runs) {
                std::vector<double> cpu, frames, firings;
                for (int i = 0; i < runs; ++i) {
                    Run r = idleFor(*screen, *key, seconds, timers);
                    cpu.push_back(r.cpuPercent);
                    frames.push_back(static_cast<double>(r.frames));
                    firings.push_back(r.firings);
                }
                std::printf("%s\n  CPU %s %%, frames drawn %s, timer firings %s\n", what, spread(cpu, "{:.2f}").c_str(),
                            spread(frames, "{:.0f}").c_str(), spread(firings, "{:.0f}").c_str());
            };
            std::printf("the signed-in screen sitting still, %.0f s a run, min/median/max of %d runs:\n", seconds,
                        kRuns);
            report("idle, no timer of a visible screen (target: CPU 0.00 %, no frame, no firing):", Timers::None,
                   kRuns);
            report(
                "timers firing whose work changes nothing shown, a banner behind another tab and a 1 s "
                "bookkeeping timer (target: no frame; the CPU is the wake-ups'):",
                Timers::Invisible, kRuns);
            report("anchor, the banner turning on screen every 3 s (one frame a turn):", Timers::Visible, 1);
            foundation::RunLoop::main().setWaiter(nullptr);
        }
    }
    if (xvfb) {
        ::kill(*xvfb, SIGTERM);
        ::waitpid(*xvfb, nullptr, 0);
    }
    return status;
}
