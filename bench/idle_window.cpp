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
// Then the client itself, as `tolvane` runs it (the sample server as its child, the window as
// the main loop's waiter): signed in through its own tour to the me tab, each run a fresh
// process, left alone once its transfers have ended. Printed per thread of the app (the main
// loop, the HTTP clients' transfer threads, the background queue's workers, whatever else
// runs): how often it woke in the idle time (its voluntary context switches, as the kernel
// counts them in /proc/self/task/*/status), with the goal 0-4 for every thread; and the
// anchor in the same process right after: the same screen with one 1 s timer, 1 wake-up a
// second on the main loop.
//
// The window needs a display: without $DISPLAY the benchmark starts its own Xvfb (SDL's
// offscreen driver has no event wait of its own and would poll every millisecond, which says
// nothing of the client). Usage: bench_idle_window [seconds per run, default 30; the client's
// idle time is 20 s unless given] [--client-only].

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
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "SampleServer.h"
#include "TourSteps.h"
#include "bench/BenchSupport.h"
#include "bench/ClientWithServer.h"
#include "bench/Xvfb.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/Application.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/ScrollView.h"
#include "ui/View.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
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

// --- The client itself ---

namespace fs = std::filesystem;

// The voluntary context switches of each thread of this process by thread id, with its name:
// each is one time the thread went to sleep and something woke it.
struct ThreadCount {
    std::string name;
    long wakeUps = 0;
};
std::map<int, ThreadCount> threadWakeUps() {
    std::map<int, ThreadCount> threads;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        ThreadCount count;
        std::ifstream comm(task.path() / "comm");
        std::getline(comm, count.name);
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) count.wakeUps = std::stol(line.substr(24));
        }
        threads[std::atoi(task.path().filename().c_str())] = count;
    }
    return threads;
}

// Runs the main loop for `seconds` asleep in the window and prints, for each thread, its
// wake-ups in that time as "<label> <thread name> <wake-ups>", then "<label>-frames <n>" and
// "<label>-cpu <percent>".
void idleClient(window::ScreenWindow& screen, double seconds, const char* label) {
    const auto before = threadWakeUps();
    const std::uint64_t framesBefore = screen.framesDrawn();
    const auto wallBefore = std::chrono::steady_clock::now();
    const double cpuBefore = cpuSeconds();
    foundation::dispatchAfter(seconds, [] { foundation::RunLoop::main().stop(); });
    foundation::RunLoop::main().run();
    const double cpu = cpuSeconds() - cpuBefore;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    for (const auto& [tid, after] : threadWakeUps()) {
        auto earlier = before.find(tid);
        const long woke = after.wakeUps - (earlier == before.end() ? 0 : earlier->second.wakeUps);
        // The main thread carries the program's name; it is the main loop.
        const std::string name = tid == ::getpid() ? std::string("main-loop") : after.name;
        std::printf("%s %s %ld\n", label, name.c_str(), woke);
    }
    std::printf("%s-frames %llu\n%s-cpu %.3f\n", label,
                static_cast<unsigned long long>(screen.framesDrawn() - framesBefore), label, 100 * cpu / wall);
}

// One run in this process: the client signed in on its me tab, then idle.
int clientOnce(double seconds) {
    auto run = bench::ClientWithServer::start("tolvane-idle-client");
    if (!run) return 1;
    int status = 0;
    {
        const auto& account = run->account();
        auto opened = window::ScreenWindow::open("Tolvane idle client");
        if (!opened.ok()) {
            std::fprintf(stderr, "%s\n", opened.error().message.c_str());
            return 1;
        }
        std::unique_ptr<window::ScreenWindow> screen = std::move(opened).value();
        run->launch();
        auto& loop = foundation::RunLoop::main();
        for (const app::TourStep& step : app::clientTour(account.phone, account.password)) {
            if (step.act) step.act();
            const bool ready = loop.runUntil(
                [&] {
                    ui::test::finishAnimations();
                    screen->processEvents();
                    return !step.ready || step.ready();
                },
                step.timeout);
            if (!ready) {
                std::fprintf(stderr, "the tour's step \"%s\" did not get ready\n", step.name.c_str());
                status = 1;
                break;
            }
            screen->processEvents();
            if (step.name == "me-page") break;
        }
        if (status == 0) {
            loop.setWaiter(screen.get());
            // What the tour started (pictures, replies, the cache's writes) ends first.
            idleClient(*screen, 3, "settling");
            idleClient(*screen, seconds, "idle");
            auto tick = foundation::Timer::scheduled(1, true, [](foundation::Timer&) {});
            idleClient(*screen, seconds, "anchor");
            tick->invalidate();
            loop.setWaiter(nullptr);
        }
        std::fflush(stdout);
        // The application ends and the server stops before the window closes.
        run.reset();
    }
    return status;
}

