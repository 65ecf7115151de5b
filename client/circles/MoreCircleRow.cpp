/*
 * Builds the card shared by the more-circles rows and runs its join button. The views belong to
 * the content view and are reached through weak outlets, which showRecord fills from the current
 * record. A tap sends the join or quit request; its success flips the flag in the record, and the
 * row is then redrawn from that record through layoutCellSubviews. The highlight colour is only
 * stored by the setter and reaches the screen when fillCard paints it.
 */
#include "circles/MoreCircleRow.h"

#include "circles/CircleNibs.h"
#include "circles/MoreCircleRows.h"
#include "core/NotificationNames.h"
#include "core/OutsideText.h"
#include "foundation/NotificationCenter.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"

namespace {

constexpr ui::Color kMoreCircleRowTitleColor = ui::Color::rgb255(64, 64, 64);
constexpr ui::Color kMoreCircleRowCaptionColor = ui::Color::rgb255(153, 153, 153);
constexpr ui::Color kMoreCircleRowCountColor = ui::Color::rgb255(120, 120, 120);

}  // namespace

MoreCircleRow::~MoreCircleRow() = default;

void MoreCircleRow::buildCard(const Card& card) {
    layoutIfNeeded();
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::clear());

    // The card starts at the cover's corner.
    auto cover = ui::make<ui::ImageView>(ui::Rect{10, 7, 90, 90});
    cover->setContentMode(ui::ContentMode::ScaleAspectFill);
    // Aspect fill can scale a picture past the 90 by 90 frame, so the overflow has to be clipped.
    cover->setClipsToBounds(true);
    content->addSubview(cover);

    auto title = circle_nibs::label(card.titleFrame, 19, kMoreCircleRowTitleColor);
    content->addSubview(title);
    content->addSubview(circle_nibs::label({110, 48, 30, 18}, 13, kMoreCircleRowCaptionColor, card.countCaption));
    auto today = circle_nibs::label({140, 48, 60, 18}, 13, kMoreCircleRowCountColor);
    content->addSubview(today);
    content->addSubview(circle_nibs::label({200, 48, 30, 18}, 13, kMoreCircleRowCaptionColor, "成员"));
    auto members = circle_nibs::label({230, 48, 70, 18}, 13, kMoreCircleRowCountColor);
    content->addSubview(members);

    auto join = ui::make<ui::Button>(card.joinFrame, ui::ButtonType::Custom);
    join->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    join->setTitleEdgeInsets(card.joinTitleInsets);
    if (auto l = join->titleLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", card.joinFontSize));
    join->layer().setCornerRadius(3);
    join->setClipsToBounds(true);
    content->addSubview(join);
    auto image = ui::make<ui::ImageView>(card.joinImageFrame);
    // The picture is added after the button and would take touches meant for it, so it must not
    // react itself.
    image->setUserInteractionEnabled(false);
    content->addSubview(image);

    // The button stores this handler and the row's view tree holds the button, so a strong pointer
    // would keep the row alive through itself. shared_from_this also means the row must already be
    // owned by a shared_ptr here, which rules out calling this from the constructor.
    std::weak_ptr<MoreCircleRow> weak = std::static_pointer_cast<MoreCircleRow>(shared_from_this());
    join->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto row = weak.lock()) row->JoinButtonAction(sender);
    });

    // The outlets are weak, so they are usable after this method returns only because each view
    // was added to the content view above.
    CircleCoverImage_ = cover;
    CircleTitleLabel_ = title;
    TodayNumLabel_ = today;
    MemberNumLabel_ = members;
    JoinButton_ = join;
    joinImage_ = image;
}

void MoreCircleRow::awakeFromNib() {
    setBackgroundColor(ui::Color::clear());
    if (auto l = CircleTitleLabel()) {
        l->setFont(ui::Font::withName("MicrosoftYaHei", 19));
        l->setTextColor(kMoreCircleRowTitleColor);
    }
    if (auto l = MemberNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    if (auto l = TodayNumLabel()) l->setFont(ui::Font::withName("MicrosoftYaHei", 13));
    cellBackgroundColor_ = ui::Color::white();
}

void MoreCircleRow::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    cellBackgroundColor_ = highlighted ? more_circles::kHighlightColor : ui::Color::white();
    // The colour is a plain field that fillCard reads while drawing; without this request the
    // change would not show.
    setNeedsDisplay();
}

bool MoreCircleRow::showRecord() {
    const auto& record = record_;
    // The join look is set before the check for a record, so a row without one falls back to the
    // "加入" look. The remaining outlets are left alone in that case.
    isJoined_ = record && record->isJoined;
    more_circles::showJoinState(JoinButton(), joinImage(), isJoined_);
    if (!record) return false;
    if (auto l = CircleTitleLabel()) l->setText(outside_text::shown(record->circleName));
    if (auto l = MemberNumLabel()) l->setText(more_circles::countText(record->memberNum));
    circleID_ = outside_text::text(record->circleID);
    more_circles::loadImage(CircleCoverImage(), record->circleCover);
    return true;
}

void MoreCircleRow::JoinButtonAction(ui::Control& sender) {
    (void)sender;
    std::weak_ptr<MoreCircleRow> weak = std::static_pointer_cast<MoreCircleRow>(shared_from_this());
    // The state at the moment of the tap decides both the request and the value stored on success,
    // whatever the row shows by then.
    const bool joined = isJoined_;
    // The record is taken now: the row may show another circle by the time the reply comes.
    more_circles::joinOrQuit(*this, circleID_, joined, [weak, joined, record = record_] {
        auto row = weak.lock();
        if (!row) return;
        if (record) record->isJoined = !joined;
        // Records are compared by pointer: a row that was given another circle in the meantime
        // keeps its display, although the tapped record has been updated.
        if (row->record_ == record) row->layoutCellSubviews();
        foundation::NotificationCenter::defaultCenter().post(NOTI_CIRCLE_MAINVIEW_REFRESH, foundation::Value(true));
    });
}

void MoreCircleRow::fillCard(ui::GraphicsContext& ctx, double height) const {
    auto cover = CircleCoverImage();
    if (!cover) return;
    // The card keeps the cover's left margin on both sides: with the cover at x 10, a row 320 wide
    // gets a card 300 wide, from 10 to 310.
    ctx.setFillColor(cellBackgroundColor_);
    ctx.fillRect(ui::Rect{cover->frame().x(), cover->frame().y(), bounds().width() - 20, height});
}
