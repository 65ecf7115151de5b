#pragma once
// The device's photo library: albums of photos and videos. The client reads it through
// AssetsLibrary, AssetsGroup and Asset; this class holds the data and the test side.
//
// Two ways to fill it: in memory (tests add images), or from a folder of images: the
// image files (.jpg, .jpeg, .png) directly in the folder are the camera roll, each
// sub-folder an album named after it, each picture dated by its modification time; hidden
// files and folders are passed over (PictureFolderReader). The shared library starts with
// an empty camera roll and no folder: the app in a window gives it the desktop's Pictures
// folder (DesktopPictures.h), a test a folder of its own. The folder is first read when the
// albums are first listed (a picker opening), not when it is named, and again at each
// listing, off the main loop: the listing answers at once with what is known, and when the
// read finds pictures (the first read, or pictures put there or taken away while the app
// runs), kChangedNotification is posted on the main loop. Only folders whose time
// moved are listed again; pictures already there keep their ids (one saved over takes its
// new time, and so a new thumbnail). An album keeps at most
// kMaxFolderImages pictures (the newest by modification time) and the folder at most
// kMaxFolderAlbums sub-folders.
//
// An album lists its assets oldest first by date; among assets of one date the later in
// name order comes first, then the earlier added. Read from its end, an album is newest
// first with pictures of one time in name order: the same order at every opening.
//
// Every asset has a stable URL "assets-library://asset/asset.JPG?id=N&ext=JPG" (videos
// ".MOV"), N counting from 1 in the order assets were added (a folder's new pictures in
// name order). Saved images join the camera roll dated now, as its newest photo (kept in
// memory).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/AssetTypes.h"
#include "services/PictureFolderReader.h"
#include "ui/Image.h"

namespace services {

class PhotoLibrary {
  public:
    // One asset, a snapshot any thread may read: a file's is made from its album's listing
    // each time it is asked for, a picture kept in memory has one for good.
    // A picture of the folder is read from its file each time it is asked for: the library
    // keeps no decoded picture of a file, whole or small.
    struct AssetRecord {
        long long id = 0;
        // The library's generation the record was made in (a clear starts a new one, and
        // ids again from 1): with the id it names the record's picture within the process.
        std::uint32_t generation = 0;
        AssetType type = AssetType::Photo;
        // How a picture kept in memory is shown (a file's says so itself: shownOrientation()).
        ui::ImageOrientation orientation = ui::ImageOrientation::Up;
        double duration = 0;  // seconds, videos only
        foundation::Date date;
        // The stored pixels of a picture kept in memory (saved by the app), orientation as
        // given; none for a file's.
        std::shared_ptr<const ui::Image> kept;
        // A file's folder (shared by its album's records) and its name there; none and empty
        // for a picture kept in memory.
        std::shared_ptr<const std::filesystem::path> folder;
        std::string name;
        std::string url() const;
        // The file's path; empty for a picture kept in memory.
        std::filesystem::path file() const;
        // The stored picture whole, decoded from the file when it has one (null when it
        // cannot be read).
        ui::Image loadImage() const;
        // The stored picture at a reduced size of at least `minWidth` x `minHeight` stored
        // pixels (ui::Image::fromFileReduced), for a picture shown small; a picture kept in
        // memory as it is.
        ui::Image loadReduced(int minWidth, int minHeight) const;
        // The stored pixel size, read from the file's header when it has one (zero when it
        // cannot be read).
        ui::Size pixelSize() const;
        // How the stored pixels are shown: for a file, as its header says (read each time).
        ui::ImageOrientation shownOrientation() const;
    };

    struct AlbumRecord {
        long long id = 0;
        std::string name;
        unsigned type = AssetsGroupType::Album;
        std::vector<long long> assetIds;  // oldest first
        // The folder listing the album was last made from, and the folder its files are in
        // (none for an album in memory).
        std::shared_ptr<const PictureListing> listing;
        std::shared_ptr<const std::filesystem::path> folder;
        // Its photos and videos, counted whenever its assets change.
        long photos = 0;
        long videos = 0;
    };

    // Posted on the main loop when a read of the library's folder changed what it holds.
    static constexpr const char* kChangedNotification = "ALAssetsLibraryChangedNotification";

    static PhotoLibrary& shared();

