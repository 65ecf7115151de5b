#pragma once
// The table screen the frame benchmarks draw: a window whose navigation controller shows a
// screen with one table filling it, and its frames still or scrolling as the window shows
// them (bench/ShownFrames.h).

#include <benchmark/benchmark.h>
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/ShownFrames.h"
#include "foundation/RunLoop.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/ViewController.h"
#include "ui/Window.h"

namespace bench {

template <class Rows>
struct TableWindow {
    // `dress` styles the table before the window first shows it.
    TableWindow(const std::string& title, std::shared_ptr<Rows> rows,
                const std::function<void(ui::TableView&)>& dress = {})
        : source(std::move(rows)) {
        auto screen = ui::make<ui::ViewController>();
        screen->setTitle(title);
        table = ui::make<ui::TableView>(screen->view()->bounds());
        table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        if (dress) dress(*table);
        table->setDataSource(source);
        table->setDelegate(source);
        screen->view()->addSubview(table);
        window = ui::make<ui::Window>();
        window->setRootViewController(ui::make<ui::NavigationController>(screen));
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
        frame();
    }
    ~TableWindow() { window->setHidden(true); }
    TableWindow(const TableWindow&) = delete;
    TableWindow& operator=(const TableWindow&) = delete;

    bool frame() { return ShownFrames::shared()->frame(); }

    std::shared_ptr<Rows> source;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Window> window;
};

// The same screen drawn again at each iteration (as after an expose).
template <class Rows>
void stillFrames(benchmark::State& state, TableWindow<Rows>& screen) {
    for (auto _ : state) {
        if (!screen.frame()) {
            state.SkipWithError("the window drew no frame");
            break;
        }
    }
}

// The table moved 7 points a frame, over `steps` moves and back to the top, the same path
// at every row count.
template <class Rows>
void steppedFrames(benchmark::State& state, TableWindow<Rows>& screen, int steps) {
    const ui::Point start = screen.table->contentOffset();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % steps;
        screen.table->setContentOffset({start.x, start.y + step * 7});
        if (!screen.frame()) {
            state.SkipWithError("the window drew no frame");
            break;
        }
    }
}

// Per pair of frames, the second screen's over the first's: main-thread CPU and wall.
struct FramePairs {
    std::vector<double> cpu, wall;
};

// Two screens' frames taken in turn, one of each at the same place of the path (`steps`
// moves of 7 points and back to the top; 0: still), each made key for its own frame: a busy
// moment of a shared machine falls on both alike, where two benchmarks one after the other
// each meet their own. The whole window is drawn either way, so the turn costs neither screen
// a frame it would not make.
template <class Rows>
void pairedFrames(benchmark::State& state, TableWindow<Rows>& first, TableWindow<Rows>& second, int steps,
                  FramePairs& out) {
    auto now = [](clockid_t clock) {
        timespec t{};
        ::clock_gettime(clock, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    };
    const ui::Point firstStart = first.table->contentOffset(), secondStart = second.table->contentOffset();
    int step = 0;
    for (auto _ : state) {
        if (steps > 0) step = (step + 1) % steps;
        double cpu[2] = {}, wall[2] = {};
        int i = 0;
        for (auto* screen : {&first, &second}) {
            const ui::Point start = screen == &first ? firstStart : secondStart;
            screen->window->makeKeyAndVisible();
            if (steps > 0) screen->table->setContentOffset({start.x, start.y + step * 7});
            const double c = now(CLOCK_THREAD_CPUTIME_ID), w = now(CLOCK_MONOTONIC);
            if (!screen->frame()) {
                state.SkipWithError("the window drew no frame");
                return;
            }
            cpu[i] = now(CLOCK_THREAD_CPUTIME_ID) - c;
            wall[i] = now(CLOCK_MONOTONIC) - w;
            ++i;
        }
        if (cpu[0] > 0 && wall[0] > 0) {
            out.cpu.push_back(cpu[1] / cpu[0]);
            out.wall.push_back(wall[1] / wall[0]);
        }
    }
}

}  // namespace bench
