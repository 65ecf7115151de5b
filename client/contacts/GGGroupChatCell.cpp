/*
 * Builds, fills and measures the rows of a chat. The nib builder lays out the views of both sides
 * in one cell, and layoutCellSubviews hides the side that does not apply, so a recycled cell can
 * serve an own message and then someone else's. Measuring happens apart from filling:
 * cellHeightWith works on a prototype cell, and the two agree because they share bubbleText,
 * isOwnMessage and the text width. A change to a margin in one of them therefore needs a matching
 * change in the other. Taps on either avatar go through tapHeaderImageView to the delegate.
 */
#include "contacts/GGGroupChatCell.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "foundation/Strings.h"
#include "kit/ShownText.h"
#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"
#include "ui/Screen.h"
#include "ui/TextBoundaries.h"

namespace {

constexpr double kGroupChatWidth = 320;
constexpr double kAvatar = 40;
// The width at which message text wraps, used by the nib, by layoutCellSubviews and by
// cellHeightWith. If they used different widths, a text could wrap into more lines than its row
// has room for.
constexpr double kGroupChatTextWidth = 190;
// Top edge of the own bubble and of both avatars. The left bubble starts lower, at 52, to leave
// room for the name line above it.
constexpr double kBubbleTop = 36;
constexpr const char* kTeacherPlaceholder = "placeholder_header_teacher";
constexpr const char* kStudentPlaceholder = "placeholder_header_student";

std::shared_ptr<ui::Label> groupChatLabel(const ui::Rect& frame, double size, ui::Color color) {
    auto l = ui::make<ui::Label>(frame);
    l->setBackgroundColor(ui::Color::clear());
    l->setFont(ui::Font::systemFont(size));
    l->setTextColor(color);
    return l;
}

std::shared_ptr<ui::ImageView> avatar(const ui::Rect& frame) {
    auto v = ui::make<ui::ImageView>(frame);
    v->setUserInteractionEnabled(true);
    v->layer().setCornerRadius(4);
    v->setClipsToBounds(true);
    return v;
}

// Builds one cell with the views of both sides. The positions are starting points:
// layoutCellSubviews keeps the tops and the left side's x positions, and sets widths, heights and
// right edges from the text.
void buildGGGroupChatCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGGroupChatCell>(ui::Rect{0, 0, kGroupChatWidth, 80}, ui::TableViewCellStyle::Default,
                                          GGGroupChatCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    const auto& content = cell->contentView();

    auto timeBg = ui::make<ui::ImageView>(ui::Rect{120, 10, 80, 18});
    auto time = groupChatLabel(ui::Rect{120, 10, 80, 18}, 11, ui::Color::white());
    time->setTextAlignment(ui::TextAlignment::Center);

    // On the 320 wide row this puts the avatar at x 270, 10 short of the right edge; the own text
    // and bubble are later placed leftwards from that x.
    auto right = avatar(ui::Rect{kGroupChatWidth - 10 - kAvatar, kBubbleTop, kAvatar, kAvatar});
    auto rightBubble = ui::make<ui::ImageView>(ui::Rect{60, kBubbleTop, 200, 40});
    auto rightText =
        groupChatLabel(ui::Rect{68, kBubbleTop + 7, kGroupChatTextWidth, 20}, 15, ui::Color::rgb255(51, 51, 51));
    rightText->setNumberOfLines(0);

    auto left = avatar(ui::Rect{10, kBubbleTop, kAvatar, kAvatar});
    auto name = groupChatLabel(ui::Rect{60, 34, 120, 16}, 12, ui::Color::rgb255(120, 120, 120));
    auto mark = groupChatLabel(ui::Rect{182, 35, 36, 14}, 10, ui::Color::white());
    mark->setTextAlignment(ui::TextAlignment::Center);
    mark->setBackgroundColor(ui::Color::rgb255(255, 153, 51));
    mark->layer().setCornerRadius(2);
    mark->setClipsToBounds(true);
    auto leftBubble = ui::make<ui::ImageView>(ui::Rect{55, 52, 200, 40});
    auto leftText = groupChatLabel(ui::Rect{70, 60, kGroupChatTextWidth, 20}, 15, ui::Color::rgb255(51, 51, 51));
    leftText->setNumberOfLines(0);

    // Later views are drawn over earlier ones, so each background goes in before its text. Adding
    // them also gives the views an owner that outlasts these local pointers, since the cell's
    // outlets are weak.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             timeBg, time, rightBubble, rightText, right, leftBubble, leftText, left, name, mark})
        content->addSubview(v);

    cell->timeLBgImageView = timeBg;
    cell->timeLabel = time;
    cell->headerImageView = right;
    cell->contentBgImageView = rightBubble;
    cell->contentLabel = rightText;
    cell->leftHeaderImageView = left;
    cell->leftContentBgImageView = leftBubble;
    cell->leftContentLabel = leftText;
    cell->nameLabel = name;
    cell->markLabel = mark;
    nib.addTopLevel(cell);
}

// The height the text takes at the label's width.
double groupChatFittedHeight(ui::Label& l, const std::string& text) {
    // The text stays in the label after measuring, which is why this is used on the prototype and
    // not on a cell that is on show.
    l.setText(text);
    return l.sizeThatFits({l.frame().width(), 10000}).height;
}

}  // namespace

