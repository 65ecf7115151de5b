/*
 * Turns scroll offsets into header states and heights, and gives each state its label text and
 * image animation. followScroll() chooses the state and passes it to the inherited
 * dynamicSateChangeTo(); originFrame_ is the fixed reference that resizing measures from.
 */
#include "kit/QVRefresh.h"

#include <cmath>

#include "foundation/Calendar.h"

void QVRefresh::initParams() {
    QVADynamic::initParams();
    originFrame_ = frame();
}

void QVRefresh::prepared() { QVADynamic::prepared(); }

void QVRefresh::normalStateAction() {
    QVADynamic::normalStateAction();
    if (auto label = topLabel()) label->setText(localized("QVRefreshTopTitleOfNormal"));
    stopImageViewAnimating();
}

void QVRefresh::awakenStateAction() {
    QVADynamic::awakenStateAction();
    if (auto label = topLabel()) label->setText(localized("QVRefreshTopTitleOfAwaken"));
}

void QVRefresh::respondStateAction() {
    if (auto label = topLabel()) label->setText(localized("QVRefreshTopTitleOfRespond"));
    startImageViewAnimating();
}

void QVRefresh::stepEndStateAction() {
    updateLastEventTime(foundation::Calendar::now());
    dynamicSateChangeTo(Normal);
}

void QVRefresh::forcedSpecialAction() { stopImageViewAnimating(); }

ui::Image QVRefresh::getAnimateImage() const { return ui::Image::named("lazyload_blueArrowUp.png"); }

void QVRefresh::resizeHeightTo(double h) {
    ui::Rect f = frame();
    f.size.height = h;
    // Made at y -40 with height 40, the bottom edge is at 0; for h = 30 the top becomes -40 + 40 -
    // 30 = -30, and the bottom stays at 0.
    f.origin.y = originFrame_.y() + originFrame_.height() - h;
    setFrame(f);
}

void QVRefresh::followScroll(double y) {
    // The comparison is strict: -46 awakens the header, while exactly -45 falls to the branches
    // below and, with no work running, gives a height of 45.
    if (y < refreshDragHeight()) {
        if (isHidden()) setHidden(false);
        dynamicSateChangeTo(Awaken);
    } else if (state() == Respond) {
        // The work runs: the header stays as it is.
    } else if (y < 0) {
        setHidden(false);
        resizeHeightTo(std::fabs(y));
        dynamicSateChangeTo(Normal);
    } else {
        if (!isHidden()) setHidden(true);
        dynamicSateChangeTo(Normal);
    }
}
