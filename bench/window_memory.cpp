// What the client holds in memory in its window, on two paths, each run a fresh process (a
// child of this one) with its own app home:
//
// - A person's session: the app as `tolvane` runs it (the sample server started as its child
//   with its own fresh demo data, the on-screen window, a frame drawn whenever the screen
//   changed), signed in, then three tabs and thirteen screens opened and closed as a finger
//   does it (bench/PersonSession.h), with every animation taking its own time on the real
//   clock. Printed: the resident size (VmRSS) on the landing view and after the session, and
//   the high-water mark (VmHWM) over the whole run; beside them, the anchor: the same session
//   without a window (what the screens' objects need without any drawing).
// - The campus feed with pictures: the feed screen in the window (bench/FeedScreenScene.h,
//   a stub server on 127.0.0.1) with 1,500 topics, each author with a picture of its own
//   (a 100 x 100 JPEG over HTTP), scrolled from the first topic to the last, each picture
//   shown once it came. Printed: the high-water mark; beside it, the anchor: the same feed
//   whose authors have no picture.
//
// - A person adding a photo from a large Pictures folder: the app in the window as for the
//   session, the library given a Pictures folder of 100 sub-folders of 1,000 small pictures
//   each (as the app names the desktop's at its launch), signed in, then the campus
//   composer's photo picker opened on the first album, its album list, a second album, the
//   picker cancelled and the composer closed (bench/PersonSession.h). Printed: the
//   high-water mark and the resident size after; beside them, the anchor: the same steps
//   over a folder of one album with one picture.
// - A person's whole road through that Pictures folder: the same start as far as the album
//   list, then the list scrolled with the wheel past every album (each screen of posters
//   shown), the last album opened and its whole grid scrolled in the same way (each screen
//   of thumbnails shown), its last pictures ticked and 确定, the composer showing them
//   (bench/PersonSession.h). Printed: the high-water mark and the resident size after;
//   beside them, the anchor: the same road over the folder of one picture.
//
// Target: a peak <= 76 MB on every path, in the window. Figures are min/median/max of the
// runs. With --maps, the first session run also prints where its resident memory lies after
// the session, by mapping (heap, anonymous, shared memory, each library), the largest first.
//
// The window needs a display: without $DISPLAY the benchmark starts its own Xvfb. Usage:
// bench_window_memory [--runs N] [--maps]

#include <SDL.h>
#include <fmt/format.h>
#include <malloc.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "bench/BenchSupport.h"
#include "bench/ClientWithServer.h"
#include "bench/FeedScreenScene.h"
#include "bench/LongFeed.h"
#include "bench/PersonSession.h"
#include "bench/PicturesFolder.h"
#include "bench/Xvfb.h"
#include "foundation/Json.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "services/PhotoLibrary.h"
#include "ui/Application.h"
#include "ui/DecodedImageCache.h"
#include "ui/TableView.h"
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

// The run's end: "after <rss> <hwm> <steps>" (bytes), and with `maps` where the memory lies.
void printAfter(int steps, bool maps) {
    std::printf("after %.0f %.0f %d\n", bench::statusBytes("VmRSS"), bench::statusBytes("VmHWM"), steps);
    if (!maps) return;
    auto& decoded = ui::DecodedImageCache::shared();
    std::printf("map %.1f (of [anon]: the %zu decoded pictures from the network kept)\n",
                static_cast<double>(decoded.bytes()) / kMB, decoded.count());
    for (const auto& [name, kB] : residentByMapping()) {
        if (kB >= 512) std::printf("map %.1f %s\n", kB / 1024, name.c_str());
    }
}

// A person reads each screen before tapping on: a step ends no sooner than this after its tap.
constexpr double kDwellSeconds = 0.8;

