/*
 * Keeps an index of albums and pictures, filled by reads of a folder and by images the app adds,
 * and answers lookups by id, album or URL from it. A read lists the folder without the lock, then
 * takes the lock to merge the listing into the albums, so files already known keep their ids. One
 * mutex guards the state; methods ending in Locked expect it held and, since it is not recursive,
 * must not call methods that take it. Each clear raises a generation number, which tells an older
 * read that its result is stale. Answers and notifications are queued on the main loop after the
 * lock is released.
 */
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
    // Does not own its text, so keys are built, compared and dropped under one hold of the lock.
    std::string_view name;
    long long id;
};

// The id settles what date and name leave equal, so no two assets tie and std::sort, which is not
// stable, still gives one fixed order. With a.jpg and b.jpg dated 10 and c.jpg dated 20 the order
// is b, a, c; read from the end it is c, a, b.
bool operator<(const SortKey& a, const SortKey& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.name != b.name) return a.name > b.name;
    return a.id < b.id;
}

bool passes(AssetType type, AssetsFilter filter) {
    if (filter == AssetsFilter::AllPhotos) return type == AssetType::Photo;
    if (filter == AssetsFilter::AllVideos) return type == AssetType::Video;
    return true;
}

}  // namespace

std::string PhotoLibrary::AssetRecord::url() const { return urlForAsset(id, type); }

fs::path PhotoLibrary::AssetRecord::file() const { return folder ? *folder / name : fs::path(); }

ui::Image PhotoLibrary::AssetRecord::loadImage() const {
    // The folder pointer decides the source: set, the picture is decoded from its file; unset, the
    // kept image is used. A record with neither gives a default image.
    if (!folder) return kept ? *kept : ui::Image();
    return ui::Image::fromFile(file().string());
}

ui::Image PhotoLibrary::AssetRecord::loadReduced(int minWidth, int minHeight) const {
    if (!folder) return kept ? *kept : ui::Image();
    return ui::Image::fromFileReduced(file().string(), minWidth, minHeight);
}

ui::Size PhotoLibrary::AssetRecord::pixelSize() const {
    if (!folder) {
        if (!kept) return {};
        return {static_cast<double>(kept->pixelWidth()), static_cast<double>(kept->pixelHeight())};
    }
    return ui::Image::pixelSizeOfFile(file().string()).value_or(ui::Size{});
}

ui::ImageOrientation PhotoLibrary::AssetRecord::shownOrientation() const {
    return folder ? ui::Image::orientationOfFile(file().string()) : orientation;
}

// Id 3 lives at slots_[2]. Ids outside the table and removed assets, whose slot has album 0, both
// give null. The pointer goes stale once slots_ grows, so use it only within the same hold of the
// lock.
const PhotoLibrary::Slot* PhotoLibrary::slotLocked(long long id) const {
    if (id <= 0 || static_cast<std::size_t>(id) > slots_.size()) return nullptr;
    const Slot& slot = slots_[static_cast<std::size_t>(id - 1)];
    return slot.album != 0 ? &slot : nullptr;
}

// Points into albums_, so it must not be kept across an album being added or erased.
const PhotoLibrary::AlbumRecord* PhotoLibrary::albumLocked(long long id) const {
    const auto album = std::find_if(albums_.begin(), albums_.end(), [id](const auto& a) { return a.id == id; });
    return album == albums_.end() ? nullptr : &*album;
}

// The album must be the one the slot names, because the slot's index is a place in that album's
// listing. A kept picture returns its one shared record; a file gets a new record on each call,
// which stays valid as a snapshot after the lock is released.
std::shared_ptr<const PhotoLibrary::AssetRecord> PhotoLibrary::recordLocked(const AlbumRecord& album, long long id,
                                                                            const Slot& slot) const {
    if (slot.index == kInMemory) {
        const auto kept = keptRecords_.find(id);
        return kept == keptRecords_.end() ? nullptr : kept->second;
    }
    const auto at = static_cast<std::size_t>(slot.index);
    auto record = std::make_shared<AssetRecord>();
    record->id = id;
    record->generation = generation_;
    record->folder = album.folder;
    record->name = album.listing->name(at);
    record->date = {album.listing->modified(at)};
    return record;
}

