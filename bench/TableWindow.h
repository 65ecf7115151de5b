#pragma once
// The table screen the frame benchmarks draw: a window whose navigation controller shows a
// screen with one table filling it, and its frames still or scrolling as the window shows
// them (bench/ShownFrames.h).

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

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

}  // namespace bench
