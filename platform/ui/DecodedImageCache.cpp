/*
 * Keeps pictures in a list ordered by use, with a map from URL to list node for lookup. The list,
 * the map and the byte total describe the same set and change together under one mutex. A hit in
 * find() moves its picture to the front; insert() and keepAtMost() drop pictures from the back.
 */
#include "ui/DecodedImageCache.h"

#include <cairo.h>

#include "foundation/RunLoop.h"
#include "ui/internal/ImagePaint.h"

namespace ui {

DecodedImageCache& DecodedImageCache::shared() {
    static DecodedImageCache cache;
    static std::once_flag registered;
    // Registered once, on first use, so that a test reset also empties this cache.
    std::call_once(registered, [] { foundation::registerTestReset([] { cache.clear(); }); });
    return cache;
}

DecodedImageCache::DecodedImageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}

std::size_t DecodedImageCache::costOf(const Image& image) {
    cairo_surface_t* surface = image.surface();
    if (!surface) return 0;
    // The stride is used rather than the width, so padding at the end of rows is counted.
    return static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(surface));
}

namespace {

bool isWhole(Size size) { return size.width <= 0 && size.height <= 0; }

}  // namespace

Image DecodedImageCache::find(const std::string& url, std::size_t fingerprint, Size drawn, long long maxPixels) {
    std::lock_guard lock(mutex_);
    auto it = index_.find(url);
    if (it == index_.end() || it->second->fingerprint != fingerprint) return {};
    const Size madeFor = it->second->madeFor;
    // A picture made for 100 x 100 serves 80 x 80, but not 120 x 80 or a request for the whole
    // picture.
    if (!isWhole(madeFor) && (isWhole(drawn) || drawn.width > madeFor.width || drawn.height > madeFor.height))
        return {};
    const Image& image = it->second->image;
    if (maxPixels > 0 && static_cast<long long>(image.pixelWidth()) * image.pixelHeight() > maxPixels) return {};
    // Splicing moves the node without copying it, so the iterator in index_ stays valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->image;
}

void DecodedImageCache::insert(const std::string& url, std::size_t fingerprint, const Image& image, Size madeFor) {
    if (!image) return;
    const std::size_t cost = costOf(image);
    std::lock_guard lock(mutex_);
    // The old picture goes even if the new one turns out too large to keep.
    if (auto it = index_.find(url); it != index_.end()) removeLocked(it->second);
    if (cost > budget_) return;
    order_.push_front({url, fingerprint, image, cost, madeFor});
    index_[url] = order_.begin();
    bytes_ += cost;
    // The scaled copies and drawings kept beside pictures count too (they have a smaller
    // budget of their own, and go with their pictures).
    const std::size_t copies = this == &shared() ? internal::keptCopiesBytes() : 0;
    while (bytes_ + copies > budget_ && !order_.empty()) removeLocked(std::prev(order_.end()));
}

void DecodedImageCache::keepAtMost(std::string_view prefix, std::size_t count) {
    std::lock_guard lock(mutex_);
    std::size_t seen = 0;
    for (auto it = order_.begin(); it != order_.end();) {
        if (!std::string_view(it->url).starts_with(prefix)) {
            ++it;
            continue;
        }
        if (++seen <= count) {
            ++it;
            continue;
        }
        // The iterator steps on before its node is erased.
        removeLocked(it++);
    }
}

// The caller holds mutex_. The map entry goes first, because its key is read from the node.
void DecodedImageCache::removeLocked(std::list<Entry>::iterator it) {
    bytes_ -= it->cost;
    index_.erase(it->url);
    order_.erase(it);
}

std::size_t DecodedImageCache::bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t DecodedImageCache::count() const {
    std::lock_guard lock(mutex_);
    return order_.size();
}

void DecodedImageCache::clear() {
    std::lock_guard lock(mutex_);
    order_.clear();
    index_.clear();
    bytes_ = 0;
}

}  // namespace ui
