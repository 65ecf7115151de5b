#include "services/PhotoLibrary.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"

namespace services {

namespace fs = std::filesystem;

namespace {

bool isHidden(const fs::path& path) { return path.filename().string().starts_with('.'); }

bool isImageFile(const fs::path& path) {
    const std::string ext = foundation::toLower(path.extension().string());
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

foundation::Date fileDate(const fs::path& path) {
    std::error_code ec;
    const auto time = fs::last_write_time(path, ec);
    if (ec) return {foundation::RunLoop::main().wallTime()};
    const auto system = std::chrono::file_clock::to_sys(time);
    return {std::chrono::duration<double>(system.time_since_epoch()).count()};
}

// Regular image files of a folder, in name order: the newest `cap` of them when there are
// more.
std::vector<fs::path> imagesIn(const fs::path& folder, std::size_t cap) {
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (isHidden(it->path()) || !isImageFile(it->path()) || !it->is_regular_file(typeEc)) continue;
        std::error_code timeEc;
        found.emplace_back(it->last_write_time(timeEc), it->path());
    }
    if (found.size() > cap) {
        std::nth_element(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(cap), found.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        found.resize(cap);
    }
    std::vector<fs::path> files;
    files.reserve(found.size());
    for (auto& entry : found) files.push_back(std::move(entry.second));
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<fs::path> subfoldersOf(const fs::path& folder, std::size_t cap) {
    std::vector<fs::path> subfolders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        if (!isHidden(it->path()) && it->is_directory(typeEc)) subfolders.push_back(it->path());
    }
    std::sort(subfolders.begin(), subfolders.end());
    if (subfolders.size() > cap) subfolders.resize(cap);
    return subfolders;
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
    std::lock_guard lock(mutex_);
    refreshLocked();
}

void PhotoLibrary::refreshLocked() {
    if (folder_.empty()) return;
    std::error_code ec;
    const bool readable = fs::is_directory(folder_, ec);
    syncAlbumLocked(albums_.front(), readable ? imagesIn(folder_, kMaxFolderImages) : std::vector<fs::path>{});
    const auto subfolders = readable ? subfoldersOf(folder_, kMaxFolderAlbums) : std::vector<fs::path>{};
    // Albums of sub-folders that went are dropped with their pictures; the others are read
    // again in place, and new ones follow them.
    for (std::size_t i = 1; i < albums_.size();) {
        const bool present = std::any_of(subfolders.begin(), subfolders.end(),
                                         [&](const fs::path& sub) { return sub.filename() == albums_[i].name; });
        if (present) {
            ++i;
            continue;
        }
        syncAlbumLocked(albums_[i], {});
        albums_.erase(albums_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    for (const auto& sub : subfolders) {
        const std::string name = sub.filename().string();
        auto album =
            std::find_if(albums_.begin() + 1, albums_.end(), [&](const AlbumRecord& a) { return a.name == name; });
        if (album == albums_.end()) {
            albums_.push_back({nextAlbumId_++, name, AssetsGroupType::Album, {}});
            album = albums_.end() - 1;
        }
        syncAlbumLocked(*album, imagesIn(sub, kMaxFolderImages));
    }
}

void PhotoLibrary::syncAlbumLocked(AlbumRecord& album, const std::vector<fs::path>& files) {
    // By id, so a folder of thousands is matched in one pass, not one search per picture.
    std::unordered_map<long long, const AssetRecord*> byId;
    byId.reserve(assets_.size());
    for (const auto& a : assets_) byId.emplace(a->id, a.get());
    std::vector<long long> kept;
    std::vector<fs::path> known;
    std::unordered_set<long long> gone;
    for (const long long id : album.assetIds) {
        const auto found = byId.find(id);
        if (found == byId.end()) continue;
        const fs::path& file = found->second->file;
        // Pictures kept in memory (saved by the app) stay; a file's only while it is there.
        if (file.empty() || std::binary_search(files.begin(), files.end(), file)) {
            kept.push_back(id);
            if (!file.empty()) known.push_back(file);
        } else {
            gone.insert(id);
        }
    }
    if (!gone.empty()) std::erase_if(assets_, [&gone](const auto& a) { return gone.contains(a->id); });
    std::sort(known.begin(), known.end());
    album.assetIds = std::move(kept);
    for (const auto& file : files) {
        if (std::binary_search(known.begin(), known.end(), file)) continue;
        auto record = std::make_shared<AssetRecord>();
        record->file = file;
        record->date = fileDate(file);
        record->id = nextAssetId_++;
        album.assetIds.push_back(record->id);
        assets_.push_back(std::move(record));
    }
}

void PhotoLibrary::clearLocked() {
    accessGranted_ = true;
    lookupFailure_.reset();
    writeFailure_.reset();
    nextAssetId_ = 1;
    nextAlbumId_ = 1;
    assets_.clear();
    albums_.clear();
    albums_.push_back({nextAlbumId_++, cameraRollName(), AssetsGroupType::SavedPhotos, {}});
}

void PhotoLibrary::clear() {
    std::lock_guard lock(mutex_);
    folder_.clear();
    clearLocked();
}

bool PhotoLibrary::loadFolder(const fs::path& folder) {
    std::lock_guard lock(mutex_);
    clearLocked();
    folder_ = folder;
    refreshLocked();
    std::error_code ec;
    return fs::is_directory(folder, ec);
}

void PhotoLibrary::useFolder(const fs::path& folder) {
    std::lock_guard lock(mutex_);
    clearLocked();
    folder_ = folder;
}

long long PhotoLibrary::addAlbum(std::string name, unsigned type) {
    std::lock_guard lock(mutex_);
    const long long id = nextAlbumId_++;
    albums_.push_back({id, std::move(name), type, {}});
    return id;
}

long long PhotoLibrary::addAssetLocked(std::shared_ptr<AssetRecord> record, std::optional<long long> albumId) {
    record->id = nextAssetId_++;
    const long long target = albumId.value_or(albums_.front().id);
    auto album = std::find_if(albums_.begin(), albums_.end(), [&](const AlbumRecord& a) { return a.id == target; });
    if (album == albums_.end()) album = albums_.begin();
    album->assetIds.push_back(record->id);
    assets_.push_back(std::move(record));
    return assets_.back()->id;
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
    std::erase_if(assets_, [id](const auto& a) { return a->id == id; });
    for (auto& album : albums_) std::erase(album.assetIds, id);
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
    for (const auto& a : assets_)
        if (a->id == id) return a;
    return nullptr;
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

long long PhotoLibrary::savePhoto(const ui::Image& image, ui::ImageOrientation orientation) {
    return addPhoto(image, std::nullopt, std::nullopt, orientation);
}

}  // namespace services
