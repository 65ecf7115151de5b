/*
 * Builds, fills and measures the table cell that shows one reply. cell() creates it and build()
 * makes the subviews once, with touch handlers that look up the current reply when they fire. For
 * each row the owner sets the reply and then runs layoutCellSubviews(), which fills the labels and
 * stacks note, text, quote and bottom strip downwards, each placed from the bottom edge of the one
 * before. cellHeightWith() works out the row height without a cell by a sum of its own, so a
 * change to a font, width or gap has to be made in both places.
 */
#include "campus/GGDetailCommentTableViewCell.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "core/ViewImageLoader.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"

namespace {

constexpr double kNameTop = 10;
// The name ends at 56 + 214 = 270 at the furthest, just short of the floor number, which runs from
// 272 to 310, the right edge of the text column (56 + 254).
constexpr double kNameWidth = 214;
constexpr double kNoteTop = 30;
constexpr double kQuoteLine = 22;
// Leaves 3 points above and below the quoted line, which build() places at y 3.
constexpr double kQuoteHeight = kQuoteLine + 6;
constexpr double kBottomHeight = 24;
constexpr double kQuoteFloorWidth = 30;

// The height the text needs in a label like `label` at the text column's width.
double detailCommentTableFittedHeight(ui::Label& label, const std::string& text) {
    // Empty text takes no room and leaves the label as it was, so on a reused cell the caller
    // still has to set the empty text itself or the last row's text would stay.
    if (text.empty()) return 0;
    label.setText(text);
    // Rounded up so that a height of 33.4 becomes 34 and the last line is not cut; 100000 is in
    // effect no limit on the height.
    return std::ceil(label.sizeThatFits({GGDetailCommentTableViewCell::kTextWidth, 100000}).height);
}

// The note line under the name: a VIP's signature, else the company name.
std::string noteText(const GGUserItem* user, bool byRole) {
    if (!user) return {};
    // With byRole set the signature also needs a nonzero role: a VIP with role 0 then gets the
    // company name.
    const bool vip = user->isVip.boolValue() && (!byRole || user->role.integerValue() != 0);
    return outside_text::shownWithin(shownText(vip ? user->signature : user->compName));
}

}  // namespace

GGDetailCommentTableViewCell::~GGDetailCommentTableViewCell() = default;

std::shared_ptr<GGDetailCommentTableViewCell> GGDetailCommentTableViewCell::cell() {
    // build() calls self(), so it has to wait until a shared_ptr holds the cell and cannot run
    // from the constructor.
    auto c = ui::make<GGDetailCommentTableViewCell>(ui::Rect{0, 0, 320, 60}, ui::TableViewCellStyle::Default,
                                                    kReuseIdentifier);
    c->build();
    return c;
}

