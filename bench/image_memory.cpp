// Peak memory of pictures from the network as screens show them, through the road every
// screen uses (loadRemoteImage: the byte cache, a decode on the background queue, the
// decoded pictures kept within their byte budget):
//
// - Feed: a list of 1,500 rows, each with its own 150 x 150 thumbnail, scrolled from the
//   first row to the last and back to the top; the rows on screen (12) show theirs.
// - Photos: 100 photos of 640 x 480 shown one after another, then the first ten again.
//
// Every picture decoded and kept would take 135 MB (feed) and 123 MB (photos). The figure
// is the process's resident high-water mark over the whole scene (fonts, libraries and
// all), reset when the scene starts; start_MB is where it started. Target: < 80 MB for each.
//
// The bytes wait in the disk cache, as after an earlier visit, so no transfer runs.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "foundation/AppHome.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Value.h"
#include "foundation/test/AppHomeAccess.h"
#include "net/ImageCache.h"
#include "ui/DecodedImageCache.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/RemoteImage.h"

namespace {

using bench::benchDir;
using bench::resetPeak;
using bench::statusBytes;

namespace fs = std::filesystem;

constexpr int kFeedRows = 1500;
constexpr int kRowsOnScreen = 12;
constexpr int kPhotos = 100;
double feedPeak = 0;
double photosPeak = 0;

// A JPEG of a gradient with a few rings, so it compresses as a photo does.
ui::Image::Bytes jpeg(int w, int h) {
    ui::ImageContext ctx({double(w), double(h)}, true, 1);
    ctx.context().drawLinearGradient({{ui::Color::rgb255(30, 90, 160), ui::Color::rgb255(240, 200, 120)}, {}}, {0, 0},
                                     {double(w), double(h)});
    ctx.context().setStrokeColor(ui::Color::white());
    for (int i = 1; i < 8; ++i)
        ctx.context().strokeEllipseInRect({w / 2.0 - i * 9.0, h / 2.0 - i * 7.0, i * 18.0, i * 14.0});
    return ctx.image().jpegData(0.8);
}

std::string feedUrl(int row) { return fmt::format("http://127.0.0.1:9/thumbs/{}.jpg", row); }
std::string photoUrl(int n) { return fmt::format("http://127.0.0.1:9/photos/{}.jpg", n); }

// The bytes of every URL in the disk cache before the cache first looks at its folder.
void seedDiskCache() {
    const auto thumb = jpeg(150, 150);
    const auto photo = jpeg(640, 480);
    auto write = [](const fs::path& file, const ui::Image::Bytes& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    net::ImageCache& cache = net::ImageCache::shared();
    fs::create_directories(cache.folder());
    for (int row = 0; row < kFeedRows; ++row) write(cache.fileFor(feedUrl(row)), thumb);
    for (int n = 0; n < kPhotos; ++n) write(cache.fileFor(photoUrl(n)), photo);
}

// Shows `url` in `view` as a cell does, and waits until it is there.
bool show(const std::shared_ptr<ui::ImageView>& view, const std::string& url) {
    bool arrived = false;
    ui::loadRemoteImage(url, [&](const net::ImageCache::Result&, const ui::Image& image) {
        view->setImage(image);
        arrived = true;
    });
    return foundation::RunLoop::main().runUntil([&] { return arrived; }, 10) && view->image();
}

// Each scene starts with empty memory caches and what earlier scenes freed handed back to
// the system, so it is charged only for its own pictures.
double start() {
    ui::DecodedImageCache::shared().clear();
    net::ImageCache::shared().clearMemory();
    ::malloc_trim(0);
    return statusBytes("VmRSS");
}

void Feed(benchmark::State& state) {
    std::vector<std::shared_ptr<ui::ImageView>> cells;
    for (int i = 0; i < kRowsOnScreen; ++i) cells.push_back(ui::make<ui::ImageView>(ui::Rect{0, 0, 75, 75}));
    for (auto _ : state) {
        const double before = start();
        if (!resetPeak()) {
            state.SkipWithError("the high-water mark cannot be reset");
            return;
        }
        // Down row by row; each row that comes in takes the cell of the row that left.
        std::vector<int> order;
        for (int row = 0; row < kFeedRows; ++row) order.push_back(row);
        for (int row = kFeedRows - 1; row >= 0; --row) order.push_back(row);
        for (int row : order) {
            if (!show(cells[static_cast<std::size_t>(row % kRowsOnScreen)], feedUrl(row))) {
                state.SkipWithError("a thumbnail did not arrive");
                return;
            }
        }
        feedPeak = std::max(feedPeak, statusBytes("VmHWM"));
        state.counters["start_MB"] = before / 1e6;
    }
    state.counters["peak_MB"] = feedPeak / 1e6;
    state.counters["kept_MB"] = double(ui::DecodedImageCache::shared().bytes()) / 1e6;
}
BENCHMARK(Feed)->Unit(benchmark::kMillisecond)->Iterations(3);

void Photos(benchmark::State& state) {
    auto viewer = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, 240});
    for (auto _ : state) {
        const double before = start();
        if (!resetPeak()) {
            state.SkipWithError("the high-water mark cannot be reset");
            return;
        }
        for (int n = 0; n < kPhotos + 10; ++n) {
            if (!show(viewer, photoUrl(n % kPhotos))) {
                state.SkipWithError("a photo did not arrive");
                return;
            }
        }
        photosPeak = std::max(photosPeak, statusBytes("VmHWM"));
        state.counters["start_MB"] = before / 1e6;
    }
    state.counters["peak_MB"] = photosPeak / 1e6;
    state.counters["kept_MB"] = double(ui::DecodedImageCache::shared().bytes()) / 1e6;
}
BENCHMARK(Photos)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    foundation::test::AppHomeAccess::setRoot(benchDir() / "home");
    fs::create_directories(foundation::AppHome::caches());
    seedDiskCache();
    benchmark::RunSpecifiedBenchmarks();
    std::printf("decoded picture budget: %.1f MB\n", double(ui::DecodedImageCache::shared().budget()) / 1e6);
    if (feedPeak > 0) std::printf("feed, 1,500 thumbnails: peak %.1f MB (target < 80)\n", feedPeak / 1e6);
    if (photosPeak > 0) std::printf("100 photos of 640 x 480: peak %.1f MB (target < 80)\n", photosPeak / 1e6);
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(benchDir(), ec);
    return 0;
}
