#pragma once
// A page of a circle's description pager: the owner's picture, name and tips, and a longer
// description. Built from the interface "GGDetailSwipeCell". The picture is fetched again
// only when its address changes, so a page swiped back keeps what it already shows.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/QVSwipeCell.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "widgets/LinkLabel.h"

class GGDetailSwipeCell : public QVSwipeCell {
  public:
    static constexpr const char* kNibName = "GGDetailSwipeCell";
    static constexpr const char* kIdentifier = "GGDETAILSWIPECELLIDENTIFIER";
    static constexpr const char* kPlaceholder = "placeholder_topic_photo";
    using ImageLoaded = std::function<void(const ui::Image&)>;

    // From the interface.
    static std::shared_ptr<GGDetailSwipeCell> cell();
    static void registerNib();

    ~GGDetailSwipeCell() override;

    std::string cellIdentifier() const override { return kIdentifier; }
    void initParams() override;
    void setImageWithUrlString(const std::string& url, const std::string& name, const std::string& tips,
                               const std::string& description, ImageLoaded success);

    const std::optional<std::string>& cacheImageUrl() const { return cacheImageUrl_; }
    void setCacheImageUrl(std::optional<std::string> url) { cacheImageUrl_ = std::move(url); }
    std::shared_ptr<ui::ImageView> headerImageView() const { return headerImageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> tipsLabel() const { return tipsLabel_.lock(); }
    std::shared_ptr<widgets::LinkLabel> descriptionLabel() const { return descriptionLabel_.lock(); }
    void setOutlets(std::weak_ptr<ui::ImageView> header, std::weak_ptr<ui::Label> name, std::weak_ptr<ui::Label> tips,
                    std::weak_ptr<widgets::LinkLabel> description) {
        headerImageView_ = std::move(header);
        nameLabel_ = std::move(name);
        tipsLabel_ = std::move(tips);
        descriptionLabel_ = std::move(description);
    }

  private:
    std::optional<std::string> cacheImageUrl_;
    std::weak_ptr<ui::ImageView> headerImageView_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> tipsLabel_;
    std::weak_ptr<widgets::LinkLabel> descriptionLabel_;
    // Tells a late picture of an earlier address from the current one.
    unsigned long long generation_ = 0;
};
