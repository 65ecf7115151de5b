/*
 * Builds a filter item from the nib of the full post header and turns taps into a selected state,
 * a report to the owner and a redraw. didClickAction marks the item, calls the weakly held block
 * with the tag, and then lets behaviorsChanged paint whatever state is left.
 */
#include "circles/GGGroupDetailTypeItem.h"

#include <fmt/format.h>

#include "circles/GGGroupDetailHeaderView.h"
#include "kit/UIView+QVView.h"
#include "ui/NibRegistry.h"

std::shared_ptr<GGGroupDetailTypeItem> GGGroupDetailTypeItem::GGGroupDetailTypeItemWithNumber(
    int number, const std::string& title) {
    GGGroupDetailHeaderView::registerNib();
    auto item = ui::NibRegistry::loadAs<GGGroupDetailTypeItem>(GGGroupDetailHeaderView::kNibName, nullptr, 2);
    if (!item) return nullptr;
    item->setNumberLabelCount(number);
    if (auto label = item->titleLabel()) label->setText(title);
    return item;
}

GGGroupDetailTypeItem::~GGGroupDetailTypeItem() = default;

void GGGroupDetailTypeItem::initParams() {
    QVBaseView::initParams();
    isSelected_ = false;
    setUserInteractionEnabled(true);
    std::weak_ptr<GGGroupDetailTypeItem> weak = std::static_pointer_cast<GGGroupDetailTypeItem>(self());
    QVView::setTapActionWithBlock(*this, [weak] {
        if (auto item = weak.lock()) item->didClickAction();
    });
}

void GGGroupDetailTypeItem::didClickAction() {
    isSelected_ = true;
    // The owner is told before the redraw, so if it calls setSelected from the block, the painting
    // below already uses that final state. An expired or empty block just skips the report.
    if (auto action = tapActionBlock_.lock(); action && *action) (*action)(tag());
    behaviorsChanged();
}

void GGGroupDetailTypeItem::behaviorsChanged() {
    if (auto label = numberLabel()) label->setHighlighted(isSelected_);
    if (auto label = titleLabel()) label->setHighlighted(isSelected_);
    setBackgroundColor(isSelected_ ? ui::Color::rgb255(204, 204, 204) : ui::Color::white());
}

void GGGroupDetailTypeItem::setSelected(bool on) {
    isSelected_ = on;
    behaviorsChanged();
}

void GGGroupDetailTypeItem::setNumberLabelCount(int count) {
    if (auto label = numberLabel()) label->setText(fmt::format("{}", count));
}
