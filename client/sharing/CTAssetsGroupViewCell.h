#pragma once
// A row of the picker's album list: the album's poster 78 points high at the row's
// origin, its name, and its number of assets "（n）" just right of the name, with a
// disclosure indicator.

#include <memory>
#include <string>

#include "services/AssetsGroup.h"
#include "ui/TableViewCell.h"

class CTAssetsGroupViewCell : public ui::TableViewCell {
  public:
    // The value-1 style.
    explicit CTAssetsGroupViewCell(std::string reuseIdentifier = {});

    void layoutSubviews() override;
    // Takes the album's name and count, and its poster: at once when the library has its
    // thumbnail made, else when it has been made off the main loop (no poster meanwhile).
    void bind(const std::shared_ptr<services::AssetsGroup>& assetsGroup);
    // The album's name followed by "<n> Photos" (localised).
    std::string accessibilityLabel() const;

    const std::shared_ptr<services::AssetsGroup>& assetsGroup() const { return assetsGroup_; }
    void setAssetsGroup(std::shared_ptr<services::AssetsGroup> group) { assetsGroup_ = std::move(group); }

  private:
    void showPoster(ui::Image poster);

    std::shared_ptr<services::AssetsGroup> assetsGroup_;
    services::Asset::ThumbnailRequest posterRequest_;
};
