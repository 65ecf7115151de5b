#include "net/ImageCache.h"

#include <system_error>

#include "foundation/AppHome.h"
#include "foundation/Crypto.h"
#include "foundation/RunLoop.h"
#include "net/HttpClient.h"

namespace net {

ImageCache& ImageCache::shared() {
    foundation::RunLoop::main();  // made first, so it is destroyed after the cache
    static std::unique_ptr<ImageCache> instance;
    static const bool registered = [] {
        foundation::registerTestReset([] { instance.reset(); });
        return true;
    }();
    (void)registered;
    if (!instance) instance = std::make_unique<ImageCache>(foundation::AppHome::caches() / "ImageCache");
    return *instance;
}

ImageCache::ImageCache(std::filesystem::path folder, std::size_t memoryLimitBytes)
    : state_(std::make_shared<State>()), client_(std::make_unique<HttpClient>()) {
    state_->folder = std::move(folder);
    state_->memoryLimit = memoryLimitBytes;
}

// The client goes first: its transfers end without calling back.
ImageCache::~ImageCache() { client_.reset(); }

std::filesystem::path ImageCache::fileFor(std::string_view url) const {
    return state_->folder / foundation::md5Hex(url);
}

std::shared_ptr<const foundation::Bytes> ImageCache::State::fromMemory(const std::string& url) {
    auto it = index.find(url);
    if (it == index.end()) return nullptr;
    lru.splice(lru.begin(), lru, it->second);
    return it->second->second;
}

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
    auto node = waiting.extract(url);
    if (node.empty()) return;
    for (auto& completion : node.mapped()) {
        if (completion) completion(result);
    }
}

std::shared_ptr<const foundation::Bytes> ImageCache::cached(std::string_view url) {
    std::string key(url);
    if (auto bytes = state_->fromMemory(key)) return bytes;
    auto file = foundation::readFile(fileFor(url));
    if (!file || file->empty()) return nullptr;
    auto bytes = std::make_shared<const foundation::Bytes>(file->begin(), file->end());
    state_->remember(key, bytes);
    return bytes;
}

void ImageCache::fetch(const std::string& url, Completion completion) {
    if (auto bytes = cached(url)) {
        if (completion) completion(Result{bytes, std::nullopt});
        return;
    }
    auto [it, first] = state_->waiting.try_emplace(url);
    it->second.push_back(std::move(completion));
    if (!first) return;

    std::weak_ptr<State> weak = state_;
    std::filesystem::path file = fileFor(url);
    HttpRequest request;
    request.url = url;
    request.parseJson = false;
    HttpCallbacks callbacks;
    callbacks.success = [weak, url, file](const HttpResponse& response) {
        auto state = weak.lock();
        if (!state) return;
        auto bytes = std::make_shared<const foundation::Bytes>(response.body);
        if (!bytes->empty()) {
            state->remember(url, bytes);
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            foundation::writeFileAtomically(
                file, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        }
        state->finish(url, Result{bytes, std::nullopt});
    };
    callbacks.failure = [weak, url](const foundation::Error& error) {
        if (auto state = weak.lock()) state->finish(url, Result{nullptr, error});
    };
    client_->send(std::move(request), std::move(callbacks));
}

std::uint64_t ImageCache::diskSize() const {
    std::uint64_t total = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(state_->folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            auto size = it->file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

std::size_t ImageCache::memorySize() const { return state_->memoryBytes; }

void ImageCache::clearMemory() {
    state_->lru.clear();
    state_->index.clear();
    state_->memoryBytes = 0;
}

void ImageCache::clearDisk() {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(state_->folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code removeError;
        std::filesystem::remove_all(it->path(), removeError);
    }
}

}  // namespace net
