// One frame of a table screen as the app's window shows it, 640 x 1136 pixels (320 x 568
// points at scale 2): a navigation bar over a table of subtitle cells, each with a picture, a
// title, a detail line and a disclosure mark. A frame is what the window backend does at a
// refresh: lay the window out, draw it and put it on the screen (bench/ShownFrames.h).
//
// - Still: the same screen drawn again (as after an expose).
// - Scrolling: the table moves 7 points per frame, so rows leave and come in, cells are
//   reused and take new texts.
// Each runs at 100, 500 and 100,000 rows; the anchor, an empty window's frame put on the
// screen the same way, runs in the same rounds, and every ratio is taken within a round
// (min/median/max over the rounds, CPU beside wall). Targets: the 500-row frame's CPU at most
// 1 ms (0.06 of a 60 Hz refresh), held as kAnchorFrames empty window's frames (one took 34-51
// us when the line was set) so that a busy neighbour, which slows both, does not decide it;
// and the 100,000-row frame against the 100-row one (a frame must not grow with the rows:
// <= 1.10), taken closer still: both screens stand and their frames are made in turn, the
// ratio per pair of frames and its median over all the rounds' pairs. The absolute figures
// are printed for reference.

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
#include "bench/ShownFrames.h"
#include "bench/TableWindow.h"
#include "foundation/Value.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"

namespace {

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

using TableScreen = bench::TableWindow<Rows>;

void Still(benchmark::State& state) {
    TableScreen screen("通知", std::make_shared<Rows>(static_cast<int>(state.range(0))));
    bench::stillFrames(state, screen);
}

// Over 40 rows and back to the top.
void Scrolling(benchmark::State& state) {
    TableScreen screen("通知", std::make_shared<Rows>(static_cast<int>(state.range(0))));
    bench::steppedFrames(state, screen, 343);
}

// 100,000 rows against 100, frame by frame in turn on one path, for the line that says the
// frame does not grow with the rows.
bench::FramePairs gFlatPairs[2];  // still, scrolling

void FlatStill(benchmark::State& state) {
    TableScreen few("通知", std::make_shared<Rows>(100)), many("通知", std::make_shared<Rows>(100000));
    bench::pairedFrames(state, few, many, 0, gFlatPairs[0]);
}

void FlatScrolling(benchmark::State& state) {
    TableScreen few("通知", std::make_shared<Rows>(100)), many("通知", std::make_shared<Rows>(100000));
    bench::pairedFrames(state, few, many, 343, gFlatPairs[1]);
}

std::string roundName(const char* kind, int rows, int round) {
    return fmt::format("{}/{}/round:{}", kind, rows, round);
}

constexpr int kRounds = 15;
// 1 ms (0.06 of a 60 Hz frame) in empty window's frames.
constexpr double kAnchorFrames = 25;
constexpr int kRowCounts[] = {100, 500, 100000};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    if (bench::ShownFrames::shared() == nullptr) return 1;
    // Round after round, the anchor and every size in turn, so a busy moment of a shared
    // machine falls on all of them alike.
    for (int round = 1; round <= kRounds; ++round) {
        benchmark::RegisterBenchmark(roundName("EmptyWindow", 0, round).c_str(), &bench::EmptyWindowFrame)
            ->Arg(0)
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
        for (auto [kind, fn] : {std::pair{"Still", &Still}, std::pair{"Scrolling", &Scrolling}})
            for (int rows : kRowCounts)
                benchmark::RegisterBenchmark(roundName(kind, rows, round).c_str(), fn)
                    ->Arg(rows)
                    ->MinTime(0.2)
                    ->Unit(benchmark::kMicrosecond);
        for (auto [kind, fn] : {std::pair{"FlatStill", &FlatStill}, std::pair{"FlatScrolling", &FlatScrolling}})
            benchmark::RegisterBenchmark(roundName(kind, 100000, round).c_str(), fn)
                ->Arg(100000)
                ->MinTime(0.4)
                ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    using Time = double (RatioReporter::*)(std::string_view) const;
    auto name = [](const char* kind, int rows, int round) {
        return roundName(kind, rows, round) + "/" + std::to_string(rows);
    };
    auto perRound = [&](Time time, const char* kind, int rows, const char* baseKind, int baseRows) {
        std::vector<double> ratios;
        for (int round = 1; round <= kRounds; ++round) {
            const double a = (reporter.*time)(name(kind, rows, round)),
                         b = (reporter.*time)(name(baseKind, baseRows, round));
            if (a > 0 && b > 0) ratios.push_back(a / b);
        }
        return ratios;
    };
    auto micros = [&](Time time, const char* kind, int rows) {
        std::vector<double> v;
        for (int round = 1; round <= kRounds; ++round)
            if (double t = (reporter.*time)(name(kind, rows, round)); t > 0) v.push_back(t * 1e6);
        return v;
    };
    std::printf("\nframes on the screen, min/median/max of %d rounds; ratios taken within each round:\n", kRounds);
    std::printf("anchor, an empty window's frame: CPU %s us, wall %s us\n",
                bench::spread(micros(&RatioReporter::cpuTime, "EmptyWindow", 0), "{:.0f}").c_str(),
                bench::spread(micros(&RatioReporter::time, "EmptyWindow", 0), "{:.0f}").c_str());
    bool met = true;
    for (int k = 0; const char* kind : {"Still", "Scrolling"}) {
        const auto at500 = micros(&RatioReporter::cpuTime, kind, 500);
        const auto anchored = perRound(&RatioReporter::cpuTime, kind, 500, "EmptyWindow", 0);
        if (!anchored.empty()) {
            const bool inBudget = bench::median(anchored) <= kAnchorFrames;
            met = met && inBudget;
            std::printf(
                "%s frame, 500 rows / empty window: CPU %s (target <= %.0f: %s), wall %s; for reference CPU %s us\n",
                kind, bench::spread(anchored).c_str(), kAnchorFrames, inBudget ? "met" : "missed",
                bench::spread(perRound(&RatioReporter::time, kind, 500, "EmptyWindow", 0)).c_str(),
                bench::spread(at500, "{:.0f}").c_str());
        }
        // Each pair's ratio: the two frames taken one after the other meet the same machine.
        const bench::FramePairs& pairs = gFlatPairs[k++];
        if (!pairs.cpu.empty()) {
            const bool holds = bench::median(pairs.cpu) <= 1.10;
            met = met && holds;
            std::printf(
                "%s frame, 100,000 rows / 100 rows: CPU %.2f, wall %.2f, the median of %zu frame pairs taken in turn "
                "(quartiles CPU %s) (target <= 1.10): %s\n",
                kind, bench::median(pairs.cpu), bench::median(pairs.wall), pairs.cpu.size(),
                bench::quartiles(pairs.cpu).c_str(), holds ? "met" : "missed");
        }
    }
    std::printf("target met: %s\n", met ? "yes" : "no");
    bench::ShownFrames::close();
    return 0;
}
