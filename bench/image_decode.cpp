// Peak memory of decoding a 6000 x 6000 PNG, against the one full-size bitmap the decoded
// picture needs (6000 x 6000 x 4 bytes). The peak is the process's resident high-water mark
// over the decode, reset before each one. Target: peak / bitmap <= 1.1.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "bench/BenchSupport.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

namespace {

using bench::resetPeak;
using bench::statusBytes;

constexpr int kSide = 6000;
constexpr double kBitmapBytes = double(kSide) * kSide * 4;
double worstPeak = 0;

// A gradient with a half-transparent end, so the decoder also premultiplies.
const ui::Image::Bytes& pngBytes() {
    static const ui::Image::Bytes bytes = [] {
        ui::ImageContext ctx({kSide, kSide}, false, 1);
        ctx.context().drawLinearGradient(
            {{ui::Color::red(), ui::Color(0, 0, 1, 0.5)}, {}}, {0, 0}, {kSide, kSide},
            ui::GradientDrawing::DrawsBeforeStartLocation | ui::GradientDrawing::DrawsAfterEndLocation);
        return ctx.image().pngData();
    }();
    return bytes;
}

void BM_PngDecodePeak(benchmark::State& state) {
    const auto& bytes = pngBytes();
    if (bytes.empty()) {
        state.SkipWithError("the PNG was not written");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (!resetPeak()) {
            state.SkipWithError("the high-water mark cannot be reset");
            return;
        }
        const double before = statusBytes("VmRSS");
        state.ResumeTiming();
        ui::Image image = ui::Image::fromData(bytes);
        state.PauseTiming();
        if (image.pixelWidth() != kSide) {
            state.SkipWithError("the PNG did not decode");
            return;
        }
        const double peak = statusBytes("VmHWM") - before;
        if (peak > worstPeak) worstPeak = peak;
        image = ui::Image();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = worstPeak / 1e6;
}
BENCHMARK(BM_PngDecodePeak)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (worstPeak > 0)
        std::printf("peak of a 6000 x 6000 PNG decode / its bitmap: %.2f (target <= 1.10)\n", worstPeak / kBitmapBytes);
    benchmark::Shutdown();
    return 0;
}
