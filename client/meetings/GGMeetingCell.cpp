/*
 * Builds the subject row in code and registers that builder under the nib name, from which
 * cellFromNib() loads it. The subject's title goes to the label on layout, and a tap on the button
 * sends the same subject object on to the delegate.
 */
#include "meetings/GGMeetingCell.h"

#include <mutex>

#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMeetingCellNib(ui::NibContext& nib) {
    const double h = GGMeetingCell::kRowHeight;
    auto cell = ui::make<GGMeetingCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                        GGMeetingCell::kReuseIdentifier);
    auto content = cell->contentView();
    // The title ends at 15 + 250 = 265, five points before the button at 270, so a wider title
    // would run under the button.
    auto title = plainLabel(*content, ui::Rect(15, 0, 250, h), 15, ui::Color::rgb255(48, 48, 48));
    auto add = ui::make<ui::Button>(ui::Rect(270, 5, 40, 40));
    content->addSubview(add);
    addMeetingLine(*content, ui::Rect(15, h - 0.5, 305, 0.5));
    cell->setBackgroundColor(ui::Color::white());
    cell->connect(title, add);
    add->addTarget<GGMeetingCell>(cell, ui::ControlEvent::TouchUpInside,
                                  [](GGMeetingCell& c, ui::Control& s) { c.addButtonAction(&s); });
    nib.addTopLevel(cell);
}

}  // namespace

GGMeetingCell::~GGMeetingCell() = default;

std::shared_ptr<GGMeetingCell> GGMeetingCell::cellFromNib() {
    static std::once_flag once;
    // The builder has to be registered before the first load; call_once keeps later or concurrent
    // calls from registering it again.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMeetingCellNib); });
    return ui::NibRegistry::loadAs<GGMeetingCell>(kNibName);
}

void GGMeetingCell::connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Button> add) {
    meetingTitleLabel_ = std::move(title);
    addButton_ = std::move(add);
}

void GGMeetingCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // Set after the base call so that this colour is the last one applied. White matches the
    // builder's background, so releasing the row restores its first look.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

void GGMeetingCell::layoutCellSubviews() {
    // Without a subject the label keeps whatever text it had.
    if (!meeting_) return;
    meetingTitleLabel_->setText(shownText(meeting_->meetingTitle));
}

void GGMeetingCell::addButtonAction(ui::Control*) {
    if (auto d = delegate()) d->didClickAddButtonWithMeetingItem(meeting_);
}
