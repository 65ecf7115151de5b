/*
 * Draws one grid cell by hand from the values that bind and the state setters store. Binding takes
 * the type and running time at once, and the thumbnail either at once or later through a request
 * the cell keeps. Each change asks for a redraw, and drawRect then paints in layers: thumbnail,
 * video band, and last the veil or the tick. The fonts, colours and icons come from one Look that
 * the cells share.
 */
#include "sharing/CTAssetsViewCell.h"

#include "foundation/Bundle.h"
#include "foundation/Calendar.h"
#include "sharing/CTAssetsViewController.h"
#include "sharing/NSDate+TimeInterval.h"
#include "ui/GraphicsContext.h"
#include "ui/TextLayout.h"

namespace {

constexpr double kSide = CTAssetsViewController::kItemSide;
constexpr double kTitleMargin = 2;

std::string assetsLocalized(std::string_view key) { return foundation::Bundle::localizedString(key); }

// The date as the medium date and short time styles write it, "Today" or "Yesterday" in
// place of a date that close.
std::string relativeDateText(foundation::Date date) {
    const foundation::Date now = foundation::Calendar::now();
    // Days are compared as formatted text, not as elapsed time: at 00:10, a photo taken at 23:50
    // is already "Yesterday" though only 20 minutes old.
    const std::string day = foundation::Calendar::format(date, "yyyy-MM-dd");
    const std::string time = foundation::Calendar::format(date, "HH:mm");
    if (day == foundation::Calendar::format(now, "yyyy-MM-dd")) return assetsLocalized("Today") + ", " + time;
    const foundation::Date yesterday{now.secondsSince1970 - 86400};
    if (day == foundation::Calendar::format(yesterday, "yyyy-MM-dd")) return assetsLocalized("Yesterday") + ", " + time;
    return foundation::Calendar::format(date, "MMM d, yyyy") + ", " + time;
}

}  // namespace

const CTAssetsViewCell::Look& CTAssetsViewCell::initialize() {
    // The values fill Look's fields by position, so both must keep the same order; two images or
    // two colours swapped would still compile.
    static const Look look{
        ui::Font::systemFont(12),
        20,
        ui::Image::named("CTAssetsPickerVideo"),
        ui::Color::white(),
        ui::Image::named("icon_photo_checked"),
        ui::Image::named("icon_photo_uncheck"),
        ui::Color::clear(),
        ui::Color::white().withAlpha(0.9),
    };
    return look;
}

CTAssetsViewCell::CTAssetsViewCell() = default;

void CTAssetsViewCell::setUp() {
    ui::CollectionViewCell::setUp();
    setOpaque(true);
}

void CTAssetsViewCell::setDisabled(bool disabled) {
    disabled_ = disabled;
    setNeedsDisplay();
}

void CTAssetsViewCell::bind(const std::shared_ptr<services::Asset>& asset) {
    asset_ = asset;
    // A thumbnail still to be made is made off the main loop and shown when it comes; the
    // request of the asset the cell showed before goes with it.
    thumbnailRequest_.reset();
    image_ = asset ? asset->readyThumbnail() : ui::Image();
    if (asset && image_.isNull()) {
        // Held weakly, so a pending thumbnail does not keep a discarded cell alive.
        std::weak_ptr<CTAssetsViewCell> weak = std::static_pointer_cast<CTAssetsViewCell>(shared_from_this());
        thumbnailRequest_ = asset->requestThumbnail([weak, asset](const ui::Image& thumbnail) {
            auto self = weak.lock();
            // The cell may have been bound to another asset meanwhile; a late thumbnail must not
            // replace that one's picture.
            if (!self || self->asset_ != asset) return;
            self->thumbnailRequest_.reset();
            self->image_ = thumbnail;
            self->setNeedsDisplay();
        });
    }
    type_ = asset ? asset->type() : services::AssetType::Unknown;
    title_ =
        asset && type_ == services::AssetType::Video ? timeDescriptionOfTimeInterval(asset->duration()) : std::string();
    setNeedsDisplay();
}

void CTAssetsViewCell::setSelected(bool selected) {
    ui::CollectionViewCell::setSelected(selected);
    setNeedsDisplay();
}

void CTAssetsViewCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    (void)rect;
    const Look& look = initialize();
    const ui::Rect cell{0, 0, kSide, kSide};
    image_.drawInRect(cell);

    if (type_ == services::AssetType::Video) {
        // The band covers y 58 to 78. Its black deepens from clear to 0.8 at three quarters of the
        // way, y = 73, which keeps the white text readable on a bright picture.
        const double bandTop = kSide - look.titleHeight;
        const ui::Gradient gradient{{ui::Color::black().withAlpha(0), ui::Color::black().withAlpha(0.8)}, {0.0, 0.75}};
        ctx.saveGState();
        ctx.clipToRect(cell);
        ctx.drawLinearGradient(gradient, {0, bandTop}, {0, kSide}, ui::GradientDrawing::DrawsBeforeStartLocation);
        ctx.restoreGState();

        ui::TextStyle style;
        style.font = look.titleFont;
        style.alignment = ui::TextAlignment::Right;
        style.lineBreakMode = ui::LineBreakMode::TruncateTail;
        style.numberOfLines = 1;
        // Centres the text by its point size: 58 + (20 - 12) / 2 puts its top at 62.
        const double textTop = bandTop + (look.titleHeight - look.titleFont.pointSize()) / 2;
        ctx.drawText(title_, ui::Rect{0, textTop, kSide - kTitleMargin, look.titleHeight}, style, look.titleColor);

        if (!look.videoIcon.isNull()) {
            const ui::Size icon = look.videoIcon.size();
            look.videoIcon.drawInRect(
                {kTitleMargin, bandTop + (look.titleHeight - icon.height) / 2, icon.width, icon.height});
        }
    }

    const ui::Image& tick = isSelected() ? look.checkedIcon : look.uncheckedIcon;
    // Returning here keeps both the tick and the ring off a veiled cell, even one that is
    // selected.
    if (disabled_) {
        ctx.setFillColor(look.disabledColor);
        ctx.fillRect(cell);
        return;
    }
    if (isSelected()) {
        ctx.setFillColor(look.selectedColor);
        ctx.fillRect(cell);
    }
    if (!tick.isNull()) {
        const ui::Size size = tick.size();
        tick.drawInRect({kSide - size.width, 0, size.width, size.height});
    }
}

std::string CTAssetsViewCell::accessibilityLabel() const {
    if (!asset_) return {};
    std::string label = assetsLocalized(type_ == services::AssetType::Video ? "Video" : "Photo");
    const ui::Size stored = asset_->defaultRepresentation().dimensions();
    // A square picture counts as portrait.
    const bool portrait = stored.width <= stored.height;
    label += ", " + assetsLocalized(portrait ? "Portrait" : "Landscape");
    label += ", " + relativeDateText(asset_->date());
    return label;
}