void GGDetailCommentTableViewCell::build() {
    setBackgroundColor(ui::Color::white());
    auto content = contentView();
    const ui::Color grey = ui::Color::rgb255(153, 153, 153);
    avatar_ = ui::make<ui::ImageView>(ui::Rect(10, 10, 36, 36));
    avatar_->layer().setCornerRadius(4);
    avatar_->setClipsToBounds(true);
    name_ = plainLabel(ui::Rect(kTextLeft, kNameTop, kNameWidth, 18), 14, ui::Color::rgb255(87, 107, 149));
    floor_ = ui::make<ui::Button>(ui::Rect(272, kNameTop, 38, 18));
    floor_->setTitleColor(grey, ui::ControlState::Normal);
    floor_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    if (auto t = floor_->titleLabel()) {
        t->setFont(ui::Font::systemFont(11));
        t->setAdjustsFontSizeToFitWidth(true);
    }
    floor_->setUserInteractionEnabled(false);
    note_ = plainLabel(ui::Rect(kTextLeft, kNoteTop, kTextWidth, 0), 12, grey);
    note_->setNumberOfLines(0);
    text_ = plainLabel(ui::Rect(kTextLeft, kNoteTop, kTextWidth, 20), 14, ui::Color::rgb255(51, 51, 51));
    text_->setNumberOfLines(0);

    quoteView_ = ui::make<ui::View>(ui::Rect(kTextLeft, 0, kTextWidth, kQuoteHeight));
    quoteView_->setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    quoteLine_ = ui::make<ui::View>(ui::Rect(0, 0, 2, kQuoteHeight));
    quoteLine_->setBackgroundColor(ui::Color::rgb255(210, 210, 210));
    // The quote is 254 - 8 - 30 - 4 = 212 wide and so runs from 8 to 220, exactly where the quoted
    // floor number begins; a longer quote is cut at its tail.
    quote_ = plainLabel(ui::Rect(8, 3, kTextWidth - 8 - kQuoteFloorWidth - 4, kQuoteLine), 12,
                        ui::Color::rgb255(136, 136, 136));
    quote_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
    quoteFloor_ = ui::make<ui::Button>(ui::Rect(kTextWidth - kQuoteFloorWidth - 4, 3, kQuoteFloorWidth, kQuoteLine));
    quoteFloor_->setTitleColor(grey, ui::ControlState::Normal);
    quoteFloor_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    if (auto t = quoteFloor_->titleLabel()) {
        t->setFont(ui::Font::systemFont(11));
        t->setAdjustsFontSizeToFitWidth(true);
    }
    quoteFloor_->setUserInteractionEnabled(false);
    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{quoteLine_, quote_, quoteFloor_})
        quoteView_->addSubview(v);

    bottom_ = ui::make<ui::View>(ui::Rect(kTextLeft, 0, kTextWidth, kBottomHeight));
    time_ = plainLabel(ui::Rect(0, 3, 150, 18), 11, grey);
    replyButton_ = ui::make<ui::Button>(ui::Rect(kTextWidth - 44, 0, 44, kBottomHeight));
    replyButton_->setTitle(std::string("回复"), ui::ControlState::Normal);
    replyButton_->setTitleColor(ui::Color::rgb255(56, 204, 158), ui::ControlState::Normal);
    replyButton_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    if (auto t = replyButton_->titleLabel()) t->setFont(ui::Font::systemFont(12));
    bottom_->addSubview(time_);
    bottom_->addSubview(replyButton_);

    for (const std::shared_ptr<ui::View>& v :
         std::initializer_list<std::shared_ptr<ui::View>>{avatar_, name_, floor_, note_, text_, quoteView_, bottom_})
        content->addSubview(v);
    // The handlers are kept by subviews that the cell itself owns, so a strong pointer in them
    // would form a cycle and keep the cell alive for good.
    std::weak_ptr<GGDetailCommentTableViewCell> weak = std::static_pointer_cast<GGDetailCommentTableViewCell>(self());
    for (auto* v : {static_cast<ui::View*>(avatar_.get()), static_cast<ui::View*>(name_.get())}) {
        v->setUserInteractionEnabled(true);
        QVView::setTapActionWithBlock(*v, [weak] {
            if (auto c = weak.lock()) c->tapHeaderImageView();
        });
    }
    text_->setUserInteractionEnabled(true);
    // Reply and index path are read when the press comes, not when the handler is made, so a
    // reused cell reports the values last set on it.
    QVView::setLongPressActionWithBlock(*text_, [weak] {
        auto c = weak.lock();
        if (!c || !c->reply_) return;
        if (auto d = c->delegate()) d->didLongPressCommentWithReply(c->reply_, c->indexPath_);
    });
    replyButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto c = weak.lock()) c->commentButtonAction();
    });
}

// The blocked flag is tested before name and text are read, so nothing of a blocked reply gets
// into the line. If the parent has no user object, the name stored on the parent itself is used.
std::string GGDetailCommentTableViewCell::quotedText(const GGReplyMsgItem& reply) {
    const auto& parent = reply.parentReply;
    if (!parent) return {};
    if (parent->flag.boolValue()) return kBlockedText;
    const std::string name = parent->replyUser ? shownText(parent->replyUser->userName()) : shownText(parent->userName);
    return fmt::format("{}:{}", name, shownText(parent->replyContent));
}

