#include "services/Asset.h"

#include <algorithm>

namespace services {

Asset::Asset(std::shared_ptr<const PhotoLibrary::AssetRecord> record) : record_(std::move(record)) {}

ui::Image Asset::thumbnail() const {
    if (!record_->thumbnail.isNull()) return record_->thumbnail;
    const ui::Image stored = record_->loadImage();
    if (stored.isNull()) return stored;
    const ui::Image upright = stored.withScaleAndOrientation(1.0, record_->orientation).upright();
    const int w = upright.pixelWidth();
    const int h = upright.pixelHeight();
    const int side = std::min(w, h);
    if (side <= 0) return {};
    const ui::Image square = upright.cropped({static_cast<double>((w - side) / 2), static_cast<double>((h - side) / 2),
                                              static_cast<double>(side), static_cast<double>(side)});
    record_->thumbnail = square.resized({kThumbnailPixels, kThumbnailPixels}, 1.0);
    return record_->thumbnail;
}

std::string Asset::description() const { return record_->url(); }

}  // namespace services
