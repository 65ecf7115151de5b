/*
 * Builds the row of a class's meeting list in code and fills it from a meeting. The builder is
 * registered under the nib name before the first load by that name, lays out the labels and
 * connects them to the cell. A row shows a meeting only after setMeeting and then
 * layoutCellSubviews, which writes to those connected labels without checking them.
 */
#include "meetings/GGMeetingTableViewCell.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingTableViewCellNib(ui::NibContext& nib) {
    const double h = GGMeetingTableViewCell::kRowHeight;
    auto cell = ui::make<GGMeetingTableViewCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                                 GGMeetingTableViewCell::kReuseIdentifier);
    auto content = cell->contentView();
    GGMeetingTableViewCell::Outlets o;
    o.titleLabel = plainLabel(*content, ui::Rect(12, 10, 220, 22), 16, ui::Color::rgb255(40, 40, 40));
    o.typeLabel = plainLabel(*content, ui::Rect(12, 36, 90, 18), 12, ui::Color::rgb255(3, 162, 221));
    o.nameLabel = plainLabel(*content, ui::Rect(100, 36, 130, 18), 12, ui::Color::rgb255(150, 150, 150));
    o.clockImageView = ui::make<ui::ImageView>(ui::Rect(244, 25, 14, 14));
    o.clockImageView->setImage(ui::Image::named("icon_meeting_clock"));
    content->addSubview(o.clockImageView);
    o.dateLabel = plainLabel(*content, ui::Rect(262, 22, 52, 20), 13, ui::Color::rgb255(120, 120, 120));
    // The half-point line runs from 64.5 to 65, the very bottom of the row.
    addMeetingLine(*content, ui::Rect(12, h - 0.5, 308, 0.5));
    cell->setBackgroundColor(ui::Color::white());
    cell->connect(std::move(o));
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingTableViewCell::~GGMeetingTableViewCell() = default;

std::shared_ptr<GGMeetingTableViewCell> GGMeetingTableViewCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingTableViewCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingTableViewCell>(kNibName);
}

void GGMeetingTableViewCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // Releasing the row returns it to the white that the builder gave it.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

std::string GGMeetingTableViewCell::stateText(const foundation::Value& curStatus) {
    // Only 1, 2 and 4 have a text; 3, like any other number, gives an empty one.
    switch (curStatus.intValue()) {
        case 1: return "未开始";
        case 2: return "进行中";
        case 4: return "已结束";
        default: return {};
    }
}

void GGMeetingTableViewCell::layoutCellSubviews() {
    // With no meeting set, the labels keep the texts they have.
    if (!meeting_) return;
    outlets_.titleLabel->setText(shownText(meeting_->meetingTitle));
    outlets_.nameLabel->setText(meeting_->user ? shownText(meeting_->user->userName()) : std::string());
    // Without a user the label is still written, from a default Value as role, so a reused row
    // drops the earlier scope.
    outlets_.typeLabel->setText(
        GGMeetingItem::typeStringForRole(meeting_->user ? meeting_->user->role : foundation::Value()));
    outlets_.dateLabel->setText(stateText(meeting_->curStatus));
    outlets_.dateLabel->setHidden(false);
    outlets_.clockImageView->setHidden(false);
}
