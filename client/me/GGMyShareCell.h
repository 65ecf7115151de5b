#pragma once
// A row of the shares list: the topic's title, its relative time and a mark for topics with
// pictures; grey while touched. Made from the interface "GGMyShareCell".

#include <memory>

#include "core/GGTopicItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMyShareCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMyShareCell";
    static constexpr const char* kReuseIdentifier = "GGMyShareCell";
    static constexpr double kRowHeight = 60;

    using ui::TableViewCell::TableViewCell;
    ~GGMyShareCell() override;

    static std::shared_ptr<GGMyShareCell> cellFromNib();

    void setMeeting(std::shared_ptr<GGTopicItem> topic) { meeting_ = std::move(topic); }
    const std::shared_ptr<GGTopicItem>& meeting() const { return meeting_; }
    // Fills the row from its topic; a row without one is left as it is.
    void layoutCellSubviews();

    void setHighlighted(bool highlighted, bool animated = false) override;

    std::shared_ptr<ui::Label> myShareTitleLabel() const { return myShareTitleLabel_.lock(); }
    std::shared_ptr<ui::Label> timeLabel() const { return timeLabel_.lock(); }
    std::shared_ptr<ui::ImageView> shareImageView() const { return shareImageView_.lock(); }
    void connect(std::weak_ptr<ui::Label> title, std::weak_ptr<ui::Label> time, std::weak_ptr<ui::ImageView> mark);

  private:
    std::shared_ptr<GGTopicItem> meeting_;
    std::weak_ptr<ui::Label> myShareTitleLabel_;
    std::weak_ptr<ui::Label> timeLabel_;
    std::weak_ptr<ui::ImageView> shareImageView_;
};
