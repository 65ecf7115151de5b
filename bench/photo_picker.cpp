// The photo picker over a person's Pictures folder, as the composers open it
// (`PhotoAlbumModel::makePicker` presented over a screen of the window), each figure from
// fresh processes (children of this one) so that every run meets the library unread, as the
// app's first opening after its start does:
//
// - Opening over 100 sub-folders of 1,000 small pictures each, and over one folder of
//   100,000 (the library keeps its newest 5,000). Figure: the main loop's CPU time from the
//   presentation until the picker shows its grid laid out and the library has taken what
//   its read of the folder found ("first_ms"; the opening after one over a library of one
//   picture has paid what any first opening of a process pays), then the openings after it.
//   Threads off the main loop (the background queue's read) are not counted: they keep the
//   main loop free. Target: first_ms <= 50 ms.
// - The library's records of the 100,000 pictures: the resident memory the library holds
//   once it has read the 100 folders (what stays, after the read's own passing buffers went),
//   and before that, what naming the folder costs (as the app does at its launch, before any
//   picker). Target: <= 20 MiB for the records; nothing read at the launch.
// - 24 camera photos of 3.8 megapixels (2592 x 1456 JPEGs with detail): the main loop's CPU
//   until the grid's first frame is drawn, then until every visible cell shows its thumbnail
//   (and the wall time that took), then the resident memory left after the picker is
//   cancelled ("取消"), against before it opened. Targets: the first frame <= 100 ms of main
//   loop; less than one photo's whole bitmap (15 MB) left after the cancel.
// - 60 albums, each one of those camera photos: the picker opens on the first album's grid,
//   whose back button leads to the album list. Figure: the main loop's CPU from that tap
//   until the list's first frame is drawn ("albums_frame_ms"), then until every visible row
//   shows its poster. Target: the first frame <= 50 ms of main loop (a poster decoded on the
//   main loop costs some 14 ms; the posters are made off it).
//
// Figures are min/median/max of the runs; a verdict is on the median.
// Usage: bench_photo_picker [--runs N]

#include <fmt/format.h>
#include <malloc.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/AppHome.h"
#include "bench/BenchSupport.h"
#include "bench/PicturesFolder.h"
#include "bench/ThreadCpu.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "kit/QVNavigationController.h"
#include "kit/QVViewController.h"
#include "services/Asset.h"
#include "services/PhotoLibrary.h"
#include "sharing/CTAssetsGroupViewCell.h"
#include "sharing/CTAssetsGroupViewController.h"
#include "sharing/CTAssetsPickerController.h"
#include "sharing/CTAssetsViewCell.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/PhotoAlbumModel.h"
#include "ui/CollectionView.h"
#include "ui/Color.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/ImageView.h"
#include "ui/Rendering.h"
#include "ui/Window.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCameraPhotos = 24;
constexpr int kAlbums = 60;
constexpr int kCameraWidth = 2592;
constexpr int kCameraHeight = 1456;
constexpr double kFirstOpeningTargetMs = 50;
constexpr double kRecordsTargetMiB = 20;
constexpr double kFirstFrameTargetMs = 100;
constexpr double kAlbumListFrameTargetMs = 50;
constexpr double kMiB = 1024.0 * 1024.0;
// The frames are drawn as the phone's screen shows them.
constexpr double kFrameScale = 2;

using bench::picturesFolder;
using bench::setOld;

