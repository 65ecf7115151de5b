/*
 * Creates and updates the reply filters and lays out the author line for the post headers. The
 * filters are kept as a list whose order, tags and counts correspond, so selection works by tag
 * and counting by position. The functions keep no state of their own; the caller holds the items.
 */
#include "circles/PostHeaderParts.h"

#include "kit/UIView+QVView.h"

namespace post_header {

std::vector<std::shared_ptr<GGGroupDetailTypeItem>> makeTypeItems(
    ui::View& typeView, const std::shared_ptr<GGGroupDetailTypeItem::TapAction>& action) {
    struct Spec {
        const char* title;
        double x;
        double width;
    };
    // The three columns touch without gaps: 0 to 103, 103 to 207 and 207 to 310.
    static constexpr Spec kSpecs[] = {{"全部", 0, 103}, {"专家说", 103, 104}, {"楼主说", 207, 103}};
    std::vector<std::shared_ptr<GGGroupDetailTypeItem>> items;
    auto line = typeView.viewWithTag(101);
    int tag = 0;
    for (const auto& spec : kSpecs) {
        auto item = GGGroupDetailTypeItem::GGGroupDetailTypeItemWithNumber(0, spec.title);
        // A failed item is skipped before the tag advances, so tags stay equal to positions in the
        // returned list.
        if (!item) continue;
        item->setFrame(ui::Rect{spec.x, 0, spec.width, typeView.bounds().height()});
        item->setTag(tag);
        item->setSelected(tag == 0);
        item->setTapActionBlock(action);
        if (line) {
            typeView.insertSubviewBelow(item, line.get());
        } else {
            typeView.addSubview(item);
        }
        items.push_back(item);
        ++tag;
    }
    return items;
}

void selectTypeItem(const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& items, int tag) {
    for (const auto& item : items) item->setSelected(item->tag() == tag);
}

void setTypeCounts(const std::vector<std::shared_ptr<GGGroupDetailTypeItem>>& items, int all, int experts, int owners) {
    const int counts[] = {all, experts, owners};
    // Bounded by both the list and the three counts, so a shorter list is filled as far as it
    // goes.
    for (std::size_t i = 0; i < items.size() && i < 3; ++i) items[i]->setNumberLabelCount(counts[i]);
}

void setAuthorLine(ui::Label* name, ui::Label* tips, ui::Label* time, const std::string& nameText,
                   const std::string& tipsText, const std::string& timeText) {
    if (name) {
        name->setText(nameText);
        // The width offered is 1000 rather than the label's own, so an earlier, narrower text does
        // not limit the measurement.
        QVView::setWidth(*name, name->sizeThatFits(ui::Size{1000, name->frame().height()}).width);
    }
    if (tips) tips->setText(tipsText);
    if (time) {
        time->setText(timeText);
        QVView::setWidth(*time, time->sizeThatFits(ui::Size{1000, time->frame().height()}).width);
        // This must follow the resizing of the name, whose right edge it reads: a name at x 60
        // that is 80 wide ends at 140 and puts the time at 150.
        if (name) QVView::setLeft(*time, name->frame().maxX() + 10);
    }
}

}  // namespace post_header
