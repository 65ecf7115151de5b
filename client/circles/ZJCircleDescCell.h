#pragma once
// One owner's page of a circle's description panel: a round picture, the name and the
// owner's introduction. Built from the interface "ZJCircleDescCell".

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/QVSwipeCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "widgets/LinkLabel.h"

class ZJCircleDescCell : public QVSwipeCell {
  public:
    static constexpr const char* kNibName = "ZJCircleDescCell";
    static constexpr const char* kIdentifier = "ZJCIRCLEDESCCELLIDENTIFIER";
    static constexpr const char* kPlaceholder = "icon_new_user";
    using ImageLoaded = std::function<void(const ui::Image&)>;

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

    std::shared_ptr<ui::ImageView> authorImageView() const { return authorImageView_.lock(); }
    std::shared_ptr<ui::Label> authorNameLabel() const { return authorNameLabel_.lock(); }
    std::shared_ptr<widgets::LinkLabel> authorDescLabel() const { return authorDescLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::ImageView> image, std::weak_ptr<ui::Label> name,
                    std::weak_ptr<widgets::LinkLabel> desc) {
        authorImageView_ = std::move(image);
        authorNameLabel_ = std::move(name);
        authorDescLabel_ = std::move(desc);
    }

  private:
    std::weak_ptr<ui::ImageView> authorImageView_;
    std::weak_ptr<ui::Label> authorNameLabel_;
    std::weak_ptr<widgets::LinkLabel> authorDescLabel_;
    unsigned long long generation_ = 0;
};