// Per thread name: the wake-ups of each run (threads of one name summed), and the frames and
// CPU of the idle time and of the anchor.
struct ClientFigures {
    std::map<std::string, std::vector<double>> idle, anchor;
    std::vector<double> idleFrames, idleCpu, anchorFrames, anchorCpu;
    int runs = 0;
};

bool runClientChild(double seconds, ClientFigures& figures) {
    const bench::ChildRun run = bench::runSelf({"--client-child", fmt::format("{}", seconds)});
    if (!run.ok) return false;
    const std::string& out = run.out;
    std::map<std::string, double> idle, anchor;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string label, name;
        double value = 0;
        fields >> label >> name;
        if (label == "idle-frames" || label == "idle-cpu" || label == "anchor-frames" || label == "anchor-cpu") {
            value = std::atof(name.c_str());
            (label == "idle-frames"     ? figures.idleFrames
             : label == "idle-cpu"      ? figures.idleCpu
             : label == "anchor-frames" ? figures.anchorFrames
                                        : figures.anchorCpu)
                .push_back(value);
            continue;
        }
        fields >> value;
        if (label == "idle") idle[name] += value;
        if (label == "anchor") anchor[name] += value;
    }
    ++figures.runs;
    // A thread name missing from a run counts 0 there.
    for (auto& [name, v] : figures.idle) v.resize(static_cast<std::size_t>(figures.runs) - 1);
    for (auto& [name, v] : figures.anchor) v.resize(static_cast<std::size_t>(figures.runs) - 1);
    for (auto& [name, v] : idle) figures.idle[name].resize(static_cast<std::size_t>(figures.runs) - 1);
    for (auto& [name, v] : anchor) figures.anchor[name].resize(static_cast<std::size_t>(figures.runs) - 1);
    for (auto& [name, v] : figures.idle) v.push_back(idle.contains(name) ? idle[name] : 0);
    for (auto& [name, v] : figures.anchor) v.push_back(anchor.contains(name) ? anchor[name] : 0);
    return true;
}

// The client's part of the report; false when a run failed or the goal was missed.
bool reportClient(double seconds, int runs) {
    if (app::SampleServer::findExecutable().empty()) {
        std::fprintf(stderr, "no tolvane-server beside this program: scripts/build release tolvane-server\n");
        return false;
    }
    ClientFigures figures;
    for (int i = 0; i < runs; ++i) {
        if (!runClientChild(seconds, figures)) {
            std::fprintf(stderr, "the client's run did not finish (TOLVANE_BENCH_VERBOSE=1 shows why)\n");
            return false;
        }
    }
    std::printf(
        "the client on its me tab, idle for %.0f s after its transfers ended, min/median/max of %d runs "
        "(each a fresh process):\n",
        seconds, runs);
    std::printf("  wake-ups per thread, idle (target: 0-4 for every thread) | anchor, a 1 s timer:\n");
    double worst = 0;
    for (const auto& [name, v] : figures.idle) {
        worst = std::max(worst, bench::maxOf(v));
        const auto anchor = figures.anchor.find(name);
        std::printf("    %-16s %s | %s\n", name.c_str(), bench::spread(v, "{:.0f}").c_str(),
                    anchor == figures.anchor.end() ? "-" : bench::spread(anchor->second, "{:.0f}").c_str());
    }
    std::printf("  frames drawn, idle %s | anchor %s\n", bench::spread(figures.idleFrames, "{:.0f}").c_str(),
                bench::spread(figures.anchorFrames, "{:.0f}").c_str());
    std::printf("  CPU %%, idle %s | anchor %s\n", bench::spread(figures.idleCpu, "{:.3f}").c_str(),
                bench::spread(figures.anchorCpu, "{:.3f}").c_str());
    const bool met = worst <= 4;
    std::printf("  most wake-ups of one thread in a run: %.0f (target <= 4): target met: %s\n", worst,
                met ? "yes" : "no");
    return met;
}

}  // namespace

int main(int argc, char** argv) {
    // A number first is the seconds of a run; scripts/bench passes the benchmark flags on.
    if (argc > 2 && std::string_view(argv[1]) == "--client-child") return clientOnce(std::atof(argv[2]));
    const bool given = argc > 1 && std::isdigit(static_cast<unsigned char>(argv[1][0]));
    const double seconds = given ? std::max(1.0, std::atof(argv[1])) : 30;
    bool clientOnly = false;
    for (int i = 1; i < argc; ++i) clientOnly = clientOnly || std::string_view(argv[i]) == "--client-only";
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    int status = 0;
    if (!clientOnly) {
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
                std::printf("%s\n  CPU %s %%, frames drawn %s, timer firings %s\n", what,
                            bench::spread(cpu, "{:.2f}").c_str(), bench::spread(frames, "{:.0f}").c_str(),
                            bench::spread(firings, "{:.0f}").c_str());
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
    // The client after the window alone: its own process, its own window on the same display.
    if (status == 0 && !reportClient(given ? seconds : 20, 3)) status = 1;
    bench::stopDisplay(xvfb);
    return status;
}
