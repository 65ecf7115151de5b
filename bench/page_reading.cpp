// A web page as the web view opens it and shows it.
//
// Opening: read within the page reader's bounds, laid out at the phone's width and its first
// screen drawn. Anchor: 65 KB of ordinary paragraphs. Against it, pages of 65 KB whose
// paragraphs, items or blocks each close bold, italic and font tags that the next text opens
// again, thousands of them by the end (the HTML5 rules make a parser reopen all of them every
// time); small pages whose style, nesting or tables would cost the renderer without end, which
// the page reader and the build's budget stop; and 384 KB of short words, which the page
// reader cuts at 12,000 words and spaces; tables in a cell of the table around them, 5 and 10
// deep; and a link of 5,000 characters without a place to break.
//
// Frames, as a person sees them: the web view in the app's window (bench/ShownFrames.h), the page
// fetched from a stub server on 127.0.0.1 and its pictures through the image cache, each frame
// laid out, drawn and put on the screen, once the page has settled (its pictures in and laid out,
// the copies of them made ahead on the background queue). Still: the first screen drawn again (as
// after an expose); scrolling: the page moved 7 points a frame, 2,100 points down (or to its end)
// and back; the wheel: notch after notch, each followed by its frame, 60 notches down and back
// (the 150 KB article and 120 KB of mixed scripts). Pages: articles of 6.5, 65 and 150 KB
// (headings, paragraphs, links, lists); 120 KB of paragraphs mixing scripts, among them
// characters no font here holds; a small
// page whose block repeats a detailed picture drawn far smaller than it is; 4,000 empty blocks
// over the screen, filled with a colour, a picture of 2 x 2 pixels or a see-through colour; strips
// of 24 points each repeating a picture of one pixel (44 KB); words too small to read, more on
// each screen than a frame may draw; 200 small blocks repeating one large picture each at a size
// of its own; six photos shown at a third of their size; and a camera photo stored on its side,
// repeated.
//
// Round after round, each page in turn; printed per page: the median CPU time (min/median/max
// over the rounds), for opening its ratio to the anchor, for frames the worst scrolling frame
// (the main loop's CPU). Targets: every page's frame (still, scrolling, and the worst
// scrolling one, medians over the rounds) within 50 ms of CPU, and the 150 KB article's
// scrolling frame within twice the 6.5 KB one's (taken within each round); each wheel notch's
// frame within a 60 Hz frame, 16.7 ms (the worst, its median over the rounds).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/HostilePages.h"
#include "bench/RatioReporter.h"
#include "bench/ShownFrames.h"
#include "bench/ThreadCpu.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "tests/support/StubServer.h"
#include "ui/DesktopInput.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/NavigationController.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"
#include "ui/ViewController.h"
#include "ui/WebView.h"
#include "ui/Window.h"
#include "ui/internal/PageDocument.h"

