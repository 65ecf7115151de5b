#pragma once
// A chat row: the time on top, then the message in a bubble, on the right with the
// signed-in user's avatar for an own message, on the left with the sender's avatar, name
// and role badge otherwise. Made from the interface "GGGroupChatCell".

#include <cstddef>
#include <memory>
#include <string>

#include "contacts/GGGroupChatCellDelegate.h"
#include "contacts/GGGroupChatListItem.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/TableViewCell.h"

class GGGroupChatCell : public ui::TableViewCell {
  public:
    static constexpr const char* kNibName = "GGGroupChatCell";
    static constexpr const char* kReuseIdentifier = "GGGroupChatCell";
    // The widest a sender's name may take before it is cut.
    static constexpr double kMaxNameWidth = 194;
    // A bubble shows at most this much of a message (UTF-16 units, whole characters), and then
    // kCutNote on a line of its own: laying out and drawing a message of thousands of emoji
    // held the main loop for seconds when the chat opened.
    static constexpr std::size_t kMaxShownText = 1000;
    static constexpr const char* kCutNote = "消息太长，后面的内容没有显示。";

    using ui::TableViewCell::TableViewCell;
    ~GGGroupChatCell() override;

    // A fresh cell from the interface, its pictures set up, with no selection highlight.
    static std::shared_ptr<GGGroupChatCell> cellFromNib();
    // The row height of a message; 0 for none. Measured on one kept prototype cell.
    static double cellHeightWith(const std::shared_ptr<GGGroupChatListItem>& message);
    // What a bubble shows of a message's text.
    static std::string bubbleText(const foundation::Value& content);
    // The badge of a role code; empty for parents, teachers and codes without one.
    static std::string roleMark(long long role);

    // Fills the row from groupChat (set groupChat and delegate first).
    void layoutCellSubviews();
    void tapHeaderImageView();

    const std::shared_ptr<GGGroupChatListItem>& groupChat() const { return groupChat_; }
    void setGroupChat(std::shared_ptr<GGGroupChatListItem> message) { groupChat_ = std::move(message); }
    std::shared_ptr<GGGroupChatCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GGGroupChatCellDelegate> d) { delegate_ = std::move(d); }

    // Outlets (the cell's content view owns them).
    std::weak_ptr<ui::ImageView> timeLBgImageView;
    std::weak_ptr<ui::Label> timeLabel;
    std::weak_ptr<ui::ImageView> headerImageView;
    std::weak_ptr<ui::ImageView> contentBgImageView;
    std::weak_ptr<ui::Label> contentLabel;
    std::weak_ptr<ui::ImageView> leftHeaderImageView;
    std::weak_ptr<ui::ImageView> leftContentBgImageView;
    std::weak_ptr<ui::Label> leftContentLabel;
    std::weak_ptr<ui::Label> nameLabel;
    std::weak_ptr<ui::Label> markLabel;

    // Whether the message is the signed-in user's own.
    static bool isOwnMessage(const GGGroupChatListItem& message);

  private:
    void setUpImages();

    std::shared_ptr<GGGroupChatListItem> groupChat_;
    std::weak_ptr<GGGroupChatCellDelegate> delegate_;
};
