// A web page as the web view opens it: read within the page reader's bounds, laid out at the
// phone's width and its first screen drawn. Anchor: 65 KB of ordinary paragraphs. Against it,
// pages of 65 KB whose paragraphs, items or blocks each close bold, italic and font tags that
// the next text opens again, thousands of them by the end (the HTML5 rules make a parser
// reopen all of them every time); and small pages whose style, nesting or tables would cost
// the renderer without end, which the page reader and the build's budget stop. Round after
// round, each page in turn; printed per page: the median time (min/median/max over the
// rounds) and its ratio to the anchor.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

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

std::string roundName(const char* page, int round) { return fmt::format("Open{}/round:{}", page, round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    {
        // Fonts and the renderer's first use are paid once here, not by the first round.
        ui::internal::PageDocument warm(pages().front().second, "http://127.0.0.1/", [](const std::string&) {});
        warm.layout({320, 568});
    }
    for (int round = 1; round <= kRounds; ++round)
        for (const auto& [name, page] : pages())
            benchmark::RegisterBenchmark(roundName(name, round).c_str(), Open, page)
                ->MinTime(0.2)
                ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto timesOf = [&](const char* name) {
        std::vector<double> times;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = reporter.time(roundName(name, round)); t > 0) times.push_back(t * 1e3);
        return times;
    };
    const double plain = bench::median(timesOf("Plain"));
    for (const auto& [name, page] : pages()) {
        const auto times = timesOf(name);
        if (times.empty() || plain <= 0) continue;
        ui::internal::PageDocument document(page, "http://127.0.0.1/page.html", [](const std::string&) {});
        document.layout({320, 568});
        std::printf("%s page, %zu bytes%s: %.1f / %.1f / %.1f ms (min/median/max), %.2f of the plain page\n", name,
                    page.size(), document.refused() ? " (past its budget: the notice shows)" : "", bench::minOf(times),
                    bench::median(times), bench::maxOf(times), bench::median(times) / plain);
    }
    return 0;
}
