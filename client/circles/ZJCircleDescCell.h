/*
 * Declares the owner page that adds a link-aware introduction to the picture and name of its base.
 * Pages come from cell(), which builds them from the interface, and are then filled by one of the
 * two author setters.
 */
#pragma once
// One owner's page of a circle's description panel: a round picture, the name and the
// owner's introduction. Built from the interface "ZJCircleDescCell".

#include <memory>
#include <optional>
#include <string>

#include "circles/CircleOwnerPage.h"
#include "widgets/LinkLabel.h"

class ZJCircleDescCell : public CircleOwnerPage {
  public:
    // Registration and loading both look the interface up by this name, so they must keep sharing
    // it.
    static constexpr const char* kNibName = "ZJCircleDescCell";
    static constexpr const char* kIdentifier = "ZJCIRCLEDESCCELLIDENTIFIER";

    // From the interface, prepared.
    static std::shared_ptr<ZJCircleDescCell> cell();
    static void registerNib();

    ~ZJCircleDescCell() override;

    std::string cellIdentifier() const override { return kIdentifier; }
    void initParams() override;
    void prepared() override;
    void setAuthorImageUrl(const std::optional<std::string>& url, const std::string& authorName,
                           const std::string& authorDescription, ImageLoaded completeBlock);
    void setAuthorImage(const ui::Image& image, const std::string& authorName, const std::string& description);

    std::shared_ptr<ui::Label> authorNameLabel() const { return ownerNameLabel(); }
    // Null until setOutlets has run and again once the label is gone, so callers check it.
    std::shared_ptr<widgets::LinkLabel> authorDescLabel() const { return authorDescLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> name,
                    std::weak_ptr<widgets::LinkLabel> desc) {
        // Picture and name are stored by the base; only the introduction is kept here, which is
        // why authorNameLabel asks the base.
        setPageOutlets(std::move(image), std::move(name));
        authorDescLabel_ = std::move(desc);
    }

  private:
    static void buildFromNib(ui::NibContext& nib);
    // Weak, so the page's pointer does not prolong the label's life.
    std::weak_ptr<widgets::LinkLabel> authorDescLabel_;
};