// One session in this process; prints "landing <rss>", "after <rss> <hwm> <screens>" (bytes).
// With `pictures`, the library reads that folder and the session adds a photo from it, or
// with `wholeRoad` walks a person's whole road through it.
int sessionOnce(bool withWindow, bool maps, const fs::path& pictures = {}, bool wholeRoad = false) {
    auto run = bench::ClientWithServer::start("tolvane-window-memory");
    if (!run) return 1;
    int status = 0;
    {
        const auto& account = run->account();

        std::unique_ptr<window::ScreenWindow> screen;
        if (withWindow) {
            auto opened = window::ScreenWindow::open("Tolvane memory");
            if (!opened.ok()) {
                std::fprintf(stderr, "%s\n", opened.error().message.c_str());
                return 1;
            }
            screen = std::move(opened).value();
        }
        run->launch();
        // As the app names the desktop's Pictures folder at its launch.
        if (!pictures.empty()) services::PhotoLibrary::shared().useFolder(pictures);
        std::error_code ec;
        const auto albums = static_cast<std::size_t>(std::distance(fs::directory_iterator(pictures, ec), {}));
        const auto steps = pictures.empty() ? bench::session::personSession(account.phone, account.password)
                           : wholeRoad      ? bench::session::pictureRoad(account.phone, account.password, albums)
                                            : bench::session::pictureSession(account.phone, account.password, albums);

        // The loop runs as in the window: each turn draws what changed on the screen.
        auto& loop = foundation::RunLoop::main();
        int screens = 0;
        try {
            for (const app::TourStep& step : steps) {
                if (step.act) step.act();
                const auto tapped = std::chrono::steady_clock::now();
                const bool ready = loop.runUntil(
                    [&] {
                        if (screen) screen->processEvents();
                        const std::chrono::duration<double> since = std::chrono::steady_clock::now() - tapped;
                        return since.count() >= kDwellSeconds && (!step.ready || step.ready());
                    },
                    step.timeout);
                if (!ready) {
                    std::fprintf(stderr, "the session's step \"%s\" did not get ready\n", step.name.c_str());
                    status = 1;
                    break;
                }
                if (screen) screen->processEvents();
                if (++screens == 1) std::printf("landing %.0f\n", bench::statusBytes("VmRSS"));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "the session stopped: %s\n", e.what());
            status = 1;
        }
        if (status == 0) {
            printAfter(screens, maps);
        }
        std::fflush(stdout);
        // The application ends and the server stops before the window closes.
        run.reset();
    }
    return status;
}

constexpr int kFeedTopics = 1500;
constexpr double kRowPoints = 110;  // GGTopicTableViewCell's height

// The long feed scrolled once in the window; prints "after <rss> <hwm> <rows>" (bytes).
int feedOnce(bool pictures, bool maps) {
    auto opened = window::ScreenWindow::open("Tolvane memory");
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    auto screen = std::move(opened).value();
    // Made before the server's threads ask for them.
    auto authors = std::make_shared<std::vector<std::string>>();
    if (pictures)
        for (int i = 0; i < kFeedTopics; ++i) authors->push_back(bench::authorPicture(i));
    auto& loop = foundation::RunLoop::main();
    int rows = 0;
    {
        bench::FeedScreenScene scene(bench::longFeedReply(kFeedTopics, pictures ? kFeedTopics : 0),
                                     [authors](tolvane::test::StubServer& server) {
                                         server.setFallback([authors](const tolvane::test::RecordedRequest& r) {
                                             int n = -1;
                                             if (std::sscanf(r.path.c_str(), "/upload/avatar/%d.jpg", &n) != 1 ||
                                                 n < 0 || n >= static_cast<int>(authors->size()))
                                                 return tolvane::test::StubReply::text("", 404);
                                             return tolvane::test::StubReply::text(
                                                 (*authors)[static_cast<std::size_t>(n)], 200, "image/jpeg");
                                         });
                                     });
        auto table = scene.screen->tableView();
        const ui::Point start = table->contentOffset();
        // Half a row a frame, down to the last screen of topics (the end of the list would
        // ask for a next page); every picture is shown before the feed moves on.
        const double end = (kFeedTopics - 6) * kRowPoints;
        for (double y = 0; y <= end; y += kRowPoints / 2) {
            table->setContentOffset({start.x, start.y + y});
            loop.runUntil(
                [&] {
                    screen->processEvents();
                    return !ViewImageLoader::hasLoadsUnderWay();
                },
                10);
            screen->processEvents();
        }
        rows = static_cast<int>(scene.screen->topics().size());
        printAfter(rows, maps);
        std::fflush(stdout);
        bench::FeedScreenScene::settle();
    }
    return rows == kFeedTopics ? 0 : 1;
}

struct Figures {
    std::vector<double> landing, after, peak;
    int screens = 0;
    std::vector<std::string> maps;
};

// Runs one path in a child process and reads its figures.
bool runChild(const char* mode, bool maps, Figures& figures, const fs::path& pictures = {}) {
    std::vector<std::string> args{mode};
    if (!pictures.empty()) args.push_back(pictures.string());
    if (maps) args.emplace_back("--maps");
    const bench::ChildRun run = bench::runSelf(args);
    const std::string& out = run.out;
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
    return complete && run.ok;
}

