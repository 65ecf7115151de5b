/*
 * Builds the two-line row of a phone contact in code and registers it under the interface's name,
 * from which cellFromNib loads rows whose labels have no text yet.
 */
#include "contacts/GGPhoneContactTableViewCell.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGPhoneContactTableViewCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGPhoneContactTableViewCell>(ui::Rect{0, 0, 320, GGPhoneContactTableViewCell::kRowHeight},
                                                      ui::TableViewCellStyle::Default,
                                                      GGPhoneContactTableViewCell::kReuseIdentifier);
    auto name = ui::make<ui::Label>(ui::Rect{15, 12, 260, 22});
    name->setFont(ui::Font::systemFont(16));
    name->setTextColor(ui::Color::rgb255(51, 51, 51));
    auto phones = ui::make<ui::Label>(ui::Rect{15, 38, 260, 20});
    phones->setFont(ui::Font::systemFont(13));
    phones->setTextColor(ui::Color::rgb255(145, 145, 145));
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(phones);
    // The cell refers to its labels only weakly; the content view owns them, so they have to stay
    // in it for these members to be of use.
    cell->nameLabel = name;
    cell->phoneLabel = phones;
    nib.addTopLevel(cell);
}

}  // namespace

GGPhoneContactTableViewCell::~GGPhoneContactTableViewCell() = default;

std::shared_ptr<GGPhoneContactTableViewCell> GGPhoneContactTableViewCell::cellFromNib() {
    static std::once_flag once;
    // Registration has to come before the load below, and call_once runs it a single time however
    // many rows are asked for.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGPhoneContactTableViewCellNib); });
    return ui::NibRegistry::loadAs<GGPhoneContactTableViewCell>(kNibName);
}
