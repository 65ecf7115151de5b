// A list of pictures from a server that declare far more pixels than they weigh, as the app
// shows them: a circle's post list (`GGGroup2ListViewController`, its rows `GGGroup2ListCell`
// with the author's picture) in the app's window, fed by a stub server on 127.0.0.1 whose
// 20 posts each have an author of their own, every author's picture a PNG of a few KB that
// declares 6,000 x 6,000 (137 MiB as a bitmap) or 16,384 x 2,441 (153 MiB), or a progressive
// JPEG of some 70 KB that declares 4,000 x 3,000 (its decoder would keep every coefficient,
// some 36 MB, until its last scan, whatever it is reduced to), or a progressive JPEG of
// 2,400 x 1,800 (some 13 MB of coefficients each, within what a decode may take). The list
// opens, its first rows show their pictures (or the placeholders of pictures refused), then it
// is scrolled to its last row and back, each row's picture shown (or refused) before it moves
// on. Each run is a fresh process (a child of this one); the pictures are made beforehand by
// this one, so what their encoder takes is not counted.
//
// Printed, min/median/max of the runs:
// - the window's peak: the process's resident high-water mark (VmHWM) over the whole run;
// - the first frame of the pictures: the main thread's CPU from the frame showing the first
//   rows with their placeholders to the frame showing their pictures (hand-overs, layout
//   and drawing; the decodes are the background queue's), wall time beside it;
// - how many of the 20 pictures were shown (the others kept their placeholders).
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
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/AppHome.h"
#include "bench/AppWindow.h"
#include "bench/BenchSupport.h"
#include "bench/ThreadCpu.h"
#include "bench/Xvfb.h"
#include "circles/CirclePostRules.h"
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
#include "net/ImageCache.h"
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

enum class Pictures { Plain, LargePng, ProgressiveJpeg, ProgressiveWithin };

const char* modeOf(Pictures kind) {
    switch (kind) {
        case Pictures::Plain: return "--plain";
        case Pictures::LargePng: return "--hostile";
        case Pictures::ProgressiveJpeg: return "--progressive";
        case Pictures::ProgressiveWithin: return "--progressive-within";
    }
    return "";
}

