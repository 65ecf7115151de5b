/*
 * Sets the view up once, with its background image view in place before initParams() runs, then
 * passes prepared() and window changes on to the hooks that subclasses override.
 */
#include "kit/QVBasalView.h"

#include "kit/QVBaseView.h"

QVBasalView::~QVBasalView() = default;

void QVBasalView::setUp() {
    ui::View::setUp();
    if (setUpDone_) return;
    setUpDone_ = true;
    preparedBackgroundImageIsAutoLayout(constructAutoLayout_);
    initParams();
}

void QVBasalView::preparedBackgroundImageIsAutoLayout(bool autoLayout) {
    isAutoLayout_ = autoLayout;
    // The stored image view leaves the tree first, so a repeat call does not stack two
    // backgrounds.
    if (backgroundImageView_) backgroundImageView_->removeFromSuperview();
    backgroundImageView_ = QVMakeBackgroundImageView(*this, autoLayout, backgroundImage());
}

void QVBasalView::prepared() { paramsPrepared(); }

void QVBasalView::setBackgroundImage(const ui::Image& image) {
    if (backgroundImageView_) backgroundImageView_->setImage(image);
}

void QVBasalView::willMoveToWindow(ui::View* newWindow) {
    ui::View::willMoveToWindow(newWindow);
    willAppear();
}
