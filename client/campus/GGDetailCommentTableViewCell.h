#pragma once
// One reply under a topic: the author's avatar, name and note line, the floor number, the
// time, the text and, for an answer to another reply, a quoted line of that reply under
// it (or word that the server blocked that reply). The reply button sits in the strip
// under the text, clear of it however long the text runs. Taps on the author and the
// reply button, and a long press on the text, go to the delegate.

#include <memory>

#include "campus/GGDetailCommentTableViewCellDelegate.h"
#include "core/GGReplyMsgItem.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGDetailCommentTableViewCell : public ui::TableViewCell {
  public:
    static constexpr const char* kReuseIdentifier = "GGDetailCommentTableViewCell";
    static constexpr double kTextLeft = 56;
    static constexpr double kTextWidth = 254;
    static constexpr const char* kBlockedText = "原回复已经被屏蔽";

    using ui::TableViewCell::TableViewCell;
    ~GGDetailCommentTableViewCell() override;

    static std::shared_ptr<GGDetailCommentTableViewCell> cell();
    static double cellHeightWith(const std::shared_ptr<GGReplyMsgItem>& reply);
    // The line quoting the answered reply ("name:text", or the blocked notice when the
    // server blocked it); empty for a reply to the topic.
    static std::string quotedText(const GGReplyMsgItem& reply);

    void layoutCellSubviews();
    void tapHeaderImageView();
    void commentButtonAction();

    const std::shared_ptr<GGReplyMsgItem>& reply() const { return reply_; }
    void setReply(std::shared_ptr<GGReplyMsgItem> reply) { reply_ = std::move(reply); }
    const ui::IndexPath& indexPath() const { return indexPath_; }
    void setIndexPath(const ui::IndexPath& path) { indexPath_ = path; }
    std::shared_ptr<GGDetailCommentTableViewCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGDetailCommentTableViewCellDelegate> d) { delegate_ = std::move(d); }

    const std::shared_ptr<ui::ImageView>& avatarImageView() const { return avatar_; }
    const std::shared_ptr<ui::Label>& userNameLabel() const { return name_; }
    const std::shared_ptr<ui::Label>& commentTimeLabel() const { return time_; }
    const std::shared_ptr<ui::Label>& commentLabel() const { return text_; }
    const std::shared_ptr<ui::Label>& desriptionLabel() const { return note_; }
    const std::shared_ptr<ui::View>& subContentView() const { return quoteView_; }
    const std::shared_ptr<ui::Label>& subCommentLabel() const { return quote_; }
    const std::shared_ptr<ui::Button>& subFlooterButton() const { return quoteFloor_; }
    const std::shared_ptr<ui::Button>& flooterButton() const { return floor_; }
    const std::shared_ptr<ui::View>& bottomView() const { return bottom_; }
    const std::shared_ptr<ui::Button>& commentButton() const { return replyButton_; }

  private:
    void build();

    std::shared_ptr<GGReplyMsgItem> reply_;
    ui::IndexPath indexPath_{0, 0};
    std::weak_ptr<GGDetailCommentTableViewCellDelegate> delegate_;
    std::shared_ptr<ui::ImageView> avatar_;
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<ui::Label> time_;
    std::shared_ptr<ui::Label> note_;
    std::shared_ptr<ui::Label> text_;
    std::shared_ptr<ui::View> quoteView_;
    std::shared_ptr<ui::Label> quote_;
    std::shared_ptr<ui::Button> quoteFloor_;
    std::shared_ptr<ui::View> quoteLine_;
    std::shared_ptr<ui::View> bottom_;
    std::shared_ptr<ui::Button> floor_;
    std::shared_ptr<ui::Button> replyButton_;
};
