/*
 * Moves a card with a banner in and out of a host view, and relays the banner's questions to the
 * panel's own delegate with the identifier added. initParams() builds the parts, and prepared()
 * sets their frames and hides the panel. show() drops the card in from above; hide() lets it fall
 * and then puts it back at its resting centre, which the next show() reads as its target. hiding_
 * stays set from hide() until the next show() that finds a host.
 */
#include "kit/QVSwipeLockView.h"

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/Color.h"
#include "ui/Layer.h"

namespace {

constexpr double kSwipeLockViewShowDamping = 0.5;
constexpr double kSwipeLockViewHideDamping = 0.8;
constexpr double kSwipeLockViewSpringVelocity = 15;
// How far below the panel's bottom the card's centre falls, in card heights.
constexpr double kSwipeLockViewFallDepth = 0.7;

ui::Transform3D swipeLockViewTilt() { return ui::Transform3D::makeRotation(QVSwipeLockView::kTilt, 0, 0, 1); }

}  // namespace

QVSwipeLockView::~QVSwipeLockView() {
    // swipe() hands out shared pointers, so the banner may outlive the panel; its timer is stopped
    // here in that case too.
    if (swipe_) swipe_->preparedClean();
}

std::shared_ptr<QVSwipeLockView> QVSwipeLockView::selfPanel() {
    return std::static_pointer_cast<QVSwipeLockView>(self());
}

void QVSwipeLockView::initParams() {
    QVLockView::initParams();
    // Content size and banner height come before initSwipeView(), which reads both: by default the
    // banner is 240 x 257.
    setContentSize(kContentSize);
    swipeHeight_ = kSwipeHeight;
    initSwipeView();
    initOtherViews();
    if (auto card = contentView()) {
        card->layer().setCornerRadius(kCardCornerRadius);
        // A corner radius alone does not cut subviews, and the banner reaches the card's top
        // corners.
        card->setClipsToBounds(true);
    }
    // The dimming is in the colour's alpha, not the view's, so the card stays opaque.
    setBackgroundColor(ui::Color(0, 0, 0, kOverlayAlpha));
}

void QVSwipeLockView::initSwipeView() {
    swipe_ = QVBaseView::viewWithFrame<QVSwipe>(ui::Rect(0, 0, contentSize().width, swipeHeight_));
    swipe_->setEdgeInsets(ui::EdgeInsets());
    swipe_->setDelegate(std::static_pointer_cast<QVSwipeDelegate>(selfPanel()));
    swipe_->page()->setPageIndicatorTintColor(ui::Color::rgb255(207, 207, 207));
    swipe_->page()->setCurrentPageIndicatorTintColor(ui::Color::rgb255(134, 190, 246));
    // This already reloads the banner, which finds 0 pages unless the panel's delegate is set by
    // now; reloadData() fills it later.
    swipe_->prepared();
    if (auto card = contentView()) card->addSubview(swipe_);
}

void QVSwipeLockView::prepared() {
    QVLockView::prepared();
    preparedSwipeView();
    preparedOtherViews();
    preparedOver();
}

void QVSwipeLockView::preparedSwipeView() {
    if (swipe_) swipe_->setFrame(ui::Rect(0, 0, contentSize().width, swipeHeight_));
}

void QVSwipeLockView::preparedOver() {
    if (bindView()) setHidden(true);
}

void QVSwipeLockView::reloadData() {
    std::weak_ptr<QVSwipeLockView> weak = selfPanel();
    foundation::dispatchAsyncMain([weak] {
        auto panel = weak.lock();
        if (!panel) return;
        if (auto d = panel->delegate()) d->qvSwipeLockView(panel->identifier(), *panel);
        if (panel->swipe_) panel->swipe_->reloadData();
    });
}

void QVSwipeLockView::show() {
    auto keep = self();
    auto host = bindView();
    // Puts the panel back if it was removed from its host or moved elsewhere.
    if (host && superview() != host) host->addSubview(keep);
    if (!host) return;
    // The host may have changed size since the panel was made.
    if (auto sup = superview()) setFrame(sup->bounds());
    hiding_ = false;
    showAnimation();
    if (auto d = delegate()) d->qvSwipeLockViewDidShow(identifier());
}