GGGroupChatCell::~GGGroupChatCell() = default;

std::shared_ptr<GGGroupChatCell> GGGroupChatCell::cellFromNib() {
    static std::once_flag once;
    // Registration has to come before the first load and is needed once per process, however many
    // cells are made.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGGroupChatCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGGroupChatCell>(kNibName);
    if (cell) {
        cell->setUpImages();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // The cell owns the avatars and they hold the tap blocks, so a strong pointer in a block
        // would form a cycle and the cell would never be freed.
        std::weak_ptr<GGGroupChatCell> weak = cell;
        for (const auto& view : {cell->headerImageView.lock(), cell->leftHeaderImageView.lock()}) {
            if (view)
                QVView::setTapActionWithBlock(*view, [weak] {
                    if (auto me = weak.lock()) me->tapHeaderImageView();
                });
        }
    }
    return cell;
}

void GGGroupChatCell::setUpImages() {
    if (auto v = contentBgImageView.lock())
        v->setImage(ui::Image::named("bg_group_message_right").resizable(ui::EdgeInsets{11, 8, 7, 15}));
    if (auto v = leftContentBgImageView.lock())
        v->setImage(ui::Image::named("bg_group_message_left").resizable(ui::EdgeInsets{12, 15, 8, 8}));
    if (auto v = timeLBgImageView.lock())
        v->setImage(ui::Image::named("bg_group_chat_time").resizable(ui::EdgeInsets{1, 6, 1, 6}));
}

// Turns a message's content into what is drawn. A text of exactly 1000 UTF-16 units is shown
// whole; one of 1001 is cut back to whole characters within that limit and gets an ellipsis and
// the note. Measuring and drawing both call this, so the row height includes the note's line.
std::string GGGroupChatCell::bubbleText(const foundation::Value& content) {
    const std::string text = outside_text::text(content);
    if (foundation::utf16Length(text) <= kMaxShownText) return outside_text::isolated(text);
    // Cut before it is isolated, so that the isolate still closes.
    return outside_text::isolated(ui::characterPrefix(text, kMaxShownText)) + "…\n" + kCutNote;
}

std::string GGGroupChatCell::roleMark(long long role) {
    switch (role) {
        case 2: return "级长";
        case 3: return "校长";
        case 4: return "辅导员";
        case 5: return "班主任";
        default: return "";
    }
}

// Compares the ids as text, so a number 42 and a text "42" are the same user. With nobody signed
// in, or with an empty id of one's own, the answer is false; otherwise a message without a sender
// id would match an empty one and appear on the right.
bool GGGroupChatCell::isOwnMessage(const GGGroupChatListItem& message) {
    auto me = SessionStore::currentUser();
    if (!me) return false;
    const std::string mine = me->userId.description();
    return !mine.empty() && message.uId.description() == mine;
}

