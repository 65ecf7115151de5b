/*
 * Reads the identifier once through a virtual hook and stores it.
 */
#include "kit/QVSwipeCell.h"

QVSwipeCell::~QVSwipeCell() = default;

void QVSwipeCell::initParams() {
    QVBaseView::initParams();
    identifier_ = cellIdentifier();
}

std::string QVSwipeCell::cellIdentifier() const { return kDefaultIdentifier; }
