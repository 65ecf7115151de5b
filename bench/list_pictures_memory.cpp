// A list of pictures from a server that declare far more pixels than they weigh, as the app
// shows them: a circle's post list (`GGGroup2ListViewController`, its rows `GGGroup2ListCell`
// with the author's picture) in the app's window, fed by a stub server on 127.0.0.1 whose
// 20 posts each have an author of their own, every author's picture a PNG of a few KB that
// declares 6,000 x 6,000 (137 MiB as a bitmap) or 16,384 x 2,441 (153 MiB), or a progressive
// JPEG of some 70 KB that declares 4,000 x 3,000 (its decoder keeps every coefficient, some
// 36 MB, until its last scan, whatever it is reduced to). The list opens,
// its first rows show their pictures, then it is scrolled to its last row and back, each row's
// picture shown before it moves on. Each run is a fresh process (a child of this one).
//
// Printed, min/median/max of the runs:
// - the window's peak: the process's resident high-water mark (VmHWM) over the whole run;
// - the first frame of the pictures: the main thread's CPU from the frame showing the first
//   rows with their placeholders to the frame showing their pictures (hand-overs, layout
//   and drawing; the decodes are the background queue's), wall time beside it.
// Beside them, the anchor: the same list whose authors' pictures are 90 x 90 PNGs.
// Targets: peak <= 80 MiB, first frame <= 100 ms of the main loop.
//
// The window needs a display: without $DISPLAY the benchmark starts its own Xvfb. Usage:
// bench_list_pictures_memory [--runs N]

#include <fmt/format.h>
#include <jpeglib.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/AppHome.h"
#include "bench/AppWindow.h"
#include "bench/BenchSupport.h"
#include "bench/ThreadCpu.h"
#include "bench/Xvfb.h"
#include "circles/GGGroup2ListCell.h"
#include "circles/GGGroup2ListView.h"
#include "circles/GGGroup2ListViewController.h"
#include "core/SessionStore.h"
#include "foundation/Json.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "foundation/Value.h"
#include "kit/QVTable.h"
#include "kit/QVViewController.h"
#include "tests/support/StubServer.h"
#include "tests/support/TestFixture.h"
#include "ui/Image.h"
#include "ui/Window.h"
#include "window/ScreenWindow.h"

namespace {

namespace fs = std::filesystem;
using tolvane::test::StubReply;

constexpr int kPosts = 20;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kPeakTargetMiB = 80;
constexpr double kFirstFrameTargetMs = 100;

// A PNG of `w` x `h` black pixels, one bit each, written a row at a time: a few KB of file.
std::string blackPng(int w, int h) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!png || !info || setjmp(png_jmpbuf(png))) std::abort();
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t n) {
            static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
        },
        nullptr);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 1, PNG_COLOR_TYPE_GRAY,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> row(static_cast<std::size_t>((w + 7) / 8), 0);
    for (int y = 0; y < h; ++y) png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A progressive JPEG of `w` x `h`, a soft colour of its own: tens of KB of file.
std::string progressiveJpeg(int w, int h, int i) {
    jpeg_compress_struct c;
    jpeg_error_mgr errors;
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 60, TRUE);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[static_cast<std::size_t>(x) * 3] = static_cast<unsigned char>(60 + i * 4);
        row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<unsigned char>(150);
        row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(200 - i * 3);
    }
    while (c.next_scanline < c.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// An ordinary author's picture: 90 x 90, a colour of its own.
std::string plainPng(int i) {
    const auto bytes = ui::Image::filled({90, 90}, ui::Color::rgb255(60 + i * 4, 150, 200 - i * 3), 1).pngData();
    return std::string(bytes.begin(), bytes.end());
}

std::string postList(int pageNo) {
    std::string list;
    for (int i = 0; pageNo == 1 && i < kPosts; ++i) {
        if (i) list += ",";
        list += fmt::format(
            R"({{"circlePostId":"p{0}","title":"第{1}帖：孩子写作业总是拖拉怎么办？","authorName":"作者{1}",)"
            R"("authorHeadImage":"upload/avatar/{0}.png","schoolName":"实验中学","type":0,"replayCount":{0},)"
            R"("time":{2},"updateTime":{2}}})",
            i, i + 1, 1426643400000LL - i * 60000LL);
    }
    return fmt::format(R"({{"code":"00000","desc":"","circle":{{"circleId":"c1","circleName":"家庭教育","type":2,)"
                       R"("hasEnter":1,"postCount":{},"replayCount":30,"userCount":30}},"postList":[{}]}})",
                       kPosts, list);
}

constexpr const char* kCircleDetail = R"({"code":"00000","desc":"","circle":{"circleId":"c1","circleName":"家庭教育",
  "hasEnter":1,"desc":"聊聊孩子的成长","owners":[]}})";

