/*
 * Keeps fetched pictures in two layers, a memory list by URL and files named by the MD5 of the
 * URL, each trimmed from its least recently used end. A fetch is answered from memory, then from
 * disk, and otherwise by one download that all callers waiting for that URL share. The reply is
 * written to both layers before the waiting callers hear of it. Both layers live in a State shared
 * with the download callbacks, which hold it weakly. It has no lock, so calls belong on the main
 * loop, where those callbacks run.
 */
#include "net/ImageCache.h"

#include <fmt/core.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <sstream>
#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Config.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"
#include "net/HttpClient.h"

namespace net {

namespace {

// Beside the image files; no MD5 name can be this.
constexpr const char* kAccessRecord = ".access";

// Only the cache's own files count: 32 lower-case hex digits (a temporary file of an
// atomic write, or anything else put there, is left alone).
bool isCacheFileName(std::string_view name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A file that cannot be examined gets time 0, which sorts it as the oldest and so the first to be
// evicted.
double modificationTime(const std::filesystem::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return 0;
    return double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9;
}

// The setting must be a whole number of megabytes and nothing else: "256" gives 256 << 20 =
// 268435456 bytes, while "256MB" leaves text unread and falls back to the default.
std::uint64_t diskLimitFromSettings() {
    const std::string text = foundation::Config::get(ImageCache::kDiskLimitSetting);
    std::uint64_t megabytes = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), megabytes);
    // More than a tebibyte is no bound anyone meant; it also keeps the shift in range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || megabytes > (1u << 20))
        return ImageCache::kDefaultDiskLimit;
    return megabytes << 20;
}

std::size_t imageBytesFingerprint(const std::uint8_t* data, std::size_t size) {
    return ImageCache::fingerprintOf(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace

// A test reset drops the instance; the next call makes a new one and reads the disk limit setting
// again.
ImageCache& ImageCache::shared() {
    foundation::RunLoop::main();  // made first, so it is destroyed after the cache
    static std::unique_ptr<ImageCache> instance;
    static const bool registered = [] {
        foundation::registerTestReset([] { instance.reset(); });
        return true;
    }();
    (void)registered;
    if (!instance)
        instance = std::make_unique<ImageCache>(foundation::AppHome::caches() / "ImageCache", kDefaultMemoryLimit,
                                                diskLimitFromSettings());
    return *instance;
}

ImageCache::ImageCache(std::filesystem::path folder, std::size_t memoryLimitBytes, std::uint64_t diskLimitBytes)
    : state_(std::make_shared<State>()), client_(std::make_unique<HttpClient>()) {
    state_->folder = std::move(folder);
    state_->memoryLimit = memoryLimitBytes;
    state_->diskLimit = diskLimitBytes;
}

// The client goes first: its transfers end without calling back. Uses since the last write
// of the access record are kept for the next launch.
ImageCache::~ImageCache() {
    client_.reset();
    if (state_->accessDirty) state_->saveAccess();
}

std::filesystem::path ImageCache::fileFor(std::string_view url) const {
    return state_->folder / foundation::md5Hex(url);
}

std::shared_ptr<const foundation::Bytes> ImageCache::State::fromMemory(const std::string& url) {
    auto it = index.find(url);
    if (it == index.end()) return nullptr;
    // Splicing moves the node without invalidating iterators, so the one held in the index stays
    // good.
    lru.splice(lru.begin(), lru, it->second);
    return it->second->second;
}

// An older entry for the URL goes first, even when the new bytes are too large to be kept. With a
// limit of 100 and 60 held, adding 50 makes 110, so the 60 is dropped from the back and 50
// remains. The new entry fits by itself, so it is never the one dropped.
void ImageCache::State::remember(const std::string& url, std::shared_ptr<const foundation::Bytes> bytes) {
    if (auto it = index.find(url); it != index.end()) {
        memoryBytes -= it->second->second->size();
        lru.erase(it->second);
        index.erase(it);
    }
    if (bytes->size() > memoryLimit) return;
    memoryBytes += bytes->size();
    lru.emplace_front(url, std::move(bytes));
    index[url] = lru.begin();
    while (memoryBytes > memoryLimit && !lru.empty()) {
        memoryBytes -= lru.back().second->size();
        index.erase(lru.back().first);
        lru.pop_back();
    }
}

void ImageCache::State::finish(const std::string& url, const Result& result) {
    // Taken out of the map before the completions run: one that fetches the same URL again starts
    // a new entry instead of growing the list being walked.
    auto node = waiting.extract(url);
    if (node.empty()) return;
    for (auto& completion : node.mapped().completions) {
        if (completion) completion(result);
    }
}

// Runs once, before anything relies on the disk index. The files found in the folder decide what
// exists; the access record only supplies their times, so a recorded name without a file is
// ignored.
void ImageCache::State::loadDisk() {
    if (diskLoaded) return;
    diskLoaded = true;
    struct Recorded {
        double time;
        std::size_t line;  // the record lists the least recently used first
    };
    std::unordered_map<std::string, Recorded> recorded;
    if (const auto text = foundation::readFile(folder / kAccessRecord)) {
        std::istringstream in(*text);
        std::string name;
        double time = 0;
        for (std::size_t line = 0; in >> name >> time; ++line) recorded[name] = Recorded{time, line};
    }
    struct Found {
        std::string name;
        std::uint64_t size;
        Recorded use;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code fileError;
        if (!isCacheFileName(name) || !it->is_regular_file(fileError)) continue;
        const std::uint64_t size = it->file_size(fileError);
        if (fileError) continue;
        const auto known = recorded.find(name);
        // A file missing from the record is placed by its modification time.
        const Recorded use =
            known != recorded.end() ? known->second : Recorded{modificationTime(it->path()), recorded.size()};
        found.push_back({std::move(name), size, use});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Equal times are settled by the order of lines in the record, which was written oldest
        // first.
        return a.use.time != b.use.time ? a.use.time < b.use.time : a.use.line < b.use.line;
    });
    for (auto& f : found) {
        // Walking from oldest to newest and pushing to the front leaves the latest use in front.
        // The fingerprint stays unset because the contents have not been read.
        diskOrder.push_front(f.name);
        disk[f.name] = DiskEntry{f.size, f.use.time, std::nullopt, diskOrder.begin()};
        diskBytes += f.size;
    }
    // Already too much at load, for instance after the limit was lowered.
    if (diskBytes > diskLimit) {
        evictDisk();
        saveAccess();
    }
}

// Marks a file as just used and corrects the total if its size changed: with 100 in all, a file
// going from 30 to 50 gives 100 - 30 + 50 = 120. A call without a fingerprint keeps the one
// already known.
void ImageCache::State::touchDisk(const std::string& name, std::uint64_t size, std::optional<std::size_t> fingerprint) {
    const double now = foundation::RunLoop::main().wallTime();
    if (auto it = disk.find(name); it != disk.end()) {
        diskOrder.splice(diskOrder.begin(), diskOrder, it->second.position);
        diskBytes = diskBytes - it->second.size + size;
        it->second.size = size;
        it->second.lastUse = now;
        if (fingerprint) it->second.fingerprint = fingerprint;
    } else {
        diskOrder.push_front(name);
        disk[name] = DiskEntry{size, now, fingerprint, diskOrder.begin()};
        diskBytes += size;
    }
    accessDirty = true;
}

void ImageCache::State::forgetDisk(const std::string& name) {
    auto it = disk.find(name);
    if (it == disk.end()) return;
    diskBytes -= it->second.size;
    diskOrder.erase(it->second.position);
    disk.erase(it);
    accessDirty = true;
}

void ImageCache::State::evictDisk() {
    while (diskBytes > diskLimit && !diskOrder.empty()) {
        const std::string name = diskOrder.back();
        std::error_code ec;
        std::filesystem::remove(folder / name, ec);
        // The entry goes even if the file could not be removed, so every round shortens the list
        // and the loop ends.
        forgetDisk(name);
    }
}

void ImageCache::State::store(const std::string& name, const std::shared_ptr<const foundation::Bytes>& bytes) {
    // The existing files must be indexed first, or the total would leave them out when the limit
    // is applied.
    loadDisk();
    if (bytes->size() > diskLimit) return;  // would only push everything else out
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!foundation::writeFileAtomically(folder / name,
                                         std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        return;
    // Only after a successful write, so a failed one leaves the index as it was. The new file is
    // now in front and fits the limit alone, so the eviction below takes others.
    touchDisk(name, bytes->size(), imageBytesFingerprint(bytes->data(), bytes->size()));
    evictDisk();
    saveAccess();
}

// "name time" lines, least recently used first. A missing folder (nothing stored, or
// removed meanwhile) is not made for it.
void ImageCache::State::saveAccess() {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::string text;
    for (auto it = diskOrder.rbegin(); it != diskOrder.rend(); ++it)
        text += fmt::format("{} {:.6f}\n", *it, disk[*it].lastUse);
    // The flag stays set when the write fails, and the destructor then tries again.
    if (foundation::writeFileAtomically(folder / kAccessRecord, text)) accessDirty = false;
}

// Each hit counts as a use, but the access record is not written here; it waits for the next store
// or the destructor. An empty file counts as a miss.
std::shared_ptr<const foundation::Bytes> ImageCache::cached(std::string_view url, bool keepInMemory) {
    std::string key(url);
    const std::string name = foundation::md5Hex(url);
    state_->loadDisk();
    if (auto bytes = state_->fromMemory(key)) {
        // A picture used from memory is used all the same: its file is not the next to go.
        if (auto it = state_->disk.find(name); it != state_->disk.end()) state_->touchDisk(name, it->second.size);
        return bytes;
    }
    auto file = foundation::readFile(state_->folder / name);
    if (!file || file->empty()) {
        state_->forgetDisk(name);  // gone behind the cache's back
        return nullptr;
    }
    auto bytes = std::make_shared<const foundation::Bytes>(file->begin(), file->end());
    if (keepInMemory) state_->remember(key, bytes);
    state_->touchDisk(name, bytes->size(), imageBytesFingerprint(bytes->data(), bytes->size()));
    state_->evictDisk();  // a file another cache put there may tip the total over
    return bytes;
}

// Answers without reading the file, so it knows only pictures read or stored since the index was
// loaded. Asking counts as a use.
std::optional<std::size_t> ImageCache::heldFingerprint(std::string_view url) {
    state_->loadDisk();
    const std::string name = foundation::md5Hex(url);
    const auto it = state_->disk.find(name);
    if (it == state_->disk.end() || !it->second.fingerprint) return std::nullopt;
    const std::size_t fingerprint = *it->second.fingerprint;
    state_->touchDisk(name, it->second.size);
    return fingerprint;
}

// Compared within one run only: the access record does not hold it, and std::hash promises no
// equal results between runs.
std::size_t ImageCache::fingerprintOf(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes) ^ (bytes.size() * 0x9e3779b97f4a7c15ull);
}

void ImageCache::fetch(const std::string& url, Completion completion) { fetch(url, std::move(completion), true); }

void ImageCache::fetch(const std::string& url, Completion completion, bool keepInMemory) {
    if (auto bytes = cached(url, keepInMemory)) {
        // On a hit the completion runs before fetch() returns.
        if (completion) completion(Result{bytes, std::nullopt});
        return;
    }
    auto [it, first] = state_->waiting.try_emplace(url);
    it->second.completions.push_back(std::move(completion));
    // One caller wanting the picture in memory is enough, also one that joins while the download
    // is running.
    it->second.keepInMemory = it->second.keepInMemory || keepInMemory;
    if (!first) return;

    std::weak_ptr<State> weak = state_;
    std::string name = foundation::md5Hex(url);
    HttpRequest request;
    request.url = url;
    // Parsing would empty the body, and the body is the picture.
    request.parseJson = false;
    HttpCallbacks callbacks;
    callbacks.success = [weak, url, name](const HttpResponse& response) {
        auto state = weak.lock();
        if (!state) return;
        auto bytes = std::make_shared<const foundation::Bytes>(response.body);
        if (!bytes->empty()) {
            // Looked up when the reply arrives, to include callers who joined late, and before
            // finish() removes the entry.
            if (auto asked = state->waiting.find(url); asked != state->waiting.end() && asked->second.keepInMemory)
                state->remember(url, bytes);
            state->store(name, bytes);
        }
        // Comes after storing, so a completion that asks for the URL again can find it. An empty
        // reply is passed on but not kept.
        state->finish(url, Result{bytes, std::nullopt});
    };
    callbacks.failure = [weak, url](const foundation::Error& error) {
        // Nothing is cached on failure, so the next fetch sends a new request.
        if (auto state = weak.lock()) state->finish(url, Result{nullptr, error});
    };
    client_->send(std::move(request), std::move(callbacks));
}

std::uint64_t ImageCache::diskSize() const {
    state_->loadDisk();
    return state_->diskBytes;
}

std::size_t ImageCache::memorySize() const { return state_->memoryBytes; }

// Bytes already handed out stay valid, since their holders share ownership.
void ImageCache::clearMemory() {
    state_->lru.clear();
    state_->index.clear();
    state_->memoryBytes = 0;
}

// Empties the whole folder, the access record and foreign files included, unlike eviction, which
// removes only indexed files. Pictures in memory stay.
void ImageCache::clearDisk() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(state_->folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
    state_->disk.clear();
    state_->diskOrder.clear();
    state_->diskBytes = 0;
    // The empty index now stands for the folder, so no later call scans it.
    state_->diskLoaded = true;
    state_->accessDirty = false;
}

}  // namespace net