namespace {

constexpr int kRounds = 5;
// A frame of any page, hostile or not, within this much of the main loop's CPU; and a long
// article's frame within this many times a short one's.
constexpr double kFrameTargetMs = 50;
constexpr double kLengthTarget = 2;
constexpr std::size_t kPageBytes = 65u << 10;

std::string pageOf(const std::function<std::string(int)>& unit) {
    std::string page = "<html><body>";
    for (int i = 0; page.size() < kPageBytes; ++i) page += unit(i);
    return page + "</body></html>";
}

std::string repeated(const std::string& unit, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

std::string wordsPage(std::size_t bytes);

const std::vector<std::pair<const char*, std::string>>& pages() {
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"Plain",
         pageOf([](int i) { return fmt::format("<p>第 {} 段：老师们推荐的几本书，适合假期里慢慢读。</p>", i); })},
        {"ReopenedParagraphs", pageOf([](int i) { return fmt::format("<p><b id={}><i><font>x", i); })},
        {"ReopenedItems", pageOf([](int i) { return fmt::format("<li><font color=#{}><u>x", 100000 + i); })},
        {"ReopenedBlocks", pageOf([](int i) { return fmt::format("<div><b id={}></div>", i); })},
        // A selector that looks through the ancestors for each of its parts, over spans 40 deep.
        {"DeepSelector", "<style>p div div div div div div span{color:red}</style>" + repeated("<div>", 40) +
                             repeated("<span>x</span>", 2000)},
        // Table cells nested in each other, each laying its content out several times over.
        {"NestedCells", "<style>div{display:table-cell}</style>" + repeated("<div>", 46) + "x"},
        // 2400 columns by 2401 rows.
        {"WideTable",
         "<table><tr>" + repeated("<td>x</td>", 2400) + repeated("<tr><td>y</td></tr>", 2400) + "</table>"},
        // 384 KB of short words in paragraphs: some 85,000 of them.
        {"Words384K", wordsPage(384u << 10)},
        // Tables in a cell of the table around them, two columns each, 5 and 10 deep (3 KB):
        // each table measures its cells twice before it lays them out.
        {"NestedTables5", bench::nestedTablesPage(5)},
        {"NestedTables10", bench::nestedTablesPage(10)},
        // A link of 5,000 characters without a place to break.
        {"LongUrl", "<html><body><p>报名表：http://example.com/" + std::string(5000, 'a') + "</p></body></html>"},
    };
    return all;
}

std::string wordsPage(std::size_t bytes) {
    std::string page = "<html><body>";
    for (int i = 0; page.size() < bytes; ++i) {
        page += "<p>";
        for (int j = 0; j < 80; ++j) page += fmt::format("w{} ", (i * 80 + j) % 97);
        page += "</p>";
    }
    return page + "</body></html>";
}

void Open(benchmark::State& state, const std::string& page) {
    auto ctx = ui::GraphicsContext::bitmap({320, 568}, 2);
    for (auto _ : state) {
        ui::internal::PageDocument document(page, "http://127.0.0.1/page.html", [](const std::string&) {});
        benchmark::DoNotOptimize(document.layout({320, 568}));
        document.draw(*ctx, ui::Rect{0, 0, 320, 568});
    }
}

// An article as schools post them: a heading, paragraphs with bold words and links, now and
// then a list, until the page has `bytes`.
std::string articlePage(std::size_t bytes) {
    std::string page = "<html><head><title>通知</title></head><body><h1>本学期家校通知汇编</h1>";
    for (int i = 0; page.size() + 16 < bytes; ++i) {
        if (i % 6 == 0) page += fmt::format("<h2>第 {} 部分</h2>", i / 6 + 1);
        page += fmt::format(
            "<p>各位家长：本周<b>三年级</b>的活动安排如下，请提前做好准备。第 {} 条说明：孩子们需要带好水杯和"
            "雨具，<a href=\"/n/{}.html\">详细安排</a>见学校网站。</p>",
            i, i);
        if (i % 9 == 4) page += "<ul><li>带好学生证</li><li>穿运动鞋</li><li>准时到校</li></ul>";
    }
    return page + "</body></html>";
}

// Empty blocks of a line's height, each with a background of a picture of one pixel
// repeated over it.
std::string backgroundsPage(std::size_t bytes) {
    std::string page = "<html><body>";
    while (page.size() < bytes) page += "<div style=\"background:url(a.png);height:24px\"></div>";
    return page + "</body></html>";
}

// Blocks laid one over another over the whole screen, each with `background`.
std::string stackedPage(const std::string& background, int blocks) {
    std::string page =
        "<html><head><style>div{position:absolute;left:0;top:0;width:100%;height:2400px;background:" + background +
        "}</style></head><body>";
    for (int i = 0; i < blocks; ++i) page += "<div></div>";
    return page + "</body></html>";
}

