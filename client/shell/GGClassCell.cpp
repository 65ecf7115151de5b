/*
 * Builds chooser rows from an interface registered in code and hands them to a table, reusing
 * queued rows where it can. dequeue asks the table first and loads a fresh cell when nothing
 * usable comes back. Changes of selection and of highlight both end in applyGround, which picks
 * the ground from the two states together.
 */
#include "shell/GGClassCell.h"

#include <mutex>

#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

constexpr ui::Color kClassRestingGround = ui::Color::rgb255(242, 242, 242);
constexpr ui::Color kClassTouchedGround = ui::Color::rgb255(231, 231, 231);

void buildGGClassCellNib(ui::NibContext& nib) {
    auto cell = ui::make<GGClassCell>(ui::Rect{0, 0, 320, GGClassCell::kRowHeight}, ui::TableViewCellStyle::Default,
                                      GGClassCell::kReuseIdentifier);
    auto label = ui::make<ui::Label>(ui::Rect{16, 0, 288, GGClassCell::kRowHeight});
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    cell->contentView()->addSubview(label);
    // A hairline between rows; the table draws none of its own over the grey ground.
    auto line = ui::make<ui::View>(ui::Rect{0, GGClassCell::kRowHeight - 0.5, 320, 0.5});
    line->setBackgroundColor(ui::Color::rgb255(220, 220, 220));
    // The flexible top margin keeps the line on the bottom edge when the row's height changes; at
    // 50 it starts at 49.5.
    line->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    cell->contentView()->addSubview(line);
    cell->setClassNameLabel(label);
    cell->setBackgroundColor(kClassRestingGround);
    nib.addTopLevel(cell);
}

}  // namespace

GGClassCell::~GGClassCell() = default;

std::shared_ptr<GGClassCell> GGClassCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGClassCellNib); });
    return ui::NibRegistry::loadAs<GGClassCell>(kNibName);
}

void GGClassCell::setSelected(bool selected, bool animated) {
    // The base call goes first, because applyGround reads the state back through isSelected().
    ui::TableViewCell::setSelected(selected, animated);
    applyGround();
}

void GGClassCell::setHighlighted(bool highlighted, bool animated) {
    ui::TableViewCell::setHighlighted(highlighted, animated);
    applyGround();
}

void GGClassCell::applyGround() {
    // Either state is enough: when a touch ends on a selected row, the darker ground stays.
    setBackgroundColor(isSelected() || isHighlighted() ? kClassTouchedGround : kClassRestingGround);
}

std::shared_ptr<GGClassCell> GGClassCell::dequeue(ui::TableView& table, const std::string& text) {
    // A queued cell of another class casts to null and is replaced by a fresh one.
    auto cell = std::dynamic_pointer_cast<GGClassCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) {
        cell = cellFromNib();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    // Set on both paths, so a reused row loses its former text.
    if (auto label = cell->classNameLabel()) label->setText(text);
    return cell;
}
