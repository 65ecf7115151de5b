#pragma once
// One reply of a meeting theme's discussion written by a parent. Made from the
// interface "GGMeetingCommentLeftCell"; the screen sets the reply, the row and itself as
// delegate, then calls layoutCellSubviews.

#include <memory>

#include "meetings/GGMeetingCommentCell.h"
#include "meetings/GGMeetingCommentLeftCellDelegate.h"
#include "ui/Label.h"

class GGMeetingCommentLeftCell : public GGMeetingCommentCell {
  public:
    static constexpr const char* kNibName = "GGMeetingCommentLeftCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingCommentLeftCell";
    static constexpr const char* kBubbleImage = "bg_comment";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_student";
    static constexpr double kSeparatorGap = 13;
    static constexpr ui::EdgeInsets kBubbleCaps{20, 15, 4, 4};

    using GGMeetingCommentCell::GGMeetingCommentCell;
    ~GGMeetingCommentLeftCell() override;

    // The interface's first top-level object, awoken.
    static std::shared_ptr<GGMeetingCommentLeftCell> cellFromNib();
    // The row height for a reply, measured on a prototype kept for the rest of the run.
    static double cellHeightWithReply(const GGReplyMsgItem& reply);

    std::shared_ptr<GGMeetingCommentLeftCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingCommentLeftCellDelegate> d) { delegate_ = std::move(d); }

    // Outlets.
    std::shared_ptr<ui::Label> namelabel() const { return views_.name; }
    std::shared_ptr<ui::Label> discriptionLabel() const { return views_.description; }

  protected:
    Look look() const override { return {kBubbleImage, kBubbleCaps, kAvatarPlaceholder, kSeparatorGap}; }
    void layoutName(double nameWidth) override;
    void reportLongPress() override;
    void reportHeaderTap() override;

  private:
    std::weak_ptr<GGMeetingCommentLeftCellDelegate> delegate_;
};
