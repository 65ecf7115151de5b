#pragma once
// One reply of a meeting theme's discussion written by a staff member, with the mark of the author's title. Made from
// the interface "GGMeetingCommentRightCell"; the screen sets the reply, the row and itself as delegate, then calls
// layoutCellSubviews.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "kit/GGSeparatorView.h"
#include "meetings/GGMeetingCommentRightCellDelegate.h"
#include "meetings/MeetingCommentLayout.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingCommentRightCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGMeetingCommentRightCell";
    static constexpr const char* kReuseIdentifier = "GGMeetingCommentRightCell";
    static constexpr const char* kBubbleImage = "bg_teache_comment";
    static constexpr const char* kAvatarPlaceholder = "placeholder_header_teacher";
    static constexpr double kSeparatorGap = 17;

    using ui::TableViewCell::TableViewCell;
    ~GGMeetingCommentRightCell() override;

    // The interface's first top-level object, awoken.
    static std::shared_ptr<GGMeetingCommentRightCell> cellFromNib();
    // The row height for a reply, measured on a prototype kept for the rest of the run.
    static double cellHeightWithReply(const GGReplyMsgItem& reply);

    void awakeFromNib();
    void layoutCellSubviews();
    void tapHeaderImageView();

    const std::shared_ptr<GGReplyMsgItem>& reply() const { return reply_; }
    void setReply(std::shared_ptr<GGReplyMsgItem> reply) { reply_ = std::move(reply); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    std::shared_ptr<GGMeetingCommentRightCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGMeetingCommentRightCellDelegate> d) { delegate_ = std::move(d); }

    // Outlets.
    std::shared_ptr<ui::ImageView> avatarImageView() const { return views_.avatar; }
    std::shared_ptr<ui::ImageView> bgImageView() const { return views_.bubble; }
    std::shared_ptr<ui::Label> dateLabel() const { return views_.date; }
    std::shared_ptr<ui::Label> nameLabel() const { return views_.name; }
    std::shared_ptr<ui::Label> dscriptionLabel() const { return views_.description; }
    std::shared_ptr<ui::Label> contentLabel() const { return views_.content; }
    std::shared_ptr<ui::Button> flooterButton() const { return views_.floor; }
    std::shared_ptr<GGSeparatorView> separatorView() const { return views_.separator; }
    std::shared_ptr<ui::Label> markLabel() const { return views_.mark; }

    // The interface connects these.
    void connect(meeting_comment::Views views) { views_ = std::move(views); }

  private:
    meeting_comment::Views views_;
    std::shared_ptr<GGReplyMsgItem> reply_;
    ui::IndexPath indexPath_;
    std::weak_ptr<GGMeetingCommentRightCellDelegate> delegate_;
};
