#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AppHome.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/test/SharedInstances.h"
#include "services/AssetsLibrary.h"
#include "services/Camera.h"
#include "services/DesktopPictures.h"
#include "services/PhotoLibrary.h"
#include "tests/support/LargePhoto.h"
#include "tests/support/TestFixture.h"
#include "ui/Color.h"
#include "ui/DecodedImageCache.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

namespace {

using services::Asset;
using services::AssetsGroup;
using services::AssetsLibrary;
using services::PhotoLibrary;
namespace GroupType = services::AssetsGroupType;

ui::Image picture(double w, double h, ui::Color color = ui::Color(0.2, 0.4, 0.6, 1)) {
    return ui::Image::filled({w, h}, color, 1.0);
}

// A camera-sized picture whose left half is red and right half blue, to see what a reduced
// decode kept of it.
ui::Image halves(int w, int h) {
    auto ctx = ui::GraphicsContext::bitmap({static_cast<double>(w), static_cast<double>(h)}, 1.0, true);
    ctx->setFillColor(ui::Color::red());
    ctx->fillRect({0, 0, w / 2.0, static_cast<double>(h)});
    ctx->setFillColor(ui::Color::blue());
    ctx->fillRect({w / 2.0, 0, w / 2.0, static_cast<double>(h)});
    return ctx->image();
}

void writeBytes(const std::filesystem::path& file, const ui::Image::Bytes& bytes) {
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// JPEG bytes with an Exif block whose orientation tag says how the stored pixels are shown
// (6: turned a quarter clockwise), as a phone held upright writes them.
ui::Image::Bytes withExifOrientation(ui::Image::Bytes jpeg, unsigned char orientation) {
    const unsigned char exif[] = {0xff, 0xe1, 0x00, 0x22, 'E', 'x',         'i', 'f', 0,    0,    'M', 'M',
                                  0,    0x2a, 0,    0,    0,   8,           0,   1,   0x01, 0x12, 0,   3,
                                  0,    0,    0,    1,    0,   orientation, 0,   0,   0,    0,    0,   0};
    jpeg.insert(jpeg.begin() + 2, std::begin(exif), std::end(exif));
    return jpeg;
}

// A small picture's file whose header declares `w` x `h` pixels: a JPEG's frame header, or a
// PNG's IHDR (with its checksum made again), rewritten.
ui::Image::Bytes declaring(ui::Image::Bytes bytes, unsigned w, unsigned h) {
    const auto put16 = [&bytes](std::size_t at, unsigned v) {
        bytes[at] = static_cast<std::uint8_t>(v >> 8);
        bytes[at + 1] = static_cast<std::uint8_t>(v);
    };
    if (bytes[0] == 0x89) {
        put16(16, 0), put16(18, w), put16(20, 0), put16(22, h);
        // The chunk's CRC-32 over its name and data, bitwise as the PNG book gives it.
        std::uint32_t crc = 0xffffffffu;
        for (std::size_t i = 12; i < 29; ++i) {
            crc ^= bytes[i];
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        crc ^= 0xffffffffu;
        put16(29, crc >> 16), put16(31, crc & 0xffff);
        return bytes;
    }
    for (std::size_t at = 2; at + 9 < bytes.size();) {
        const unsigned marker = bytes[at + 1];
        if (marker == 0xc0 || marker == 0xc2) {
            put16(at + 5, h), put16(at + 7, w);
            return bytes;
        }
        at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]);
    }
    ADD_FAILURE() << "no frame header";
    return bytes;
}

bool reddish(const ui::Color& c) { return c.r > 0.8 && c.b < 0.2; }
bool bluish(const ui::Color& c) { return c.b > 0.8 && c.r < 0.2; }

class PhotoLibraryTest : public tolvane::test::TolvaneTest {
  protected:
    PhotoLibrary& library = PhotoLibrary::shared();
    std::shared_ptr<AssetsLibrary> assets = AssetsLibrary::create();

    void runLoop() { foundation::RunLoop::main().runUntilIdle(); }

    struct Lookup {
        int results = 0;
        int failures = 0;
        std::shared_ptr<Asset> asset;
        std::optional<foundation::Error> error;
    };
    Lookup lookUp(const std::string& url) {
        Lookup out;
        assets->assetForURL(
            url,
            [&out](const std::shared_ptr<Asset>& a) {
                ++out.results;
                out.asset = a;
            },
            [&out](const foundation::Error& e) {
                ++out.failures;
                out.error = e;
            });
        EXPECT_EQ(out.results + out.failures, 0) << "answers come on a later turn";
        runLoop();
        return out;
    }

    struct Enumeration {
        std::vector<std::string> names;  // "" for the final null group
        int failures = 0;
    };
    Enumeration enumerate(unsigned types) {
        Enumeration out;
        assets->enumerateGroupsWithTypes(
            types, [&out](const std::shared_ptr<AssetsGroup>& g, bool&) { out.names.push_back(g ? g->name() : ""); },
            [&out](const foundation::Error&) { ++out.failures; });
        runLoop();
        return out;
    }

    std::shared_ptr<AssetsGroup> cameraRoll() { return std::make_shared<AssetsGroup>(library.cameraRollId()); }

    // The background queue's reads, then the main loop's taking them.
    void readInBackground() {
        foundation::BackgroundQueue::runPending();
        runLoop();
    }

    // A picture file whose time is `seconds` after the tests' fixed now.
    static void writePicture(const std::filesystem::path& file, long seconds) {
        ASSERT_TRUE(picture(10, 10).writePng(file.string()));
        const auto time =
            std::chrono::sys_seconds(std::chrono::seconds(static_cast<long>(tolvane::test::kFixedWallTime) + seconds));
        std::filesystem::last_write_time(file, std::chrono::file_clock::from_sys(time));
    }

