#pragma once
// One row of the campus feed: the author's avatar, name, role mark and description, a
// one-line summary by where the entry comes from and what it is, the relative time, a
// marker for pictures and the count of new replies. A tap on the avatar goes to the
// delegate; a tap on the rest of the row is the list's. Made from the interface
// "GGTopicTableViewCell"; every row is 110 points high.

#include <memory>
#include <string>

#include "campus/GGTopicTableViewCellDelegate.h"
#include "core/GGTopicItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGTopicTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGTopicTableViewCell";
    static constexpr const char* kReuseIdentifier = "GGTopicTableViewCell";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_teacher";
    static constexpr const char* kPhotoMarkerImage = "icon_topic_photo";
    static constexpr double kRowHeight = 110;

    using ui::TableViewCell::TableViewCell;
    ~GGTopicTableViewCell() override;

    // The interface's first top-level object, awakened.
    static std::shared_ptr<GGTopicTableViewCell> cellFromNib();
    static double cellHeightWith(const std::shared_ptr<GGTopicItem>& topic);

    void awakeFromNib();
    void setHighlighted(bool highlighted, bool animated = false) override;

    // Fills the row from `topic`; nothing without one.
    void layoutCellSubviews();
    void tapAvatarImageView();

    // The summary line for a source and topic type; nullopt where the combination sets
    // none (the line is then left empty).
    static std::optional<std::string> summaryText(const GGTopicItem& topic);

    const std::shared_ptr<GGTopicItem>& topic() const { return topic_; }
    void setTopic(std::shared_ptr<GGTopicItem> topic) { topic_ = std::move(topic); }
    std::shared_ptr<GGTopicTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGTopicTableViewCellDelegate> delegate) { delegate_ = std::move(delegate); }

    std::shared_ptr<ui::ImageView> avatarImageView() const { return avatarImageView_.lock(); }
    std::shared_ptr<ui::Label> nameLabel() const { return nameLabel_.lock(); }
    std::shared_ptr<ui::Label> dateLabel() const { return dateLabel_.lock(); }
    std::shared_ptr<ui::Label> discriptionLabel() const { return discriptionLabel_.lock(); }
    std::shared_ptr<ui::Label> contentLabel() const { return contentLabel_.lock(); }
    std::shared_ptr<ui::Label> markLabel() const { return markLabel_.lock(); }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_.lock(); }
    std::shared_ptr<ui::Button> bageButton() const { return bageButton_.lock(); }

    // Outlets, connected by the interface.
    void setAvatarImageView(std::weak_ptr<ui::ImageView> v) { avatarImageView_ = std::move(v); }
    void setNameLabel(std::weak_ptr<ui::Label> v) { nameLabel_ = std::move(v); }
    void setDateLabel(std::weak_ptr<ui::Label> v) { dateLabel_ = std::move(v); }
    void setDiscriptionLabel(std::weak_ptr<ui::Label> v) { discriptionLabel_ = std::move(v); }
    void setContentLabel(std::weak_ptr<ui::Label> v) { contentLabel_ = std::move(v); }
    void setMarkLabel(std::weak_ptr<ui::Label> v) { markLabel_ = std::move(v); }
    void setPhotoImageView(std::weak_ptr<ui::ImageView> v) { photoImageView_ = std::move(v); }
    void setBageButton(std::weak_ptr<ui::Button> v) { bageButton_ = std::move(v); }

  private:
    std::shared_ptr<GGTopicItem> topic_;
    std::weak_ptr<GGTopicTableViewCellDelegate> delegate_;
    std::weak_ptr<ui::ImageView> avatarImageView_;
    std::weak_ptr<ui::Label> nameLabel_;
    std::weak_ptr<ui::Label> dateLabel_;
    std::weak_ptr<ui::Label> discriptionLabel_;
    std::weak_ptr<ui::Label> contentLabel_;
    std::weak_ptr<ui::Label> markLabel_;
    std::weak_ptr<ui::ImageView> photoImageView_;
    std::weak_ptr<ui::Button> bageButton_;
    bool avatarTapInstalled_ = false;
};
