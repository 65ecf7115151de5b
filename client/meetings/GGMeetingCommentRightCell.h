#pragma once
// One reply of a meeting theme's discussion written by a staff member, with the mark of the author's title. Made from
// the interface "GGMeetingCommentRightCell"; the screen sets the reply, the row and itself as delegate, then calls
// layoutCellSubviews.

#include <memory>

#include "meetings/GGMeetingCommentCell.h"
#include "meetings/GGMeetingCommentRightCellDelegate.h"
#include "ui/Label.h"

class GGMeetingCommentRightCell : public GGMeetingCommentCell {
  public:
    static constexpr const char* kNibName = "GGMeetingCommentRightCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingCommentRightCell";
    static constexpr const char* kBubbleImage = "bg_teache_comment";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_teacher";
    static constexpr double kSeparatorGap = 17;
    static constexpr ui::EdgeInsets kBubbleCaps{17, 20, 5, 10};

    using GGMeetingCommentCell::GGMeetingCommentCell;
    ~GGMeetingCommentRightCell() override;

    // The interface's first top-level object, awoken.
    static std::shared_ptr<GGMeetingCommentRightCell> cellFromNib();
    // The row height for a reply, measured on a prototype kept for the rest of the run.
    static double cellHeightWithReply(const GGReplyMsgItem& reply);
    // The common look, and the title mark's rounded corners.
    void awakeFromNib();

    std::shared_ptr<GGMeetingCommentRightCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingCommentRightCellDelegate> d) { delegate_ = std::move(d); }

    // Outlets.
    std::shared_ptr<ui::Label> nameLabel() const { return views_.name; }
    std::shared_ptr<ui::Label> dscriptionLabel() const { return views_.description; }
    std::shared_ptr<ui::Label> markLabel() const { return views_.mark; }

  protected:
    Look look() const override { return {kBubbleImage, kBubbleCaps, kAvatarPlaceholder, kSeparatorGap}; }
    void layoutName(double nameWidth) override;
    void reportLongPress() override;
    void reportHeaderTap() override;

  private:
    std::weak_ptr<GGMeetingCommentRightCellDelegate> delegate_;
};
