/*
 * Gives the indicator the texts, arrow and spinner changes of a list footer that loads more rows.
 * The owner feeds followScroll with the distance to the end of the content, which contentLeftBelow
 * computes; that arms or disarms the footer. The end of the work stamps the time and returns to
 * Normal.
 */
#include "kit/QVLoadMore.h"

#include "foundation/Calendar.h"

void QVLoadMore::initParams() { QVADynamic::initParams(); }

void QVLoadMore::prepared() { QVADynamic::prepared(); }

void QVLoadMore::normalStateAction() {
    QVADynamic::normalStateAction();
    if (auto label = topLabel()) label->setText(localized("QVLoadMoreTopTitleOfNormal"));
    stopImageViewAnimating();
}

void QVLoadMore::awakenStateAction() {
    QVADynamic::awakenStateAction();
    if (auto label = topLabel()) label->setText(localized("QVLoadMoreTopTitleOfAwaken"));
}

void QVLoadMore::respondStateAction() {
    if (auto label = topLabel()) label->setText(localized("QVLoadMoreTopTitleOfRespond"));
    startImageViewAnimating();
}

void QVLoadMore::stepEndStateAction() {
    updateLastEventTime(foundation::Calendar::now());
    // Runs inside the StepEnd request, whose state is already stored, so the move to Normal is
    // allowed.
    dynamicSateChangeTo(Normal);
}

void QVLoadMore::forcedSpecialAction() {
    if (auto label = topLabel()) label->setText(localized("QVLocaMoreTopTitleOfFCSP"));
    if (auto arrow = animateImageView()) arrow->setHidden(true);
    if (auto dots = dotIndicatorView()) {
        dots->setHidden(true);
        dots->stopAnimating();
    }
}

ui::Image QVLoadMore::getAnimateImage() const { return ui::Image::named("lazyload_blueArrowUp.png"); }

void QVLoadMore::followScroll(double left, double threshold) {
    const int current = state();
    if (left <= threshold && current != ForcedSpecial) {
        // Takes effect only from Normal; during Respond or StepEnd the state machine refuses it.
        dynamicSateChangeTo(Awaken);
    } else if (current != Respond && current != ForcedSpecial) {
        dynamicSateChangeTo(Normal);
    }
}

double QVLoadMore::contentLeftBelow(const ui::ScrollView& s) {
    const double offsetY = s.contentOffset().y;
    const double frameHeight = s.frame().height();
    const double contentHeight = s.contentSize().height;
    // With a frame of 500, content of 1200 and an offset of 650, 50 points are left. Content
    // shorter than the frame counts from its resting position: an offset of 30 gives -30.
    return frameHeight > contentHeight ? -offsetY : contentHeight - offsetY - frameHeight;
}
