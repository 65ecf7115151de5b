/*
 * Lays out and fills the teachers' circle row, and turns away users whose role code is 0 before
 * the shared join action runs. Layout refreshes the stored role, a tap on the button reads it, and
 * drawing measures the card from the views built here.
 */
#include "circles/GGMoreTeacherCircleInformationCell.h"

#include "circles/CircleNibs.h"
#include "circles/MoreCircleRows.h"
#include "core/GGUserItem.h"
#include "core/SessionStore.h"
#include "ui/GraphicsContext.h"
#include "widgets/ProgressPrompt.h"

void GGMoreTeacherCircleInformationCell::buildFromNib(ui::NibContext& nib) {
    auto cell = ui::make<GGMoreTeacherCircleInformationCell>(
        ui::Rect{0, 0, 320, GGMoreTeacherCircleInformationCell::kHeight}, ui::TableViewCellStyle::Default);
    // The card runs from the cover's corner down to the button's bottom edge.
    cell->buildCard({.titleFrame = {110, 14, 190, 26},
                     .countCaption = "回复",
                     .joinFrame = {110, 110, 192, 34},
                     .joinImageFrame = {166, 120, 14, 14},
                     .joinFontSize = 15,
                     .joinTitleInsets = {}});
    nib.addTopLevel(cell);
}

void GGMoreTeacherCircleInformationCell::registerNib() {
    circle_nibs::registerOnce<GGMoreTeacherCircleInformationCell>(kNibName, buildFromNib);
}

GGMoreTeacherCircleInformationCell::~GGMoreTeacherCircleInformationCell() = default;

void GGMoreTeacherCircleInformationCell::layoutCellSubviews() {
    auto user = SessionStore::currentUser();
    // With nobody signed in this becomes 0, the same as a parent, so joining is refused. It is set
    // before the record check, so a row without a record still has a fresh role.
    isCanJoined_ = user ? static_cast<int>(user->role.integerValue()) : 0;
    if (!showRecord()) return;
    if (auto l = TodayNumLabel()) l->setText(more_circles::countText(getMoreCircleImformation()->todayReplyNum));
}

void GGMoreTeacherCircleInformationCell::JoinButtonAction(ui::Control& sender) {
    if (isCanJoined_ == 0) {
        widgets::ProgressPrompt::showWarning(more_circles::kTeachersOnly);
        return;
    }
    MoreCircleRow::JoinButtonAction(sender);
}

void GGMoreTeacherCircleInformationCell::drawRect(ui::GraphicsContext& ctx, const ui::Rect& rect) {
    ui::TableViewCell::drawRect(ctx, rect);
    auto cover = CircleCoverImage();
    auto join = JoinButton();
    if (!cover || !join) return;
    // The button ends at 110 + 34 = 144, so the card is 144 points less the cover's top.
    fillCard(ctx, join->frame().maxY() - cover->frame().y());
}
