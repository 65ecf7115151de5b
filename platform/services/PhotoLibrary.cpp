#include "services/PhotoLibrary.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "foundation/NotificationCenter.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"

namespace services {

namespace fs = std::filesystem;

namespace {

// Where a record stands in its album: oldest first by date; among records of one date the
// later by file name first, then the earlier added.
struct SortKey {
    double date;
    std::string name;
    long long id;
};

SortKey sortKey(const PhotoLibrary::AssetRecord& record) {
    return {record.date.secondsSince1970, record.file.filename().string(), record.id};
}

bool operator<(const SortKey& a, const SortKey& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.name != b.name) return a.name > b.name;
    return a.id < b.id;
}

}  // namespace

std::string PhotoLibrary::AssetRecord::url() const { return urlForAsset(id, type); }

ui::Image PhotoLibrary::AssetRecord::loadImage() const {
    if (image.isNull() && !file.empty()) image = ui::Image::fromFile(file.string());
    return image;
}

PhotoLibrary::PhotoLibrary() { clearLocked(); }

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary instance;
    static std::once_flag once;
    std::call_once(once, [] {
        foundation::registerTestReset([] {
            std::lock_guard lock(instance.mutex_);
            instance.folder_.clear();
            instance.clearLocked();
        });
    });
    return instance;
}

fs::path PhotoLibrary::folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

void PhotoLibrary::refresh() {
    std::shared_ptr<PictureFolderReader> reader;
    fs::path folder;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) return;
        reader = reader_;
        folder = folder_;
        generation = generation_;
    }
    const PictureFolderScan scan = reader->read(folder);
    std::lock_guard lock(mutex_);
    if (generation == generation_) applyScanLocked(scan);
}

void PhotoLibrary::refreshInBackground() {
    std::lock_guard lock(mutex_);
    if (folder_.empty()) return;
    if (readQueued_) {
        // A read that has not started yet will see the folder as it is now.
        if (readStarted_) readAgain_ = true;
        return;
    }
    startReadLocked();
}

void PhotoLibrary::startReadLocked() {
    readQueued_ = true;
    readStarted_ = false;
    readAgain_ = false;
    // The library is a process-wide instance that is never destroyed: the jobs may name it.
    foundation::dispatchAsyncGlobal([this, reader = reader_, folder = folder_, generation = generation_] {
        {
            std::lock_guard lock(mutex_);
            if (generation != generation_) return;
            readStarted_ = true;
        }
        const PictureFolderScan scan = reader->read(folder);
        bool changed = false;
        {
            // What was found is taken here too, so the main loop never spends the time a
            // large folder's new pictures take; it only hears that something changed.
            std::lock_guard lock(mutex_);
            // A read of a former folder (or from before a clear) is dropped; the state of
            // reads then belongs to the new folder's.
            if (generation != generation_) return;
            changed = applyScanLocked(scan);
            if (readAgain_) startReadLocked();
            else readQueued_ = false;
        }
        if (changed)
            foundation::dispatchAsyncMain(
                [] { foundation::NotificationCenter::defaultCenter().post(kChangedNotification); });
    });
}

bool PhotoLibrary::applyScanLocked(const PictureFolderScan& scan) {
    static const auto nothing = std::make_shared<const PictureListing>();
    bool changed = syncAlbumLocked(albums_.front(), scan.readable && scan.roll ? scan.roll : nothing);
    // Albums of sub-folders that went are dropped with their pictures; the others are
    // brought up to date in place, and new ones follow them.
    for (std::size_t i = 1; i < albums_.size();) {
        const bool present = std::any_of(scan.albums.begin(), scan.albums.end(),
                                         [&](const auto& sub) { return sub.first == albums_[i].name; });
        if (present) {
            ++i;
            continue;
        }
        syncAlbumLocked(albums_[i], nothing);
        albums_.erase(albums_.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    for (const auto& entry : scan.albums) {
        // Named, not a structured binding: clang 14 cannot capture a binding in a lambda.
        const auto& name = entry.first;
        const auto& listing = entry.second;
        auto album =
            std::find_if(albums_.begin() + 1, albums_.end(), [&name](const AlbumRecord& a) { return a.name == name; });
        if (album == albums_.end()) {
            albums_.push_back({nextAlbumId_++, name, AssetsGroupType::Album, {}, nullptr, 0, 0});
            album = albums_.end() - 1;
            changed = true;
        }
        changed = syncAlbumLocked(*album, listing) || changed;
    }
    return changed;
}

bool PhotoLibrary::syncAlbumLocked(AlbumRecord& album, const std::shared_ptr<const PictureListing>& listing) {
    // A folder that did not change hands out the listing the album was made from.
    if (album.listing == listing) return false;
    album.listing = listing;
    const std::vector<PictureFile>& files = listing->files;  // in path order
    const auto byPath = [](const PictureFile& file, const fs::path& path) { return file.path < path; };
    bool changed = false;
    std::vector<char> known(files.size(), 0);
    std::vector<long long> kept;
    kept.reserve(album.assetIds.size());
    for (const long long id : album.assetIds) {
        const auto found = assets_.find(id);
        if (found == assets_.end()) continue;
        const fs::path& file = found->second->file;
        // Pictures kept in memory (saved by the app) stay; a file's only while it is there.
        if (file.empty()) {
            kept.push_back(id);
            continue;
        }
        const auto at = std::lower_bound(files.begin(), files.end(), file, byPath);
        if (at != files.end() && at->path == file) {
            kept.push_back(id);
            known[static_cast<std::size_t>(at - files.begin())] = 1;
        } else {
            assets_.erase(found);
            changed = true;
        }
    }
    album.assetIds = std::move(kept);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (known[i]) continue;
        auto record = std::make_shared<AssetRecord>();
        record->file = files[i].path;
        record->date = {files[i].modified};
        record->id = nextAssetId_++;
        album.assetIds.push_back(record->id);
        assets_.emplace(record->id, std::move(record));
        changed = true;
    }
    if (changed) {
        sortAlbumLocked(album);
        recountLocked(album);
    }
    return changed;
}

bool PhotoLibrary::olderLocked(long long a, long long b) const {
    return sortKey(*assets_.at(a)) < sortKey(*assets_.at(b));
}

void PhotoLibrary::recountLocked(AlbumRecord& album) {
    album.photos = 0;
    album.videos = 0;
    for (const long long id : album.assetIds) {
        const auto found = assets_.find(id);
        if (found == assets_.end()) continue;
        if (found->second->type == AssetType::Photo) ++album.photos;
        else if (found->second->type == AssetType::Video) ++album.videos;
    }
}

void PhotoLibrary::sortAlbumLocked(AlbumRecord& album) {
    // The keys are gathered once: a comparison that looked the records up would cost the
    // sort of a large album more than everything else it takes.
    std::vector<SortKey> keys;
    keys.reserve(album.assetIds.size());
    for (const long long id : album.assetIds) keys.push_back(sortKey(*assets_.at(id)));
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) album.assetIds[i] = keys[i].id;
}

