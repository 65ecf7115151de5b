#pragma once
// Downloaded image bytes by URL: a bounded memory cache (least recently used goes first)
// over a disk cache of one file per URL, named by the MD5 of the URL. Decoding belongs to
// the UI layer.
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
#include "foundation/Value.h"

namespace net {

class HttpClient;

class ImageCache {
  public:
    static constexpr std::size_t kDefaultMemoryLimit = 16u << 20;

    struct Result {
        // Null on failure. An empty reply gives empty bytes, which are not cached.
        std::shared_ptr<const foundation::Bytes> bytes;
        std::optional<foundation::Error> error;
    };
    using Completion = std::function<void(const Result&)>;

    // Library/Caches/ImageCache of the app home as it is at first use.
    static ImageCache& shared();

    explicit ImageCache(std::filesystem::path folder, std::size_t memoryLimitBytes = kDefaultMemoryLimit);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // From memory or disk the completion runs before fetch() returns; from the network it
    // runs on the main loop when the transfer ends.
    void fetch(const std::string& url, Completion completion);
    // Memory, then disk; null when neither has it.
    std::shared_ptr<const foundation::Bytes> cached(std::string_view url);

    std::uint64_t diskSize() const;
    std::size_t memorySize() const;
    void clearMemory();
    void clearDisk();

    const std::filesystem::path& folder() const { return state_->folder; }
    std::filesystem::path fileFor(std::string_view url) const;

    struct State {
        std::filesystem::path folder;
        std::size_t memoryLimit = 0;
        std::size_t memoryBytes = 0;
        // Most recently used first.
        std::list<std::pair<std::string, std::shared_ptr<const foundation::Bytes>>> lru;
        std::unordered_map<std::string, decltype(lru)::iterator> index;
        std::unordered_map<std::string, std::vector<Completion>> waiting;

        std::shared_ptr<const foundation::Bytes> fromMemory(const std::string& url);
        void remember(const std::string& url, std::shared_ptr<const foundation::Bytes> bytes);
        void finish(const std::string& url, const Result& result);
    };

  private:
    std::shared_ptr<State> state_;
    std::unique_ptr<HttpClient> client_;
};

}  // namespace net
