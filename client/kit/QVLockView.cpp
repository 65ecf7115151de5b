/*
 * Covers a host view with a translucent layer and centres a white panel on it, by layout rules or
 * by plain frames. initParams sets the defaults and makes the panel. prepared() then sizes the
 * overlay first and the panel second, because the panel is centred against the overlay's size. The
 * host is held weakly, so each step looks it up again and places nothing once it has gone.
 */
#include "kit/QVLockView.h"

#include "ui/Color.h"
#include "ui/Layer.h"

namespace {

// The result is relative to `outer`'s own top left corner, so its origin is left out: a 200 by 165
// panel in 320 by 480 lands at (60, 157.5).
ui::Rect centred(const ui::Rect& outer, ui::Size size) {
    return ui::Rect((outer.width() - size.width) / 2, (outer.height() - size.height) / 2, size.width, size.height);
}

}  // namespace

QVLockView::~QVLockView() = default;

void QVLockView::initParams() {
    QVBaseView::initParams();
    isLock_ = true;
    contentSize_ = kDefaultContentSize;
    setBackgroundColor(ui::Color(0, 0, 0, kOverlayAlpha));
    initContentView();
}

void QVLockView::initContentView() {
    contentView_ = QVBaseView::view<QVBaseView>();
    contentView_->setBackgroundColor(ui::Color::white());
    contentView_->layer().setCornerRadius(kPanelCornerRadius);
    addSubview(contentView_);
}

void QVLockView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    auto host = bindView();
    if (host && superview() != host) host->addSubview(self());
}

void QVLockView::prepared() {
    QVBaseView::prepared();
    lockViewPrepared();
    contentViewPrepared();
}

void QVLockView::lockViewPrepared() {
    auto host = bindView();
    if (!host) return;
    if (!isAutoLayout()) {
        setFrame(host->bounds());
        return;
    }
    if (isLock_) {
        updateLayoutRule(
            [](const ui::Rect& hostBounds) { return ui::Rect(0, 0, hostBounds.width(), hostBounds.height()); });
    } else {
        // The rule gets a copy of the size, so a later setContentSize shows only when prepared()
        // installs a new rule.
        const ui::Size size = contentSize_;
        updateLayoutRule([size](const ui::Rect& hostBounds) { return centred(hostBounds, size); });
    }
    // Placed now as well, so the panel and the parts of subclasses see their sizes at once.
    applyLayoutRule();
}

void QVLockView::contentViewPrepared() {
    if (!bindView()) return;
    if (isAutoLayout()) {
        if (!contentView_) return;
        const ui::Size size = contentSize_;
        contentView_->updateLayoutRule([size](const ui::Rect& overlayBounds) { return centred(overlayBounds, size); });
        contentView_->applyLayoutRule();
        return;
    }
    if (!contentView_) return;
    ui::Rect b = contentView_->bounds();
    b.size = contentSize_;
    contentView_->setBounds(b);
    contentView_->setCenter(ui::Point(bounds().width() / 2, bounds().height() / 2));
}
