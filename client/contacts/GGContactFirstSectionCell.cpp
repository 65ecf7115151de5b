/*
 * Builds the row that opens the discussion groups and keeps its background in step with touch and
 * selection. cellFromNib loads the row and gives it its first background; after that setSelected
 * and setHighlighted both end in applyBackground, which reads the current state from the base
 * class. The label texts and the visibility of the badge are left to the owner, which reaches them
 * through the weak view references.
 */
#include "contacts/GGContactFirstSectionCell.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGContactFirstSectionCellNib(ui::NibContext& nib) {
    const double h = GGContactFirstSectionCell::kRowHeight;
    auto cell = ui::make<GGContactFirstSectionCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                                    GGContactFirstSectionCell::kReuseIdentifier);
    const auto& content = cell->contentView();
    auto back = ui::make<ui::ImageView>(ui::Rect{0, 0, 320, h});
    back->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto forum = ui::make<ui::Label>(ui::Rect{15, 0, 200, h});
    forum->setFont(ui::Font::systemFont(15));
    forum->setTextColor(ui::Color::rgb255(51, 51, 51));
    forum->setBackgroundColor(ui::Color::clear());
    auto badge = ui::make<ui::ImageView>(ui::Rect{280, (h - 20) / 2, 20, 20});
    // Taking the badge's frame and centring the text puts the number in the middle of the badge.
    auto count = ui::make<ui::Label>(badge->frame());
    count->setFont(ui::Font::systemFont(11));
    count->setTextColor(ui::Color::white());
    count->setTextAlignment(ui::TextAlignment::Center);
    count->setBackgroundColor(ui::Color::clear());
    // Later views lie over earlier ones, so the background goes first and the number after the
    // badge.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{back, forum, badge, count})
        content->addSubview(v);
    badge->setImage(ui::Image::named("bg_contact_badge"));
    cell->backImageView = back;
    cell->forumLabel = forum;
    cell->badgeImageView = badge;
    cell->groupMessageLabel = count;
    nib.addTopLevel(cell);
}

}  // namespace

GGContactFirstSectionCell::~GGContactFirstSectionCell() = default;

std::shared_ptr<GGContactFirstSectionCell> GGContactFirstSectionCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGContactFirstSectionCellNib); });
    auto cell = ui::NibRegistry::loadAs<GGContactFirstSectionCell>(kNibName);
    // The builder gives the background view no picture, so without this call the row would stay
    // bare until its first selection or highlight.
    if (cell) cell->applyBackground();
    return cell;
}

void GGContactFirstSectionCell::setSelected(bool selected, bool animated) {
    // The base class has to record the new state first, because applyBackground asks isSelected()
    // and isHighlighted() instead of taking an argument.
    ui::TableViewCell::setSelected(selected, animated);
    applyBackground();
}

void GGContactFirstSectionCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    applyBackground();
}

void GGContactFirstSectionCell::applyBackground() {
    auto back = backImageView.lock();
    if (!back) return;
    const bool on = isSelected() || isHighlighted();
    // The 1 point insets keep the picture's edges unstretched while its middle fills the row.
    back->setImage(ui::Image::named(on ? "bg_contact_group_selected" : "bg_contact_group_normal")
                       .resizable(ui::EdgeInsets{1, 1, 1, 1}, ui::ImageResizingMode::Stretch));
}