// Answers from the slot alone where it can, so filtering and counting need not build a record for
// each file. Pictures that come from the folder are always photos.
AssetType PhotoLibrary::typeLocked(long long id, const Slot& slot) const {
    if (slot.index != kInMemory) return AssetType::Photo;
    const auto kept = keptRecords_.find(id);
    return kept == keptRecords_.end() ? AssetType::Photo : kept->second->type;
}

// Runs without the lock, since no other thread can reach the instance yet.
PhotoLibrary::PhotoLibrary() { clearLocked(); }

PhotoLibrary& PhotoLibrary::shared() {
    static PhotoLibrary instance;
    static std::once_flag once;
    std::call_once(once, [] {
        // Drops the waiting answers without running them, unlike clear(), so callbacks from one
        // test do not reach the next.
        foundation::registerTestReset([] {
            std::lock_guard lock(instance.mutex_);
            instance.folder_.clear();
            instance.clearLocked();
            instance.waitingForRead_.clear();
        });
    });
    return instance;
}

fs::path PhotoLibrary::folder() const {
    std::lock_guard lock(mutex_);
    return folder_;
}

// Takes the same steps as the background read, but on the caller's thread: copy what the read
// needs under the lock, read without it, then lock again to merge the result.
void PhotoLibrary::refresh() {
    std::shared_ptr<PictureFolderReader> reader;
    fs::path folder;
    std::uint32_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        if (folder_.empty()) return;
        reader = reader_;
        folder = folder_;
        generation = generation_;
    }
    const PictureFolderScan scan = reader->read(folder);
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        // The library was cleared or given another folder during the read, so this scan no longer
        // describes its contents.
        if (generation != generation_) return;
        applyScanLocked(scan);
        folderReadLocked(answers);
    }
    for (auto& answer : answers) foundation::dispatchAsyncMain(std::move(answer));
}

// The flag is set and the waiting answers are taken under one hold of the lock. whenRead() tests
// the flag under the same lock, so an answer is either in this batch or sees the flag set; none is
// left behind. The caller runs them after unlocking.
void PhotoLibrary::folderReadLocked(std::vector<std::function<void()>>& answers) {
    folderRead_ = true;
    answers = std::exchange(waitingForRead_, {});
}

// Starts no read itself: with a folder that is still unread, the answer waits until refresh() or a
// background read finishes.
void PhotoLibrary::whenRead(std::function<void()> answer) {
    {
        std::lock_guard lock(mutex_);
        if (!folder_.empty() && !folderRead_) {
            waitingForRead_.push_back(std::move(answer));
            return;
        }
    }
    foundation::dispatchAsyncMain(std::move(answer));
}

// However many requests arrive while a read is running, they set one flag and lead to one further
// read.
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

// Queues one background read, with copies of the reader, folder and generation taken under the
// lock, so a later change of folder cannot alter what the job reads. Also called from the end of a
// job to chain the follow-up read.
void PhotoLibrary::startReadLocked() {
    readQueued_ = true;
    readStarted_ = false;
    readAgain_ = false;
    // The library is a process-wide instance that is never destroyed: the jobs may name it.
    foundation::dispatchAsyncGlobal([this, reader = reader_, folder = folder_, generation = generation_] {
        {
            std::lock_guard lock(mutex_);
            // Skips reading a former folder. The flags are left alone, because they already
            // describe the new generation's reads.
            if (generation != generation_) return;
            readStarted_ = true;
        }
        // Done without the lock, so lookups from other threads are not held up while the disk is
        // read.
        const PictureFolderScan scan = reader->read(folder);
        bool changed = false;
        std::vector<std::function<void()>> answers;
        {
            // What was found is taken here too, so the main loop never spends the time a
            // large folder's new pictures take; it only hears that something changed.
            std::lock_guard lock(mutex_);
            // A read of a former folder (or from before a clear) is dropped; the state of
            // reads then belongs to the new folder's.
            if (generation != generation_) return;
            changed = applyScanLocked(scan);
            folderReadLocked(answers);
            // A request came in after this read began and may concern files it had already passed.
            // Restarting under the same lock keeps readQueued_ true throughout, so no other caller
            // can start a second read in between.
            if (readAgain_) startReadLocked();
            else readQueued_ = false;
        }
        // Queued ahead of the waiting answers.
        if (changed)
            foundation::dispatchAsyncMain(
                [] { foundation::NotificationCenter::defaultCenter().post(kChangedNotification); });
        for (auto& answer : answers) foundation::dispatchAsyncMain(std::move(answer));
    });
}

