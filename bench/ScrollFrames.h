#pragma once
// The scrolling the frame benchmarks measure: a list moved 7 points a frame, 2,100 points
// down and back, with what each move asked for (pictures arriving, rows' images from the
// cache) landing between frames as it would on the phone.

#include <benchmark/benchmark.h>

#include "foundation/RunLoop.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"

namespace bench {

template <class Frame>
void scrollFrames(benchmark::State& state, ui::ScrollView& list, Frame&& frame) {
    const ui::Point start = list.contentOffset();
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) % 600;
        const int y = step < 300 ? step : 600 - step;
        list.setContentOffset({start.x, start.y + y * 7});
        foundation::RunLoop::main().runUntilIdle();
        auto picture = frame();
        benchmark::DoNotOptimize(picture);
    }
}

}  // namespace bench
