// The library's folder read on the background queue's threads while the main loop, and
// another thread, read and change the library: every piece of state two threads touch is
// under one lock (the sanitizers' thread check proves it), and the library ends holding
// exactly what the folder holds.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "services/Asset.h"
#include "services/AssetsGroup.h"
#include "services/PhotoLibrary.h"
#include "tests/support/TestFixture.h"
#include "ui/Color.h"
#include "ui/Image.h"

namespace {

using services::PhotoLibrary;

class PhotoLibraryThreads : public tolvane::test::TolvaneTest {
  protected:
    PhotoLibraryThreads() { foundation::BackgroundQueue::setManual(false); }
    ~PhotoLibraryThreads() override {
        foundation::BackgroundQueue::waitIdle();
        foundation::BackgroundQueue::setManual(true);
    }
};

TEST_F(PhotoLibraryThreads, ReadsOnTheQueueMeetReadersAndWritersElsewhere) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Pictures";
    fs::create_directories(folder / "Trip");
    const auto png = ui::Image::filled({2, 2}, ui::Color::red(), 1.0);
    auto write = [&](const fs::path& file) { ASSERT_TRUE(png.writePng(file.string())); };
    for (int i = 0; i < 20; ++i) write(folder / ("a" + std::to_string(i) + ".png"));

    auto& library = PhotoLibrary::shared();
    library.useFolder(folder);
    int changes = 0;
    const auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        PhotoLibrary::kChangedNotification, [&changes](const auto&) { ++changes; });

    std::atomic<bool> done{false};
    std::thread other([&] {
        // Another thread reads by URL and lists, as a drawing or saving thread may, and makes
        // thumbnails while the queue's workers make others.
        while (!done.load()) {
            for (const auto& album : library.albums())
                for (const auto& record : library.albumAssets(album.id, services::AssetsFilter::AllAssets))
                    (void)library.asset(record->id);
            for (const auto& record : library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllAssets))
                (void)services::Asset(record).thumbnail();
            library.refresh();
        }
    });
    int thumbnails = 0;
    std::vector<services::Asset::ThumbnailRequest> requests;
    for (int round = 0; round < 30; ++round) {
        write(folder / "Trip" / ("t" + std::to_string(round) + ".png"));
        if (round % 3 == 0) fs::remove(folder / ("a" + std::to_string(round / 3) + ".png"));
        library.refreshInBackground();
        library.savePhoto(png, ui::ImageOrientation::Up);
        (void)services::AssetsGroup(library.cameraRollId()).numberOfAssets();
        for (const auto& record : library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllAssets))
            requests.push_back(
                services::Asset(record).requestThumbnail([&thumbnails](const ui::Image&) { ++thumbnails; }));
        foundation::RunLoop::main().runUntilIdle();
    }
    done = true;
    other.join();
    library.refreshInBackground();
    foundation::BackgroundQueue::waitIdle();
    foundation::RunLoop::main().runUntilIdle();

    const auto albums = library.albums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(library.albumAssets(albums[0].id, services::AssetsFilter::AllAssets).size(), 10u + 30u)
        << "ten pictures left in the folder and thirty saved";
    EXPECT_EQ(library.albumAssets(albums[1].id, services::AssetsFilter::AllAssets).size(), 30u);
    EXPECT_GT(changes, 0);
    EXPECT_EQ(thumbnails, static_cast<int>(requests.size())) << "every thumbnail asked for was answered";
}

}  // namespace