// Every branch sets the hidden state, text and size of what it shows, because a reused cell still
// carries the values of its former row.
void GGGroupChatCell::layoutCellSubviews() {
    if (!groupChat_) return;
    const GGGroupChatListItem& message = *groupChat_;

    if (auto time = timeLabel.lock()) {
        // A message without a time of its own shows none, rather than an empty pill.
        const std::string when = reply_time::text(message.time);
        time->setText(when);
        time->setHidden(when.empty());
        // The width is measured on one line, then the label is centred on the screen; centring
        // first would leave it off centre once the width changed. The pill reaches 7 beyond the
        // text on both sides, so a time 60 wide gets a pill of 74.
        const double width = std::ceil(time->sizeThatFits({10000, time->frame().height()}).width);
        QVView::setWidth(*time, width);
        QVView::setCenterX(*time, ui::Screen::main().bounds().width() / 2);
        if (auto bg = timeLBgImageView.lock()) {
            ui::Rect f = time->frame();
            bg->setFrame({f.x() - 7, f.y(), f.width() + 14, f.height()});
            bg->setHidden(when.empty());
        }
    }

    const bool own = isOwnMessage(message);
    const std::string text = bubbleText(message.content);
    for (const auto& v :
         std::initializer_list<std::shared_ptr<ui::View>>{leftHeaderImageView.lock(), leftContentBgImageView.lock(),
                                                          leftContentLabel.lock(), nameLabel.lock(), markLabel.lock()})
        if (v) v->setHidden(own);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             headerImageView.lock(), contentBgImageView.lock(), contentLabel.lock()})
        if (v) v->setHidden(!own);

    if (own) {
        auto me = SessionStore::currentUser();
        auto avatarView = headerImageView.lock();
        auto textLabel = contentLabel.lock();
        if (!avatarView || !textLabel) return;
        // A role that reads as true picks the teacher placeholder, the same test that isFromStaff
        // applies to other senders.
        const bool staff = me && me->role.boolValue();
        ViewImageLoader::setImageForView(avatarView, me ? me->imageUrl : foundation::Value(),
                                         foundation::Value(staff ? kTeacherPlaceholder : kStudentPlaceholder));
        textLabel->setText(text);
        ui::Size fit = textLabel->sizeThatFits({kGroupChatTextWidth, 10000});
        // Rounded up so that a fraction of a point does not force an extra line, and capped at
        // 190. A short text keeps its own width and so gets a narrow bubble.
        fit.width = std::min(std::ceil(fit.width), kGroupChatTextWidth);
        QVView::setSize(*textLabel, {fit.width, std::ceil(fit.height)});
        // Size comes before position, since the right edge is what must stay put. With the avatar
        // at 270 the text ends at 253 and the bubble at 267. A text 190 wide then starts at 63 in
        // a bubble 212 wide that starts at 55, leaving 8 on the left and 14 on the side of the
        // tail.
        QVView::setRight(*textLabel, avatarView->frame().x() - 17);
        if (auto bubble = contentBgImageView.lock()) {
            QVView::setSize(*bubble, {textLabel->frame().width() + 22, textLabel->frame().height() + 14});
            QVView::setRight(*bubble, avatarView->frame().x() - 3);
        }
        return;
    }

    auto avatarView = leftHeaderImageView.lock();
    auto textLabel = leftContentLabel.lock();
    if (!avatarView || !textLabel) return;
    ViewImageLoader::setImageForView(
        avatarView, message.imageUrl,
        foundation::Value(message.isFromStaff() ? kTeacherPlaceholder : kStudentPlaceholder));
    textLabel->setText(text);
    ui::Size fit = textLabel->sizeThatFits({kGroupChatTextWidth, 10000});
    fit.width = std::min(std::ceil(fit.width), kGroupChatTextWidth);
    QVView::setSize(*textLabel, {fit.width, std::ceil(fit.height)});
    if (auto name = nameLabel.lock()) {
        name->setText(message.user ? shownText(message.user->userName()) : std::string());
        const double width = std::ceil(name->sizeThatFits({10000, name->frame().height()}).width);
        // The badge follows the name, so the name's final width is needed first. A name 100 wide
        // starting at 60 ends at 160 and puts the badge at 162; a longer name stops at 194 wide.
        QVView::setWidth(*name, std::min(width, kMaxNameWidth));
        if (auto mark = markLabel.lock()) {
            const std::string badge = message.user ? roleMark(message.user->role.integerValue()) : std::string();
            mark->setText(badge);
            mark->setHidden(badge.empty());
            if (!badge.empty()) {
                // The 6 extra points leave 3 on either side of the centred badge text.
                const double markWidth = std::ceil(mark->sizeThatFits({10000, mark->frame().height()}).width) + 6;
                QVView::setWidth(*mark, markWidth);
            }
            QVView::setLeft(*mark, name->frame().maxX() + 2);
        }
    }
    if (auto bubble = leftContentBgImageView.lock())
        QVView::setSize(*bubble, {textLabel->frame().width() + 22, textLabel->frame().height() + 16});
}

// Adds the text's height to the bottom of the line above it and a fixed allowance. An own text 20
// high gives 28 + 20 + 30 = 78, and its bubble runs from 36 to 70. The same text from someone else
// gives 50 + 20 + 20 = 90, with the bubble ending at 88. The allowances have to cover the bubble
// margins set in layoutCellSubviews.
double GGGroupChatCell::cellHeightWith(const std::shared_ptr<GGGroupChatListItem>& message) {
    if (!message) return 0;
    // One prototype for the process's life: measuring needs only the labels' widths.
    static std::shared_ptr<GGGroupChatCell> prototype = cellFromNib();
    if (!prototype) return 0;
    const std::string text = bubbleText(message->content);
    if (isOwnMessage(*message)) {
        auto time = prototype->timeLabel.lock();
        auto textLabel = prototype->contentLabel.lock();
        if (!time || !textLabel) return 0;
        QVView::setWidth(*textLabel, kGroupChatTextWidth);
        return time->frame().maxY() + std::ceil(groupChatFittedHeight(*textLabel, text)) + 30;
    }
    auto name = prototype->nameLabel.lock();
    auto textLabel = prototype->leftContentLabel.lock();
    if (!name || !textLabel) return 0;
    QVView::setWidth(*textLabel, kGroupChatTextWidth);
    return name->frame().maxY() + std::ceil(groupChatFittedHeight(*textLabel, text)) + 20;
}

// The role decides which argument carries the sender's id: the second for staff, the first for a
// parent. The other is passed empty, which is how the receiver tells them apart.
void GGGroupChatCell::tapHeaderImageView() {
    if (!groupChat_) return;
    auto d = delegate();
    if (!d) return;
    const std::string sender = groupChat_->uId.description();
    if (groupChat_->isFromStaff()) {
        d->didClickHeaderImageViewWithParentId("", sender);
    } else {
        d->didClickHeaderImageViewWithParentId(sender, "");
    }
}
