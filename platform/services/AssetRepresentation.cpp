#include "services/AssetRepresentation.h"

#include <algorithm>
#include <cmath>

#include "ui/Device.h"

namespace services {

AssetRepresentation::AssetRepresentation(std::shared_ptr<const PhotoLibrary::AssetRecord> record)
    : record_(std::move(record)) {}

std::string AssetRepresentation::url() const { return record_->url(); }

std::string AssetRepresentation::filename() const {
    if (!record_->file.empty()) return record_->file.filename().string();
    return record_->type == AssetType::Video ? "asset.MOV" : "asset.JPG";
}

ui::ImageOrientation AssetRepresentation::orientation() const { return record_->orientation; }

ui::Image AssetRepresentation::fullResolutionImage() const {
    const ui::Image image = record_->loadImage();
    if (image.isNull()) return image;
    return image.withScaleAndOrientation(1.0, ui::ImageOrientation::Up);
}

ui::Image AssetRepresentation::fullScreenImage() const {
    const ui::Image stored = record_->loadImage();
    if (stored.isNull()) return stored;
    const ui::Image upright = stored.withScaleAndOrientation(1.0, record_->orientation).upright();
    const auto& device = ui::Device::current();
    const double maxW = device.screenSize().width * device.screenScale();
    const double maxH = device.screenSize().height * device.screenScale();
    const double w = upright.pixelWidth();
    const double h = upright.pixelHeight();
    if (w <= 0 || h <= 0) return upright;
    // Fit within the screen whichever way the picture is turned.
    const double longSide = std::max(maxW, maxH);
    const double shortSide = std::min(maxW, maxH);
    const double boxW = w >= h ? longSide : shortSide;
    const double boxH = w >= h ? shortSide : longSide;
    const double factor = std::min({1.0, boxW / w, boxH / h});
    if (factor >= 1.0) return upright;
    return upright.resized({std::max(1.0, std::round(w * factor)), std::max(1.0, std::round(h * factor))}, 1.0);
}

}  // namespace services