    // --- Data (tests and the app) ---
    // Back to an empty camera roll without a folder; settings back to their defaults.
    void clear();
    static constexpr std::size_t kMaxFolderImages = 5000;
    static constexpr std::size_t kMaxFolderAlbums = 100;
    // Replaces the contents with a folder's images (see above) and keeps the folder as the
    // library's, read again by refresh(). False when the folder cannot be read (the library
    // is then empty until a refresh finds it).
    bool loadFolder(const std::filesystem::path& folder);
    // Keeps `folder` as the library's without reading it: the library is empty until the
    // first refresh(), which the first listing of the albums asks for, so an app that never
    // opens a picker holds nothing of the folder.
    void useFolder(const std::filesystem::path& folder);
    // The folder the library reads, empty when it has none.
    std::filesystem::path folder() const;
    // Reads the library's folder again now, on the calling thread (nothing without one).
    void refresh();
    // Reads the library's folder again on the background queue and takes what it found
    // there (kChangedNotification follows on the main loop when something changed); AssetsLibrary
    // asks for it whenever it lists the albums. Asked while a read waits to start, nothing
    // more is done; asked while one runs, one more read follows it.
    void refreshInBackground();
    // Runs `answer` on the main loop once the folder has been read at least once (at once with
    // no folder). A read is taken in off the main loop: a listing answered before the first one
    // would find the camera roll empty, and were the read taken in between two of its answers,
    // an album found later would stand before the camera roll.
    void whenRead(std::function<void()> answer);
    // Adds an album (after the others); returns its id.
    long long addAlbum(std::string name, unsigned type = AssetsGroupType::Album);
    // Adds a photo to the camera roll (album 0 or the camera roll's id) or another
    // album; its date defaults to the wall clock's now. Returns the asset id.
    long long addPhoto(const ui::Image& image, std::optional<long long> albumId = std::nullopt,
                       std::optional<foundation::Date> date = std::nullopt,
                       ui::ImageOrientation orientation = ui::ImageOrientation::Up);
    long long addVideo(const ui::Image& frame, double durationSeconds, std::optional<long long> albumId = std::nullopt,
                       std::optional<foundation::Date> date = std::nullopt);
    // Removes an asset from the library: a lookup of its URL then finds nothing (nil).
    void removeAsset(long long id);
    long long cameraRollId() const;
    static std::string cameraRollName() { return "相机胶卷"; }

    // --- Settings ---
    static PhotoAuthorizationStatus authorizationStatus();
    // Access granted (the default) or refused.
    void setAccessGranted(bool granted);
    bool accessGranted() const;
    // The next lookups by URL fail with this error until cleared (nullopt).
    void setLookupFailure(std::optional<foundation::Error> error);
    // The next writes to the saved-photos album fail with this error until cleared.
    void setWriteFailure(std::optional<foundation::Error> error);
    std::optional<foundation::Error> lookupFailure() const;
    std::optional<foundation::Error> writeFailure() const;

    // --- Reading (AssetsLibrary, AssetsGroup, Asset) ---
    static std::string urlForAsset(long long id, AssetType type = AssetType::Photo);
    // The id in an asset URL; nullopt when the text is no asset URL of this library.
    static std::optional<long long> assetIdFromUrl(std::string_view url);
    std::shared_ptr<const AssetRecord> asset(long long id) const;
    std::vector<AlbumRecord> albums() const;
    // Each album's id and kind, in library order (what a listing of the albums needs).
    std::vector<std::pair<long long, unsigned>> albumKinds() const;
    std::optional<AlbumRecord> album(long long id) const;
    // The album's assets that pass the filter, in album order (empty for no such album).
    std::vector<std::shared_ptr<const AssetRecord>> albumAssets(long long albumId, AssetsFilter filter) const;
    // The newest of them (what an album's poster shows); null when none passes.
    std::shared_ptr<const AssetRecord> newestAsset(long long albumId, AssetsFilter filter) const;
    long assetCount(long long albumId, AssetsFilter filter) const;
    // Appends a new photo to the camera roll; returns its id.
    long long savePhoto(const ui::Image& image, ui::ImageOrientation orientation);

  private:
    PhotoLibrary();
    void clearLocked();
    long long addAssetLocked(std::shared_ptr<AssetRecord> record, std::optional<long long> albumId);
    void startReadLocked();
    // True when the album's assets changed.
    bool applyScanLocked(const PictureFolderScan& scan);
    bool syncAlbumLocked(AlbumRecord& album, const std::shared_ptr<const PictureListing>& listing);
    bool olderLocked(const AlbumRecord& album, long long a, long long b) const;
    void sortAlbumLocked(AlbumRecord& album);
    void recountLocked(AlbumRecord& album);

    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    bool accessGranted_ = true;
    std::optional<foundation::Error> lookupFailure_;
    std::optional<foundation::Error> writeFailure_;
    long long nextAssetId_ = 1;
    long long nextAlbumId_ = 1;
    std::vector<AlbumRecord> albums_;
    // Where each asset is, by id - 1 (ids count up from 1 and are never used again): its
    // album, and a file's place in the album's listing. A file's record is made only when it
    // is asked for, from the listing: a hundred thousand pictures cost eight bytes each here
    // beside their listing, not a record each.
    static constexpr std::int32_t kInMemory = -1;
    struct Slot {
        std::uint32_t album = 0;  // the album's id; 0 once removed
        std::int32_t index = kInMemory;
    };
    std::vector<Slot> slots_;
    // The records of pictures kept in memory (saved by the app, added by tests), by id.
    std::unordered_map<long long, std::shared_ptr<const AssetRecord>> keptRecords_;
    const Slot* slotLocked(long long id) const;
    const AlbumRecord* albumLocked(long long id) const;
    std::shared_ptr<const AssetRecord> recordLocked(const AlbumRecord& album, long long id, const Slot& slot) const;
    AssetType typeLocked(long long id, const Slot& slot) const;
    // Reads of the folder: one reader (it keeps the folders' listings), the library's
    // generation (a new folder or a clear drops a read under way), and the background
    // read's state.
    std::shared_ptr<PictureFolderReader> reader_;
    std::uint32_t generation_ = 0;
    bool readQueued_ = false;
    bool readStarted_ = false;
    bool readAgain_ = false;
    // The folder has been read since it was named; what waits for that until then.
    bool folderRead_ = false;
    std::vector<std::function<void()>> waitingForRead_;
    void folderReadLocked(std::vector<std::function<void()>>& answers);
};

}  // namespace services