// Camera photos: a sky-to-ground gradient with many small shapes of many colours, so they
// compress (1-2 MB each) and decode as photos do.
fs::path cameraFolder(const fs::path& root) {
    fs::create_directories(root);
    for (int n = 0; n < kCameraPhotos; ++n) {
        auto ctx = ui::GraphicsContext::bitmap({double(kCameraWidth), double(kCameraHeight)}, 1.0, true);
        ctx->drawLinearGradient(
            {{ui::Color::rgb255(40 + 5 * n, 110, 190), ui::Color::rgb255(200, 170 - 3 * n, 90)}, {}}, {0, 0},
            {0, double(kCameraHeight)});
        unsigned seed = 12345u + static_cast<unsigned>(n);
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffff; };
        for (int i = 0; i < 3000; ++i) {
            ctx->setFillColor(ui::Color::rgb255(next() % 256, next() % 256, next() % 256));
            const double x = next() % kCameraWidth;
            const double y = next() % kCameraHeight;
            ctx->fillRect({x, y, 4.0 + next() % 40, 4.0 + next() % 40});
        }
        const auto bytes = ctx->image().jpegData(0.9);
        std::ofstream(root / fmt::format("IMG_{:04}.JPG", n), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    setOld(root);
    return root;
}

// `kAlbums` sub-folders, each holding one of the camera photos (a link to its file).
fs::path albumsFolder(const fs::path& root, const fs::path& camera) {
    fs::create_directories(root);
    for (int a = 0; a < kAlbums; ++a) {
        const fs::path album = root / fmt::format("Album {:02}", a);
        fs::create_directories(album);
        const fs::path photo = camera / fmt::format("IMG_{:04}.JPG", a % kCameraPhotos);
        std::error_code ec;
        fs::create_hard_link(photo, album / photo.filename(), ec);
        if (ec) fs::copy_file(photo, album / photo.filename());
        setOld(album);
    }
    setOld(root);
    return root;
}

double residentMiB() { return bench::statusBytes("VmRSS") / kMiB; }

// Lets the main loop and the background queue run until neither has work left.
void settle() {
    for (int round = 0; round < 4; ++round) {
        foundation::RunLoop::main().runUntilIdle();
        foundation::BackgroundQueue::waitIdle();
    }
    foundation::RunLoop::main().runUntilIdle();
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

    std::shared_ptr<CTAssetsViewController> grid() const {
        return picker ? std::dynamic_pointer_cast<CTAssetsViewController>(picker->topViewController()) : nullptr;
    }

    void present() {
        picker = PhotoAlbumModel::makePicker(9, std::nullopt, {});
        host->presentViewController(picker, false);
    }
    void dismiss() {
        host->dismissViewController(false);
        settle();
        picker.reset();
    }

    // One opening, settled; the main loop's CPU seconds it took, or a negative number when
    // no grid came.
    double open() {
        const double start = bench::callingThreadCpu();
        present();
        settle();
        window->layoutIfNeeded();
        const double spent = bench::callingThreadCpu() - start;
        const bool shown = grid() != nullptr;
        dismiss();
        return shown ? spent : -1;
    }

    // What any first opening of a process pays (fonts, the pictures of the bars, the bitmaps
    // a frame is drawn into), paid over a library of one picture.
    void warmUp() {
        services::PhotoLibrary::shared().clear();
        services::PhotoLibrary::shared().addPhoto(ui::Image::filled({4, 4}, ui::Color(0.5, 0.5, 0.5, 1), 1.0));
        present();
        settle();
        window->layoutIfNeeded();
        (void)ui::renderView(*window, kFrameScale);
        (void)ui::renderView(*window, kFrameScale);
        dismiss();
        services::PhotoLibrary::shared().clear();
        settle();
    }

    // The visible cells that show no thumbnail yet.
    int cellsWaiting() const {
        auto g = grid();
        if (!g) return -1;
        int waiting = 0;
        for (const auto& cell : g->collectionView()->visibleCells())
            if (auto c = std::dynamic_pointer_cast<CTAssetsViewCell>(cell); c && c->image().isNull()) ++waiting;
        return waiting;
    }

    std::shared_ptr<QVViewController> host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<CTAssetsPickerController> picker;
};

// --- Children: each prints "key value" lines ---

int openingsChild(const fs::path& folder) {
    PickerScreen screen;
    screen.warmUp();
    services::PhotoLibrary::shared().useFolder(folder);
    const double first = screen.open();
    if (first < 0) return 1;
    std::vector<double> later;
    for (int i = 0; i < 8; ++i) {
        const double spent = screen.open();
        if (spent < 0) return 1;
        later.push_back(spent);
    }
    std::printf("first_ms %.3f\nlater_ms %.3f\n", first * 1e3, bench::median(later) * 1e3);
    return 0;
}

int recordsChild(const fs::path& folder) {
    auto& library = services::PhotoLibrary::shared();
    settle();
    malloc_trim(0);
    const double start = residentMiB();
    // As the app names the desktop's folder at its launch, then waits for a person.
    library.useFolder(folder);
    settle();
    malloc_trim(0);
    const double named = residentMiB();
    bench::resetPeak();
    library.refresh();
    malloc_trim(0);
    const double read = residentMiB();
    const double peak = bench::statusBytes("VmHWM") / kMiB;
    long pictures = 0;
    for (const auto& album : library.albums()) pictures += static_cast<long>(album.assetIds.size());
    std::printf("pictures %ld\nnamed_mb %.3f\nrecords_mb %.3f\npeak_mb %.3f\n", pictures, named - start, read - named,
                peak - named);
    return 0;
}

int cameraChild(const fs::path& folder) {
    PickerScreen screen;
    screen.warmUp();
    malloc_trim(0);
    const double before = residentMiB();
    services::PhotoLibrary::shared().useFolder(folder);
    auto& loop = foundation::RunLoop::main();
    const double scale = kFrameScale;

    const double start = bench::callingThreadCpu();
    const auto wallStart = std::chrono::steady_clock::now();
    screen.present();
    // Until the grid is there (the folder's read answers on the main loop), then its frame.
    for (int i = 0; i < 20000 && !screen.grid(); ++i) {
        loop.runUntilIdle();
        if (!screen.grid()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!screen.grid()) return 1;
    loop.runUntilIdle();
    screen.window->layoutIfNeeded();
    (void)ui::renderView(*screen.window, scale);
    const double frame = bench::callingThreadCpu() - start;

    // Until every visible cell shows its thumbnail, a frame drawn whenever one came.
    int waiting = screen.cellsWaiting();
    for (int i = 0; i < 200000 && waiting != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        loop.runUntilIdle();
        const int now = screen.cellsWaiting();
        if (now != waiting) {
            screen.window->layoutIfNeeded();
            (void)ui::renderView(*screen.window, scale);
        }
        waiting = now;
    }
    if (waiting != 0) return 1;
    const double thumbnails = bench::callingThreadCpu() - start;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

    // 取消, as a person taps it.
    screen.grid()->hidePicker();
    settle();
    screen.picker.reset();
    settle();
    malloc_trim(0);
    const double after = residentMiB();
    std::printf("frame_ms %.3f\nthumbnails_ms %.3f\nthumbnails_wall_ms %.3f\ncancelled_mb %.3f\n", frame * 1e3,
                thumbnails * 1e3, wall * 1e3, after - before);
    return 0;
}

int albumsChild(const fs::path& folder) {
    PickerScreen screen;
    screen.warmUp();
    services::PhotoLibrary::shared().useFolder(folder);
    auto& loop = foundation::RunLoop::main();
    screen.present();
    for (int i = 0; i < 20000 && !screen.grid(); ++i) {
        loop.runUntilIdle();
        if (!screen.grid()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (!screen.grid()) return 1;
    // The first album's grid with its thumbnails, as a person sees it before going back.
    settle();
    screen.window->layoutIfNeeded();
    (void)ui::renderView(*screen.window, kFrameScale);

    const auto list = std::dynamic_pointer_cast<CTAssetsGroupViewController>(screen.picker->viewControllers().front());
    if (!list) return 1;
    const auto postersWaiting = [&list] {
        int waiting = 0;
        for (const auto& cell : list->tableView()->visibleCells())
            if (auto row = std::dynamic_pointer_cast<CTAssetsGroupViewCell>(cell); row && !row->imageView()->image())
                ++waiting;
        return waiting;
    };
    const double start = bench::callingThreadCpu();
    screen.picker->popViewController(false);
    loop.runUntilIdle();
    screen.window->layoutIfNeeded();
    (void)ui::renderView(*screen.window, kFrameScale);
    const double frame = bench::callingThreadCpu() - start;
    const int rows = static_cast<int>(list->tableView()->visibleCells().size());

    int waiting = postersWaiting();
    for (int i = 0; i < 200000 && waiting != 0; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        loop.runUntilIdle();
        const int now = postersWaiting();
        if (now != waiting) {
            screen.window->layoutIfNeeded();
            (void)ui::renderView(*screen.window, kFrameScale);
        }
        waiting = now;
    }
    if (waiting != 0) return 1;
    const double posters = bench::callingThreadCpu() - start;
    std::printf("albums_frame_ms %.3f\nposters_ms %.3f\nrows %d\n", frame * 1e3, posters * 1e3, rows);
    return 0;
}

// --- The parent ---

using Figures = std::map<std::string, std::vector<double>>;

bool runChild(const std::vector<std::string>& args, Figures& figures) {
    const bench::ChildRun run = bench::runSelf(args);
    if (!run.ok) return false;
    std::istringstream lines(run.out);
    std::string key;
    double value = 0;
    while (lines >> key >> value) figures[key].push_back(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") {
        bench::useAppHome(fs::path(argv[3]).parent_path() / fmt::format("child-{}", ::getpid()));
        const std::string mode = argv[2];
        if (mode == "openings") return openingsChild(argv[3]);
        if (mode == "records") return recordsChild(argv[3]);
        if (mode == "camera") return cameraChild(argv[3]);
        if (mode == "albums") return albumsChild(argv[3]);
        return 2;
    }
    int runs = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));

    const fs::path root = bench::benchDir();
    std::printf("making the folders...\n");
    std::fflush(stdout);
    const fs::path folders = picturesFolder(root / "folders", 100, 1000);
    const fs::path one = picturesFolder(root / "one", 0, 100000);
    const fs::path camera = cameraFolder(root / "camera");
    const fs::path albums = albumsFolder(root / "albums", camera);

    bool failed = false;
    auto scene = [&](const std::string& mode, const fs::path& folder) {
        Figures figures;
        for (int r = 0; r < runs; ++r) {
            if (!runChild({"--child", mode, folder.string()}, figures)) {
                std::printf("  a %s run failed\n", mode.c_str());
                failed = true;
                return Figures{};
            }
        }
        return figures;
    };
    auto verdict = [](bool met) { std::printf("  target met: %s\n", met ? "yes" : "no"); };

    for (const auto& [name, folder] : {std::pair<std::string, fs::path>{"100 folders x 1,000 pictures", folders},
                                       std::pair<std::string, fs::path>{"one folder of 100,000 pictures", one}}) {
        const Figures f = scene("openings", folder);
        if (f.empty()) continue;
        std::printf("picker opening over %s, main-loop CPU ms (%d runs):\n", name.c_str(), runs);
        std::printf("  first_ms %s, later openings' median %s\n", bench::spread(f.at("first_ms")).c_str(),
                    bench::spread(f.at("later_ms")).c_str());
        std::printf("  target first_ms <= %.0f\n", kFirstOpeningTargetMs);
        verdict(bench::median(f.at("first_ms")) <= kFirstOpeningTargetMs);
    }

    if (const Figures f = scene("records", folders); !f.empty()) {
        std::printf("the library's records of %.0f pictures (100 folders), resident MiB (%d runs):\n",
                    bench::median(f.at("pictures")), runs);
        std::printf("  on naming the folder (the launch) %s, kept after the read %s (the read's peak %s)\n",
                    bench::spread(f.at("named_mb")).c_str(), bench::spread(f.at("records_mb")).c_str(),
                    bench::spread(f.at("peak_mb")).c_str());
        std::printf("  target records <= %.0f MiB, and nothing read on naming it (< 1 MiB)\n", kRecordsTargetMiB);
        verdict(bench::median(f.at("records_mb")) <= kRecordsTargetMiB && bench::median(f.at("named_mb")) < 1);
    }

    if (const Figures f = scene("camera", camera); !f.empty()) {
        const double whole = double(kCameraWidth) * kCameraHeight * 4 / kMiB;
        std::printf("%d camera photos of %.1f megapixels (%d runs):\n", kCameraPhotos,
                    kCameraWidth * double(kCameraHeight) / 1e6, runs);
        std::printf("  main-loop CPU ms to the grid's first frame %s; to every visible thumbnail %s (wall %s)\n",
                    bench::spread(f.at("frame_ms")).c_str(), bench::spread(f.at("thumbnails_ms")).c_str(),
                    bench::spread(f.at("thumbnails_wall_ms"), "{:.0f}").c_str());
        std::printf("  resident MiB left after 取消 %s (one photo whole: %.1f)\n",
                    bench::spread(f.at("cancelled_mb")).c_str(), whole);
        std::printf("  target first frame <= %.0f ms, less than one whole photo left after 取消\n",
                    kFirstFrameTargetMs);
        verdict(bench::median(f.at("frame_ms")) <= kFirstFrameTargetMs && bench::median(f.at("cancelled_mb")) < whole);
    }

    if (const Figures f = scene("albums", albums); !f.empty()) {
        std::printf("the album list over %d albums of one camera photo each, %.0f rows shown (%d runs):\n", kAlbums,
                    bench::median(f.at("rows")), runs);
        std::printf(
            "  main-loop CPU ms from the grid's back button to the list's first frame %s; to every visible "
            "poster %s\n",
            bench::spread(f.at("albums_frame_ms")).c_str(), bench::spread(f.at("posters_ms")).c_str());
        std::printf("  target first frame <= %.0f ms\n", kAlbumListFrameTargetMs);
        verdict(bench::median(f.at("albums_frame_ms")) <= kAlbumListFrameTargetMs);
    }

    std::error_code ec;
    fs::remove_all(root, ec);
    return failed ? 1 : 0;
}