void QVSwipeLockView::hide() {
    auto keep = self();
    hiding_ = true;
    hideAnimation();
    if (auto d = delegate()) d->qvSwipeLockViewDidHidden(identifier());
}

void QVSwipeLockView::showAnimation() {
    setHidden(false);
    setAlpha(kStartAlpha);
    auto card = contentView();
    if (!card) {
        setAlpha(1);
        return;
    }
    ui::Point target = card->center();
    // A centre of exactly (0, 0) counts as not laid out, and the middle of the superview is used
    // instead.
    if (target == ui::Point{}) {
        if (auto sup = superview()) target = sup->bounds().center();
    }
    // A card 360 high starts with its centre at y = -180, so before tilting its bottom edge just
    // meets the panel's top.
    card->setCenter(ui::Point(target.x, -contentSize().height / 2));
    card->layer().setTransform(swipeLockViewTilt());
    std::weak_ptr<QVSwipeLockView> weak = selfPanel();
    ui::animateWithSpring(
        kSpringDuration, 0, kSwipeLockViewShowDamping, kSwipeLockViewSpringVelocity, ui::AnimationOption::None,
        [weak, card, target] {
            if (auto panel = weak.lock()) panel->setAlpha(1);
            card->setCenter(target);
        },
        [card](bool) {
            // The card straightens only after landing: 0.35 s of spring, then 0.15 s of turning.
            ui::animate(kTiltDuration, [card] { card->layer().setTransform(ui::Transform3D::identity()); });
        });
}

void QVSwipeLockView::hideAnimation() {
    auto card = contentView();
    if (!card) {
        setHidden(true);
        return;
    }
    const ui::Point resting = card->center();
    std::weak_ptr<QVSwipeLockView> weak = selfPanel();
    ui::animate(
        kTiltDuration, [card] { card->layer().setTransform(swipeLockViewTilt()); },
        [weak, card, resting](bool) {
            auto panel = weak.lock();
            if (!panel) return;
            // For a panel 568 high and a card 360 high, the centre falls to 568 + 0.7 * 360 = 820.
            // The untilted top edge is then at 640, which leaves 72 points of room for the tilted
            // corners.
            const ui::Point below(resting.x,
                                  panel->frame().height() + kSwipeLockViewFallDepth * panel->contentSize().height);
            ui::animateWithSpring(
                kSpringDuration, 0, kSwipeLockViewHideDamping, kSwipeLockViewSpringVelocity, ui::AnimationOption::None,
                [weak, card, below] {
                    if (auto p = weak.lock()) p->setAlpha(kStartAlpha);
                    card->setCenter(below);
                },
                [weak, card, resting](bool) {
                    // Tilt, centre and alpha are restored in the callback that also hides the
                    // panel, so the card is not seen jumping back.
                    card->layer().setTransform(ui::Transform3D::identity());
                    card->setCenter(resting);
                    if (auto p = weak.lock()) {
                        p->setAlpha(1);
                        p->setHidden(true);
                    }
                });
        });
}

bool QVSwipeLockView::escapeKeyPressed() {
    if (hiding_ || isHidden() || !superview()) return false;
    hide();
    return true;
}

long QVSwipeLockView::qvSwipeNumberOfItemsInSwipe(QVSwipe&) {
    auto d = delegate();
    return d ? d->qvSwipeLockViewNumberOfSwipeCellByIdentifier(identifier()) : 0;
}

std::shared_ptr<ui::View> QVSwipeLockView::qvSwipe(QVSwipe&, long index, std::shared_ptr<ui::View> reusingView) {
    auto d = delegate();
    // The panel's delegate takes the reusable view before the index, the reverse of the banner's
    // order.
    return d ? d->qvSwipeLockView(identifier(), std::move(reusingView), index) : nullptr;
}