// Whether every row on screen shows its author's picture (not the placeholder).
bool rowsShowTheirPictures(QVTable& table) {
    const ui::Image placeholder = ui::Image::named(GGGroup2ListCell::kAvatarPlaceholder);
    int rows = 0;
    for (const auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<GGGroup2ListCell>(cell);
        if (!row) continue;
        ++rows;
        auto avatar = row->articleImageView();
        if (!avatar || !avatar->image() || avatar->image() == placeholder) return false;
    }
    return rows > 0;
}

// One run in this process; prints "first <cpu s> <wall s>" and "after <rss> <hwm> <rows>".
enum class Pictures { Plain, LargePng, ProgressiveJpeg };

int listOnce(Pictures kind) {
    auto opened = window::ScreenWindow::open("Tolvane pictures");
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    auto screenWindow = std::move(opened).value();
    // Made before the server's threads ask for them.
    std::vector<std::string> pictures;
    const bool hostile = kind == Pictures::LargePng;
    const std::string square = hostile ? blackPng(6000, 6000) : std::string();
    const std::string wide = hostile ? blackPng(16384, 2441) : std::string();
    for (int i = 0; i < kPosts; ++i) {
        if (kind == Pictures::ProgressiveJpeg) pictures.push_back(progressiveJpeg(4000, 3000, i));
        else pictures.push_back(hostile ? (i % 2 ? wide : square) : plainPng(i));
    }

    bench::useAppHome(bench::benchDir() / "list");
    tolvane::test::StubServer server;
    tolvane::test::useServerBase(server.baseUrl());
    SessionStore::setStoredUser(foundation::parseJson(R"({"uId":"345","userName":"张爸爸","role":0})"));
    server.on("GET", "/circle/postList.do", [](const tolvane::test::RecordedRequest& r) {
        int pageNo = 1;
        for (const auto& [name, value] : r.query)
            if (name == "pageNo" && value) pageNo = std::atoi(value->c_str());
        return StubReply::text(postList(pageNo), 200, "application/json; charset=utf-8");
    });
    server.on("GET", "/circle/circleDetail.do", StubReply::text(kCircleDetail, 200, "application/json; charset=utf-8"));
    for (int i = 0; i < kPosts; ++i)
        server.on("GET", fmt::format("/upload/avatar/{}.png", i),
                  StubReply::text(pictures[static_cast<std::size_t>(i)], 200, "image/png"));
    pictures.clear();
    pictures.shrink_to_fit();

    auto& loop = foundation::RunLoop::main();
    const auto pump = [&](const std::function<bool()>& done, double seconds = 30) {
        return loop.runUntil(
            [&] {
                screenWindow->processEvents();
                return done();
            },
            seconds);
    };
    int rows = 0;
    {
        foundation::UserDefaults::standard().setBool("c1345", true);  // the circle's intro seen before
        const bench::AppWindow opened = bench::openAppWindow();
        const auto& window = opened.window;
        const auto& nav = opened.navigation;
        auto screen = QVViewController::controller<GGGroup2ListViewController>();
        screen->setCircleId("c1");
        nav->pushViewController(screen, false);
        std::shared_ptr<QVTable> table;
        // The rows in, drawn with their placeholders.
        const bool listed = pump([&] {
            table = screen->listView() ? screen->listView()->qvTable() : nullptr;
            return table && table->numberOfRowsInSection(0) >= kPosts && !table->visibleCells().empty();
        });
        if (!listed) {
            std::fprintf(stderr, "the circle's list did not load\n");
            return 1;
        }
        screenWindow->processEvents();
        const double cpuBefore = bench::callingThreadCpu();
        const auto wallBefore = std::chrono::steady_clock::now();
        if (!pump([&] { return rowsShowTheirPictures(*table); })) {
            std::fprintf(stderr, "the first rows' pictures did not come\n");
            return 1;
        }
        screenWindow->processEvents();  // the frame that shows them
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wallBefore;
        std::printf("first %.6f %.6f\n", bench::callingThreadCpu() - cpuBefore, wall.count());

        // To the last row and back, half a screen a step, each row's picture shown first.
        const ui::Point start = table->contentOffset();
        const double end = std::max(0.0, table->contentSize().height - table->bounds().height());
        const double stride = table->bounds().height() / 2;
        std::vector<double> stops;
        for (double y = 0; y < end; y += stride) stops.push_back(y);
        stops.push_back(end);
        const std::vector<double> down = stops;
        stops.insert(stops.end(), down.rbegin(), down.rend());
        for (double y : stops) {
            table->setContentOffset({start.x, start.y + y});
            if (!pump([&] { return rowsShowTheirPictures(*table); })) {
                std::fprintf(stderr, "the pictures at %.0f did not come\n", y);
                return 1;
            }
            screenWindow->processEvents();
        }
        rows = table->numberOfRowsInSection(0);
        std::printf("after %.0f %.0f %d\n", bench::statusBytes("VmRSS"), bench::statusBytes("VmHWM"), rows);
        std::fflush(stdout);
        window->setRootViewController(nullptr);
        window->setHidden(true);
        foundation::BackgroundQueue::waitIdle();
        loop.runUntilIdle();
    }
    std::error_code ec;
    fs::remove_all(bench::benchDir(), ec);
    return rows == kPosts ? 0 : 1;
}