    // The camera roll's file names, newest first.
    std::vector<std::string> newestFirst() {
        std::vector<std::string> names;
        cameraRoll()->enumerateAssets(services::EnumerationOptions::Reverse, [&](const auto& a, long, bool&) {
            if (a) names.push_back(a->defaultRepresentation().filename());
        });
        return names;
    }
};

TEST_F(PhotoLibraryTest, AssetUrlsAreStableAndParsedStrictly) {
    EXPECT_EQ(PhotoLibrary::urlForAsset(12), "assets-library://asset/asset.JPG?id=12&ext=JPG");
    const std::vector<std::pair<std::string, std::optional<long long>>> cases{
        {"assets-library://asset/asset.JPG?id=12&ext=JPG", 12},
        {"assets-library://asset/asset.MOV?ext=MOV&id=7", 7},
        {"assets-library://asset/asset.JPG?id=12x&ext=JPG", std::nullopt},
        {"assets-library://asset/asset.JPG?id=-1&ext=JPG", std::nullopt},
        {"assets-library://asset/asset.JPG?id=99999999999999999999999", std::nullopt},
        {"assets-library://asset/asset.JPG", std::nullopt},
        {"http://example.com/asset.JPG?id=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, id] : cases) EXPECT_EQ(PhotoLibrary::assetIdFromUrl(url), id) << url;
}

TEST_F(PhotoLibraryTest, LookupByUrlFindsTheAssetOrANilAsset) {
    const long long id = library.addPhoto(picture(40, 30));
    const std::string url = PhotoLibrary::urlForAsset(id);

    const auto found = lookUp(url);
    ASSERT_EQ(found.results, 1);
    ASSERT_TRUE(found.asset);
    EXPECT_EQ(found.asset->defaultRepresentation().url(), url);
    EXPECT_EQ(found.asset->type(), services::AssetType::Photo);

    for (const std::string& missing : {PhotoLibrary::urlForAsset(id + 1), std::string("garbage")}) {
        const auto nothing = lookUp(missing);
        EXPECT_EQ(nothing.results, 1) << missing;
        EXPECT_FALSE(nothing.asset) << missing;
    }

    library.removeAsset(id);
    const auto removed = lookUp(url);
    EXPECT_EQ(removed.results, 1);
    EXPECT_FALSE(removed.asset) << "a removed asset is found-but-nil";
    EXPECT_TRUE(found.asset->thumbnail()) << "a handle keeps answering after removal";
}

TEST_F(PhotoLibraryTest, InjectedLookupFailureAndRefusedAccessReachTheFailureBlock) {
    const std::string url = PhotoLibrary::urlForAsset(library.addPhoto(picture(10, 10)));
    library.setLookupFailure(foundation::Error{"test", 42, "lookup broke"});
    auto failed = lookUp(url);
    EXPECT_EQ(failed.results, 0);
    ASSERT_EQ(failed.failures, 1);
    EXPECT_EQ(failed.error->code, 42);

    library.setLookupFailure(std::nullopt);
    library.setAccessGranted(false);
    failed = lookUp(url);
    EXPECT_EQ(failed.failures, 1);
    EXPECT_EQ(*failed.error, AssetsLibrary::accessDeniedError());
    EXPECT_EQ(PhotoLibrary::authorizationStatus(), services::PhotoAuthorizationStatus::Denied);
}

TEST_F(PhotoLibraryTest, GroupsComeCameraRollFirstThenNilAndRefusalOnlyFails) {
    library.addAlbum("旅行", GroupType::Album);
    library.addAlbum("Stream", GroupType::PhotoStream);
    library.addAlbum("Faces", GroupType::Faces);

    const auto roll = enumerate(GroupType::SavedPhotos);
    EXPECT_EQ(roll.names, (std::vector<std::string>{PhotoLibrary::cameraRollName(), ""}));
    const unsigned others =
        GroupType::Library | GroupType::Album | GroupType::Event | GroupType::Faces | GroupType::PhotoStream;
    EXPECT_EQ(enumerate(others).names, (std::vector<std::string>{"旅行", "Stream", "Faces", ""}));
    EXPECT_EQ(enumerate(GroupType::All).names.front(), PhotoLibrary::cameraRollName());

    // Two enumerations side by side answer in call order.
    std::vector<std::string> order;
    assets->enumerateGroupsWithTypes(
        GroupType::SavedPhotos, [&](const auto& g, bool&) { order.push_back(g ? g->name() : "end1"); }, nullptr);
    assets->enumerateGroupsWithTypes(
        GroupType::Album, [&](const auto& g, bool&) { order.push_back(g ? g->name() : "end2"); }, nullptr);
    runLoop();
    EXPECT_EQ(order, (std::vector<std::string>{PhotoLibrary::cameraRollName(), "end1", "旅行", "end2"}));

    // Stopping ends the enumeration without the final nil.
    std::vector<std::string> stopped;
    assets->enumerateGroupsWithTypes(
        GroupType::All,
        [&](const auto& g, bool& stop) {
            stopped.push_back(g ? g->name() : "");
            stop = true;
        },
        nullptr);
    runLoop();
    EXPECT_EQ(stopped, std::vector<std::string>{PhotoLibrary::cameraRollName()});

    library.setAccessGranted(false);
    const auto refused = enumerate(GroupType::All);
    EXPECT_TRUE(refused.names.empty());
    EXPECT_EQ(refused.failures, 1);
}

// A folder is first read when the albums are first listed, off the main loop. The answers of
// one listing wait for that read and see the library alike: were the read taken in between
// two of them (another thread may finish it at any moment), the first would find the camera
// roll empty and a picker would open the album found by the second instead.
TEST_F(PhotoLibraryTest, AListingsAnswersWaitForTheFirstReadOfTheFolderAndAgree) {
    const std::filesystem::path folder = tempDir() / "Pictures";
    std::filesystem::create_directories(folder / "旅行");
    writePicture(folder / "a.png", 100);
    writePicture(folder / "旅行" / "b.png", 200);
    library.useFolder(folder);

    long roll = -1, trip = -1;
    assets->enumerateGroupsWithTypes(
        GroupType::SavedPhotos,
        [&](const std::shared_ptr<AssetsGroup>& g, bool&) {
            if (!g) return;
            roll = g->numberOfAssets();
            // The read lands right after this answer.
            foundation::BackgroundQueue::runPending();
        },
        nullptr);
    assets->enumerateGroupsWithTypes(
        GroupType::Album,
        [&](const std::shared_ptr<AssetsGroup>& g, bool&) {
            if (g) trip = g->numberOfAssets();
        },
        nullptr);
    runLoop();
    EXPECT_EQ(roll, -1) << "no answer before the folder is read";
    readInBackground();
    EXPECT_EQ(roll, 1);
    EXPECT_EQ(trip, 1);

    // Once read, a listing answers at once with what is known while the folder is read again.
    roll = -1;
    assets->enumerateGroupsWithTypes(
        GroupType::SavedPhotos,
        [&](const std::shared_ptr<AssetsGroup>& g, bool&) {
            if (g) roll = g->numberOfAssets();
        },
        nullptr);
    runLoop();
    EXPECT_EQ(roll, 1);
}

TEST_F(PhotoLibraryTest, FilterCountsAndIndexesForwardAndReverse) {
    // photo 0, video, photo 1, photo 2 (positions among photos)
    const long long p0 = library.addPhoto(picture(8, 8));
    library.addVideo(picture(8, 8), 65.4);
    const long long p1 = library.addPhoto(picture(8, 8));
    const long long p2 = library.addPhoto(picture(8, 8));
    auto roll = cameraRoll();
    EXPECT_EQ(roll->numberOfAssets(), 4);
    roll->setAssetsFilter(services::AssetsFilter::AllVideos);
    EXPECT_EQ(roll->numberOfAssets(), 1);
    roll->setAssetsFilter(services::AssetsFilter::AllPhotos);
    EXPECT_EQ(roll->numberOfAssets(), 3);

    std::vector<std::pair<long long, long>> forward;
    roll->enumerateAssets([&](const std::shared_ptr<Asset>& a, long index, bool&) {
        forward.emplace_back(a ? a->assetId() : -1, index);
    });
    EXPECT_EQ(forward, (std::vector<std::pair<long long, long>>{
                           {p0, 0}, {p1, 1}, {p2, 2}, {-1, services::kAssetIndexNotFound}}));

    // Newest first; the first asset met gives its position, and the walk stops there.
    std::vector<std::pair<long long, long>> reverse;
    roll->enumerateAssets(services::EnumerationOptions::Reverse,
                          [&](const std::shared_ptr<Asset>& a, long index, bool& stop) {
                              reverse.emplace_back(a ? a->assetId() : -1, index);
                              stop = true;
                          });
    EXPECT_EQ(reverse, (std::vector<std::pair<long long, long>>{{p2, 2}}));
}

TEST_F(PhotoLibraryTest, WrittenImageBecomesTheNewestCameraRollPhoto) {
    library.addPhoto(picture(8, 8));
    std::string newUrl;
    std::optional<foundation::Error> error;
    int calls = 0;
    assets->writeImageToSavedPhotosAlbum(picture(60, 40), ui::ImageOrientation::Right,
                                         [&](const std::string& url, const auto& e) {
                                             ++calls;
                                             newUrl = url;
                                             error = e;
                                         });
    EXPECT_EQ(calls, 0);
    runLoop();
    ASSERT_EQ(calls, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(newUrl, PhotoLibrary::urlForAsset(2));

    auto roll = cameraRoll();
    roll->setAssetsFilter(services::AssetsFilter::AllPhotos);
    std::shared_ptr<Asset> newest;
    long newestIndex = -1;
    roll->enumerateAssets(services::EnumerationOptions::Reverse, [&](const auto& a, long index, bool& stop) {
        newest = a;
        newestIndex = index;
        stop = true;
    });
    ASSERT_TRUE(newest);
    EXPECT_EQ(newestIndex, 1);
    EXPECT_EQ(newest->defaultRepresentation().url(), newUrl);
    EXPECT_EQ(newest->orientation(), ui::ImageOrientation::Right);

    const auto found = lookUp(newUrl);
    ASSERT_TRUE(found.asset);
    EXPECT_EQ(found.asset->defaultRepresentation().orientation(), ui::ImageOrientation::Right);
}

TEST_F(PhotoLibraryTest, InjectedWriteFailureAddsNothing) {
    library.setWriteFailure(foundation::Error{"test", 7, "disk full"});
    std::string newUrl = "unset";
    std::optional<foundation::Error> error;
    assets->writeImageToSavedPhotosAlbum(picture(8, 8), ui::ImageOrientation::Up, [&](const auto& url, const auto& e) {
        newUrl = url;
        error = e;
    });
    AssetsLibrary::saveImageToSavedPhotos(picture(8, 8));
    runLoop();
    EXPECT_EQ(newUrl, "");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, 7);
    EXPECT_EQ(cameraRoll()->numberOfAssets(), 0);

    library.setWriteFailure(std::nullopt);
    AssetsLibrary::saveImageToSavedPhotos(picture(8, 8));
    EXPECT_EQ(cameraRoll()->numberOfAssets(), 1);
}

TEST_F(PhotoLibraryTest, RepresentationImagesAreUprightAndBounded) {
    // Stored landscape pixels that show as portrait (turned right).
    const long long id = library.addPhoto(picture(2000, 1000), std::nullopt, std::nullopt, ui::ImageOrientation::Right);
    const auto record = library.asset(id);
    ASSERT_TRUE(record);
    const Asset asset(record);
    const auto rep = asset.defaultRepresentation();

    const ui::Image full = rep.fullResolutionImage();
    EXPECT_EQ(full.pixelWidth(), 2000);
    EXPECT_EQ(full.pixelHeight(), 1000);
    EXPECT_EQ(rep.orientation(), ui::ImageOrientation::Right);
    EXPECT_EQ(rep.scale(), 1.0);

    const ui::Image screen = rep.fullScreenImage();
    EXPECT_EQ(screen.orientation(), ui::ImageOrientation::Up);
    EXPECT_LT(screen.pixelWidth(), screen.pixelHeight()) << "turned upright";
    EXPECT_LE(screen.pixelWidth(), 640);
    EXPECT_LE(screen.pixelHeight(), 1136);
    EXPECT_EQ(screen.pixelHeight(), 1136);

    const ui::Image thumb = asset.thumbnail();
    EXPECT_EQ(thumb.pixelWidth(), Asset::kThumbnailPixels);
    EXPECT_EQ(thumb.pixelHeight(), Asset::kThumbnailPixels);

    // Small pictures are not enlarged.
    const Asset small(library.asset(library.addPhoto(picture(100, 50))));
    EXPECT_EQ(small.defaultRepresentation().fullScreenImage().pixelWidth(), 100);
    EXPECT_TRUE(cameraRoll()->posterImage());
}

// A photo of the folder taken with the phone held upright is stored on its side with the
// turn written in its file: the picker, the full screen and the editor show it upright.
TEST_F(PhotoLibraryTest, AFilesOwnOrientationTurnsItsPictures) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Turned";
    fs::create_directories(folder);
    // Stored red on the left, blue on the right; shown turned right, red is on top.
    writeBytes(folder / "upright.jpg", withExifOrientation(halves(2400, 1600).jpegData(0.9), 6));
    ASSERT_TRUE(library.loadFolder(folder));
    const auto records = library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(records.size(), 1u);
    const Asset asset(records[0]);
    EXPECT_EQ(asset.orientation(), ui::ImageOrientation::Right);
    const auto rep = asset.defaultRepresentation();
    EXPECT_EQ(rep.orientation(), ui::ImageOrientation::Right);
    EXPECT_EQ(rep.dimensions(), (ui::Size{2400, 1600})) << "the stored pixels' size";
    EXPECT_EQ(rep.fullResolutionImage().pixelWidth(), 2400) << "the stored pixels as they are";

    const ui::Image thumbnail = asset.thumbnail();
    ASSERT_EQ(thumbnail.pixelWidth(), Asset::kThumbnailPixels);
    EXPECT_TRUE(reddish(thumbnail.pixelAt(75, 20)));
    EXPECT_TRUE(bluish(thumbnail.pixelAt(75, 130)));

    const ui::Image screen = rep.fullScreenImage();
    EXPECT_EQ(screen.orientation(), ui::ImageOrientation::Up);
    EXPECT_EQ(screen.pixelWidth(), 640);
    EXPECT_EQ(screen.pixelHeight(), 960);
    EXPECT_TRUE(reddish(screen.pixelAt(320, 100)));
    EXPECT_TRUE(bluish(screen.pixelAt(320, 860)));
}

TEST_F(PhotoLibraryTest, VideoCarriesItsDuration) {
    const long long id = library.addVideo(picture(16, 9), 65.4);
    const Asset video(library.asset(id));
    EXPECT_EQ(video.type(), services::AssetType::Video);
    EXPECT_DOUBLE_EQ(video.duration(), 65.4);
    EXPECT_EQ(video.defaultRepresentation().url(), "assets-library://asset/asset.MOV?id=1&ext=MOV");
}

TEST_F(PhotoLibraryTest, FolderOfImagesIsTheLibrary) {
    namespace fs = std::filesystem;
    const fs::path folder = home() / "Photos";
    fs::create_directories(folder / "Family");
    ASSERT_TRUE(picture(30, 20, ui::Color(1, 0, 0, 1)).writePng((folder / "b.png").string()));
    ASSERT_TRUE(picture(30, 20, ui::Color(0, 1, 0, 1)).writePng((folder / "a.PNG").string()));
    ASSERT_TRUE(picture(12, 12).writePng((folder / "Family" / "kid.png").string()));
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "notes.txt", "not an image"));
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "broken.jpg", "not a jpeg"));

    ASSERT_TRUE(library.loadFolder(folder));
    const auto albums = library.albums();
    ASSERT_EQ(albums.size(), 2u);
    EXPECT_EQ(albums[0].name, PhotoLibrary::cameraRollName());
    EXPECT_EQ(albums[0].assetIds.size(), 3u) << "a.PNG, b.png and broken.jpg";
    EXPECT_EQ(albums[1].name, "Family");

    auto first = lookUp(PhotoLibrary::urlForAsset(1));
    ASSERT_TRUE(first.asset);
    EXPECT_EQ(first.asset->defaultRepresentation().filename(), "a.PNG");
    const ui::Image image = first.asset->defaultRepresentation().fullResolutionImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image.pixelWidth(), 30);
    EXPECT_GT(image.pixelAt(5, 5).g, 0.9);

    const Asset broken(library.asset(3));  // a.PNG, b.png, broken.jpg
    EXPECT_FALSE(broken.defaultRepresentation().fullScreenImage()) << "an unreadable file gives no image";
    EXPECT_FALSE(broken.thumbnail());

    EXPECT_FALSE(library.loadFolder(folder / "missing"));
    EXPECT_EQ(library.albums().size(), 1u);
}

