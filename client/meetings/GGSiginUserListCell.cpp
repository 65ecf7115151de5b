/*
 * Draws one user of a meeting's sign-in list and passes on taps on its reminder button.
 * cellFromNib builds the row and wires the button; the list then sets the user, delegate and index
 * path and calls layoutCellSubviews to fill the views. A tap goes through isApproveToInterAction
 * before it reaches the delegate with the user and path. The row sends no request itself: the
 * button's look follows the user's hasTips flag.
 */
#include "meetings/GGSiginUserListCell.h"

#include <mutex>

#include "core/GGUserItem.h"
#include "core/GGUtil.h"
#include "core/SessionStore.h"
#include "core/ViewImageLoader.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

// connect has to come before awakeFromNib, which uses the avatar view without a null check.
void buildGGSiginUserListCellNib(ui::NibContext& nib) {
    const double h = GGSiginUserListCell::kRowHeight;
    auto cell = ui::make<GGSiginUserListCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                              GGSiginUserListCell::kReuseIdentifier);
    auto content = cell->contentView();
    auto avatar = ui::make<ui::ImageView>(ui::Rect(12, 13, 48, 48));
    content->addSubview(avatar);
    auto name = ui::make<ui::Label>(ui::Rect(72, 16, 160, 22));
    name->setFont(ui::Font::systemFont(16));
    name->setTextColor(ui::Color::rgb255(48, 48, 48));
    name->setBackgroundColor(ui::Color::clear());
    content->addSubview(name);
    auto unit = ui::make<ui::Label>(ui::Rect(72, 40, 160, 18));
    unit->setFont(ui::Font::systemFont(13));
    unit->setTextColor(ui::Color::rgb255(153, 153, 153));
    unit->setBackgroundColor(ui::Color::clear());
    content->addSubview(unit);
    // Near the top of the row: the list's hint bubble points up at the first one.
    auto tip = ui::make<ui::Button>(ui::Rect(240, 9, 68, 27));
    // The selected state stands for a reminder already sent, so switching the state changes title
    // and colour together.
    tip->setTitle("提醒签到", ui::ControlState::Normal);
    tip->setTitle("已提醒", ui::ControlState::Selected);
    tip->setTitleColor(ui::Color::rgb255(3, 162, 221), ui::ControlState::Normal);
    tip->setTitleColor(ui::Color::rgb255(170, 170, 170), ui::ControlState::Selected);
    tip->titleLabel()->setFont(ui::Font::systemFont(13));
    tip->layer().setBorderWidth(0.5);
    tip->layer().setBorderColor(ui::Color::rgb255(200, 200, 200));
    tip->layer().setCornerRadius(3);
    content->addSubview(tip);
    addMeetingLine(*content, ui::Rect(0, h - 0.5, 320, 0.5));
    cell->connect(tip, avatar, name, unit);
    tip->addTarget<GGSiginUserListCell>(cell, ui::ControlEvent::TouchUpInside,
                                        [](GGSiginUserListCell& c, ui::Control& s) { c.tipButtonAction(&s); });
    cell->awakeFromNib();
    nib.addTopLevel(cell);
}

}  // namespace

GGSiginUserListCell::~GGSiginUserListCell() = default;

std::shared_ptr<GGSiginUserListCell> GGSiginUserListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGSiginUserListCellNib); });
    return ui::NibRegistry::loadAs<GGSiginUserListCell>(kNibName);
}

void GGSiginUserListCell::connect(std::shared_ptr<ui::Button> tip, std::shared_ptr<ui::ImageView> avatar,
                                  std::shared_ptr<ui::Label> name, std::shared_ptr<ui::Label> description) {
    tipButton_ = std::move(tip);
    avatarImageView_ = std::move(avatar);
    nameLabel_ = std::move(name);
    discriptionLabel_ = std::move(description);
}

void GGSiginUserListCell::awakeFromNib() {
    avatarImageView_->layer().setCornerRadius(4);
    avatarImageView_->setClipsToBounds(true);
    setBackgroundColor(ui::Color::white());
}

void GGSiginUserListCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
}

// White has to match the colour set in awakeFromNib, as it is what the row returns to when the
// touch ends.
void GGSiginUserListCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    setBackgroundColor(highlighted ? ui::Color::rgb255(231, 231, 231) : ui::Color::white());
}

// Without a user the views keep what they showed before. A reminded user gets a selected button
// that takes no taps, so the same row can't send a second reminder.
void GGSiginUserListCell::layoutCellSubviews() {
    if (!user_) return;
    ViewImageLoader::setImageForView(avatarImageView_, user_->imageUrl,
                                     foundation::Value("placeholder_header_student"));
    nameLabel_->setText(shownText(user_->userName()));
    discriptionLabel_->setText(shownText(user_->compName));
    tipButton_->setSelected(user_->hasTips);
    tipButton_->setUserInteractionEnabled(!user_->hasTips);
}

// Role 1 needs at least one class; role 0 needs a first student with a class, and later students
// are not looked at. Other roles pass. With nobody signed in the role falls back to 0 and the
// answer is no. The alert is shown here, so a caller just stops on false.
bool GGSiginUserListCell::isApproveToInterAction() {
    auto me = SessionStore::currentUser();
    const int role = me ? me->role.intValue() : 0;
    bool allowed = true;
    if (role == 1) {
        allowed = me && me->classItems && !me->classItems->empty();
    } else if (role == 0) {
        allowed = me && me->studentItems && !me->studentItems->empty() && me->studentItems->front()->classItem;
    }
    if (!allowed) GGUtil::showAlert("您没有通过班级验证，暂时不能互动哦！", "提示");
    return allowed;
}

// Reports the user and path last set on the cell, so the list must set both whenever it reuses
// one.
void GGSiginUserListCell::tipButtonAction(ui::Control*) {
    if (!isApproveToInterAction()) return;
    if (auto d = delegate()) d->didClickTipButtonWith(user_, indexPath_);
}
