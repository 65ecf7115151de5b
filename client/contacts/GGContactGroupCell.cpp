/*
 * Draws the heading of one class and reports its tick box. The owner sets contactType,
 * contactGroup, indexPath and delegate, and passes the open and ticked states through the two
 * change methods, which store them and ask for a layout. layoutSubviews then turns the fields into
 * arrow, tick, name and count. The background follows a separate path, from the selection and
 * highlight overrides to applyBackground.
 */
#include "contacts/GGContactGroupCell.h"

#include <fmt/format.h>

#include <mutex>

#include "kit/ShownText.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGContactGroupCellNib(ui::NibContext& nib) {
    const double h = GGContactGroupCell::kRowHeight;
    auto cell = ui::make<GGContactGroupCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                             GGContactGroupCell::kReuseIdentifier);
    const auto& content = cell->contentView();
    auto back = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, h});
    back->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto arrow = ui::make<ui::ImageView>(ui::Rect{12, (h - 13) / 2, 13, 13});
    arrow->setContentMode(ui::ContentMode::Center);
    auto name = ui::make<ui::Label>(ui::Rect{34, 0, 200, h});
    name->setFont(ui::Font::systemFont(15));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    name->setBackgroundColor(ui::Color::clear());
    // Right aligned and ending at 282 + 28 = 310, where the tick box also lies; layoutSubviews
    // settles the overlap according to the mode.
    auto count = ui::make<ui::Label>(ui::Rect{282, 0, 28, h});
    count->setFont(ui::Font::systemFont(13));
    count->setTextColor(ui::Color::rgb255(145, 145, 145));
    count->setTextAlignment(ui::TextAlignment::Right);
    count->setBackgroundColor(ui::Color::clear());
    auto check = ui::make<ui::Button>(ui::Rect{284, (h - 30) / 2, 30, 30});
    check->setImage(ui::Image::named("btn_contact_check_normal"), ui::ControlState::Normal);
    check->setImage(ui::Image::named("btn_contact_check_selected"), ui::ControlState::Selected);
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, arrow, name, count, check})
        content->addSubview(v);
    cell->backImageView = back;
    cell->statusImageView = arrow;
    cell->groupNameLabel = name;
    cell->countLabel = count;
    cell->checkButton = check;
    // A weak reference, since the cell owns the button that stores this handler and a strong one
    // would close a cycle.
    std::weak_ptr<GGContactGroupCell> weak = cell;
    check->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto me = weak.lock()) me->checkButtonAction();
    });
    nib.addTopLevel(cell);
}

}  // namespace

GGContactGroupCell::~GGContactGroupCell() = default;

std::shared_ptr<GGContactGroupCell> GGContactGroupCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGContactGroupCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGContactGroupCell>(kNibName);
    // Sets the resting picture, which the builder leaves out.
    if (cell) cell->applyBackground();
    return cell;
}

void GGContactGroupCell::changeCheckButtonWithChecked(bool checked) {
    isChecked = checked;
    setNeedsLayout();
}

void GGContactGroupCell::changeCellStateWithOpen(bool open) {
    isOpened = open;
    setNeedsLayout();
}

// Reports the whole class without touching isChecked; the delegate decides what the tap means and
// sends the new state back.
void GGContactGroupCell::checkButtonAction() {
    if (auto d = delegate.lock()) d->didSelectedContactGroup(contactGroup, indexPath);
}

void GGContactGroupCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    applyBackground();
}

void GGContactGroupCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    applyBackground();
}

void GGContactGroupCell::applyBackground() {
    auto back = backImageView.lock();
    if (!back) return;
    // Either state is enough for the pressed look, so a row that is released but still selected
    // keeps it.
    const bool on = isSelected() || isHighlighted();
    back->setImage(ui::Image::named(on ? "bg_contact_group_selected" : "bg_contact_group_normal")
                       .resizable(ui::EdgeInsets{1, 1, 1, 1}, ui::ImageResizingMode::Stretch));
}

void GGContactGroupCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto arrow = statusImageView.lock())
        arrow->setImage(ui::Image::named(isOpened ? "icon_contact_arrow_down" : "icon_contact_arrow_right"));
    // In the chooser modes the count moves left to make room: it spans 250 to 278 and the tick box
    // starts at 284. In the address book the count stays at 282 and the tick box is removed, which
    // this class never reverses, so contactType must be right before the first layout.
    if (contactType != 0) {
        if (auto check = checkButton.lock()) check->setSelected(isChecked);
        if (auto count = countLabel.lock()) {
            ui::Rect f = count->frame();
            f.origin.x = kChooserCountX;
            count->setFrame(f);
        }
    } else if (auto check = checkButton.lock()) {
        check->removeFromSuperview();
    }
    if (contactGroup) {
        if (auto name = groupNameLabel.lock()) name->setText(shownText(contactGroup->contactGroupName));
        // Counts the list as it stands now, so members the owner has dropped from the group are
        // not included. Both texts are left untouched while there is no group.
        if (auto count = countLabel.lock()) count->setText(fmt::format("{}", contactGroup->contactMembers()->size()));
    }
}