// Merges a scan into the albums: the camera roll first, then albums whose sub-folder is gone, then
// the sub-folders found. Sub-folders are matched to albums by name. Callers check the generation
// first, so folder_ is the folder that was scanned.
bool PhotoLibrary::applyScanLocked(const PictureFolderScan& scan) {
    // One shared empty listing, so that a second unreadable scan compares equal by pointer in
    // syncAlbumLocked() and reports no change.
    static const auto nothing = std::make_shared<const PictureListing>();
    if (!albums_.front().folder) albums_.front().folder = std::make_shared<const fs::path>(folder_);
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
        // Run before the erase to clear the slots of the album's files; otherwise their ids would
        // still point at an album that no longer exists.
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
            albums_.push_back({nextAlbumId_++, name, AssetsGroupType::Album, {}, nullptr, nullptr, 0, 0});
            // push_back may have moved the albums, so the iterator is taken afresh.
            album = albums_.end() - 1;
            changed = true;
        }
        if (!album->folder) album->folder = std::make_shared<const fs::path>(folder_ / name);
        // The call stands to the left of the || on purpose: the other way round, an earlier change
        // would short-circuit it and leave this album on its old listing.
        changed = syncAlbumLocked(*album, listing) || changed;
    }
    return changed;
}

// Moves an album to a new listing, matching files by name. With a, b, c as ids 1, 2, 3 and a new
// listing of b, c, d, id 1 is cleared, ids 2 and 3 move to places 0 and 1, and d becomes id 4.
bool PhotoLibrary::syncAlbumLocked(AlbumRecord& album, const std::shared_ptr<const PictureListing>& listing) {
    // A folder that did not change hands out the listing the album was made from.
    if (album.listing == listing) return false;
    // The former listing is held to the end of the function, because the slots still index into it
    // until each one is moved. It is null on the first sync, when no slot refers to a file yet.
    const std::shared_ptr<const PictureListing> former = std::exchange(album.listing, listing);
    const PictureListing& files = *listing;  // in name order
    bool changed = false;
    std::vector<char> known(files.size(), 0);
    std::vector<long long> kept;
    kept.reserve(album.assetIds.size());
    for (const long long id : album.assetIds) {
        if (!slotLocked(id)) continue;
        Slot& slot = slots_[static_cast<std::size_t>(id - 1)];
        // Pictures kept in memory (saved by the app) stay; a file's only while it is there.
        if (slot.index == kInMemory) {
            kept.push_back(id);
            continue;
        }
        const auto was = static_cast<std::size_t>(slot.index);
        // The slot's index still counts in the former listing, so the name is taken from there and
        // looked up in the new one.
        if (const auto at = files.find(former->name(was))) {
            kept.push_back(id);
            known[*at] = 1;
            slot.index = static_cast<std::int32_t>(*at);
            // Saved over: the same picture by its id, now of its new time, so that its place
            // and its kept thumbnail (named by that time) follow the new file.
            if (files.modified(*at) != former->modified(was)) changed = true;
        } else {
            // Album 0 marks the id as gone. The slot itself stays, so that later ids keep their
            // places.
            slot = {};
            changed = true;
        }
    }
    album.assetIds = std::move(kept);
    album.assetIds.reserve(files.size() + album.assetIds.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (known[i]) continue;
        // The id and its slot are added together, in name order. This keeps slots_ at one entry
        // per id ever given, with id N at N - 1.
        album.assetIds.push_back(nextAssetId_++);
        slots_.push_back({static_cast<std::uint32_t>(album.id), static_cast<std::int32_t>(i)});
        changed = true;
    }
    // With nothing added, gone or redated, the order and the counts still hold, even though the
    // files' places in the listing were renewed.
    if (changed) {
        sortAlbumLocked(album);
        recountLocked(album);
    }
    return changed;
}