void PhotoLibrary::clearLocked() {
    // What a read under way finds belongs to the library as it was: it is dropped.
    ++generation_;
    readQueued_ = false;
    readStarted_ = false;
    readAgain_ = false;
    reader_ = std::make_shared<PictureFolderReader>(kMaxFolderImages, kMaxFolderAlbums);
    accessGranted_ = true;
    lookupFailure_.reset();
    writeFailure_.reset();
    nextAssetId_ = 1;
    nextAlbumId_ = 1;
    assets_.clear();
    albums_.clear();
    albums_.push_back({nextAlbumId_++, cameraRollName(), AssetsGroupType::SavedPhotos, {}, nullptr, 0, 0});
}

void PhotoLibrary::clear() {
    std::lock_guard lock(mutex_);
    folder_.clear();
    clearLocked();
}

bool PhotoLibrary::loadFolder(const fs::path& folder) {
    {
        std::lock_guard lock(mutex_);
        clearLocked();
        folder_ = folder;
    }
    refresh();
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

void PhotoLibrary::useFolder(const fs::path& folder) {
    std::lock_guard lock(mutex_);
    clearLocked();
    folder_ = folder;
    // Read at once in the background, so the first listing already knows the pictures.
    if (!folder_.empty()) startReadLocked();
}

long long PhotoLibrary::addAlbum(std::string name, unsigned type) {
    std::lock_guard lock(mutex_);
    const long long id = nextAlbumId_++;
    albums_.push_back({id, std::move(name), type, {}, nullptr, 0, 0});
    return id;
}

long long PhotoLibrary::addAssetLocked(std::shared_ptr<AssetRecord> record, std::optional<long long> albumId) {
    record->id = nextAssetId_++;
    const long long target = albumId.value_or(albums_.front().id);
    auto album = std::find_if(albums_.begin(), albums_.end(), [&](const AlbumRecord& a) { return a.id == target; });
    if (album == albums_.end()) album = albums_.begin();
    const long long id = record->id;
    assets_.emplace(id, std::move(record));
    // In its place by date: usually the end.
    const auto at = std::upper_bound(album->assetIds.begin(), album->assetIds.end(), id,
                                     [this](long long a, long long b) { return olderLocked(a, b); });
    album->assetIds.insert(at, id);
    recountLocked(*album);
    return id;
}

long long PhotoLibrary::addPhoto(const ui::Image& image, std::optional<long long> albumId,
                                 std::optional<foundation::Date> date, ui::ImageOrientation orientation) {
    auto record = std::make_shared<AssetRecord>();
    record->image = image;
    record->orientation = orientation;
    record->date = date.value_or(foundation::Date{foundation::RunLoop::main().wallTime()});
    std::lock_guard lock(mutex_);
    return addAssetLocked(std::move(record), albumId);
}

long long PhotoLibrary::addVideo(const ui::Image& frame, double durationSeconds, std::optional<long long> albumId,
                                 std::optional<foundation::Date> date) {
    auto record = std::make_shared<AssetRecord>();
    record->type = AssetType::Video;
    record->image = frame;
    record->duration = durationSeconds;
    record->date = date.value_or(foundation::Date{foundation::RunLoop::main().wallTime()});
    std::lock_guard lock(mutex_);
    return addAssetLocked(std::move(record), albumId);
}

void PhotoLibrary::removeAsset(long long id) {
    std::lock_guard lock(mutex_);
    assets_.erase(id);
    for (auto& album : albums_)
        if (std::erase(album.assetIds, id) != 0) recountLocked(album);
}

long long PhotoLibrary::cameraRollId() const {
    std::lock_guard lock(mutex_);
    return albums_.front().id;
}

PhotoAuthorizationStatus PhotoLibrary::authorizationStatus() {
    return shared().accessGranted() ? PhotoAuthorizationStatus::Authorized : PhotoAuthorizationStatus::Denied;
}

void PhotoLibrary::setAccessGranted(bool granted) {
    std::lock_guard lock(mutex_);
    accessGranted_ = granted;
}

bool PhotoLibrary::accessGranted() const {
    std::lock_guard lock(mutex_);
    return accessGranted_;
}

void PhotoLibrary::setLookupFailure(std::optional<foundation::Error> error) {
    std::lock_guard lock(mutex_);
    lookupFailure_ = std::move(error);
}

void PhotoLibrary::setWriteFailure(std::optional<foundation::Error> error) {
    std::lock_guard lock(mutex_);
    writeFailure_ = std::move(error);
}

std::optional<foundation::Error> PhotoLibrary::lookupFailure() const {
    std::lock_guard lock(mutex_);
    return lookupFailure_;
}

std::optional<foundation::Error> PhotoLibrary::writeFailure() const {
    std::lock_guard lock(mutex_);
    return writeFailure_;
}

std::string PhotoLibrary::urlForAsset(long long id, AssetType type) {
    const char* ext = type == AssetType::Video ? "MOV" : "JPG";
    return "assets-library://asset/asset." + std::string(ext) + "?id=" + std::to_string(id) + "&ext=" + ext;
}

std::optional<long long> PhotoLibrary::assetIdFromUrl(std::string_view url) {
    constexpr std::string_view prefix = "assets-library://asset/asset.";
    if (!url.starts_with(prefix)) return std::nullopt;
    const auto query = url.find('?');
    if (query == std::string_view::npos) return std::nullopt;
    for (const auto& piece : foundation::split(url.substr(query + 1), "&")) {
        if (!piece.starts_with("id=")) continue;
        const std::string_view digits = std::string_view(piece).substr(3);
        long long id = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        if (ec != std::errc() || end != digits.data() + digits.size() || id <= 0) return std::nullopt;
        return id;
    }
    return std::nullopt;
}

std::shared_ptr<const PhotoLibrary::AssetRecord> PhotoLibrary::asset(long long id) const {
    std::lock_guard lock(mutex_);
    const auto found = assets_.find(id);
    return found == assets_.end() ? nullptr : found->second;
}

std::vector<PhotoLibrary::AlbumRecord> PhotoLibrary::albums() const {
    std::lock_guard lock(mutex_);
    return albums_;
}

std::optional<PhotoLibrary::AlbumRecord> PhotoLibrary::album(long long id) const {
    std::lock_guard lock(mutex_);
    for (const auto& a : albums_)
        if (a.id == id) return a;
    return std::nullopt;
}

std::vector<std::shared_ptr<const PhotoLibrary::AssetRecord>> PhotoLibrary::albumAssets(long long albumId,
                                                                                        AssetsFilter filter) const {
    std::vector<std::shared_ptr<const AssetRecord>> out;
    std::lock_guard lock(mutex_);
    const auto album =
        std::find_if(albums_.begin(), albums_.end(), [albumId](const auto& a) { return a.id == albumId; });
    if (album == albums_.end()) return out;
    out.reserve(album->assetIds.size());
    for (const long long id : album->assetIds) {
        const auto found = assets_.find(id);
        if (found == assets_.end()) continue;
        const AssetType type = found->second->type;
        if (filter == AssetsFilter::AllPhotos && type != AssetType::Photo) continue;
        if (filter == AssetsFilter::AllVideos && type != AssetType::Video) continue;
        out.push_back(found->second);
    }
    return out;
}

long PhotoLibrary::assetCount(long long albumId, AssetsFilter filter) const {
    std::lock_guard lock(mutex_);
    const auto album =
        std::find_if(albums_.begin(), albums_.end(), [albumId](const auto& a) { return a.id == albumId; });
    if (album == albums_.end()) return 0;
    switch (filter) {
        case AssetsFilter::AllPhotos: return album->photos;
        case AssetsFilter::AllVideos: return album->videos;
        case AssetsFilter::AllAssets: break;
    }
    return static_cast<long>(album->assetIds.size());
}

std::vector<std::pair<long long, unsigned>> PhotoLibrary::albumKinds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<long long, unsigned>> kinds;
    kinds.reserve(albums_.size());
    for (const auto& album : albums_) kinds.emplace_back(album.id, album.type);
    return kinds;
}

long long PhotoLibrary::savePhoto(const ui::Image& image, ui::ImageOrientation orientation) {
    return addPhoto(image, std::nullopt, std::nullopt, orientation);
}

}  // namespace services