// A camera's picture is never decoded whole for a thumbnail or for the screen: a JPEG
// through its own scaled decoding, a PNG sampled; the library keeps no picture of a file,
// and the thumbnails are kept among the decoded pictures, within their budget.
TEST_F(PhotoLibraryTest, PicturesShownSmallComeFromAReducedDecodeAndNothingWholeIsKept) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Camera";
    fs::create_directories(folder);
    const ui::Image photo = halves(2400, 1600);
    writeBytes(folder / "a.jpg", photo.jpegData(0.9));
    ASSERT_TRUE(photo.writePng((folder / "b.png").string()));
    ASSERT_TRUE(library.loadFolder(folder));
    const auto records = library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(records.size(), 2u);

    for (const auto& record : records) {
        const std::string path = record->file().string();
        SCOPED_TRACE(path);
        const ui::Image reduced = ui::Image::fromFileReduced(path, Asset::kThumbnailPixels, Asset::kThumbnailPixels);
        // At least what was asked, and less than twice it: the decoder went as far down as it could.
        EXPECT_GE(reduced.pixelHeight(), Asset::kThumbnailPixels);
        EXPECT_LT(reduced.pixelHeight(), 2 * Asset::kThumbnailPixels);
        EXPECT_NEAR(reduced.pixelWidth() * 2.0, reduced.pixelHeight() * 3.0, 3.0) << "the picture's shape is kept";
        EXPECT_TRUE(reddish(reduced.pixelAt(reduced.pixelWidth() / 4, reduced.pixelHeight() / 2)));
        EXPECT_TRUE(bluish(reduced.pixelAt(reduced.pixelWidth() * 3 / 4, reduced.pixelHeight() / 2)));

        const Asset asset(record);
        EXPECT_FALSE(asset.readyThumbnail());
        const ui::Image thumbnail = asset.thumbnail();
        ASSERT_EQ(thumbnail.pixelWidth(), Asset::kThumbnailPixels);
        ASSERT_EQ(thumbnail.pixelHeight(), Asset::kThumbnailPixels);
        EXPECT_TRUE(reddish(thumbnail.pixelAt(20, 75)));
        EXPECT_TRUE(bluish(thumbnail.pixelAt(130, 75)));
        EXPECT_EQ(asset.readyThumbnail(), thumbnail) << "kept, not made again";

        const auto rep = asset.defaultRepresentation();
        EXPECT_EQ(rep.dimensions(), (ui::Size{2400, 1600}));
        // A landscape picture fits the screen's long side across: 2400 x 1600 into 1136 x 640.
        const ui::Image screen = rep.fullScreenImage();
        EXPECT_EQ(screen.pixelWidth(), 960);
        EXPECT_EQ(screen.pixelHeight(), 640);
        EXPECT_TRUE(reddish(screen.pixelAt(100, 320)));
        EXPECT_TRUE(bluish(screen.pixelAt(860, 320)));
        EXPECT_EQ(rep.fullResolutionImage().pixelWidth(), 2400) << "whole when asked whole";
        EXPECT_FALSE(record->kept) << "the library keeps no picture of a file";
    }
    // The two thumbnails are all that is kept of the pictures.
    EXPECT_EQ(ui::DecodedImageCache::shared().bytes(), 2u * Asset::kThumbnailPixels * Asset::kThumbnailPixels * 4);
}

