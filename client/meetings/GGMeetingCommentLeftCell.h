#pragma once
// One reply of a meeting theme's discussion written by a parent. Made from the
// interface "GGMeetingCommentLeftCell"; the screen sets the reply, the row and itself as
// delegate, then calls layoutCellSubviews.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "kit/GGSeparatorView.h"
#include "meetings/GGMeetingCommentLeftCellDelegate.h"
#include "meetings/MeetingCommentLayout.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingCommentLeftCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingCommentLeftCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingCommentLeftCell";
    static constexpr const char* kBubbleImage = "bg_comment";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_student";
    static constexpr double kSeparatorGap = 13;

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingCommentLeftCell() override;

    // The interface's first top-level object, awoken.
    static std::shared_ptr<GGMeetingCommentLeftCell> cellFromNib();
    // The row height for a reply, measured on a prototype kept for the rest of the run.
    static double cellHeightWithReply(const GGReplyMsgItem& reply);

    void awakeFromNib();
    void layoutCellSubviews();
    void tapHeaderImageView();

    const std::shared_ptr<GGReplyMsgItem>& reply() const { return reply_; }
    void setReply(std::shared_ptr<GGReplyMsgItem> reply) { reply_ = std::move(reply); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    std::shared_ptr<GGMeetingCommentLeftCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingCommentLeftCellDelegate> d) { delegate_ = std::move(d); }

    // Outlets.
    std::shared_ptr<ui::ImageView> avatarImageView() const { return views_.avatar; }
    std::shared_ptr<ui::ImageView> bgImageView() const { return views_.bubble; }
    std::shared_ptr<ui::Label> dateLabel() const { return views_.date; }
    std::shared_ptr<ui::Label> namelabel() const { return views_.name; }
    std::shared_ptr<ui::Label> discriptionLabel() const { return views_.description; }
    std::shared_ptr<ui::Label> contentLabel() const { return views_.content; }
    std::shared_ptr<ui::Button> flooterButton() const { return views_.floor; }
    std::shared_ptr<GGSeparatorView> separatorView() const { return views_.separator; }

    // The interface connects these.
    void connect(meeting_comment::Views views) { views_ = std::move(views); }

  private:
    meeting_comment::Views views_;
    std::shared_ptr<GGReplyMsgItem> reply_;
    ui::IndexPath indexPath_;
    std::weak_ptr<GGMeetingCommentLeftCellDelegate> delegate_;
};
