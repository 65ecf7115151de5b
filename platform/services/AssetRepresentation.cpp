/*
 * Reads one library record on demand and turns its stored picture into the two sizes callers ask
 * for. The record is the only state, so each image call loads the picture again. The
 * full-resolution path leaves the pixels unturned and the caller applies the orientation, while
 * the screen path works out a target size first, loads no more than that needs, and then turns and
 * scales the result.
 */
#include "services/AssetRepresentation.h"

#include <algorithm>
#include <cmath>

#include "ui/Device.h"

namespace services {

AssetRepresentation::AssetRepresentation(std::shared_ptr<const PhotoLibrary::AssetRecord> record)
    : record_(std::move(record)) {}

std::string AssetRepresentation::url() const { return record_->url(); }

std::string AssetRepresentation::filename() const {
    // Outside the folder the name comes from the type alone, so two such photos share one filename
    // and it cannot serve as a key.
    if (record_->folder) return record_->name;
    return record_->type == AssetType::Video ? "asset.MOV" : "asset.JPG";
}

ui::ImageOrientation AssetRepresentation::orientation() const { return record_->shownOrientation(); }

ui::Image AssetRepresentation::fullResolutionImage() const {
    const ui::Image image = record_->loadImage();
    if (image.isNull()) return image;
    // The Up tag replaces whatever orientation the loaded image carried, so a caller that applies
    // orientation() does not turn the picture twice.
    return image.withScaleAndOrientation(1.0, ui::ImageOrientation::Up);
}

ui::Size AssetRepresentation::dimensions() const { return record_->pixelSize(); }

ui::Image AssetRepresentation::fullScreenImage() const {
    const ui::Size stored = record_->pixelSize();
    const double w = stored.width;
    const double h = stored.height;
    if (w <= 0 || h <= 0) return {};
    const ui::ImageOrientation shown = record_->shownOrientation();
    // Quarter turns swap the sides, so the fit below has to be worked out on the swapped size.
    const bool turned = shown == ui::ImageOrientation::Left || shown == ui::ImageOrientation::Right ||
                        shown == ui::ImageOrientation::LeftMirrored || shown == ui::ImageOrientation::RightMirrored;
    const double uprightW = turned ? h : w;
    const double uprightH = turned ? w : h;
    const auto& device = ui::Device::current();
    const double maxW = device.screenSize().width * device.screenScale();
    const double maxH = device.screenSize().height * device.screenScale();
    // Fit within the screen whichever way the picture is turned.
    const double longSide = std::max(maxW, maxH);
    const double shortSide = std::min(maxW, maxH);
    const double boxW = uprightW >= uprightH ? longSide : shortSide;
    const double boxH = uprightW >= uprightH ? shortSide : longSide;
    // The 1.0 keeps a small picture from being enlarged. On a 640x960 screen an upright 4000x3000
    // picture gets the box 960x640, factor min(0.24, 0.2133), and comes out 853x640.
    const double factor = std::min({1.0, boxW / uprightW, boxH / uprightH});
    // A very thin picture could round to zero: 10000x4 at factor 0.096 gives a height of 0.384,
    // which is raised to 1.
    const double fitW = std::max(1.0, std::round(uprightW * factor));
    const double fitH = std::max(1.0, std::round(uprightH * factor));
    // Decoded no larger than the screen needs, in the stored picture's own axes.
    const int needW = static_cast<int>(turned ? fitH : fitW);
    const int needH = static_cast<int>(turned ? fitW : fitH);
    const ui::Image reduced = factor >= 1.0 ? record_->loadImage() : record_->loadReduced(needW, needH);
    if (reduced.isNull()) return reduced;
    const ui::Image upright = reduced.withScaleAndOrientation(1.0, shown).upright();
    // The reduced read need not match the asked size exactly, so only a picture that is off gets
    // the extra scaling.
    if (upright.pixelWidth() == static_cast<int>(fitW) && upright.pixelHeight() == static_cast<int>(fitH))
        return upright;
    return upright.resized({fitW, fitH}, 1.0);
}

}  // namespace services