std::string manyTileSizesPage() {
    std::string page = "<html><body style=\"margin:0\">";
    for (int size = 10; size < 210; ++size)
        page += fmt::format(
            "<div style=\"float:left;width:10px;height:10px;background:url(big.png);background-size:{}px {}px\"></div>",
            size, size);
    return page + "</body></html>";
}

std::string galleryPage() {
    std::string page = "<html><body><h1>运动会照片</h1>";
    for (int i = 0; i < 6; ++i) page += fmt::format("<p>第 {} 张</p><img src=\"photo{}.png\" width=\"300\">", i + 1, i);
    return page + "</body></html>";
}

struct FramePage {
    const char* name;
    std::string html;
    int pictures;  // that it shows once they come
};

const std::vector<FramePage>& framePages() {
    static const std::vector<FramePage> all = {
        {"Article6K", articlePage(6500), 0},
        {"Article65K", articlePage(65u << 10), 0},
        {"Article150K", articlePage(150u << 10), 0},
        {"MixedScripts120K", bench::mixedScriptsPage(120u << 10), 0},
        // A picture of 64 x 64 pixels repeated as tiles of 3 x 3 points.
        {"SmallTiles",
         "<html><body style=\"margin:0\"><div style=\"height:2400px;background:url(tile.png) repeat;"
         "background-size:3px 3px\"></div></body></html>",
         1},
        {"Stacked4000", stackedPage("#e0f0ff", 4000), 0},
        {"Stacked4000Picture", stackedPage("url(s.png)", 4000), 1},
        {"Stacked4000SeeThrough", stackedPage("rgba(40,120,200,0.02)", 4000), 0},
        {"Backgrounds44K", backgroundsPage(44u << 10), 1},
        // Words too small to read, more of them on a screen than a frame may draw.
        {"TinyWords", "<html><body style=\"font-size:2px\">" + wordsPage(64u << 10).substr(12), 0},
        // Small blocks each repeating a picture of 2,000 x 2,000 pixels at a size of its own,
        // 200 sizes from 10 to 209 points: copies made at each size never all fit what is
        // kept, and each frame filtered the picture again for every block.
        {"ManyTileSizes", manyTileSizesPage(), 1},
        // Six photos of 2,000 x 1,500 pixels shown 300 points wide, a third of their size.
        {"Gallery", galleryPage(), 6},
        // A camera photo stored on its side (its JPEG says to turn it), repeated as tiles of
        // 1,000 x 750 points: its pixels counted unturned, every frame filtered it whole.
        {"TurnedPhoto",
         "<html><body style=\"margin:0\"><div style=\"height:2400px;background:url(turned.jpg) repeat;"
         "background-size:1000px 750px\"></div></body></html>",
         1},
    };
    return all;
}

// A picture with detail: stripes of colour across, a grid of dark lines, so that a picture
// drawn smaller must be filtered from many of its pixels.
ui::Image detailedPicture(int side) {
    ui::ImageContext image({double(side), double(side)}, true, 1);
    ui::GraphicsContext& ctx = image.context();
    for (int y = 0; y < side; y += 6) {
        ctx.setFillColor(ui::Color::rgb255(40 + (y * 7) % 200, 90 + (y * 3) % 160, 200 - (y * 5) % 180));
        ctx.fillRect(ui::Rect{0, double(y), double(side), 6});
    }
    ctx.setFillColor(ui::Color::rgb255(30, 30, 30));
    for (int x = 0; x < side; x += 10) ctx.fillRect(ui::Rect{double(x), 0, 2, double(side)});
    return image.image();
}

std::string pngOf(const ui::Image& image) {
    const auto bytes = image.pngData();
    return std::string(bytes.begin(), bytes.end());
}

