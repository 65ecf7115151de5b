// What keeping track of a frame's changes costs when it saves nothing: a list of 300 rows held
// as subviews of a scroll view (each a background, a picture, a title and a detail line), moved
// 7 points a frame, so every frame is damaged whole. The frame is drawn as the window draws
// it, straight into its pixels that still hold the last frame (`ui::renderViewInto`); the
// anchor is the same frame drawn afresh (`ui::DrawAfresh`: no plan kept, nothing drawn over,
// no kept pictures), into the same pixels, in the same rounds. Target: the tracked frame's CPU
// at most 1.05 of the anchor's (median of the rounds, each ratio taken within its round).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/ScrollFrames.h"
#include "ui/FrameCheck.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

namespace {

constexpr int kRows = 300;
constexpr double kScale = 2;

struct RowList {
    std::shared_ptr<ui::View> root = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    std::shared_ptr<ui::ScrollView> list = ui::make<ui::ScrollView>(ui::Rect{0, 64, 320, 504});
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(640 * 1136);

    RowList() {
        root->setBackgroundColor(ui::Color::white());
        auto bar = ui::make<ui::View>(ui::Rect{0, 0, 320, 64});
        bar->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
        root->addSubview(bar);
        list->setBackgroundColor(ui::Color::white());
        list->setContentSize({320, kRows * 60.0});
        const ui::Image picture = ui::Image::filled({40, 40}, ui::Color::rgb255(90, 160, 220), 2);
        for (int i = 0; i < kRows; ++i) {
            auto row = ui::make<ui::View>(ui::Rect{0, i * 60.0, 320, 60});
            row->setBackgroundColor(ui::Color::white());
            auto image = ui::make<ui::ImageView>(ui::Rect{15, 10, 40, 40});
            image->setImage(picture);
            row->addSubview(image);
            auto title = ui::make<ui::Label>(ui::Rect{65, 8, 240, 22});
            title->setText(fmt::format("三年级二班 家长会通知 第 {} 条", i + 1));
            row->addSubview(title);
            auto detail = ui::make<ui::Label>(ui::Rect{65, 32, 240, 18});
            detail->setFont(ui::Font::systemFont(13));
            detail->setText(fmt::format("王老师 · 12月{}日 下午 3:00 在教学楼 201 室", i % 28 + 1));
            row->addSubview(detail);
            list->addSubview(row);
        }
        root->addSubview(list);
    }

    void frame(bool afresh) {
        auto* data = reinterpret_cast<unsigned char*>(pixels.data());
        if (afresh) {
            ui::DrawAfresh fresh;
            ui::renderViewInto(*root, kScale, data, 640, 1136, 640 * 4, false);
        } else {
            ui::renderViewInto(*root, kScale, data, 640, 1136, 640 * 4, true);
        }
    }
};

void scrolled(benchmark::State& state, bool afresh) {
    RowList rows;
    rows.frame(afresh);
    bench::scrollFrames(state, *rows.list, [&] {
        rows.frame(afresh);
        return 0;
    });
}

void Tracked(benchmark::State& state) { scrolled(state, false); }
void Afresh(benchmark::State& state) { scrolled(state, true); }

constexpr int kRounds = 9;

std::string roundName(const char* kind, int round) { return fmt::format("{}/round:{}", kind, round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    ui::setFrameCheck(false);
    for (int round = 1; round <= kRounds; ++round) {
        benchmark::RegisterBenchmark(roundName("Afresh", round).c_str(), &Afresh)
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(roundName("Tracked", round).c_str(), &Tracked)
            ->MinTime(0.2)
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::vector<double> cpu, wall;
    for (int round = 1; round <= kRounds; ++round) {
        const std::string ours = roundName("Tracked", round), anchor = roundName("Afresh", round);
        if (reporter.cpuTime(ours) > 0 && reporter.cpuTime(anchor) > 0)
            cpu.push_back(reporter.cpuTime(ours) / reporter.cpuTime(anchor));
        if (reporter.time(ours) > 0 && reporter.time(anchor) > 0)
            wall.push_back(reporter.time(ours) / reporter.time(anchor));
    }
    const bool met = !cpu.empty() && bench::median(cpu) <= 1.05;
    std::printf("\n%d rows as subviews scrolled, every frame damaged whole, min/median/max of %d rounds:\n", kRows,
                kRounds);
    std::printf("tracked frame / frame drawn afresh: CPU %s, wall %s (target <= 1.05)\n", bench::spread(cpu).c_str(),
                bench::spread(wall).c_str());
    std::printf("target met: %s\n", met ? "yes" : "no");
    return 0;
}