// Thumbnails stay kept, the most recently used first, only up to their own share: a person
// paging through album after album keeps a screenful of them, not every one seen, while a
// thumbnail still shown stays whole and the pictures from the network keep their places.
TEST_F(PhotoLibraryTest, OnlyTheMostRecentlyUsedThumbnailsStayKept) {
    const ui::Image avatar = ui::Image::filled({120, 120}, ui::Color::red(), 1.0);
    ui::DecodedImageCache::shared().insert("http://example.test/avatar.png", 7, avatar);
    const std::size_t extra = 5;
    std::vector<std::unique_ptr<Asset>> assets;
    for (std::size_t i = 0; i < Asset::kKeptThumbnails + extra; ++i)
        assets.push_back(std::make_unique<Asset>(
            library.asset(library.addPhoto(ui::Image::filled({8, 8}, ui::Color::blue(), 1.0)))));
    const ui::Image stillShown = assets.front()->thumbnail();
    for (std::size_t i = 1; i < Asset::kKeptThumbnails; ++i) ASSERT_TRUE(assets[i]->thumbnail()) << i;
    // One made early is shown again: it is among the most recent now.
    ASSERT_TRUE(assets[1]->readyThumbnail());
    for (std::size_t i = Asset::kKeptThumbnails; i < assets.size(); ++i) ASSERT_TRUE(assets[i]->thumbnail()) << i;

    std::size_t ready = 0;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const bool kept = static_cast<bool>(assets[i]->readyThumbnail());
        ready += kept ? 1 : 0;
        if (i == 1 || i >= assets.size() - (Asset::kKeptThumbnails - 1)) EXPECT_TRUE(kept) << i;
        else EXPECT_FALSE(kept) << i;
    }
    EXPECT_EQ(ready, Asset::kKeptThumbnails);
    EXPECT_EQ(stillShown.pixelWidth(), Asset::kThumbnailPixels) << "a thumbnail held elsewhere stays whole";
    EXPECT_EQ(ui::DecodedImageCache::shared().find("http://example.test/avatar.png", 7), avatar);
}

