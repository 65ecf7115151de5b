#pragma once
// One theme of a meeting with several themes: title, text, the first thumbnail and the
// count of new replies. Made from the interface "GGMeetingTopicListCell".

#include <memory>

#include "core/GGThemesItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingTopicListCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingTopicListCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingTopicListCell";
    static constexpr const char* kPhotoPlaceholder = "placeholder_topic_photo";
    static constexpr double kRowHeight = 110;
    static constexpr double kNarrowWidth = 208;
    static constexpr double kWideWidth = 292;

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingTopicListCell() override;

    static std::shared_ptr<GGMeetingTopicListCell> cellFromNib();

    // The badge ignores touches; its title shrinks to fit.
    void awakeFromNib();
    // Text, badge and thumbnail from the theme (the screen sets the title itself).
    void layoutCellSubviews();

    const std::shared_ptr<GGThemesItem>& theme() const { return theme_; }
    void setTheme(std::shared_ptr<GGThemesItem> theme) { theme_ = std::move(theme); }

    std::shared_ptr<ui::Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::ImageView> photoImageView() const { return photoImageView_; }
    std::shared_ptr<ui::Label> contentLabel() const { return contentLabel_; }
    std::shared_ptr<ui::Button> bageButton() const { return bageButton_; }

    void connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::ImageView> photo,
                 std::shared_ptr<ui::Label> content, std::shared_ptr<ui::Button> badge);

  private:
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::ImageView> photoImageView_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::Button> bageButton_;
    std::shared_ptr<GGThemesItem> theme_;
};
