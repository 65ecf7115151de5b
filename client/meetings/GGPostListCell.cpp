/*
 * Builds the theme row in code, registers it once as a nib and sends its button's tap to a
 * delegate. cellFromNib loads a cell; the table's data source then sets item, index path and
 * delegate. A last call to layoutCellSubviews shows the title.
 */
#include "meetings/GGPostListCell.h"

#include <mutex>

#include "kit/PlainLabel.h"
#include "kit/ShownText.h"
#include "meetings/MeetingLine.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/NibRegistry.h"

namespace {

void buildGGPostListCellNib(ui::NibContext& nib) {
    const double h = GGPostListCell::kRowHeight;
    auto cell = ui::make<GGPostListCell>(ui::Rect{0, 0, 320, h}, ui::TableViewCellStyle::Default,
                                         GGPostListCell::kReuseIdentifier);
    auto content = cell->contentView();
    auto title = plainLabel(*content, ui::Rect(15, 0, 250, h), 15, ui::Color::rgb255(48, 48, 48));
    auto remove = ui::make<ui::Button>(ui::Rect(270, 0, 50, h));
    remove->setTitle("删除", ui::ControlState::Normal);
    remove->setTitleColor(ui::Color::rgb255(235, 80, 70), ui::ControlState::Normal);
    remove->titleLabel()->setFont(ui::Font::systemFont(14));
    content->addSubview(remove);
    // The line closes the bottom edge: in a row 45 high it starts at 44.5 and, half a point thick,
    // ends at 45.
    addMeetingLine(*content, ui::Rect(15, h - 0.5, 305, 0.5));
    cell->setBackgroundColor(ui::Color::white());
    cell->connect(title, remove);
    remove->addTarget<GGPostListCell>(cell, ui::ControlEvent::TouchUpInside,
                                      [](GGPostListCell& c, ui::Control& s) { c.deleteButtonAction(&s); });
    nib.addTopLevel(cell);
}

}  // namespace

GGPostListCell::~GGPostListCell() = default;

std::shared_ptr<GGPostListCell> GGPostListCell::cellFromNib() {
    static std::once_flag once;
    std::call_once(once, [] { ui::NibRegistry::registerNib(kNibName, buildGGPostListCellNib); });
    return ui::NibRegistry::loadAs<GGPostListCell>(kNibName);
}

void GGPostListCell::connect(std::shared_ptr<ui::Label> title, std::shared_ptr<ui::Button> deleteButton) {
    titleLabel_ = std::move(title);
    deleteButton_ = std::move(deleteButton);
}

void GGPostListCell::layoutCellSubviews() {
    // Without an item the old title stays, so a reused cell needs its item set before this call.
    if (!item_) return;
    titleLabel_->setText(shownText(item_->title));
}

void GGPostListCell::deleteButtonAction(ui::Control*) {
    // The delegate is locked for the call; once it is gone, a tap does nothing. The path sent is
    // the one last set.
    if (auto d = delegate()) d->didClickDeleteButton(indexPath_);
}