// A 48-megapixel photo is over the bound of a whole decode, but its thumbnail and its
// screen-size picture come from reductions within it: the grid and the composer show it,
// while the whole of it stays refused. A header declaring so much that even an eighth is
// over the bound (or so much that the reduction's walk through it would cost minutes) is
// refused from the header, before anything its size is allocated.
TEST_F(PhotoLibraryTest, APhotoOverThePixelBoundIsShownReducedButNeverWhole) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Large";
    fs::create_directories(folder);
    tolvane::test::writeLargeHalves(folder / "a.jpg", 8000, 6000, false);
    tolvane::test::writeLargeHalves(folder / "b.png", 8000, 6000, true);
    ASSERT_TRUE(library.loadFolder(folder));
    const auto records = library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        SCOPED_TRACE(record->name);
        const Asset asset(record);
        const ui::Image thumbnail = asset.thumbnail();
        ASSERT_EQ(thumbnail.pixelWidth(), Asset::kThumbnailPixels);
        ASSERT_EQ(thumbnail.pixelHeight(), Asset::kThumbnailPixels);
        EXPECT_TRUE(reddish(thumbnail.pixelAt(20, 75)));
        EXPECT_TRUE(bluish(thumbnail.pixelAt(130, 75)));
        const auto rep = asset.defaultRepresentation();
        EXPECT_EQ(rep.dimensions(), (ui::Size{8000, 6000}));
        const ui::Image screen = rep.fullScreenImage();
        EXPECT_EQ(screen.pixelWidth(), 853);
        EXPECT_EQ(screen.pixelHeight(), 640);
        EXPECT_TRUE(reddish(screen.pixelAt(100, 320)));
        EXPECT_TRUE(bluish(screen.pixelAt(750, 320)));
        EXPECT_FALSE(rep.fullResolutionImage()) << "whole, it is over the bound";
        EXPECT_FALSE(ui::Image::fromFileReduced(record->file().string(), 8000, 6000))
            << "a reduction that reduces nothing is a whole decode";
        if (record->name == "a.jpg") {
            EXPECT_TRUE(ui::Image::fromFileReduced(record->file().string(), 4000, 3000))
                << "a half is within the bound";
        }
    }

    const ui::Image small = halves(64, 48);
    struct Hostile {
        const char* name;
        ui::Image::Bytes bytes;
    };
    const Hostile hostile[] = {
        {"eighth-over-65535x65535.jpg", declaring(small.jpegData(0.9), 65535, 65535)},
        {"eighth-over-65535x65535.png", declaring(small.pngData(), 65535, 65535)},
        // An eighth of it is small, but reducing it would walk 400 million pixels.
        {"walk-over-20000x20000.jpg", declaring(small.jpegData(0.9), 20000, 20000)},
        {"walk-over-20000x20000.png", declaring(small.pngData(), 20000, 20000)},
    };
    for (const auto& [name, bytes] : hostile) {
        SCOPED_TRACE(name);
        const fs::path file = folder / name;
        writeBytes(file, bytes);
        EXPECT_FALSE(ui::Image::pixelSizeOfFile(file.string()));
        EXPECT_FALSE(ui::Image::fromFileReduced(file.string(), Asset::kThumbnailPixels, Asset::kThumbnailPixels));
        EXPECT_FALSE(ui::Image::fromFileReduced(file.string(), 1, 1));
        EXPECT_FALSE(ui::Image::fromFile(file.string()));
    }
}

