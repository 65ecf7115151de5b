/*
 * Builds the read and reply strip from a shared nib and fills in its two counts, laying the parts
 * out from left to right by text width.
 */
#include "circles/GGGroupAttachView.h"

#include <fmt/format.h>

#include "circles/GGGroupDetailHeaderView.h"
#include "kit/UIView+QVView.h"
#include "ui/NibRegistry.h"

std::shared_ptr<GGGroupAttachView> GGGroupAttachView::GGGroupAttachViewMake() {
    // The nib has to be registered before loadAs looks it up by name.
    GGGroupDetailHeaderView::registerNib();
    return ui::NibRegistry::loadAs<GGGroupAttachView>(GGGroupDetailHeaderView::kNibName, nullptr, 1);
}

GGGroupAttachView::~GGGroupAttachView() = default;

void GGGroupAttachView::setReaders(int readers, int response) {
    auto readersView = readersLabel();
    auto icon = responseImageView();
    auto responseView = responseLabel();
    if (!readersView || !icon || !responseView) return;
    readersView->setText(fmt::format("{}", readers));
    // Each step starts from the previous part's right edge, so this width is fitted first. With
    // the label ending at 50, the icon goes to 60.
    QVView::setWidth(*readersView, readersView->sizeThatFits(readersView->frame().size).width);
    QVView::setLeft(*icon, readersView->frame().maxX() + 10);
    QVView::setLeft(*responseView, icon->frame().maxX() + 3);
    responseView->setText(fmt::format("{}", response));
    QVView::setWidth(*responseView, responseView->sizeThatFits(responseView->frame().size).width);
}
