// What the client holds in memory in its window: the app as `tolvane` runs it (the sample
// server started as its child, the on-screen window as the main loop's waiter, a frame drawn
// whenever the screen changed), driven through the client's own tour: the landing view, the
// login, every tab and the screens beyond them, as a person taps through them. Printed: the
// resident size (VmRSS) on the landing view and after the last screen, and the high-water mark
// (VmHWM) over the whole run, min/median/max of the runs; beside them the same tour without a
// window (the headless anchor: what the screens' objects need without any drawing). Target:
// the window <= 80 MB after every tab and twenty screens. Each run is a fresh process (a child
// of this one), with its own app home and its own fresh demo data.
//
// With --maps, each window run also prints where its resident memory lies after the tour, by
// mapping (heap, anonymous, shared memory, each library), the largest first.
//
// The window needs a display: without $DISPLAY the benchmark starts its own Xvfb. Usage:
// bench_window_memory [--runs N] [--maps]

#include <SDL.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "bench/Xvfb.h"
#include "foundation/Config.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "services/UrlPolicy.h"
#include "shell/GGAppDelegate.h"
#include "ui/Application.h"
#include "ui/DecodedImageCache.h"
#include "ui/test/Driver.h"
#include "window/ScreenWindow.h"

namespace {

namespace fs = std::filesystem;
constexpr double kMB = 1024.0 * 1024.0;

// The resident kB of each mapping of this process, summed by what is mapped: "[heap]",
// "[anon]" (anonymous maps: thread arenas, stacks, big allocations), a file's name (libraries,
// fonts, shared-memory segments).
std::vector<std::pair<std::string, double>> residentByMapping() {
    std::ifstream in("/proc/self/smaps");
    std::map<std::string, double> kB;
    std::string line, current;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (std::isdigit(static_cast<unsigned char>(line[0])) || (line[0] >= 'a' && line[0] <= 'f')) {
            // "start-end perms offset dev inode   name"
            std::istringstream fields(line);
            std::string range, perms, offset, dev, inode, name;
            fields >> range >> perms >> offset >> dev >> inode;
            std::getline(fields, name);
            const auto first = name.find_first_not_of(' ');
            name = first == std::string::npos ? "[anon]" : name.substr(first);
            current = name;
        } else if (line.rfind("Rss:", 0) == 0) {
            kB[current] += std::stod(line.substr(4));
        }
    }
    std::vector<std::pair<std::string, double>> sorted(kB.begin(), kB.end());
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    return sorted;
}