// A thumbnail asked for off the main loop comes on a later turn of it, once the background
// queue made it; a request let go before that costs no decode and hears nothing.
TEST_F(PhotoLibraryTest, AThumbnailRequestedIsMadeOffTheMainLoop) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Requested";
    fs::create_directories(folder);
    writeBytes(folder / "a.jpg", halves(800, 600).jpegData(0.9));
    ASSERT_TRUE(foundation::writeFileAtomically(folder / "broken.jpg", "not a jpeg"));
    ASSERT_TRUE(library.loadFolder(folder));
    const auto records = library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(records.size(), 2u);
    const Asset broken(records[0]->name == "broken.jpg" ? records[0] : records[1]);
    const Asset photo(records[0]->name == "broken.jpg" ? records[1] : records[0]);

    std::vector<ui::Image> heard;
    auto request = photo.requestThumbnail([&heard](const ui::Image& image) { heard.push_back(image); });
    runLoop();
    EXPECT_TRUE(heard.empty()) << "the main loop alone makes nothing";
    readInBackground();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].pixelWidth(), Asset::kThumbnailPixels);
    EXPECT_EQ(heard[0], photo.readyThumbnail());

    int brokenHeard = 0;
    bool brokenNull = false;
    auto brokenRequest = broken.requestThumbnail([&](const ui::Image& image) {
        ++brokenHeard;
        brokenNull = image.isNull();
    });
    readInBackground();
    EXPECT_EQ(brokenHeard, 1) << "a picture that cannot be read still answers";
    EXPECT_TRUE(brokenNull);

    ui::DecodedImageCache::shared().clear();
    bool dropped = false;
    auto letGo = photo.requestThumbnail([&dropped](const ui::Image&) { dropped = true; });
    letGo.reset();
    readInBackground();
    EXPECT_FALSE(dropped);
    EXPECT_FALSE(photo.readyThumbnail()) << "nothing was decoded for it";
}

// A folder named to the library is read on the background queue; the main loop takes what
// was found and says that the library changed.
TEST_F(PhotoLibraryTest, AFolderNamedIsReadOffTheMainLoop) {
    const std::filesystem::path folder = tempDir() / "Named";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(picture(10, 10).writePng((folder / "a.png").string()));
    int changes = 0;
    const auto token = foundation::NotificationCenter::defaultCenter().addObserver(
        PhotoLibrary::kChangedNotification, [&changes](const auto&) { ++changes; });
    library.useFolder(folder);
    EXPECT_EQ(library.folder(), folder);
    EXPECT_EQ(foundation::BackgroundQueue::pendingCount(), 0u) << "naming the folder reads nothing";
    readInBackground();
    EXPECT_TRUE(library.albums().front().assetIds.empty()) << "the folder waits for the first listing";
    // The first listing reads the folder and answers once it is read.
    std::vector<std::string> listed;
    assets->enumerateGroupsWithTypes(
        GroupType::SavedPhotos, [&listed](const auto& g, bool&) { listed.push_back(g ? g->name() : ""); }, nullptr);
    runLoop();
    EXPECT_TRUE(listed.empty());
    EXPECT_EQ(cameraRoll()->numberOfAssets(), 0);

    readInBackground();
    EXPECT_EQ(listed, (std::vector<std::string>{PhotoLibrary::cameraRollName(), ""}));
    EXPECT_EQ(cameraRoll()->numberOfAssets(), 1);
    EXPECT_EQ(changes, 1);
    // A read that finds nothing new says nothing.
    enumerate(GroupType::All);
    readInBackground();
    EXPECT_EQ(changes, 1);

    // A read under way when another folder is named (or the library cleared) is dropped.
    enumerate(GroupType::All);
    library.useFolder(tempDir() / "Elsewhere");
    ASSERT_TRUE(picture(10, 10).writePng((folder / "b.png").string()));
    readInBackground();
    EXPECT_EQ(cameraRoll()->numberOfAssets(), 0);
    EXPECT_EQ(changes, 1);
}

