/*
 * Shows one photo album as a table row. bind takes the album, fills in the texts and either shows
 * a ready thumbnail or asks for one, whose later answer goes through showPoster as well. Both
 * paths end in a layout request, and layoutSubviews then places the poster, name and count.
 */
#include "sharing/CTAssetsGroupViewCell.h"

#include <fmt/format.h>

#include "sharing/CTAssetsLocalizedFormat.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

namespace {
constexpr double kPosterHeight = 78;
constexpr double kAssetsGroupTextLeft = 82;
constexpr double kDetailGap = 4;
}  // namespace

CTAssetsGroupViewCell::CTAssetsGroupViewCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {}

// The base layout runs first because this code keeps the sizes it gives and moves the origins. The
// count follows the name's right edge: a name 100 points wide puts it at 82 + 100 + 4 = 186.
void CTAssetsGroupViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    auto image = imageView();
    ui::Rect imageFrame = image->frame();
    imageFrame.origin = {0, 0};
    image->setFrame(imageFrame);

    auto text = textLabel();
    ui::Rect textFrame = text->frame();
    textFrame.origin.x = kAssetsGroupTextLeft;
    text->setFrame(textFrame);

    if (auto detail = detailTextLabel()) {
        ui::Rect detailFrame = detail->frame();
        detailFrame.origin.x = textFrame.maxX() + kDetailGap;
        detail->setFrame(detailFrame);
    }
}

void CTAssetsGroupViewCell::bind(const std::shared_ptr<services::AssetsGroup>& assetsGroup) {
    assetsGroup_ = assetsGroup;
    // The poster asked for the album the cell showed before goes with it.
    posterRequest_.reset();
    if (!assetsGroup_) return;
    const std::shared_ptr<services::Asset> newest = assetsGroup_->posterAsset();
    const ui::Image poster = newest ? newest->readyThumbnail() : ui::Image();
    if (newest && poster.isNull()) {
        std::weak_ptr<CTAssetsGroupViewCell> weak = std::static_pointer_cast<CTAssetsGroupViewCell>(shared_from_this());
        posterRequest_ = newest->requestThumbnail([weak, assetsGroup](const ui::Image& thumbnail) {
            auto self = weak.lock();
            // The row may have been bound to another album while the thumbnail was being made;
            // without this check the late answer would put the wrong poster on it.
            if (!self || self->assetsGroup_ != assetsGroup) return;
            self->posterRequest_.reset();
            self->showPoster(thumbnail);
        });
    }
    showPoster(poster);
    textLabel()->setText(assetsGroup_->name());
    if (auto detail = detailTextLabel()) detail->setText(fmt::format("（{}）", assetsGroup_->numberOfAssets()));
    setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    setNeedsLayout();
}

// A poster 156 pixels high gets scale 2 and so shows 78 points high. A null image passes through
// unscaled and clears the picture left by the row's previous album.
void CTAssetsGroupViewCell::showPoster(ui::Image poster) {
    // The poster shows 78 points high: its scale is its pixel height over 78, so the
    // picture keeps its pixels.
    if (!poster.isNull() && poster.pixelHeight() > 0)
        poster = poster.withScaleAndOrientation(poster.pixelHeight() / kPosterHeight, poster.orientation());
    imageView()->setImage(poster);
    setNeedsLayout();
}

std::string CTAssetsGroupViewCell::accessibilityLabel() const {
    if (!assetsGroup_) return {};
    return assetsGroup_->name() + CTAssetsLocalizedFormat("%ld Photos", {assetsGroup_->numberOfAssets()});
}
