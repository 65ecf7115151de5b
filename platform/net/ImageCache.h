#pragma once
// Downloaded image bytes by URL: a bounded memory cache over a bounded disk cache of one
// file per URL, named by the MD5 of the URL. Both drop the least recently used first. What
// the bytes become (a picture) is the caller's decoder, which fetchDecoded runs on the
// global background queue, so a large picture never holds up the main loop.
//
// The disk cache tracks when each file was last used, memory hits included, in a small
// record beside the files (".access"), so its order outlives the process; a file the record
// does not know counts as last used when it was written.
//
// Fetches go through a client of their own that carries no session header, so a token
// never reaches a host named in content. Asks for a URL already being fetched wait for
// that one transfer. A failed fetch is not remembered: the next ask tries again.
// Main loop only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/Error.h"
#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/ValueDecl.h"

namespace net {

class HttpClient;

class ImageCache {
  public:
    static constexpr std::size_t kDefaultMemoryLimit = 16u << 20;
    static constexpr std::uint64_t kDefaultDiskLimit = std::uint64_t(100) << 20;
    // The setting (foundation::Config) that bounds the shared cache's disk use, in whole
    // megabytes (MiB); unset or not a number: kDefaultDiskLimit.
    static constexpr const char* kDiskLimitSetting = "imageCacheDiskMegabytes";

    struct Result {
        // Null on failure. An empty reply gives empty bytes, which are not cached.
        std::shared_ptr<const foundation::Bytes> bytes;
        std::optional<foundation::Error> error;
    };
    using Completion = std::function<void(const Result&)>;

    // Library/Caches/ImageCache of the app home as it is at first use.
    static ImageCache& shared();

    explicit ImageCache(std::filesystem::path folder, std::size_t memoryLimitBytes = kDefaultMemoryLimit,
                        std::uint64_t diskLimitBytes = kDefaultDiskLimit);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // From memory or disk the completion runs before fetch() returns; from the network it
    // runs on the main loop when the transfer ends.
    void fetch(const std::string& url, Completion completion);
    // fetch(), then `decode` over the bytes on the global background queue, and its answer
    // to `completion` on the main loop, always on a later turn than this call. Without bytes
    // (a failure, an empty reply) `decode` is not run and the answer is T{}. `decode` must
    // touch nothing but the bytes it is given. The bytes are not kept in memory for it (what
    // they become is the caller's to keep, and the disk has them): a long run of pictures
    // would otherwise hold each one twice, encoded here and decoded by the caller. Bytes
    // already in memory are used all the same.
    template <class T>
    void fetchDecoded(const std::string& url, std::function<T(const foundation::Bytes&)> decode,
                      std::function<void(const Result&, T)> completion);
    // Memory, then disk; null when neither has it.
    std::shared_ptr<const foundation::Bytes> cached(std::string_view url) { return cached(url, true); }
    // The fingerprint (fingerprintOf) of the bytes held for `url`, counted as a use of them,
    // when this process has read or stored them; nullopt otherwise (also when not held). What
    // was made of bytes with this fingerprint is what a fetch would make now, without
    // reading the file again.
    std::optional<std::size_t> heldFingerprint(std::string_view url);
    // A fingerprint of encoded bytes: equal bytes give equal ones, changed bytes almost
    // never do.
    static std::size_t fingerprintOf(std::string_view bytes);

    // What the image files on disk take (the access record not counted).
    std::uint64_t diskSize() const;
    std::uint64_t diskLimit() const { return state_->diskLimit; }
    std::size_t memorySize() const;
    void clearMemory();
    void clearDisk();

    const std::filesystem::path& folder() const { return state_->folder; }
    std::filesystem::path fileFor(std::string_view url) const;

    struct DiskEntry {
        std::uint64_t size = 0;
        double lastUse = 0;                      // wall time
        std::optional<std::size_t> fingerprint;  // of the bytes, once read or stored
        std::list<std::string>::iterator position;
    };

    struct State {
        std::filesystem::path folder;
        std::size_t memoryLimit = 0;
        std::size_t memoryBytes = 0;
        // Most recently used first.
        std::list<std::pair<std::string, std::shared_ptr<const foundation::Bytes>>> lru;
        std::unordered_map<std::string, decltype(lru)::iterator> index;
        struct Waiting {
            std::vector<Completion> completions;
            bool keepInMemory = false;  // any of them asked for the bytes to stay in memory
        };
        std::unordered_map<std::string, Waiting> waiting;

        // The disk cache by file name, read from the folder on first use.
        std::uint64_t diskLimit = 0;
        std::uint64_t diskBytes = 0;
        bool diskLoaded = false;
        bool accessDirty = false;
        std::list<std::string> diskOrder;  // most recently used first
        std::unordered_map<std::string, DiskEntry> disk;

        std::shared_ptr<const foundation::Bytes> fromMemory(const std::string& url);
        void remember(const std::string& url, std::shared_ptr<const foundation::Bytes> bytes);
        void finish(const std::string& url, const Result& result);

        void loadDisk();
        void touchDisk(const std::string& name, std::uint64_t size,
                       std::optional<std::size_t> fingerprint = std::nullopt);
        void forgetDisk(const std::string& name);
        void store(const std::string& name, const std::shared_ptr<const foundation::Bytes>& bytes);
        // Removes the least recently used files until the rest fit under the limit.
        void evictDisk();
        void saveAccess();
    };

  private:
    std::shared_ptr<const foundation::Bytes> cached(std::string_view url, bool keepInMemory);
    void fetch(const std::string& url, Completion completion, bool keepInMemory);

    std::shared_ptr<State> state_;
    std::unique_ptr<HttpClient> client_;
};

template <class T>
void ImageCache::fetchDecoded(const std::string& url, std::function<T(const foundation::Bytes&)> decode,
                              std::function<void(const Result&, T)> completion) {
    // The completion moves to the main loop with the job's answer, so whatever it holds
    // (a screen, a view) is released there and never on a worker.
    fetch(
        url,
        [decode = std::move(decode), completion = std::move(completion)](const Result& result) mutable {
            if (!result.bytes || result.bytes->empty() || !decode) {
                foundation::dispatchAsyncMain([result, completion = std::move(completion)] {
                    if (completion) completion(result, T{});
                });
                return;
            }
            foundation::dispatchAsyncGlobal(
                [result, decode = std::move(decode), completion = std::move(completion)]() mutable {
                    T value = decode(*result.bytes);
                    foundation::dispatchAsyncMain(
                        [result, value = std::move(value), completion = std::move(completion)]() mutable {
                            if (completion) completion(result, std::move(value));
                        });
                });
        },
        false);
}

}  // namespace net
