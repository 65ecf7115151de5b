#pragma once
// One owner's page of a circle's intro panel: a round picture, the name and the owner's
// introduction in the circle. Built from the interface "ZJCircleIntroCell".

#include <memory>
#include <optional>
#include <string>

#include "circles/CircleOwnerPage.h"

class ZJCircleIntroCell : public CircleOwnerPage {
  public:
    static constexpr const char* kNibName = "ZJCircleIntroCell";
    static constexpr const char* kIdentifier = "ZJCIRCLEINTROCELLIDENTIFIER";

    // From the interface, prepared.
    static std::shared_ptr<ZJCircleIntroCell> cell();
    static void registerNib();

    ~ZJCircleIntroCell() override;

    std::string cellIdentifier() const override { return kIdentifier; }
    void initParams() override;
    void prepared() override;
    void setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                           const std::string& authorDesc, ImageLoaded completeBlock);
    void setAuthorImage(const ui::Image& image, const std::string& authorName, const std::string& authorDesc);
    // The text takes the height it needs, at most 60.
    void setDesc(const std::string& text);

    std::shared_ptr<ui::Label> authorTipsLabel() const { return ownerNameLabel(); }
    const std::shared_ptr<ui::Label>& authorDescLabel() const { return authorDescLabel_; }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> tips,
                    std::shared_ptr<ui::Label> desc) {
        setPageOutlets(std::move(image), std::move(tips));
        authorDescLabel_ = std::move(desc);
    }

  private:
    static void buildFromNib(ui::NibContext& nib);
    std::shared_ptr<ui::Label> authorDescLabel_;
};