// Both ids must belong to this album and have their slot, and a kept picture its record, in place;
// at() throws for a missing record.
bool PhotoLibrary::olderLocked(const AlbumRecord& album, long long a, long long b) const {
    const auto key = [&](long long id) -> SortKey {
        const Slot& slot = slots_[static_cast<std::size_t>(id - 1)];
        if (slot.index != kInMemory) {
            const auto at = static_cast<std::size_t>(slot.index);
            return {album.listing->modified(at), album.listing->name(at), id};
        }
        const AssetRecord& record = *keptRecords_.at(id);
        return {record.date.secondsSince1970, record.name, id};
    };
    return key(a) < key(b);
}

// Counts afresh over the whole album instead of adjusting the totals, so it can follow any kind of
// change.
void PhotoLibrary::recountLocked(AlbumRecord& album) {
    album.photos = 0;
    album.videos = 0;
    for (const long long id : album.assetIds) {
        const Slot* slot = slotLocked(id);
        if (!slot) continue;
        const AssetType type = typeLocked(id, *slot);
        if (type == AssetType::Photo) ++album.photos;
        else if (type == AssetType::Video) ++album.videos;
    }
}

// Each id in the album must still be live. A removed id's slot reads as a kept picture without a
// record, and at() would throw, so dead ids are dropped from assetIds before this is called.
void PhotoLibrary::sortAlbumLocked(AlbumRecord& album) {
    // The keys are gathered once: a comparison that looked the assets up would cost the
    // sort of a large album more than everything else it takes.
    std::vector<SortKey> keys;
    keys.reserve(album.assetIds.size());
    for (const long long id : album.assetIds) {
        const Slot& slot = slots_[static_cast<std::size_t>(id - 1)];
        if (slot.index != kInMemory) {
            const auto at = static_cast<std::size_t>(slot.index);
            keys.push_back({album.listing->modified(at), album.listing->name(at), id});
        } else {
            const AssetRecord& record = *keptRecords_.at(id);
            keys.push_back({record.date.secondsSince1970, record.name, id});
        }
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < keys.size(); ++i) album.assetIds[i] = keys[i].id;
}

// Leaves folder_ and waitingForRead_ as they are: each caller decides which folder comes next and
// whether the waiting answers are run, kept or dropped.
void PhotoLibrary::clearLocked() {
    // What a read under way finds belongs to the library as it was: it is dropped.
    ++generation_;
    readQueued_ = false;
    readStarted_ = false;
    readAgain_ = false;
    folderRead_ = false;
    // A new reader starts without the listings of the old one. A read under way holds its own
    // reference to the old reader and can finish with it.
    reader_ = std::make_shared<PictureFolderReader>(kMaxFolderImages, kMaxFolderAlbums);
    accessGranted_ = true;
    lookupFailure_.reset();
    writeFailure_.reset();
    nextAssetId_ = 1;
    nextAlbumId_ = 1;
    slots_.clear();
    keptRecords_.clear();
    albums_.clear();
    // The camera roll is always the first album, with id 1. The rest of the class relies on
    // albums_.front() existing, and applyScanLocked() never erases it.
    albums_.push_back({nextAlbumId_++, cameraRollName(), AssetsGroupType::SavedPhotos, {}, nullptr, nullptr, 0, 0});
}