struct Figures {
    std::vector<double> peak, firstCpuMs, firstWallMs;
};

bool runChild(const char* mode, Figures& figures) {
    const bench::ChildRun run = bench::runSelf({mode});
    bool complete = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string what;
        fields >> what;
        if (what == "first") {
            double cpu = 0, wall = 0;
            fields >> cpu >> wall;
            figures.firstCpuMs.push_back(cpu * 1e3);
            figures.firstWallMs.push_back(wall * 1e3);
        } else if (what == "after") {
            double rss = 0, hwm = 0;
            fields >> rss >> hwm;
            figures.peak.push_back(hwm / kMiB);
            complete = true;
        }
    }
    return complete && run.ok;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        if (arg == "--hostile") return listOnce(Pictures::LargePng);
        if (arg == "--progressive") return listOnce(Pictures::ProgressiveJpeg);
        if (arg == "--plain") return listOnce(Pictures::Plain);
        // Anything else (the benchmark flags scripts/bench passes on) is not ours.
    }
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    Figures hostile, progressive, plain;
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i)
        ok = runChild("--hostile", hostile) && runChild("--progressive", progressive) && runChild("--plain", plain);
    std::error_code ec;
    fs::remove_all(bench::benchDir(), ec);
    bench::stopDisplay(xvfb);
    if (!ok) {
        std::fprintf(stderr, "a run did not finish (TOLVANE_BENCH_VERBOSE=1 shows why)\n");
        return 1;
    }
    const bool peakMet = std::max(bench::maxOf(hostile.peak), bench::maxOf(progressive.peak)) <= kPeakTargetMiB;
    const bool firstMet =
        std::max(bench::median(hostile.firstCpuMs), bench::median(progressive.firstCpuMs)) <= kFirstFrameTargetMs;
    std::printf("a circle's list of %d posts in the window, min/median/max of %d runs\n", kPosts, runs);
    std::printf("  pictures of 6,000 x 6,000 and 16,384 x 2,441 (PNG of a few KB each):\n");
    std::printf("    peak %s MiB; first frame of the pictures: main loop CPU %s ms, wall %s ms\n",
                bench::spread(hostile.peak, "{:.1f}").c_str(), bench::spread(hostile.firstCpuMs, "{:.1f}").c_str(),
                bench::spread(hostile.firstWallMs, "{:.1f}").c_str());
    std::printf("  progressive JPEGs of 4,000 x 3,000 (%.0f KB each):\n",
                static_cast<double>(progressiveJpeg(4000, 3000, 0).size()) / 1024);
    std::printf("    peak %s MiB; first frame of the pictures: main loop CPU %s ms, wall %s ms\n",
                bench::spread(progressive.peak, "{:.1f}").c_str(),
                bench::spread(progressive.firstCpuMs, "{:.1f}").c_str(),
                bench::spread(progressive.firstWallMs, "{:.1f}").c_str());
    std::printf("  pictures of 90 x 90 (anchor):\n");
    std::printf("    peak %s MiB; first frame of the pictures: main loop CPU %s ms, wall %s ms\n",
                bench::spread(plain.peak, "{:.1f}").c_str(), bench::spread(plain.firstCpuMs, "{:.1f}").c_str(),
                bench::spread(plain.firstWallMs, "{:.1f}").c_str());
    std::printf("peak <= %.0f MiB (greatest of the runs): target met: %s\n", kPeakTargetMiB, peakMet ? "yes" : "no");
    std::printf("first frame <= %.0f ms of main loop (median): target met: %s\n", kFirstFrameTargetMs,
                firstMet ? "yes" : "no");
    return 0;
}
