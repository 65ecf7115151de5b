#pragma once
// What the parent's and the staff's discussion cells share: the reply, its row, the
// interface's views, and the filling from a reply with the long press on the bubble and
// the tap on the author. Each cell gives its look (bubble, avatar placeholder, gap to the
// separator), places the author's name, and tells its own delegate.

#include <memory>

#include "core/GGReplyMsgItem.h"
#include "kit/GGSeparatorView.h"
#include "meetings/MeetingCommentLayout.h"
#include "ui/Button.h"
#include "ui/Geometry.h"
#include "ui/ImageView.h"
#include "ui/IndexPath.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGMeetingCommentCell : public ui::TableViewCell {
  public:
    using ui::TableViewCell::TableViewCell;
    ~GGMeetingCommentCell() override;

    void awakeFromNib();
    void layoutCellSubviews();
    void tapHeaderImageView();

    const std::shared_ptr<GGReplyMsgItem>& reply() const { return reply_; }
    void setReply(std::shared_ptr<GGReplyMsgItem> reply) { reply_ = std::move(reply); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }

    // Outlets.
    std::shared_ptr<ui::ImageView> avatarImageView() const { return views_.avatar; }
    std::shared_ptr<ui::ImageView> bgImageView() const { return views_.bubble; }
    std::shared_ptr<ui::Label> dateLabel() const { return views_.date; }
    std::shared_ptr<ui::Label> contentLabel() const { return views_.content; }
    std::shared_ptr<ui::Button> flooterButton() const { return views_.floor; }
    std::shared_ptr<GGSeparatorView> separatorView() const { return views_.separator; }

    // The interface connects these.
    void connect(meeting_comment::Views views) { views_ = std::move(views); }

  protected:
    struct Look {
        const char* bubbleImage;
        ui::EdgeInsets bubbleCaps;
        const char* avatarPlaceholder;
        double separatorGap;
    };
    virtual Look look() const = 0;
    // Sizes and places the name label, whose text is set, for a name `nameWidth` wide.
    virtual void layoutName(double nameWidth) = 0;
    virtual void reportLongPress() = 0;
    virtual void reportHeaderTap() = 0;

    meeting_comment::Views views_;
    std::shared_ptr<GGReplyMsgItem> reply_;
    ui::IndexPath indexPath_;
};
