#pragma once
// One owner's page of a circle's intro panel: a round picture, the name and the owner's
// introduction in the circle. Built from the interface "ZJCircleIntroCell".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/QVSwipeCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

class ZJCircleIntroCell : public QVSwipeCell {
  public:
    static constexpr const char* kNibName = "ZJCircleIntroCell";
    static constexpr const char* kIdentifier = "ZJCIRCLEINTROCELLIDENTIFIER";
    static constexpr const char* kPlaceholder = "icon_new_user";
    using ImageLoaded = std::function<void(const ui::Image&)>;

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

    std::shared_ptr<ui::ImageView> authorImageView() const { return authorImageView_.lock(); }
    std::shared_ptr<ui::Label> authorTipsLabel() const { return authorTipsLabel_.lock(); }
    const std::shared_ptr<ui::Label>& authorDescLabel() const { return authorDescLabel_; }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> tips,
                    std::shared_ptr<ui::Label> desc) {
        authorImageView_ = std::move(image);
        authorTipsLabel_ = std::move(tips);
        authorDescLabel_ = std::move(desc);
    }

  private:
    std::weak_ptr<ui::ImageView> authorImageView_;
    std::weak_ptr<ui::Label> authorTipsLabel_;
    std::shared_ptr<ui::Label> authorDescLabel_;
    unsigned long long generation_ = 0;
};
