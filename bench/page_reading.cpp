// A web page as the web view opens it: read within the page reader's bounds, laid out at the
// phone's width and its first screen drawn. Anchor: 65 KB of ordinary paragraphs. Against it,
// pages of 65 KB whose paragraphs, items or blocks each close bold, italic and font tags that
// the next text opens again, thousands of them by the end (the HTML5 rules make a parser
// reopen all of them every time); small pages whose style, nesting or tables would cost the
// renderer without end, which the page reader and the build's budget stop; and 384 KB of
// short words, which the build's budget must hold to its half second.
// Then frames of built pages, their picture in: the first screen, as the web view draws it,
// and the whole page (up to 8 screens) at once. The anchor's; pages of empty blocks, 11 KB and
// 44 KB, each block repeating a picture of one pixel as its background; and tiny words, more
// on each screen than a frame may draw.
// Round after round, each page in turn; printed per page: the median CPU time
// (min/median/max over the rounds) and, for opening, its ratio to the anchor.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "foundation/Value.h"
#include "ui/GraphicsContext.h"
#include "ui/Screen.h"
#include "ui/internal/PageDocument.h"

namespace {

constexpr int kRounds = 5;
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

// Empty blocks of a line's height, each with a background of a picture of one pixel
// repeated over it.
std::string backgroundsPage(std::size_t bytes) {
    std::string page = "<html><body>";
    while (page.size() < bytes) page += "<div style=\"background:url(a.png);height:24px\"></div>";
    return page + "</body></html>";
}

// Pages whose frames are measured once they are built and their pictures have come.
const std::vector<std::pair<const char*, std::string>>& framePages() {
    static const std::vector<std::pair<const char*, std::string>> all = {
        {"Plain", pages().front().second},
        {"Backgrounds11K", backgroundsPage(11u << 10)},
        {"Backgrounds44K", backgroundsPage(44u << 10)},
        // Words too small to read, more of them on a screen than a frame may draw.
        {"TinyWords", "<html><body style=\"font-size:2px\">" + wordsPage(64u << 10).substr(12)},
    };
    return all;
}

void Open(benchmark::State& state, const std::string& page) {
    auto ctx = ui::GraphicsContext::bitmap({320, 568}, 2);
    for (auto _ : state) {
        ui::internal::PageDocument document(page, "http://127.0.0.1/page.html", [](const std::string&) {});
        benchmark::DoNotOptimize(document.layout({320, 568}));
        document.draw(*ctx, ui::Rect{0, 0, 320, 568});
    }
}

// One frame of the page once it and its picture are in: its first screen, as the web view
// draws it, or the whole page at once (a page shorter than 8 screens).
void Frame(benchmark::State& state, const std::string& page, bool whole) {
    ui::internal::PageDocument document(page, "http://127.0.0.1/page.html", [](const std::string&) {});
    document.layout({320, 568});
    document.setImage("http://127.0.0.1/a.png", ui::Image::filled({1, 1}, ui::Color::rgb255(240, 200, 80), 1));
    const ui::Size size = document.layout({320, 568});
    const ui::Rect area{0, 0, 320, whole ? std::min(size.height, 8 * 568.0) : 568};
    auto ctx = ui::GraphicsContext::bitmap(area.size, 2);
    for (auto _ : state) document.draw(*ctx, area);
    state.counters["operations"] = double(document.lastFrameOperations());
}

std::string roundName(const char* page, int round) { return fmt::format("Open{}/round:{}", page, round); }
std::string frameName(const char* page, int round) { return fmt::format("Frame{}/round:{}", page, round); }
std::string wholeName(const char* page, int round) { return fmt::format("WholePage{}/round:{}", page, round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    {
        // Fonts and the renderer's first use are paid once here, not by the first round.
        ui::internal::PageDocument warm(pages().front().second, "http://127.0.0.1/", [](const std::string&) {});
        warm.layout({320, 568});
    }
    for (int round = 1; round <= kRounds; ++round) {
        for (const auto& [name, page] : pages())
            benchmark::RegisterBenchmark(roundName(name, round).c_str(), Open, page)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
        for (const auto& [name, page] : framePages()) {
            benchmark::RegisterBenchmark(frameName(name, round).c_str(), Frame, page, false)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(wholeName(name, round).c_str(), Frame, page, true)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
        }
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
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
    for (const auto& [name, page] : framePages()) {
        const auto first = timesOf(name, frameName), whole = timesOf(name, wholeName);
        if (first.empty() || whole.empty()) continue;
        std::printf(
            "%s page, %zu bytes: a frame of its first screen %.2f / %.2f / %.2f ms CPU, of the whole page "
            "%.2f / %.2f / %.2f ms (min/median/max)\n",
            name, page.size(), bench::minOf(first), bench::median(first), bench::maxOf(first), bench::minOf(whole),
            bench::median(whole), bench::maxOf(whole));
    }
    return 0;
}
