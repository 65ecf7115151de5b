/*
 * Styles a plain row with grey ground and a clear label, and swaps the ground while it is touched.
 */
#include "campus/GGVipTeacherCell.h"

#include "ui/Font.h"
#include "ui/Label.h"

GGVipTeacherCell::GGVipTeacherCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

void GGVipTeacherCell::setUp() {
    ui::TableViewCell::setUp();
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::rgb255(242, 242, 242));
    if (auto label = textLabel()) {
        label->setFont(ui::Font::systemFont(16));
        label->setBackgroundColor(ui::Color::clear());
    }
}

void GGVipTeacherCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    // Sets both colours, so letting go restores the one from setUp; keep the two resting values
    // equal.
    setBackgroundColor(highlighted ? ui::Color::rgb255(233, 233, 233) : ui::Color::rgb255(242, 242, 242));
}
