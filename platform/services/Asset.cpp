#include "services/Asset.h"

#include <algorithm>
#include <functional>
#include <string_view>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "ui/DecodedImageCache.h"

namespace services {

namespace {

// A thumbnail is kept under a name of its own beside the pictures from the network: the
// asset's id within the library's generation, and for a file, a fingerprint of its path and
// the time it was read with.
constexpr std::string_view kThumbnailKeys = "assets-library://thumbnail?";

std::string thumbnailKey(const PhotoLibrary::AssetRecord& record) {
    return std::string(kThumbnailKeys) + "generation=" + std::to_string(record.generation) +
           "&id=" + std::to_string(record.id);
}

std::size_t thumbnailFingerprint(const PhotoLibrary::AssetRecord& record) {
    if (!record.folder) return 0;
    std::size_t print = std::hash<std::string>{}(record.folder->native());
    for (const std::size_t part :
         {std::hash<std::string>{}(record.name), std::hash<double>{}(record.date.secondsSince1970)})
        print = print * 1000003u ^ part;
    return print;
}

ui::Image makeThumbnail(const PhotoLibrary::AssetRecord& record) {
    const int side = Asset::kThumbnailPixels;
    const ui::Image stored = record.loadReduced(side, side);
    if (stored.isNull()) return stored;
    // A file's reduced decode carries the orientation the file gives.
    const ui::Image upright =
        (record.folder ? stored : stored.withScaleAndOrientation(1.0, record.orientation)).upright();
    const int w = upright.pixelWidth();
    const int h = upright.pixelHeight();
    const int square = std::min(w, h);
    if (square <= 0) return {};
    const ui::Image middle =
        upright.cropped({static_cast<double>((w - square) / 2), static_cast<double>((h - square) / 2),
                         static_cast<double>(square), static_cast<double>(square)});
    return middle.resized({static_cast<double>(side), static_cast<double>(side)}, 1.0);
}

// The thumbnail made and kept (any thread).
ui::Image madeThumbnail(const PhotoLibrary::AssetRecord& record) {
    const ui::Image thumbnail = makeThumbnail(record);
    auto& kept = ui::DecodedImageCache::shared();
    kept.insert(thumbnailKey(record), thumbnailFingerprint(record), thumbnail);
    kept.keepAtMost(kThumbnailKeys, Asset::kKeptThumbnails);
    return thumbnail;
}

}  // namespace

Asset::Asset(std::shared_ptr<const PhotoLibrary::AssetRecord> record) : record_(std::move(record)) {}

ui::Image Asset::readyThumbnail() const {
    return ui::DecodedImageCache::shared().find(thumbnailKey(*record_), thumbnailFingerprint(*record_));
}

ui::Image Asset::thumbnail() const {
    if (ui::Image kept = readyThumbnail()) return kept;
    return madeThumbnail(*record_);
}

Asset::ThumbnailRequest Asset::requestThumbnail(std::function<void(const ui::Image& thumbnail)> done) const {
    auto request = std::make_shared<int>(0);
    std::weak_ptr<void> wanted = request;
    foundation::dispatchAsyncGlobal([record = record_, wanted, done = std::move(done)]() mutable {
        // A cell that scrolled away before its turn costs no decode.
        if (wanted.expired()) return;
        const Asset asset(record);
        const ui::Image thumbnail = asset.thumbnail();
        foundation::dispatchAsyncMain([wanted, thumbnail, done = std::move(done)] {
            if (!wanted.expired() && done) done(thumbnail);
        });
    });
    return request;
}

std::string Asset::description() const { return record_->url(); }

}  // namespace services