TEST_F(PhotoLibraryTest, AFolderIsReadAgainWhenTheAlbumsAreListed) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Pictures";
    fs::create_directories(folder);
    writePicture(folder / "b.png", 100);
    writePicture(folder / "c.png", 200);
    ASSERT_TRUE(library.loadFolder(folder));
    EXPECT_EQ(library.folder(), folder);
    const long long saved = library.savePhoto(picture(6, 6), ui::ImageOrientation::Up);  // dated now: the oldest
    ASSERT_EQ(library.albums().front().assetIds, (std::vector<long long>{saved, 1, 2}));

    // While the app runs: a picture comes (named to sort first), one goes, an album comes,
    // and hidden files stay out.
    writePicture(folder / "a.png", 150);
    fs::remove(folder / "c.png");
    fs::create_directories(folder / "Trip");
    writePicture(folder / "Trip" / "sea.png", 10);
    writePicture(folder / ".hidden.png", 10);
    fs::create_directories(folder / ".thumbnails");
    EXPECT_EQ(enumerate(GroupType::All).names, (std::vector<std::string>{PhotoLibrary::cameraRollName(), ""}))
        << "the listing does not wait for the folder";
    readInBackground();
    EXPECT_EQ(enumerate(GroupType::All).names, (std::vector<std::string>{PhotoLibrary::cameraRollName(), "Trip", ""}));
    const auto roll = library.albums().front().assetIds;
    // b.png keeps its id, the saved photo stays, a.png takes its place by date.
    ASSERT_EQ(roll.size(), 3u);
    EXPECT_EQ(roll[0], saved);
    EXPECT_EQ(roll[1], 1);
    EXPECT_EQ(library.asset(1)->file(), folder / "b.png") << "a.png, listed before it, moved b.png along";
    EXPECT_EQ(library.asset(roll[2])->file(), folder / "a.png");
    EXPECT_FALSE(lookUp(PhotoLibrary::urlForAsset(2)).asset) << "c.png is gone";

    // A folder that goes empties the library; it is found again when it comes back.
    fs::remove_all(folder);
    library.refresh();
    EXPECT_EQ(enumerate(GroupType::All).names, (std::vector<std::string>{PhotoLibrary::cameraRollName(), ""}));
    EXPECT_EQ(library.albums().front().assetIds, std::vector<long long>{saved});
    fs::create_directories(folder);
    writePicture(folder / "new.png", 10);
    library.refresh();
    EXPECT_EQ(library.albums().front().assetIds.size(), 2u);
}

// One order at every opening: newest first by the files' times, pictures of one time by
// name, whatever order the folder lists them in or they came in.
TEST_F(PhotoLibraryTest, AnAlbumReadFromItsEndIsNewestFirstWithTiesByName) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Order";
    fs::create_directories(folder);
    writePicture(folder / "d.png", 300);
    writePicture(folder / "b.png", 500);
    writePicture(folder / "c.png", 500);
    writePicture(folder / "a.png", 100);
    ASSERT_TRUE(library.loadFolder(folder));
    const std::vector<std::string> expected{"b.png", "c.png", "d.png", "a.png"};
    EXPECT_EQ(newestFirst(), expected);
    library.refresh();
    EXPECT_EQ(newestFirst(), expected);

    // A picture that comes later goes where its time puts it, before or among the others.
    writePicture(folder / "0.png", 500);
    writePicture(folder / "e.png", 200);
    library.refresh();
    EXPECT_EQ(newestFirst(), (std::vector<std::string>{"0.png", "b.png", "c.png", "d.png", "e.png", "a.png"}));
}

// A folder whose time has not moved since it was read is not listed again (what keeps a
// large library's read short); one whose time moves is.
TEST_F(PhotoLibraryTest, OnlyFoldersWhoseTimeMovedAreListedAgain) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Kept";
    fs::create_directories(folder / "Trip");
    writePicture(folder / "a.png", 10);
    writePicture(folder / "Trip" / "sea.png", 10);
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(folder, settled);
    fs::last_write_time(folder / "Trip", settled);
    ASSERT_TRUE(library.loadFolder(folder));
    const auto listing = library.albums()[1].listing;

    // A picture slipped in with the folder's time put back is not seen...
    writePicture(folder / "Trip" / "sand.png", 20);
    fs::last_write_time(folder / "Trip", settled);
    library.refresh();
    EXPECT_EQ(library.albums()[1].assetIds.size(), 1u);
    EXPECT_EQ(library.albums()[1].listing, listing);
    // ...until the folder's time moves.
    fs::last_write_time(folder / "Trip", settled + std::chrono::seconds(1));
    library.refresh();
    EXPECT_EQ(library.albums()[1].assetIds.size(), 2u);
    EXPECT_EQ(library.albums().front().assetIds.size(), 1u);
}