// The probe's sizes, 12 for the note and 14 for the text, repeat those of build(). With a note of
// 15 and a text of 34 the row is 30 + 15 + 34 + 24 + 22 = 125 high, or 163 with a quote (6 + 22 +
// 10 more). Layout puts the bottom strip at 93 to 117, or 127 to 151 with the quote, so it fits in
// both cases.
double GGDetailCommentTableViewCell::cellHeightWith(const std::shared_ptr<GGReplyMsgItem>& reply) {
    if (!reply) return 60;
    auto probe = plainLabel(ui::Rect(0, 0, kTextWidth, 10), 12, ui::Color::black());
    probe->setNumberOfLines(0);
    const double below = kNoteTop + detailCommentTableFittedHeight(*probe, noteText(reply->replyUser.get(), false));
    probe->setFont(ui::Font::systemFont(14));
    double height =
        below + detailCommentTableFittedHeight(*probe, outside_text::shownWithin(shownText(reply->replyContent)));
    if (reply->parentReply) height += 6 + kQuoteLine + 10;
    return std::max(60.0, height + kBottomHeight + 22);
}

// setReply() only stores the reply, so this has to run after it for the row to change; without a
// reply the cell stays as it is.
void GGDetailCommentTableViewCell::layoutCellSubviews() {
    if (!reply_) return;
    const auto& user = reply_->replyUser;
    const long long role = user ? user->role.integerValue() : reply_->role.integerValue();
    ViewImageLoader::setImageForView(
        avatar_, user ? user->imageUrl : foundation::Value(),
        foundation::Value(role != 0 ? "placeholder_header_teacher" : "placeholder_header_student"));
    floor_->setTitle(fmt::format("{}", reply_->replyIndex.integerValue()), ui::ControlState::Normal);
    time_->setText(reply_time::text(reply_->replyTime));
    name_->setText(user ? shownText(user->userName()) : shownText(reply_->userName));
    ui::Rect f = name_->frame();
    // Shrinks the label to its text so that taps beside a short name do not count as taps on it: a
    // width of 61.3 gives 62, while 300 is held to 214.
    f.size.width = std::min(std::ceil(name_->sizeThatFits({std::numeric_limits<double>::max(), 18}).width), kNameWidth);
    name_->setFrame(f);

    const std::string note = noteText(user.get(), true);
    note_->setFrame(ui::Rect(kTextLeft, kNoteTop, kTextWidth, detailCommentTableFittedHeight(*note_, note)));
    note_->setText(note);
    const std::string text = outside_text::shownWithin(shownText(reply_->replyContent));
    text_->setFrame(
        ui::Rect(kTextLeft, QVView::bottom(*note_) + 4, kTextWidth, detailCommentTableFittedHeight(*text_, text)));
    text_->setText(text);

    const std::string quote = quotedText(*reply_);
    if (reply_->parentReply) {
        quote_->setText(quote);
        quoteFloor_->setTitle(fmt::format("{}", reply_->parentReply->replyIndex.integerValue()),
                              ui::ControlState::Normal);
        quoteView_->setFrame(ui::Rect(kTextLeft, QVView::bottom(*text_) + 6, kTextWidth, kQuoteHeight));
        quoteView_->setHidden(false);
    } else {
        // A hidden quote keeps a frame of zero height at the bottom of the text, so the strip
        // below is placed by the same sum in both cases.
        quoteView_->setFrame(ui::Rect(kTextLeft, QVView::bottom(*text_), kTextWidth, 0));
        quoteView_->setHidden(true);
    }
    QVView::setHeight(*quoteLine_, quoteView_->frame().height());
    const double bodyEnd = QVView::bottom(*quoteView_) + 4;
    QVView::setTop(*bottom_, bodyEnd + 6);
}

void GGDetailCommentTableViewCell::tapHeaderImageView() {
    if (auto d = delegate(); d && reply_) d->didTapHeaderImageViewWithReply(reply_);
}

void GGDetailCommentTableViewCell::commentButtonAction() {
    if (auto d = delegate(); d && reply_) d->didClickCommentButtonWithReply(reply_);
}