// One tour in this process; prints "landing <rss>", "after <rss> <hwm> <screens>" (bytes).
int tourOnce(bool withWindow, bool maps) {
    char home[] = "/tmp/tolvane-window-memory-XXXXXX";
    if (::mkdtemp(home) == nullptr) return 1;
    setenv("TOLVANE_HOME", (fs::path(home) / "home").c_str(), 1);
    int status = 0;
    {
        std::string error;
        auto server = app::SampleServer::start(app::SampleServer::findExecutable(), fs::path(home) / "server", error);
        if (!server) {
            std::fprintf(stderr, "the sample server did not start: %s\n", error.c_str());
            return 1;
        }
        setenv("TOLVANE_SERVER_BASE", server->baseUrl().c_str(), 1);
        foundation::Config::reload();
        const auto& account = server->accounts().front();

        std::unique_ptr<window::ScreenWindow> screen;
        if (withWindow) {
            auto opened = window::ScreenWindow::open("Tolvane memory");
            if (!opened.ok()) {
                std::fprintf(stderr, "%s\n", opened.error().message.c_str());
                return 1;
            }
            screen = std::move(opened).value();
        }
        auto& application = ui::Application::shared();
        application.setCanOpenURLPredicate(services::UrlPolicy::allows);
        application.setDelegate(GGAppDelegate::sharedDelegate());
        application.launch();

        // The loop runs as in the window: each turn draws what changed on the screen.
        auto& loop = foundation::RunLoop::main();
        int screens = 0;
        for (const app::TourStep& step : app::clientTour(account.phone, account.password)) {
            if (step.act) step.act();
            const bool ready = loop.runUntil(
                [&] {
                    ui::test::finishAnimations();
                    if (screen) screen->processEvents();
                    return !step.ready || step.ready();
                },
                step.timeout);
            if (!ready) {
                std::fprintf(stderr, "the tour's step \"%s\" did not get ready\n", step.name.c_str());
                status = 1;
                break;
            }
            if (screen) screen->processEvents();
            if (++screens == 1) std::printf("landing %.0f\n", bench::statusBytes("VmRSS"));
        }
        if (status == 0) {
            std::printf("after %.0f %.0f %d\n", bench::statusBytes("VmRSS"), bench::statusBytes("VmHWM"), screens);
            if (maps) {
                auto& decoded = ui::DecodedImageCache::shared();
                std::printf("map %.1f (of [anon]: the %zu decoded pictures from the network kept)\n",
                            static_cast<double>(decoded.bytes()) / kMB, decoded.count());
                for (const auto& [name, kB] : residentByMapping()) {
                    if (kB >= 512) std::printf("map %.1f %s\n", kB / 1024, name.c_str());
                }
            }
        }
        std::fflush(stdout);
        application.terminate();
        server->stop();
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return status;
}

struct Figures {
    std::vector<double> landing, after, peak;
    int screens = 0;
    std::vector<std::string> maps;
};

// Runs the tour in a child process and reads its figures.
bool runChild(const char* mode, bool maps, Figures& figures) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        // The sample server's notes and the client's log would only bury the figures.
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0 && std::getenv("TOLVANE_BENCH_VERBOSE") == nullptr) ::dup2(quiet, STDERR_FILENO);
        const char* self = "/proc/self/exe";
        if (maps) {
            ::execl(self, self, mode, "--maps", static_cast<char*>(nullptr));
        } else {
            ::execl(self, self, mode, static_cast<char*>(nullptr));
        }
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    bool complete = false;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string what;
        fields >> what;
        if (what == "landing") {
            double rss = 0;
            fields >> rss;
            figures.landing.push_back(rss / kMB);
        } else if (what == "after") {
            double rss = 0, hwm = 0;
            fields >> rss >> hwm >> figures.screens;
            figures.after.push_back(rss / kMB);
            figures.peak.push_back(hwm / kMB);
            complete = true;
        } else if (what == "map") {
            figures.maps.push_back(line.substr(4));
        }
    }
    return complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string spread(const std::vector<double>& v) {
    return fmt::format("{:.1f}/{:.1f}/{:.1f}", bench::minOf(v), bench::median(v), bench::maxOf(v));
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool maps = false;
    std::string mode;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--maps") {
            maps = true;
        } else if (arg == "--window" || arg == "--headless") {
            mode = arg;
        }
        // Anything else (the benchmark flags scripts/bench passes on) is not ours.
    }
    if (!mode.empty()) {
        if (mode == "--headless") unsetenv("DISPLAY");
        return tourOnce(mode == "--window", maps);
    }
    if (app::SampleServer::findExecutable().empty()) {
        std::fprintf(stderr, "no tolvane-server beside this program: scripts/build release tolvane-server\n");
        return 1;
    }
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    Figures window, headless;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        ok = runChild("--window", maps && i == 0, window) && runChild("--headless", false, headless);
    }
    if (xvfb) {
        ::kill(*xvfb, SIGTERM);
        ::waitpid(*xvfb, nullptr, 0);
    }
    if (!ok) {
        std::fprintf(stderr, "a tour did not finish (TOLVANE_BENCH_VERBOSE=1 shows why)\n");
        return 1;
    }
    std::printf("resident MB through the client's tour (%d screens), min/median/max of %d runs:\n", window.screens,
                runs);
    std::printf("  in the window:  landing %s, after the tour %s, peak %s (target after the tour <= 80)\n",
                spread(window.landing).c_str(), spread(window.after).c_str(), spread(window.peak).c_str());
    std::printf("  headless:       landing %s, after the tour %s, peak %s (anchor)\n", spread(headless.landing).c_str(),
                spread(headless.after).c_str(), spread(headless.peak).c_str());
    std::printf("  ratio window/headless after the tour: %.2f\n",
                bench::median(window.after) / std::max(1e-9, bench::median(headless.after)));
    if (!window.maps.empty()) {
        std::printf("where the window's resident MB lie after the tour (first run, mappings of 0.5 MB or more):\n");
        for (const std::string& line : window.maps) std::printf("  %s\n", line.c_str());
    }
    return 0;
}
