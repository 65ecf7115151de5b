#pragma once
// The device's photo library: albums of photos and videos. The client reads it through
// AssetsLibrary, AssetsGroup and Asset; this class holds the data and the test side.
//
// Two ways to fill it: in memory (tests add images), or from a folder of images: the
// image files (.jpg, .jpeg, .png) directly in the folder are the camera roll, each
// sub-folder an album named after it, files in name order, dated by their modification
// time; hidden files and folders are passed over. The shared library starts with an empty
// camera roll and no folder: the app in a window gives it the desktop's Pictures folder
// (DesktopPictures.h), a test a folder of its own. A folder is read again each time the
// albums are listed (a picker opening), so pictures put there while the app runs show:
// new files join the end of their album, files gone leave it, and the pictures already
// there keep their ids and places. An album keeps at most kMaxFolderImages pictures (the
// newest by modification time) and the folder at most kMaxFolderAlbums sub-folders.
//
// Every asset has a stable URL "assets-library://asset/asset.JPG?id=N&ext=JPG" (videos
// ".MOV"), N counting from 1 in the order assets were added. Saved images are appended
// to the camera roll as its newest photo (kept in memory).

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"
#include "services/AssetTypes.h"
#include "ui/Image.h"

namespace services {

class PhotoLibrary {
  public:
    struct AssetRecord {
        long long id = 0;
        AssetType type = AssetType::Photo;
        // The stored pixels (orientation as given), or a file read on first use.
        mutable ui::Image image;
        std::filesystem::path file;
        double duration = 0;  // seconds, videos only
        foundation::Date date;
        ui::ImageOrientation orientation = ui::ImageOrientation::Up;
        mutable ui::Image thumbnail;  // made on first use
        std::string url() const;
        // The stored image, reading the file when needed (null when it cannot be read).
        ui::Image loadImage() const;
    };

    struct AlbumRecord {
        long long id = 0;
        std::string name;
        unsigned type = AssetsGroupType::Album;
        std::vector<long long> assetIds;  // oldest first
    };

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
    // first refresh(), so a start does not wait for a listing the album list makes anyway.
    void useFolder(const std::filesystem::path& folder);
    // The folder the library reads, empty when it has none.
    std::filesystem::path folder() const;
    // Reads the library's folder again (nothing without one); AssetsLibrary does this
    // whenever it lists the albums.
    void refresh();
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
    std::optional<AlbumRecord> album(long long id) const;
    // Appends a new photo to the camera roll; returns its id.
    long long savePhoto(const ui::Image& image, ui::ImageOrientation orientation);

  private:
    PhotoLibrary();
    void clearLocked();
    long long addAssetLocked(std::shared_ptr<AssetRecord> record, std::optional<long long> albumId);
    void refreshLocked();
    void syncAlbumLocked(AlbumRecord& album, const std::vector<std::filesystem::path>& files);

    mutable std::mutex mutex_;
    std::filesystem::path folder_;
    bool accessGranted_ = true;
    std::optional<foundation::Error> lookupFailure_;
    std::optional<foundation::Error> writeFailure_;
    long long nextAssetId_ = 1;
    long long nextAlbumId_ = 1;
    std::vector<AlbumRecord> albums_;
    std::vector<std::shared_ptr<AssetRecord>> assets_;
};

}  // namespace services
