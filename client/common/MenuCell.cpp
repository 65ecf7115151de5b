/*
 * Builds the drop-down row in code and registers that builder under the nib name, so that
 * cellFromNib can load rows through the registry. The builder creates the subviews, hands them to
 * the cell's weak outlets and then calls awakeFromNib, which styles them through those outlets.
 * From then on the highlight follows touches, and each layout sets the mark from mSelected_.
 */
#include "common/MenuCell.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Image.h"
#include "ui/NibRegistry.h"

namespace {

void buildMenuCellNib(ui::NibContext& nib) {
    auto cell =
        ui::make<MenuCell>(ui::Rect{0, 0, 143, 40}, ui::TableViewCellStyle::Default, MenuCell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    auto content = cell->contentView();
    auto highlight = ui::make<ui::ImageView>(ui::Rect{0, 0, 143, 40});
    highlight->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    auto label = ui::make<ui::Label>(ui::Rect{30, 0, 100, 40});
    label->setBackgroundColor(ui::Color::clear());
    auto mark = ui::make<ui::ImageView>(ui::Rect{12, 15, 10, 10});
    mark->setImage(ui::Image::named("icon_menu_selected"));
    auto badge = ui::make<ui::ImageView>(ui::Rect{125, 8, 10, 10});
    badge->setImage(ui::Image::named("icon_message_bottom"));
    badge->setHidden(true);
    // Added first so that it lies beneath the title, mark and badge. The view tree has to own all
    // four, because the cell's outlets are weak.
    content->addSubview(highlight);
    content->addSubview(label);
    content->addSubview(mark);
    content->addSubview(badge);
    cell->setHighlightImageView(highlight);
    cell->setMenuLabel(label);
    cell->setSelectedIamgeView(mark);
    cell->setBadgeImageView(badge);
    nib.addTopLevel(cell);
    // Has to follow the outlet setters: awakeFromNib skips an empty outlet, which would leave the
    // mark visible and the label unstyled.
    cell->awakeFromNib();
}

}  // namespace

MenuCell::~MenuCell() = default;

std::shared_ptr<MenuCell> MenuCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildMenuCellNib); });
    return ui::NibRegistry::loadAs<MenuCell>(kNibName);
}

void MenuCell::awakeFromNib() {
    if (auto mark = selectedIamgeView()) mark->setHidden(true);
    if (auto highlight = highlightImageView()) {
        highlight->setImage(ui::Image::named("bg_menu_selected").resizable({0, 0, 0, 0}));
        highlight->setHidden(true);
    }
    if (auto label = menuLabel()) {
        label->setTextColor(ui::Color::white());
        label->setFont(ui::Font::systemFont(14));
    }
}

void MenuCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    if (auto highlight = highlightImageView()) highlight->setHidden(!highlighted);
}

void MenuCell::setSelected(bool selected, bool animated) {
    ui::TableViewCell::setSelected(selected, animated);
    // Selecting only reveals the mark and deselecting does not hide it; the next layoutSubviews
    // settles it from mSelected_.
    if (auto mark = selectedIamgeView(); mark && selected) mark->setHidden(false);
}

void MenuCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    if (auto mark = selectedIamgeView()) mark->setHidden(!mSelected_);
}
