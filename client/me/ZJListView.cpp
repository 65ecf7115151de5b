#include "me/ZJListView.h"

#include "kit/UIView+QVView.h"
#include "ui/Color.h"
#include "ui/TapGestureRecognizer.h"

ZJListView::~ZJListView() = default;

void ZJListView::initParams() {
    QVBaseView::initParams();
    setBackgroundColor(ui::Color::rgb255(232, 232, 232));
}

void ZJListView::reloadData() {
    auto d = delegate();
    const int count = d ? d->listViewNumberOfRow() : 0;
    QVView::removeAllSubviews(*this);
    auto me = std::static_pointer_cast<ZJListView>(self());
    for (int index = 0; index < count; ++index) {
        auto row = d->listViewCellForIndex(*this, index);
        if (!row) continue;
        QVView::setLeft(*row, 10);
        QVView::setTop(*row, kRowHeight * index);
        row->setTag(kRowTagBase + index);
        auto tap = std::make_shared<ui::TapGestureRecognizer>();
        const int tag = kRowTagBase + index;
        tap->addTarget<ZJListView>(me, [tag](ZJListView& list, ui::GestureRecognizer&) { list.tapAction(tag); });
        row->addGestureRecognizer(tap);
        row->setUserInteractionEnabled(true);
        addSubview(row);
    }
    QVView::setHeight(*this, kRowHeight * count);
}

void ZJListView::tapAction(int tag) {
    if (auto d = delegate()) d->listViewDidSelectRowAtIndex(*this, tag - kRowTagBase);
}
