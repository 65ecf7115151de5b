#pragma once
// One meeting of a class's meeting list: title, scope, publisher and state with its clock.
// Made from the interface "GGMeetingTableViewCell".

#include <memory>

#include "common/GGMeetingItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingTableViewCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingTableViewCell";
    static constexpr double kRowHeight = 65;

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingTableViewCell() override;

    static std::shared_ptr<GGMeetingTableViewCell> cellFromNib();

    void setHighlighted(bool highlighted, bool animated = false) override;
    // Every label is set (a scope or state the row does not know shows empty), so a reused
    // row keeps nothing of the meeting it showed before.
    void layoutCellSubviews();
    // "未开始", "进行中", "已结束" or "" for the meeting's state.
    static std::string stateText(const foundation::Value& curStatus);

    const std::shared_ptr<GGMeetingItem>& meeting() const { return meeting_; }
    void setMeeting(std::shared_ptr<GGMeetingItem> meeting) { meeting_ = std::move(meeting); }

    struct Outlets {
        std::shared_ptr<ui::Label> titleLabel;
        std::shared_ptr<ui::Label> typeLabel;
        std::shared_ptr<ui::Label> nameLabel;
        std::shared_ptr<ui::Label> dateLabel;
        std::shared_ptr<ui::ImageView> clockImageView;
    };
    const Outlets& outlets() const { return outlets_; }
    void connect(Outlets outlets) { outlets_ = std::move(outlets); }

  private:
    std::shared_ptr<GGMeetingItem> meeting_;
    Outlets outlets_;
};
