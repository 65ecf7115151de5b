/*
 * Builds one class row in code and fills it from a class item. cellFromNib registers the builder
 * and loads a cell; the builder passes the box, field and badge to connect, and awakeFromNib then
 * adds their borders. setClassItem just stores the item, so layoutCellSubViews has to be called
 * after it for the row to change.
 */
#include "me/GGTeacherClassTableViewCell.h"

#include <mutex>

#include "me/ClassBadge.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Layer.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGTeacherClassTableViewCellNib(ui::NibContext& nib) {
    using Cell = GGTeacherClassTableViewCell;
    auto cell =
        ui::make<Cell>(ui::Rect{0, 0, 320, Cell::kRowHeight}, ui::TableViewCellStyle::Default, Cell::kReuseIdentifier);
    cell->setBackgroundColor(ui::Color::clear());
    auto box = ui::make<ui::View>(ui::Rect{10, 5, 300, 40});
    box->setBackgroundColor(ui::Color::white());
    box->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(box);
    auto field = ui::make<ui::TextField>(ui::Rect{12, 0, 200, 40});
    field->setFont(ui::Font::systemFont(15));
    // With interaction off, a tap on the name doesn't start editing and is left to the row.
    field->setUserInteractionEnabled(false);
    box->addSubview(field);
    auto badge = ui::make<ui::Label>(ui::Rect{216, 10, 74, 20});
    badge->setFont(ui::Font::systemFont(12));
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setHidden(true);
    box->addSubview(badge);
    // The cell keeps weak references, so the view tree is what holds the three views once this
    // function returns.
    cell->connect(box, field, badge);
    nib.addTopLevel(cell);
}

}  // namespace

GGTeacherClassTableViewCell::~GGTeacherClassTableViewCell() = default;

std::shared_ptr<GGTeacherClassTableViewCell> GGTeacherClassTableViewCell::cellFromNib() {
    static std::once_flag once;
    // The registration runs once per process, however many cells are loaded.
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGTeacherClassTableViewCellNib); });
    return ui::NibRegistry::loadAs<GGTeacherClassTableViewCell>(kNibName);
}

void GGTeacherClassTableViewCell::connect(std::weak_ptr<ui::View> box, std::weak_ptr<ui::TextField> field,
                                          std::weak_ptr<ui::Label> badge) {
    inputView_ = std::move(box);
    classTextField_ = std::move(field);
    valideStateLabel_ = std::move(badge);
}

void GGTeacherClassTableViewCell::awakeFromNib() {
    if (auto box = inputView()) {
        box->layer().setBorderWidth(0.5);
        box->layer().setBorderColor(ui::Color::rgb255(192, 192, 192));
    }
    if (auto badge = valideStateLabel()) badge->layer().setBorderWidth(1);
}

void GGTeacherClassTableViewCell::layoutCellSubViews() {
    if (!classItem_) return;
    auto field = classTextField();
    if (field) field->setText(ClassBadge::classText(*classItem_));
    auto badge = valideStateLabel();
    // applyBadge both dresses the badge and reports whether the class is joined. Without a badge
    // the item is asked directly: isJoined 1 gives black text, 0 gives grey.
    const bool joined = badge ? ClassBadge::applyBadge(*badge, *classItem_) : classItem_->isJoined.integerValue() == 1;
    if (field) field->setTextColor(joined ? ui::Color::black() : ClassBadge::kGreyText);
}