void PhotoLibrary::clear() {
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        folder_.clear();
        clearLocked();
        answers = std::exchange(waitingForRead_, {});
    }
    // With no folder there is nothing to wait for.
    for (auto& answer : answers) foundation::dispatchAsyncMain(std::move(answer));
}

// Reads on the calling thread, so the contents are in place on return. The result only tells
// whether the path is a directory; with an error code passed, a failed check gives false instead
// of throwing.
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
    std::vector<std::function<void()>> answers;
    {
        std::lock_guard lock(mutex_);
        clearLocked();
        folder_ = folder;
        // A listing waiting for the former folder's read is answered after the new one's.
        if (!waitingForRead_.empty()) {
            // An empty folder is never read, so nothing later would release these answers.
            if (folder_.empty()) answers = std::exchange(waitingForRead_, {});
            else startReadLocked();
        }
    }
    for (auto& answer : answers) foundation::dispatchAsyncMain(std::move(answer));
}

long long PhotoLibrary::addAlbum(std::string name, unsigned type) {
    std::lock_guard lock(mutex_);
    const long long id = nextAlbumId_++;
    albums_.push_back({id, std::move(name), type, {}, nullptr, nullptr, 0, 0});
    return id;
}

// Gives the record its id and generation, then files it in the album. The record must not be
// shared before this, since it is still being written to.
long long PhotoLibrary::addAssetLocked(std::shared_ptr<AssetRecord> record, std::optional<long long> albumId) {
    record->id = nextAssetId_++;
    record->generation = generation_;
    const long long target = albumId.value_or(albums_.front().id);
    auto album = std::find_if(albums_.begin(), albums_.end(), [&](const AlbumRecord& a) { return a.id == target; });
    // Album ids start at 1, so 0 matches none and, like any unknown id, means the camera roll.
    if (album == albums_.end()) album = albums_.begin();
    const long long id = record->id;
    // The slot and the record go in before the search below, because olderLocked() looks the new
    // id up in both.
    slots_.push_back({static_cast<std::uint32_t>(album->id), kInMemory});
    keptRecords_.emplace(id, std::move(record));
    // In its place by date: usually the end.
    const auto at = std::upper_bound(album->assetIds.begin(), album->assetIds.end(), id,
                                     [&](long long a, long long b) { return olderLocked(*album, a, b); });
    // Among equal dates a kept picture, which has no name, comes after named files and after kept
    // ones added earlier. Into dates 10, 20, 30 a new photo dated 20 goes at position 2, behind
    // the existing 20.
    album->assetIds.insert(at, id);
    recountLocked(*album);
    return id;
}

// The record, with its copy of the image, is made before the lock is taken, so the lock covers
// only the filing.
long long PhotoLibrary::addPhoto(const ui::Image& image, std::optional<long long> albumId,
                                 std::optional<foundation::Date> date, ui::ImageOrientation orientation) {
    auto record = std::make_shared<AssetRecord>();
    record->kept = std::make_shared<const ui::Image>(image);
    record->orientation = orientation;
    record->date = date.value_or(foundation::Date{foundation::RunLoop::main().wallTime()});
    std::lock_guard lock(mutex_);
    return addAssetLocked(std::move(record), albumId);
}

long long PhotoLibrary::addVideo(const ui::Image& frame, double durationSeconds, std::optional<long long> albumId,
                                 std::optional<foundation::Date> date) {
    auto record = std::make_shared<AssetRecord>();
    record->type = AssetType::Video;
    // A video is held as a single frame, which stands in wherever its picture is asked for.
    record->kept = std::make_shared<const ui::Image>(frame);
    record->duration = durationSeconds;
    record->date = date.value_or(foundation::Date{foundation::RunLoop::main().wallTime()});
    std::lock_guard lock(mutex_);
    return addAssetLocked(std::move(record), albumId);
}

