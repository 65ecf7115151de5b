// What keeping track of a frame's changes costs against drawing the frame plainly, on two
// screens whose every frame is damaged whole:
//
// - Feed: a list of 300 rows held as subviews of a scroll view (each a background, a picture,
//   a title and a detail line) under a bar, moved 7 points a frame: most rows land nowhere in
//   the frame, and the frame's plan leaves them out. Target: the tracked frame's CPU at most
//   0.5 of the plain frame's.
// - All shown: 1,040 views all on the screen (260 tiles of a background, a picture and two
//   lines), moved a point a frame, so every view is drawn in every frame and the plan saves
//   nothing: what it costs is all there is. Target: the tracked frame's CPU at most 1.1 of the
//   plain frame's.
//
// The tracked frame is drawn as the window draws it, straight into its pixels that still hold
// the last frame (`ui::renderViewInto`). The anchor is the plain painter the frame check draws
// its reference with (`ui::renderPlainlyInto`: every view in order into a clear bitmap, no
// plan, cover, occluders, background cut or kept pictures), into pixels of its own. Both draw
// the same screen at the same steps, in runs of 8 frames of one kind then 8 of the other (the
// first kind taking turns), so that a busy moment of a shared machine falls on both alike; each
// pair of runs gives a ratio, and the median of all the rounds' pairs is held to the target
// (quartiles beside it).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "ui/FrameCheck.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/ScrollView.h"

namespace {

constexpr double kScale = 2;
constexpr int kWidth = 640, kHeight = 1136;

struct Screen {
    std::shared_ptr<ui::View> root = ui::make<ui::View>(ui::Rect{0, 0, 320, 568});
    std::vector<std::uint32_t> tracked = std::vector<std::uint32_t>(kWidth * kHeight);
    std::vector<std::uint32_t> plain = std::vector<std::uint32_t>(kWidth * kHeight);

    void frame(bool plainly) {
        if (plainly)
            ui::renderPlainlyInto(*root, kScale, reinterpret_cast<unsigned char*>(plain.data()), kWidth, kHeight,
                                  kWidth * 4);
        else
            ui::renderViewInto(*root, kScale, reinterpret_cast<unsigned char*>(tracked.data()), kWidth, kHeight,
                               kWidth * 4, true);
    }
};

constexpr int kRows = 300;

struct Feed : Screen {
    std::shared_ptr<ui::ScrollView> list = ui::make<ui::ScrollView>(ui::Rect{0, 64, 320, 504});

    Feed() {
        root->setBackgroundColor(ui::Color::white());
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
        // Over the list, as a navigation bar is.
        auto bar = ui::make<ui::View>(ui::Rect{0, 0, 320, 64});
        bar->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
        root->addSubview(bar);
    }

    // 7 points a frame, 2,100 points down and back.
    void move(int step) {
        step %= 600;
        list->setContentOffset({0, (step < 300 ? step : 600 - step) * 7.0});
    }
};

// 13 x 20 tiles of 4 views each.
constexpr int kColumns = 13, kTileRows = 20;

struct AllShown : Screen {
    std::shared_ptr<ui::ScrollView> grid = ui::make<ui::ScrollView>(ui::Rect{0, 0, 320, 568});

    AllShown() {
        root->setBackgroundColor(ui::Color::white());
        grid->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
        // A few points more than the screen: moved within them, every tile stays on it.
        grid->setContentSize({320, 568 + 16});
        const ui::Image picture = ui::Image::filled({10, 10}, ui::Color::rgb255(90, 160, 220), 2);
        for (int i = 0; i < kColumns * kTileRows; ++i) {
            const double x = 2 + (i % kColumns) * 24.5, y = 4 + (i / kColumns) * 27.5;
            auto tile = ui::make<ui::View>(ui::Rect{x, y, 23, 26});
            tile->setBackgroundColor(ui::Color::white());
            auto image = ui::make<ui::ImageView>(ui::Rect{1, 1, 10, 10});
            image->setImage(picture);
            tile->addSubview(image);
            auto title = ui::make<ui::Label>(ui::Rect{12, 1, 11, 11});
            title->setFont(ui::Font::systemFont(9));
            title->setText(fmt::format("{}", i % 10));
            tile->addSubview(title);
            auto detail = ui::make<ui::Label>(ui::Rect{1, 13, 22, 12});
            detail->setFont(ui::Font::systemFont(8));
            detail->setText(fmt::format("班{}", i % 7));
            tile->addSubview(detail);
            grid->addSubview(tile);
        }
        root->addSubview(grid);
    }

