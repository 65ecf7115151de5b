// One frame of a table screen at 640 x 1136 pixels (320 x 568 points at scale 2): a
// navigation bar over a table of subtitle cells, each with a picture, a title, a detail
// line and a disclosure mark. A frame is what the window backend asks for at every
// refresh: lay the window out and draw it into a picture.
//
// - Still: the same frame drawn again (what an idle screen costs per refresh).
// - Scrolling: the table moves 7 points per frame, so rows leave and come in, cells are
//   reused and take new texts.
// Each runs at 100, 500 and 100,000 rows, in interleaved rounds. The ratios printed: the
// 500-row frame against the 16.7 ms budget of a 60 Hz refresh (target <= 0.06, i.e. 1 ms),
// and the 100,000-row frame against the 100-row one (a frame must not grow with the rows:
// target <= 1.1).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NavigationController.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace {

// The benchmarks report microseconds.
constexpr double kBudgetUs = 1e6 / 60;

class Rows : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    explicit Rows(int count) : count_(count) {}
    int numberOfRowsInSection(ui::TableView&, int) override { return count_; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Subtitle, "Row");
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        cell->imageView()->setImage(picture_);
        cell->textLabel()->setText(fmt::format("三年级二班 家长会通知 第 {} 条", ip.row + 1));
        cell->detailTextLabel()->setText(fmt::format("王老师 · 12月{}日 下午 3:00 在教学楼 201 室", ip.row % 28 + 1));
        return cell;
    }
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 60; }

  private:
    int count_;
    ui::Image picture_ = ui::Image::filled({40, 40}, ui::Color::rgb255(90, 160, 220), 2);
};

// The screen: a window whose navigation controller shows a table filling its screen.
struct TableScreen {
    explicit TableScreen(int rows) : source(std::make_shared<Rows>(rows)) {
        auto screen = ui::make<ui::ViewController>();
        screen->setTitle("通知");
        table = ui::make<ui::TableView>(screen->view()->bounds());
        table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        table->setDataSource(source);
        table->setDelegate(source);
        screen->view()->addSubview(table);
        window = ui::make<ui::Window>();
        window->setRootViewController(ui::make<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
        frame();
    }
    ~TableScreen() { window->setHidden(true); }

    ui::Image frame() { return ui::renderView(*window, 2); }

    std::shared_ptr<Rows> source;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Window> window;
};

void Still(benchmark::State& state) {
    TableScreen screen(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ui::Image picture = screen.frame();
        benchmark::DoNotOptimize(picture);
    }
}

void Scrolling(benchmark::State& state) {
    TableScreen screen(static_cast<int>(state.range(0)));
    const ui::Point start = screen.table->contentOffset();
    int step = 0;
    for (auto _ : state) {
        // Over 40 rows and back to the top, the same path at every row count.
        step = (step + 1) % 343;
        screen.table->setContentOffset({start.x, start.y + step * 7});
        ui::Image picture = screen.frame();
        benchmark::DoNotOptimize(picture);
    }
}

std::string roundName(const char* kind, int rows, int round) {
    return fmt::format("{}/{}/round:{}", kind, rows, round);
}

constexpr int kRounds = 5;
constexpr int kRowCounts[] = {100, 500, 100000};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    // Round after round, every size in turn, so a busy moment of a shared machine falls on
    // all of them alike; the figures are the medians over the rounds.
    for (int round = 1; round <= kRounds; ++round) {
        for (auto [kind, fn] : {std::pair{"Still", &Still}, std::pair{"Scrolling", &Scrolling}})
            for (int rows : kRowCounts)
                benchmark::RegisterBenchmark(roundName(kind, rows, round).c_str(), fn)
                    ->Arg(rows)
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto medianOf = [&](const char* kind, int rows) {
        std::vector<double> times;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = reporter.time(roundName(kind, rows, round) + "/" + std::to_string(rows)); t > 0)
                times.push_back(t * 1e6);  // the reporter keeps seconds
        return bench::median(times);
    };
    for (const char* kind : {"Still", "Scrolling"}) {
        const double at100 = medianOf(kind, 100), at500 = medianOf(kind, 500), at100k = medianOf(kind, 100000);
        if (at500 > 0)
            std::printf("%s frame, 500 rows: %.0f us = %.3f of the 16.7 ms budget (target <= 0.06)\n", kind, at500,
                        at500 / kBudgetUs);
        if (at100 > 0 && at100k > 0)
            std::printf("%s frame, 100,000 rows / 100 rows: %.2f (target <= 1.10)\n", kind, at100k / at100);
    }
    benchmark::Shutdown();
    return 0;
}