// The authors' pictures of a kind, written into `folder` as 0 ... 19.
void makePictures(Pictures kind, const fs::path& folder) {
    fs::create_directories(folder);
    const std::string square = kind == Pictures::LargePng ? blackPng(6000, 6000) : std::string();
    const std::string wide = kind == Pictures::LargePng ? blackPng(16384, 2441) : std::string();
    for (int i = 0; i < kPosts; ++i) {
        std::string bytes;
        switch (kind) {
            case Pictures::Plain: bytes = plainPng(i); break;
            case Pictures::LargePng: bytes = i % 2 ? wide : square; break;
            case Pictures::ProgressiveJpeg: bytes = progressiveJpeg(4000, 3000, i); break;
            case Pictures::ProgressiveWithin: bytes = progressiveJpeg(2400, 1800, i); break;
        }
        std::ofstream(folder / std::to_string(i), std::ios::binary) << bytes;
    }
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

// The author's picture of each row on screen, by row (null for none).
std::map<int, ui::Image> picturesOnScreen(QVTable& table) {
    std::map<int, ui::Image> out;
    for (const auto& cell : table.visibleCells()) {
        auto row = std::dynamic_pointer_cast<GGGroup2ListCell>(cell);
        const auto path = row ? table.indexPathForCell(*row) : std::nullopt;
        if (!path || path->section != 0) continue;
        auto avatar = row->articleImageView();
        out[path->row] = avatar ? avatar->image() : ui::Image();
    }
    return out;
}

// Whether every row on screen shows its author's picture (not the placeholder). With
// `refusals`, a row may keep its placeholder once its picture was served, its bytes are here
// and a wait for the background queue to be idle has passed since, that is, its decode ended
// and was handed over. Rows waited for are added to `waited`, rows that showed their pictures
// to `shown`.
bool rowsSettled(QVTable& table, tolvane::test::StubServer& server, bool refusals, std::set<int>& waited,
                 std::set<int>& shown) {
    const ui::Image placeholder = ui::Image::named(GGGroup2ListCell::kAvatarPlaceholder);
    const auto pictures = picturesOnScreen(table);
    bool settled = !pictures.empty(), idle = false;
    for (const auto& [row, image] : pictures) {
        if (image && image != placeholder) {
            shown.insert(row);
            continue;
        }
        if (!refusals || waited.count(row)) {
            settled = settled && refusals;
            continue;
        }
        settled = false;
        const std::string path = fmt::format("upload/avatar/{}.png", row);
        // Asked of the image cache only once served: counted as a use of the bytes.
        if (server.requestsTo("/" + path).empty() ||
            !net::ImageCache::shared().heldFingerprint(circle_post::onServer(foundation::Value(path))))
            continue;
        // Its decode was queued when its bytes came: ended once the queue is idle, its
        // answer handed over on a later turn of the main loop.
        if (!idle) foundation::BackgroundQueue::waitIdle();
        idle = true;
        waited.insert(row);
    }
    return settled;
}

// One run in this process over the pictures in `folder`; prints "first <cpu s> <wall s>",
// "shown <pictures>" and "after <rss> <hwm> <rows>".
int listOnce(Pictures kind, const fs::path& folder) {
    auto opened = window::ScreenWindow::open("Tolvane pictures");
    if (!opened.ok()) {
        std::fprintf(stderr, "%s\n", opened.error().message.c_str());
        return 1;
    }
    auto screenWindow = std::move(opened).value();
    // Read before the server's threads ask for them.
    std::vector<std::string> pictures;
    for (int i = 0; i < kPosts; ++i) pictures.push_back(readFile(folder / std::to_string(i)));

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
        std::set<int> shown;
        std::set<int> waited;
        const bool refusals = kind == Pictures::ProgressiveJpeg;
        if (!pump([&] { return rowsSettled(*table, server, refusals, waited, shown); })) {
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
            std::set<int> waitedHere;
            if (!pump([&] { return rowsSettled(*table, server, refusals, waitedHere, shown); })) {
                std::fprintf(stderr, "the pictures at %.0f did not come\n", y);
                return 1;
            }
            screenWindow->processEvents();
        }
        rows = table->numberOfRowsInSection(0);
        std::printf("shown %zu\n", shown.size());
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
    std::vector<double> peak, firstCpuMs, firstWallMs, shown;
};

bool runChild(Pictures kind, const fs::path& pictures, Figures& figures) {
    const bench::ChildRun run = bench::runSelf({modeOf(kind), pictures.string()});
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
        } else if (what == "shown") {
            double shown = 0;
            fields >> shown;
            figures.shown.push_back(shown);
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
    const Pictures kinds[] = {Pictures::LargePng, Pictures::ProgressiveJpeg, Pictures::ProgressiveWithin,
                              Pictures::Plain};
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
        for (Pictures kind : kinds)
            if (arg == modeOf(kind) && i + 1 < argc) return listOnce(kind, argv[i + 1]);
        // Anything else (the benchmark flags scripts/bench passes on) is not ours.
    }
    std::optional<pid_t> xvfb;
    if (!bench::ensureDisplay(xvfb)) return 1;
    const fs::path pictures = bench::benchDir() / "pictures";
    for (Pictures kind : kinds) makePictures(kind, pictures / modeOf(kind));
    Figures figures[std::size(kinds)];
    bool ok = true;
    for (int i = 0; i < runs && ok; ++i)
        for (std::size_t k = 0; k < std::size(kinds) && ok; ++k)
            ok = runChild(kinds[k], pictures / modeOf(kinds[k]), figures[k]);
    const auto size = [&](Pictures kind) {
        return static_cast<double>(fs::file_size(pictures / modeOf(kind) / "0")) / 1024;
    };
    const std::string titles[] = {
        "pictures of 6,000 x 6,000 and 16,384 x 2,441 (PNG of a few KB each)",
        fmt::format("progressive JPEGs of 4,000 x 3,000 ({:.0f} KB each)", size(Pictures::ProgressiveJpeg)),
        fmt::format("progressive JPEGs of 2,400 x 1,800 ({:.0f} KB each)", size(Pictures::ProgressiveWithin)),
        "pictures of 90 x 90 (anchor)",
    };
    std::error_code ec;
    fs::remove_all(bench::benchDir(), ec);
    bench::stopDisplay(xvfb);
    if (!ok) {
        std::fprintf(stderr, "a run did not finish (TOLVANE_BENCH_VERBOSE=1 shows why)\n");
        return 1;
    }
    double peak = 0, first = 0;
    std::printf("a circle's list of %d posts in the window, min/median/max of %d runs\n", kPosts, runs);
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const Figures& f = figures[k];
        if (kinds[k] != Pictures::Plain) {
            peak = std::max(peak, bench::maxOf(f.peak));
            first = std::max(first, bench::median(f.firstCpuMs));
        }
        std::printf("  %s:\n", titles[k].c_str());
        std::printf("    peak %s MiB; first frame of the pictures: main loop CPU %s ms, wall %s ms; shown %.0f of %d\n",
                    bench::spread(f.peak, "{:.1f}").c_str(), bench::spread(f.firstCpuMs, "{:.1f}").c_str(),
                    bench::spread(f.firstWallMs, "{:.1f}").c_str(), bench::minOf(f.shown), kPosts);
    }
    std::printf("peak <= %.0f MiB (greatest of the runs): target met: %s\n", kPeakTargetMiB,
                peak <= kPeakTargetMiB ? "yes" : "no");
    std::printf("first frame <= %.0f ms of main loop (median): target met: %s\n", kFirstFrameTargetMs,
                first <= kFirstFrameTargetMs ? "yes" : "no");
    return 0;
}