// Empties the slot instead of erasing it: after id 2 of 3 is removed, id 3 is still at slots_[2].
// An unknown id changes nothing, and a picture's file on disk is not touched.
void PhotoLibrary::removeAsset(long long id) {
    std::lock_guard lock(mutex_);
    if (slotLocked(id)) slots_[static_cast<std::size_t>(id - 1)] = {};
    keptRecords_.erase(id);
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

// Reads the text only; whether the asset exists is for asset() to tell. From "?id=12&ext=JPG" the
// pieces are "id=12" and "ext=JPG", and the result is 12. The first "id=" piece decides, even when
// it is malformed.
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
        // The whole piece must be a positive number: "id=", "id=12x", "id=0" and a value too large
        // for long long are all refused.
        if (ec != std::errc() || end != digits.data() + digits.size() || id <= 0) return std::nullopt;
        return id;
    }
    return std::nullopt;
}

// Goes from slot to album to record, and gives null if any of the three is missing.
std::shared_ptr<const PhotoLibrary::AssetRecord> PhotoLibrary::asset(long long id) const {
    std::lock_guard lock(mutex_);
    const Slot* slot = slotLocked(id);
    const AlbumRecord* album = slot ? albumLocked(slot->album) : nullptr;
    return album ? recordLocked(*album, id, *slot) : nullptr;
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

// The type is tested before a record is made, so assets that fail the filter cost no allocation.
std::vector<std::shared_ptr<const PhotoLibrary::AssetRecord>> PhotoLibrary::albumAssets(long long albumId,
                                                                                        AssetsFilter filter) const {
    std::vector<std::shared_ptr<const AssetRecord>> out;
    std::lock_guard lock(mutex_);
    const auto album =
        std::find_if(albums_.begin(), albums_.end(), [albumId](const auto& a) { return a.id == albumId; });
    if (album == albums_.end()) return out;
    out.reserve(album->assetIds.size());
    for (const long long id : album->assetIds) {
        const Slot* slot = slotLocked(id);
        if (!slot) continue;
        if (!passes(typeLocked(id, *slot), filter)) continue;
        out.push_back(recordLocked(*album, id, *slot));
    }
    return out;
}

// Albums are sorted oldest first, so the first match from the back is the newest, and only one
// record is made.
std::shared_ptr<const PhotoLibrary::AssetRecord> PhotoLibrary::newestAsset(long long albumId,
                                                                           AssetsFilter filter) const {
    std::lock_guard lock(mutex_);
    const AlbumRecord* album = albumLocked(albumId);
    if (!album) return nullptr;
    for (auto id = album->assetIds.rbegin(); id != album->assetIds.rend(); ++id) {
        const Slot* slot = slotLocked(*id);
        if (!slot) continue;
        if (!passes(typeLocked(*id, *slot), filter)) continue;
        return recordLocked(*album, *id, *slot);
    }
    return nullptr;
}

long PhotoLibrary::assetCount(long long albumId, AssetsFilter filter) const {
    std::lock_guard lock(mutex_);
    const auto album =
        std::find_if(albums_.begin(), albums_.end(), [albumId](const auto& a) { return a.id == albumId; });
    if (album == albums_.end()) return 0;
    // Answered from stored counts without walking the album, so recountLocked() must follow each
    // change to an album's assets.
    switch (filter) {
        case AssetsFilter::AllPhotos: return album->photos;
        case AssetsFilter::AllVideos: return album->videos;
        case AssetsFilter::AllAssets: break;
    }
    return static_cast<long>(album->assetIds.size());
}

// Spares the caller albums(), which copies each album's whole list of ids.
std::vector<std::pair<long long, unsigned>> PhotoLibrary::albumKinds() const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<long long, unsigned>> kinds;
    kinds.reserve(albums_.size());
    for (const auto& album : albums_) kinds.emplace_back(album.id, album.type);
    return kinds;
}

// With no album and no date given, addPhoto() files it in the camera roll under the current wall
// time.
long long PhotoLibrary::savePhoto(const ui::Image& image, ui::ImageOrientation orientation) {
    return addPhoto(image, std::nullopt, std::nullopt, orientation);
}

}  // namespace services