// `image` as a camera stores a photo taken on its side: the JPEG's pixels as they are, and an
// Exif orientation telling to turn them a quarter clockwise.
std::string turnedJpegOf(const ui::Image& image) {
    const auto bytes = image.jpegData(0.9);
    // A little-endian TIFF header and one directory of one entry: Orientation (0x0112), a
    // SHORT, 6.
    const unsigned char exif[] = {'E',  'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12,
                                  0x01, 3,   0,   1,   0, 0, 0,   6,   0,  0, 0, 0, 0, 0, 0, 0, 0};
    const std::size_t length = sizeof(exif) + 2;
    std::string jpeg(bytes.begin(), bytes.begin() + 2);  // the start of the image
    jpeg += {char(0xff), char(0xe1), char(length >> 8), char(length & 0xff)};
    jpeg.append(reinterpret_cast<const char*>(exif), sizeof(exif));
    jpeg.append(bytes.begin() + 2, bytes.end());
    return jpeg;
}

tolvane::test::StubServer* gServer = nullptr;

// The web view filling a screen under a navigation bar in the key window, showing `page` with
// its pictures in.
class PageScreen {
  public:
    explicit PageScreen(const FramePage& page) {
        using tolvane::test::StubReply;
        gServer->on("GET", "/page.html", StubReply::text(page.html, 200, "text/html; charset=utf-8"));
        auto screen = ui::make<ui::ViewController>();
        screen->setTitle("通知");
        web = ui::make<ui::WebView>(screen->view()->bounds());
        web->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        screen->view()->addSubview(web);
        window = ui::make<ui::Window>();
        window->setRootViewController(ui::make<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
        net::HttpRequest request;
        request.url = gServer->url("page.html");
        web->loadRequest(request);
        const bool shown = foundation::RunLoop::main().runUntil(
            [&] {
                foundation::RunLoop::main().runUntilIdle();
                return !web->isLoading() && web->picturesShown() >= page.pictures && web->picturesLaidOut();
            },
            120.0);
        if (!shown) std::fprintf(stderr, "%s: the page or its pictures did not come\n", page.name);
        foundation::RunLoop::main().runUntilIdle();
        frame();
        // The copies the page makes of its pictures for the screens near, on the background
        // queue, are in.
        do foundation::BackgroundQueue::waitIdle();
        while (foundation::RunLoop::main().runUntilIdle() > 0);
    }
    ~PageScreen() { window->setHidden(true); }
    PageScreen(const PageScreen&) = delete;
    PageScreen& operator=(const PageScreen&) = delete;

    bool frame() { return bench::ShownFrames::shared()->frame(); }

    std::shared_ptr<ui::WebView> web;
    std::shared_ptr<ui::Window> window;
};

void Still(benchmark::State& state, const FramePage* page) {
    if (bench::ShownFrames::shared() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    PageScreen screen(*page);
    for (auto _ : state) {
        if (!screen.frame()) {
            state.SkipWithError("the window drew no frame");
            break;
        }
    }
}

// 7 points a frame, 2,100 points down (or to the page's end) and back; the worst frame's
// main-loop CPU is kept beside the mean.
void Scrolling(benchmark::State& state, const FramePage* page) {
    if (bench::ShownFrames::shared() == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    PageScreen screen(*page);
    ui::ScrollView& scroll = *screen.web->scrollView();
    const double reach = std::max(0.0, scroll.contentSize().height - scroll.bounds().size.height);
    const int steps = std::max(1, int(std::min(2100.0, reach) / 7));
    const ui::Point start = scroll.contentOffset();
    int step = 0;
    double worst = 0;
    for (auto _ : state) {
        step = (step + 1) % (2 * steps);
        const int y = step < steps ? step : 2 * steps - step;
        const double before = bench::callingThreadCpu();
        scroll.setContentOffset({start.x, start.y + y * 7});
        foundation::RunLoop::main().runUntilIdle();
        const bool drawn = screen.frame();
        worst = std::max(worst, bench::callingThreadCpu() - before);
        if (!drawn && y != 0) {
            state.SkipWithError("the window drew no frame");
            break;
        }
    }
    state.counters["worst_ms"] = worst * 1e3;
}

// The mouse wheel over a page as a person turns it: notch after notch down the page, each notch
// followed by its frame, then two frames more, 60 notches or to its end, and back up. The worst
// frame's main-loop CPU (the notch, what it set going, the frame on the screen), in ms.
double worstWheelFrame(const FramePage& page, int& notchesMoved) {
    PageScreen screen(page);
    ui::DesktopPointer pointer;
    ui::View& web = *screen.web;
    double worst = 0;
    auto frame = [&](const std::function<bool()>& before) {
        const double start = bench::callingThreadCpu();
        const bool moved = before ? before() : false;
        foundation::RunLoop::main().runUntilIdle();
        screen.frame();
        worst = std::max(worst, (bench::callingThreadCpu() - start) * 1e3);
        return moved;
    };
    for (double notches : {-1.0, 1.0}) {
        for (int n = 0; n < 60; ++n) {
            const bool moved = frame([&] {
                const ui::Point at =
                    web.convertPointToView({web.bounds().midX(), web.bounds().midY()}, screen.window.get());
                return pointer.turnWheel(*screen.window, at, 0, notches);
            });
            frame(nullptr);
            frame(nullptr);
            if (!moved) break;
            ++notchesMoved;
        }
    }
    return worst;
}

std::string roundName(const char* page, int round) { return fmt::format("Open{}/round:{}", page, round); }
std::string stillName(const char* page, int round) { return fmt::format("Still{}/round:{}", page, round); }
std::string scrollName(const char* page, int round) { return fmt::format("Scrolling{}/round:{}", page, round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    {
        // Fonts and the renderer's first use are paid once here, not by the first round.
        ui::internal::PageDocument warm(pages().front().second, "http://127.0.0.1/", [](const std::string&) {});
        warm.layout({320, 568});
    }
    tolvane::test::StubServer server;
    gServer = &server;
    using tolvane::test::StubReply;
    server.on("GET", "/a.png",
              StubReply::text(pngOf(ui::Image::filled({1, 1}, ui::Color::rgb255(240, 200, 80), 1)), 200, "image/png"));
    server.on("GET", "/s.png", StubReply::text(pngOf(detailedPicture(2)), 200, "image/png"));
    server.on("GET", "/tile.png", StubReply::text(pngOf(detailedPicture(64)), 200, "image/png"));
    server.on("GET", "/big.png", StubReply::text(pngOf(detailedPicture(2000)), 200, "image/png"));
    for (int i = 0; i < 6; ++i) {
        ui::ImageContext photo({2000, 1500}, true, 1);
        photo.context().drawTiledImage(detailedPicture(300 + 20 * i), ui::Rect{0, 0, 2000, 1500});
        server.on("GET", fmt::format("/photo{}.png", i), StubReply::text(pngOf(photo.image()), 200, "image/png"));
    }
    {
        // 4,000 x 3,000 pixels stored, 3,000 x 4,000 shown.
        ui::ImageContext photo({4000, 3000}, true, 1);
        photo.context().drawTiledImage(detailedPicture(500), ui::Rect{0, 0, 4000, 3000});
        server.on("GET", "/turned.jpg", StubReply::text(turnedJpegOf(photo.image()), 200, "image/jpeg"));
    }
    for (int round = 1; round <= kRounds; ++round) {
        for (const auto& [name, page] : pages())
            benchmark::RegisterBenchmark(roundName(name, round).c_str(), Open, page)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
        for (const FramePage& page : framePages()) {
            benchmark::RegisterBenchmark(stillName(page.name, round).c_str(), Still, &page)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(scrollName(page.name, round).c_str(), Scrolling, &page)
                ->MinTime(0.5)
                ->Unit(benchmark::kMillisecond);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto timesOf = [&](const char* name, auto nameOf) {
        std::vector<double> times;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = reporter.cpuTime(nameOf(name, round)); t > 0) times.push_back(t * 1e3);
        return times;
    };
    const double plain = bench::median(timesOf("Plain", roundName));
    for (const auto& [name, page] : pages()) {
        const auto times = timesOf(name, roundName);
        if (times.empty() || plain <= 0) continue;
        ui::internal::PageDocument document(page, "http://127.0.0.1/page.html", [](const std::string&) {});
        document.layout({320, 568});
        std::printf("%s page, %zu bytes%s: %.1f / %.1f / %.1f ms (min/median/max), %.2f of the plain page\n", name,
                    page.size(), document.refused() ? " (past its budget: the notice shows)" : "", bench::minOf(times),
                    bench::median(times), bench::maxOf(times), bench::median(times) / plain);
    }
    std::printf("\nframes of the web view on the screen, CPU ms, min/median/max of %d rounds:\n", kRounds);
    bool inTime = true;
    bool ran = false;
    for (const FramePage& page : framePages()) {
        const auto still = timesOf(page.name, stillName), scrolling = timesOf(page.name, scrollName);
        std::vector<double> worst;
        for (int round = 1; round <= kRounds; ++round)
            if (reporter.cpuTime(scrollName(page.name, round)) > 0)
                worst.push_back(reporter.counter(scrollName(page.name, round), "worst_ms"));
        if (still.empty() && scrolling.empty()) continue;
        ran = true;
        const double slowest =
            std::max({bench::median(still), bench::median(scrolling), worst.empty() ? 0.0 : bench::median(worst)});
        const bool met = slowest <= kFrameTargetMs;
        inTime = inTime && met;
        std::printf("%s page, %zu bytes: still %s, scrolling %s, worst scrolling frame %s (target <= %.0f: %s)\n",
                    page.name, page.html.size(), bench::spread(still).c_str(), bench::spread(scrolling).c_str(),
                    bench::spread(worst).c_str(), kFrameTargetMs, met ? "met" : "missed");
    }
    if (ran) std::printf("target met: %s (every page's frame within %.0f ms)\n", inTime ? "yes" : "no", kFrameTargetMs);
    // Frames of a wheel, against a 60 Hz frame, once a round.
    if (bench::ShownFrames::shared() != nullptr) {
        constexpr double kWheelFrameMs = 1000.0 / 60;
        bool smooth = true;
        for (const FramePage& page : framePages()) {
            if (std::string(page.name) != "MixedScripts120K" && std::string(page.name) != "Article150K") continue;
            std::vector<double> worst;
            int notches = 0;
            for (int round = 1; round <= kRounds; ++round) worst.push_back(worstWheelFrame(page, notches));
            const bool met = bench::median(worst) <= kWheelFrameMs;
            smooth = smooth && met;
            std::printf(
                "%s page, the wheel turned notch by notch (%d notches that moved it): the worst frame %s ms of "
                "CPU (target <= %.1f: %s)\n",
                page.name, notches, bench::spread(worst).c_str(), kWheelFrameMs, met ? "met" : "missed");
        }
        std::printf("target met: %s (no wheel notch's frame over a 60 Hz frame)\n", smooth ? "yes" : "no");
    }
    std::vector<double> lengthRatios;
    for (int round = 1; round <= kRounds; ++round) {
        const double longer = reporter.cpuTime(scrollName("Article150K", round)),
                     shorter = reporter.cpuTime(scrollName("Article6K", round));
        if (longer > 0 && shorter > 0) lengthRatios.push_back(longer / shorter);
    }
    if (!lengthRatios.empty()) {
        const bool met = bench::median(lengthRatios) <= kLengthTarget;
        std::printf("150 KB article's scrolling frame / 6.5 KB one's: %s (target <= %.1f)\n",
                    bench::spread(lengthRatios).c_str(), kLengthTarget);
        std::printf("target met: %s (a frame follows the screen, not the page's length)\n", met ? "yes" : "no");
    }
    bench::ShownFrames::close();
    return 0;
}