    // A point a frame, 16 points down and back.
    void move(int step) {
        step %= 32;
        grid->setContentOffset({0, static_cast<double>(step < 16 ? step : 32 - step)});
    }
};

struct Pairs {
    std::vector<double> cpu, wall;
};
Pairs gPairs[2];  // feed, all shown

double now(clockid_t clock) {
    timespec t{};
    ::clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames of each kind taken in runs of a few, as a window draws them one after the other: the
// two kinds do not take turns at the processor's caches frame by frame.
constexpr int kRun = 8;

template <class Scene>
void paired(benchmark::State& state, Pairs& out) {
    Scene scene;
    scene.frame(false);
    scene.frame(true);
    int step = 0;
    bool plainFirst = false;
    for (auto _ : state) {
        double cpu[2] = {}, wall[2] = {};
        for (const bool plainly : {plainFirst, !plainFirst}) {
            const double c = now(CLOCK_THREAD_CPUTIME_ID), w = now(CLOCK_MONOTONIC);
            for (int k = 1; k <= kRun; ++k) {
                scene.move(step + k);
                scene.frame(plainly);
            }
            cpu[plainly] = now(CLOCK_THREAD_CPUTIME_ID) - c;
            wall[plainly] = now(CLOCK_MONOTONIC) - w;
        }
        step += kRun;
        plainFirst = !plainFirst;
        if (cpu[1] > 0 && wall[1] > 0) {
            out.cpu.push_back(cpu[0] / cpu[1]);
            out.wall.push_back(wall[0] / wall[1]);
        }
    }
}

void Feed(benchmark::State& state) { paired<struct Feed>(state, gPairs[0]); }
void AllShown(benchmark::State& state) { paired<struct AllShown>(state, gPairs[1]); }

constexpr int kRounds = 9;

std::string roundName(const char* kind, int round) { return fmt::format("{}/round:{}", kind, round); }

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ui::Screen::main();
    ui::setFrameCheck(false);
    for (int round = 1; round <= kRounds; ++round)
        for (auto [name, fn] : {std::pair{"Feed", &Feed}, std::pair{"AllShown", &AllShown}})
            benchmark::RegisterBenchmark(roundName(name, round).c_str(), fn)
                ->MinTime(0.3)
                ->Unit(benchmark::kMicrosecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    bool met = true;
    auto line = [&](const std::string& label, const Pairs& pairs, double target) {
        if (pairs.cpu.empty()) {
            met = false;
            return;
        }
        const bool within = bench::median(pairs.cpu) <= target;
        met = met && within;
        std::printf(
            "%s, tracked frame / plain frame: CPU %.2f, wall %.2f, the median of %zu pairs of runs (quartiles CPU "
            "%s) (target <= %.2f: %s)\n",
            label.c_str(), bench::median(pairs.cpu), bench::median(pairs.wall), pairs.cpu.size(),
            bench::quartiles(pairs.cpu).c_str(), target, within ? "met" : "missed");
    };
    std::printf("\nframes damaged whole, each tracked frame against the same frame drawn plainly:\n");
    line(fmt::format("{} rows as subviews scrolled under a bar", kRows), gPairs[0], 0.5);
    line(fmt::format("{} views all shown, moved", 2 + kColumns * kTileRows * 4), gPairs[1], 1.1);
    std::printf("target met: %s\n", met ? "yes" : "no");
    return 0;
}