// A picture replaced on disk (an editor saving over it) is the new one at the next listing:
// its thumbnail is made again from the new file and it takes its new time's place, under
// the id it had.
TEST_F(PhotoLibraryTest, APictureReplacedOnDiskGetsItsNewThumbnailAndTime) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Edited";
    fs::create_directories(folder);
    const auto settled = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto writeAt = [](const fs::path& file, ui::Color color, fs::file_time_type time) {
        ASSERT_TRUE(picture(300, 200, color).writePng(file.string()));
        fs::last_write_time(file, time);
    };
    writeAt(folder / "a.png", ui::Color::red(), settled);
    writeAt(folder / "b.png", ui::Color::red(), settled + std::chrono::seconds(10));
    fs::last_write_time(folder, settled);
    ASSERT_TRUE(library.loadFolder(folder));
    EXPECT_EQ(newestFirst(), (std::vector<std::string>{"b.png", "a.png"}));
    const auto before = library.albumAssets(library.cameraRollId(), services::AssetsFilter::AllPhotos);
    ASSERT_EQ(before.size(), 2u);
    const long long id = before[0]->name == "a.png" ? before[0]->id : before[1]->id;
    EXPECT_TRUE(reddish(Asset(library.asset(id)).thumbnail().pixelAt(75, 75)));

    // Saved over by way of a new file renamed onto the old one: the folder's time moves.
    writeAt(folder / "a.new", ui::Color::blue(), settled + std::chrono::seconds(20));
    fs::rename(folder / "a.new", folder / "a.png");
    fs::last_write_time(folder, settled + std::chrono::seconds(20));
    library.refresh();
    const auto after = library.asset(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name, "a.png");
    EXPECT_TRUE(bluish(Asset(after).thumbnail().pixelAt(75, 75))) << "the kept thumbnail was of the old picture";
    EXPECT_EQ(newestFirst(), (std::vector<std::string>{"a.png", "b.png"}));
}

TEST_F(PhotoLibraryTest, AFolderAlbumKeepsItsNewestPictures) {
    namespace fs = std::filesystem;
    const fs::path folder = tempDir() / "Many";
    fs::create_directories(folder);
    const auto png = picture(2, 2).pngData();
    const auto now = fs::file_time_type::clock::now();
    const std::size_t count = PhotoLibrary::kMaxFolderImages + 3;
    for (std::size_t i = 0; i < count; ++i) {
        const fs::path file = folder / fmt::format("{:05}.png", i);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        // The names count up as the pictures get older: the first three are the newest.
        fs::last_write_time(file, now - std::chrono::seconds(static_cast<long>(i)));
    }
    ASSERT_TRUE(library.loadFolder(folder));
    const auto roll = library.albums().front().assetIds;
    ASSERT_EQ(roll.size(), PhotoLibrary::kMaxFolderImages);
    EXPECT_EQ(library.asset(roll.back())->name, "00000.png");
    EXPECT_EQ(library.asset(roll.front())->name, fmt::format("{:05}.png", PhotoLibrary::kMaxFolderImages - 1));
}

// The shared library reads no folder by itself: not the app home's, not the person's
// Pictures, so a test (or a tour) never shows someone's own pictures.
TEST_F(PhotoLibraryTest, SharedLibraryReadsNoFolderOfItsOwn) {
    namespace fs = std::filesystem;
    for (const fs::path& folder : {home() / "Photos", home() / "Pictures"}) {
        fs::create_directories(folder);
        ASSERT_TRUE(picture(10, 10).writePng((folder / "one.png").string()));
    }
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home().c_str(), 1);
    foundation::test::SharedInstances::reset();
    EXPECT_TRUE(PhotoLibrary::shared().folder().empty());
    EXPECT_TRUE(enumerate(GroupType::All).names.size() == 2u);
    EXPECT_TRUE(PhotoLibrary::shared().albums().front().assetIds.empty());
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(DesktopPicturesTest, FoundAsXdgUserDirFindsIt) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / fmt::format("tolvane-xdg-{}", ::getpid());
    const fs::path home = root / "home";
    const fs::path config = root / "config";
    fs::create_directories(home / ".config");
    fs::create_directories(config);
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_PICTURES_DIR"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    struct Case {
        std::optional<std::string> file;  // user-dirs.dirs in the config folder
        std::optional<std::string> configHome;
        std::optional<std::string> variable;
        fs::path expected;
    };
    const std::vector<Case> cases{
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
         config.string(), "/elsewhere", home / "Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"\n", config.string(), std::nullopt, "/srv/photos"},
        {"XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\"\"\n", config.string(), std::nullopt,
         home / "My \"Pics\""},
        {"XDG_PICTURES_DIR=\"$HOME\"\n", config.string(), std::nullopt, home},
        // A value in no form the file allows counts as not set.
        {"XDG_PICTURES_DIR=\"Pictures\"\n", config.string(), std::nullopt, home / "Pictures"},
        {"XDG_PICTURES_DIR=$HOME/Unquoted\n", config.string(), "/from/env", "/from/env"},
        {std::nullopt, config.string(), "/from/env", "/from/env"},
        {std::nullopt, config.string(), std::nullopt, home / "Pictures"},
        // Without XDG_CONFIG_HOME the file is in ~/.config.
        {"XDG_PICTURES_DIR=\"$HOME/Fotos\"\n", std::nullopt, std::nullopt, home / "Fotos"},
    };
    for (const auto& c : cases) {
        fs::remove(config / "user-dirs.dirs");
        fs::remove(home / ".config" / "user-dirs.dirs");
        if (c.file) {
            const fs::path folder = c.configHome ? fs::path(*c.configHome) : home / ".config";
            ASSERT_TRUE(foundation::writeFileAtomically(folder / "user-dirs.dirs", *c.file));
        }
        setenv("HOME", home.c_str(), 1);
        if (c.configHome) setenv("XDG_CONFIG_HOME", c.configHome->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (c.variable) setenv("XDG_PICTURES_DIR", c.variable->c_str(), 1);
        else unsetenv("XDG_PICTURES_DIR");
        EXPECT_EQ(services::desktopPicturesFolder(), c.expected) << c.file.value_or("(no file)");
    }

    for (const auto& s : saved) {
        if (s.value) setenv(s.name, s.value->c_str(), 1);
        else unsetenv(s.name);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}

TEST_F(PhotoLibraryTest, CameraHasNoPictureUntilConfigured) {
    auto& camera = services::Camera::shared();
    EXPECT_FALSE(camera.isAvailable());
    EXPECT_FALSE(camera.image());
    camera.setAvailable(true);
    camera.setImage(picture(4, 4));
    EXPECT_TRUE(camera.isAvailable());
    EXPECT_EQ(camera.image().pixelWidth(), 4);
}

}  // namespace
