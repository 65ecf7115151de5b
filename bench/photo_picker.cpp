// Opening the photo picker over a person's Pictures folder, as the composers open it
// (`PhotoAlbumModel::makePicker` presented over a screen of the window), in two shapes of
// folder: 100 sub-folders of 1,000 pictures each, and one folder of 100,000 pictures. The
// figure is the main loop's CPU time per opening: from the presentation until the picker
// shows its grid laid out (the visible thumbnails made) and the library has taken what its
// read of the folder found. Threads off the main loop (the background queue's read) are not
// counted: they keep the main loop free. Drawing the frame is the frame benchmarks' part.
//
// The folder is made once, its folders' times an hour old, as a library nobody writes to
// while it is looked at. The first opening over the folder meets the library unread (the
// app's first after its start) and is reported apart ("first_ms", after one opening over a
// library of one picture has paid what any first opening of a process pays); the
// iterations are the openings after it.
// Target: a few milliseconds per opening, whatever the folder holds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/AppHome.h"
#include "bench/BenchSupport.h"
#include "bench/ThreadCpu.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/PhotoAlbumModel.h"
#include "ui/Color.h"
#include "ui/Image.h"
#include "ui/Window.h"

namespace {

namespace fs = std::filesystem;

// `folders` sub-folders of `perFolder` pictures each, or with `folders` 0 that many pictures
// in the folder itself. Every picture is the same small PNG: what is measured is the
// library's work per picture, not decoding.
fs::path picturesFolder(const std::string& name, int folders, int perFolder) {
    const fs::path root = bench::benchDir() / name;
    fs::create_directories(root);
    const auto png = ui::Image::filled({4, 4}, ui::Color(0.3, 0.6, 0.9, 1), 1.0).pngData();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto fill = [&](const fs::path& folder, int count) {
        fs::create_directories(folder);
        for (int i = 0; i < count; ++i) {
            std::ofstream(folder / ("IMG_" + std::to_string(100000 + i) + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        }
        fs::last_write_time(folder, old);
    };
    if (folders == 0) {
        fill(root, perFolder);
    } else {
        for (int f = 0; f < folders; ++f) fill(root / ("Album " + std::to_string(f)), perFolder);
        fs::last_write_time(root, old);
    }
    return root;
}

struct PickerScreen {
    PickerScreen() {
        host = QVViewController::controller<QVViewController>();
        window = ui::make<ui::Window>();
        window->setRootViewController(ui::make<QVNavigationController>(host));
        window->makeKeyAndVisible();
        foundation::RunLoop::main().runUntilIdle();
    }
    ~PickerScreen() { window->setHidden(true); }

    // Lets the main loop and the background queue run until neither has work left.
    static void settle() {
        for (int round = 0; round < 4; ++round) {
            foundation::RunLoop::main().runUntilIdle();
            foundation::BackgroundQueue::waitIdle();
        }
        foundation::RunLoop::main().runUntilIdle();
    }

    // One opening; the main loop's CPU seconds it took, or a negative number when no grid
    // came.
    double open() {
        const double start = bench::callingThreadCpu();
        auto picker = PhotoAlbumModel::makePicker(9, std::nullopt, {});
        host->presentViewController(picker, false);
        settle();
        window->layoutIfNeeded();
        const double spent = bench::callingThreadCpu() - start;
        const bool shown = std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()) != nullptr;
        host->dismissViewController(false);
        settle();
        return shown ? spent : -1;
    }

    std::shared_ptr<QVViewController> host;
    std::shared_ptr<ui::Window> window;
};

void openings(benchmark::State& state, const fs::path& folder) {
    PickerScreen screen;
    // What any first opening of a process pays (fonts, the pictures of the bars) is paid over
    // an empty library of one picture.
    services::PhotoLibrary::shared().clear();
    services::PhotoLibrary::shared().addPhoto(ui::Image::filled({4, 4}, ui::Color(0.5, 0.5, 0.5, 1), 1.0));
    screen.open();
    services::PhotoLibrary::shared().useFolder(folder);
    const double first = screen.open();
    if (first < 0) {
        state.SkipWithError("the picker showed no grid");
        return;
    }
    for (auto _ : state) {
        const double spent = screen.open();
        if (spent < 0) {
            state.SkipWithError("the picker showed no grid");
            break;
        }
        state.SetIterationTime(spent);
    }
    state.counters["first_ms"] = first * 1e3;
    services::PhotoLibrary::shared().clear();
}

void BM_PickerOpening_100FoldersOf1000(benchmark::State& state) {
    static const fs::path folder = picturesFolder("folders", 100, 1000);
    openings(state, folder);
}

void BM_PickerOpening_OneFolderOf100000(benchmark::State& state) {
    static const fs::path folder = picturesFolder("one", 0, 100000);
    openings(state, folder);
}

BENCHMARK(BM_PickerOpening_100FoldersOf1000)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerOpening_OneFolderOf100000)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    bench::useAppHome(bench::benchDir());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(bench::benchDir(), ec);
    return 0;
}
