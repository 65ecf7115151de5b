/*
 * Lays out a discussion cell in code and measures how high its row must be. build() gives the
 * views their starting frames, in which the text blocks are still one line high. heightFor() then
 * works on such a set of views as a measuring prototype: it puts a reply's texts against the
 * labels' fonts and widths and adds the fixed distances.
 */
#include "meetings/MeetingCommentLayout.h"

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace meeting_comment {

Views build(ui::TableViewCell& cell, bool staff) {
    Views v;
    auto content = cell.contentView();
    cell.setBackgroundColor(ui::Color::rgb255(238, 238, 238));
    // The parent's bubble sits right of the avatar, the staff's left of it.
    const double avatarX = staff ? 270 : 10;
    // Both layouts keep 10 points free at each side of the 320 wide cell: for parents the avatar
    // spans 10 to 50 and the bubble 58 to 310, for staff the bubble spans 10 to 262 and the avatar
    // 270 to 310.
    const double bubbleX = staff ? 10 : 58;
    const double textX = staff ? 22 : 72;
    v.bubble = ui::make<ui::ImageView>(ui::Rect(bubbleX, 5, 252, 60));
    content->addSubview(v.bubble);
    v.avatar = ui::make<ui::ImageView>(ui::Rect(avatarX, 10, 40, 40));
    content->addSubview(v.avatar);
    // Under the avatar, narrow: the text shrinks to fit.
    v.date = plainLabel(ui::Rect(avatarX - 4, 54, 48, 14), 10, ui::Color::rgb255(153, 153, 153));
    v.date->setTextAlignment(ui::TextAlignment::Center);
    content->addSubview(v.date);
    v.name = plainLabel(ui::Rect(textX, kNameTop, 120, kNameHeight), 14, ui::Color::rgb255(48, 48, 48));
    if (staff) v.name->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(v.name);
    // A button used only to show text: with interaction off, touches pass it by and reach the
    // cell.
    v.floor = ui::make<ui::Button>(ui::Rect(staff ? 16 : 278, 14, 26, 18));
    v.floor->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlState::Normal);
    v.floor->titleLabel()->setFont(ui::Font::systemFont(11));
    v.floor->setUserInteractionEnabled(false);
    content->addSubview(v.floor);
    v.description =
        plainLabel(ui::Rect(textX, kNameTop + kNameHeight + 2, kTextWidth, 14), 12, ui::Color::rgb255(140, 140, 140));
    v.description->setNumberOfLines(0);
    content->addSubview(v.description);
    v.content = plainLabel(ui::Rect(textX, 54, kTextWidth, 18), 14, ui::Color::rgb255(51, 51, 51));
    v.content->setNumberOfLines(0);
    content->addSubview(v.content);
    v.separator = ui::make<GGSeparatorView>();
    v.separator->setFrame(ui::Rect(0, 70, kCellWidth, 1));
    v.separator->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    // Called by hand, because a view made in code is not loaded from a nib.
    v.separator->awakeFromNib();
    content->addSubview(v.separator);
    // For a parent's cell `mark` stays null, so test it before use.
    if (staff) {
        v.mark = plainLabel(ui::Rect(210, kNameTop + 1, 37, 16), 11, ui::Color::white());
        v.mark->setBackgroundColor(ui::Color::rgb255(255, 150, 40));
        v.mark->setTextAlignment(ui::TextAlignment::Center);
        v.mark->setText("班主任");
        content->addSubview(v.mark);
    }
    return v;
}

double textHeight(const ui::Label& label, const std::string& text) {
    // An empty text takes no room at all, not the height of one blank line.
    if (text.empty()) return 0;
    return GGUtil::calculateLabelHeight(foundation::Value(text), label.font(), label.frame().width());
}

// Changes the prototype: its description label keeps this reply's company and height, so don't
// pass the views of a visible cell. With the name's bottom at 16 + 18 = 34, a description of 15
// and a content of 34 give 34 + 17 + 34 + 35 = 120; a reply without both texts gives 71.
double heightFor(const Views& prototype, const GGReplyMsgItem& reply) {
    const std::string company = reply.replyUser ? shownText(reply.replyUser->compName) : std::string();
    auto frame = prototype.description->frame();
    prototype.description->setText(company);
    const double d = textHeight(*prototype.description, company);
    frame.size.height = d;
    prototype.description->setFrame(frame);
    const double c = textHeight(*prototype.content, shownText(reply.replyContent));
    return prototype.name->frame().maxY() + (d + 2) + c + 35;
}

std::string dateText(const foundation::Value& milliseconds) { return reply_time::text(milliseconds); }

}  // namespace meeting_comment
