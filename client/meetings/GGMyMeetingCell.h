#pragma once
// One meeting of a person's meeting list: its title, how long ago it was published and a
// mark when it has pictures. Made from the interface "GGMyMeetingCell".

#include <memory>

#include "core/GGTopicItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMyMeetingCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMyMeetingCell";
    static constexpr const char* kReuseIdentifier = "GGMyMeetingCell";
    static constexpr double kRowHeight = 60;

    using ui::TableViewCell::TableViewCell;
    ~GGMyMeetingCell() override;

    static std::shared_ptr<GGMyMeetingCell> cellFromNib();

    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutCellSubviews();

    const std::shared_ptr<GGTopicItem>& meeting() const { return meeting_; }
    void setMeeting(std::shared_ptr<GGTopicItem> meeting) { meeting_ = std::move(meeting); }

    std::shared_ptr<ui::Label> myMeetingTitleLabel() const { return titleLabel_; }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_; }
    std::shared_ptr<ui::ImageView> iconImageView() const { return iconImageView_; }
    void connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Label> time,
                 std::shared_ptr<ui::ImageView> icon);

  private:
    std::shared_ptr<GGTopicItem> meeting_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Label> timeLabel_;
    std::shared_ptr<ui::ImageView> iconImageView_;
};
