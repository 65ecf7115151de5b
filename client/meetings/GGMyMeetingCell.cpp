/*
 * Builds the row of a person's meeting list in code and fills in its title and time. The builder
 * is registered once, before the first load by name, and connects the views that
 * layoutCellSubviews writes to. The picture mark is left to the screen, which shows or hides it
 * itself before it calls layoutCellSubviews.
 */
#include "meetings/GGMyMeetingCell.h"

#include <mutex>

#include "core/GGUtil.h"
#include "core/ReplyTime.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGMyMeetingCellNib(ui::NibContext& nib) {
    const double h = GGMyMeetingCell::kRowHeight;
    auto cell = ui::make<GGMyMeetingCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                          GGMyMeetingCell::kReuseIdentifier);
    auto content = cell->contentView();
    auto title = ui::make<ui::Label>(ui::Rect(12, 10, 270, 22));
    title->setFont(ui::Font::systemFont(16));
    title->setTextColor(ui::Color::rgb255(40, 40, 40));
    title->setBackgroundColor(ui::Color::clear());
    content->addSubview(title);
    auto time = ui::make<ui::Label>(ui::Rect(12, 34, 200, 18));
    time->setFont(ui::Font::systemFont(12));
    time->setTextColor(ui::Color::rgb255(150, 150, 150));
    time->setBackgroundColor(ui::Color::clear());
    content->addSubview(time);
    auto icon = ui::make<ui::ImageView>(ui::Rect(292, 23, 16, 14));
    // The image never changes after this; only the hidden state of the view differs from row to
    // row.
    icon->setImage(ui::Image::named("icon_meeting_photo"));
    content->addSubview(icon);
    addMeetingLine(*content, ui::Rect(12, h - 0.5, 308, 0.5));
    cell->setBackgroundColor(ui::Color::white());
    cell->connect(title, time, icon);
    nib.addTopLevel(cell);
}

}  // namespace

GGMyMeetingCell::~GGMyMeetingCell() = default;

std::shared_ptr<GGMyMeetingCell> GGMyMeetingCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGMyMeetingCellNib); });
    return ui::NibRegistry::loadAs<GGMyMeetingCell>(kNibName);
}

void GGMyMeetingCell::connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Label> time,
                              std::shared_ptr<ui::ImageView> icon) {
    titleLabel_ = std::move(title);
    timeLabel_ = std::move(time);
    iconImageView_ = std::move(icon);
}

void GGMyMeetingCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // Set after the base class has handled the change, so this colour is the last one applied;
    // white is also the builder's colour.
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

void GGMyMeetingCell::layoutCellSubviews() {
    // With no meeting set, the row keeps its earlier texts.
    if (!meeting_) return;
    titleLabel_->setText(shownText(meeting_->topicTitle));
    // The text is worked out at this moment and does not move on by itself while the row stays on
    // screen.
    timeLabel_->setText(reply_time::text(meeting_->topicTime));
}
