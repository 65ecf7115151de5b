#pragma once
// A grid cell of the photo picker: the asset's thumbnail filling 78 x 78 points, for a
// video a dark band at the bottom with the camera icon and the running time, and in the
// top-right corner the tick (ticked) or the empty ring (not ticked). An asset that cannot
// be ticked is veiled in white instead and shows no ring. The cell redraws whenever its
// ticked state changes.

#include <memory>
#include <string>

#include "services/Asset.h"
#include "ui/CollectionViewCell.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"

class CTAssetsViewCell : public ui::CollectionViewCell {
  public:
    // The drawing values shared by every cell, made on first use.
    struct Look {
        ui::Font titleFont;
        double titleHeight = 20;
        ui::Image videoIcon;
        ui::Color titleColor;
        ui::Image checkedIcon;
        ui::Image uncheckedIcon;
        ui::Color selectedColor;
        ui::Color disabledColor;
    };
    static const Look& initialize();

    CTAssetsViewCell();
    void setUp() override;

    // Takes the asset's type, for a video its running time, and its thumbnail: at once when
    // the library has it made, else when it has been made off the main loop (the cell shows
    // the grid's white meanwhile).
    void bind(const std::shared_ptr<services::Asset>& asset);
    void setSelected(bool selected) override;
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) override;
    // "Video" or "Photo", "Portrait" or "Landscape", and the asset's date, joined by ", ".
    std::string accessibilityLabel() const;

    // --- Accessors ---
    bool disabled() const { return disabled_; }
    void setDisabled(bool disabled);
    const std::shared_ptr<services::Asset>& asset() const { return asset_; }
    const ui::Image& image() const { return image_; }
    services::AssetType type() const { return type_; }
    const std::string& title() const { return title_; }
    const ui::Image& videoImage() const { return videoImage_; }
    void setVideoImage(ui::Image image) { videoImage_ = std::move(image); }

  private:
    bool disabled_ = false;
    std::shared_ptr<services::Asset> asset_;
    ui::Image image_;
    services::AssetType type_ = services::AssetType::Unknown;
    std::string title_;
    ui::Image videoImage_;
    services::Asset::ThumbnailRequest thumbnailRequest_;
};
