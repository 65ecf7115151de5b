/*
 * Keeps one subject and hands it back to a weakly held delegate when the button is tapped. Setting
 * the subject changes no view, so layoutCellSubviews() has to follow setMeeting() for the new
 * title to appear.
 */
#pragma once
// One ready-made subject of the chooser: its title and an add button (a hook, not
// accepting touches, once the composer holds the subject). Made from the interface
// "GGMeetingCell".

#include <memory>

#include "common/GGMeetingItem.h"
#include "meetings/GGMeetingCellDelegate.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingCell";
    // The builder derives the row, title and bottom line from this height, but the button is fixed
    // at y 5 with height 40. That centres it at 50 (5 + 40 + 5); another height needs a new button
    // frame.
    static constexpr double kRowHeight = 50;

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingCell() override;

    static std::shared_ptr<GGMeetingCell> cellFromNib();

    void setHighlighted(bool highlighted, bool animated = false) override;
    void layoutCellSubviews();
    void addButtonAction(ui::Control* sender);

    const std::shared_ptr<GGMeetingItem>& meeting() const { return meeting_; }
    void setMeeting(std::shared_ptr<GGMeetingItem> meeting) { meeting_ = std::move(meeting); }
    // Null when no delegate was set or it has since been destroyed, so callers test the result.
    std::shared_ptr<GGMeetingCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingCellDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<ui::Label> meetingTitleLabel() const { return meetingTitleLabel_; }
    std::shared_ptr<ui::Button> addButton() const { return addButton_; }
    void connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Button> add);

  private:
    std::shared_ptr<GGMeetingItem> meeting_;
    std::weak_ptr<GGMeetingCellDelegate> delegate_;
    // Both views are null until connect() runs, and layoutCellSubviews() uses the label without a
    // test.
    std::shared_ptr<ui::Label> meetingTitleLabel_;
    std::shared_ptr<ui::Button> addButton_;
};