constexpr double kTargetMB = 76;
constexpr int kPictureAlbums = 100;
constexpr int kPicturesEach = 1000;

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    bool maps = false;
    std::string mode;
    fs::path picturesArg;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--maps") {
            maps = true;
        } else if (arg == "--window" || arg == "--headless" || arg == "--feed-pictures" || arg == "--feed-plain") {
            mode = arg;
        } else if ((arg == "--pictures" || arg == "--picture-road") && i + 1 < argc) {
            mode = arg;
            picturesArg = argv[++i];
        }
        // Anything else (the benchmark flags scripts/bench passes on) is not ours.
    }
    if (!mode.empty()) {
        if (mode == "--headless") unsetenv("DISPLAY");
        if (mode == "--feed-pictures" || mode == "--feed-plain") return feedOnce(mode == "--feed-pictures", maps);
        if (mode == "--pictures" || mode == "--picture-road")
            return sessionOnce(true, maps, picturesArg, mode == "--picture-road");
        return sessionOnce(mode == "--window", maps);
    }
    if (app::SampleServer::findExecutable().empty()) {
        std::fprintf(stderr, "no tolvane-server beside this program: scripts/build release tolvane-server\n");
        return 1;
    }
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    const fs::path manyPictures = bench::picturesFolder(bench::benchDir() / "Pictures", kPictureAlbums, kPicturesEach);
    const fs::path onePicture = bench::picturesFolder(bench::benchDir() / "OnePicture", 1, 1);
    Figures window, headless, feed, plainFeed, pictures, onePictureFigures, road, onePictureRoad;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i) {
        ok = runChild("--window", maps && i == 0, window) && runChild("--headless", false, headless) &&
             runChild("--feed-pictures", false, feed) && runChild("--feed-plain", false, plainFeed) &&
             runChild("--pictures", false, pictures, manyPictures) &&
             runChild("--pictures", false, onePictureFigures, onePicture) &&
             runChild("--picture-road", false, road, manyPictures) &&
             runChild("--picture-road", false, onePictureRoad, onePicture);
    }
    std::error_code removeEc;
    fs::remove_all(bench::benchDir(), removeEc);
    bench::stopDisplay(xvfb);
    if (!ok) {
        std::fprintf(stderr, "a run did not finish (TOLVANE_BENCH_VERBOSE=1 shows why)\n");
        return 1;
    }
    const bool sessionMet = bench::maxOf(window.peak) <= kTargetMB;
    const bool feedMet = bench::maxOf(feed.peak) <= kTargetMB;
    const bool picturesMet = bench::maxOf(pictures.peak) <= kTargetMB;
    const bool roadMet = bench::maxOf(road.peak) <= kTargetMB;
    std::printf("resident MB, min/median/max of %d runs; target: peak <= %.0f in the window on every path\n", runs,
                kTargetMB);
    std::printf("a person's session (%d steps: three tabs, thirteen screens, animations in real time):\n",
                window.screens);
    std::printf("  in the window:  peak %s, landing %s, after the session %s\n",
                bench::spread(window.peak, "{:.1f}").c_str(), bench::spread(window.landing, "{:.1f}").c_str(),
                bench::spread(window.after, "{:.1f}").c_str());
    std::printf("  headless:       peak %s, landing %s, after the session %s (anchor)\n",
                bench::spread(headless.peak, "{:.1f}").c_str(), bench::spread(headless.landing, "{:.1f}").c_str(),
                bench::spread(headless.after, "{:.1f}").c_str());
    std::printf("  target met: %s\n", sessionMet ? "yes" : "no");
    std::printf("the campus feed scrolled over %d topics in the window:\n", kFeedTopics);
    std::printf("  a picture each: peak %s, after %s\n", bench::spread(feed.peak, "{:.1f}").c_str(),
                bench::spread(feed.after, "{:.1f}").c_str());
    std::printf("  no pictures:    peak %s, after %s (anchor)\n", bench::spread(plainFeed.peak, "{:.1f}").c_str(),
                bench::spread(plainFeed.after, "{:.1f}").c_str());
    std::printf("  target met: %s\n", feedMet ? "yes" : "no");
    std::printf("a photo added from a Pictures folder of %d albums x %d pictures in the window (%d steps):\n",
                kPictureAlbums, kPicturesEach, pictures.screens);
    std::printf("  %d pictures:  peak %s, after %s\n", kPictureAlbums * kPicturesEach,
                bench::spread(pictures.peak, "{:.1f}").c_str(), bench::spread(pictures.after, "{:.1f}").c_str());
    std::printf("  one picture:     peak %s, after %s (anchor)\n",
                bench::spread(onePictureFigures.peak, "{:.1f}").c_str(),
                bench::spread(onePictureFigures.after, "{:.1f}").c_str());
    std::printf("  target met: %s\n", picturesMet ? "yes" : "no");
    std::printf(
        "a person's whole road through that folder in the window: every album scrolled in the list, the last "
        "album's whole grid scrolled, %zu pictures picked, 确定 (%d steps):\n",
        bench::session::kPicturesPicked, road.screens);
    std::printf("  %d pictures:  peak %s, after %s\n", kPictureAlbums * kPicturesEach,
                bench::spread(road.peak, "{:.1f}").c_str(), bench::spread(road.after, "{:.1f}").c_str());
    std::printf("  one picture:     peak %s, after %s (anchor)\n", bench::spread(onePictureRoad.peak, "{:.1f}").c_str(),
                bench::spread(onePictureRoad.after, "{:.1f}").c_str());
    std::printf("  target met: %s\n", roadMet ? "yes" : "no");
    if (!window.maps.empty()) {
        std::printf("where the window's resident MB lie after the session (first run, mappings of 0.5 MB or more):\n");
        for (const std::string& line : window.maps) std::printf("  %s\n", line.c_str());
    }
    return 0;
}
