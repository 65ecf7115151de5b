/*
 * Runs a paged banner by passing its pager's questions on to a weakly held delegate, and shows no
 * pages when there is none. Construction builds the pager and the dots, prepared() lays them out,
 * makes the timer and reloads. After that the timer or a drag moves the pager, and the pager's
 * index callback moves the dots to match. The timer has to exist before the reload, because the
 * reload's last step sets it going.
 */
#include "kit/QVSwipe.h"

#include "ext/NSTimer+Addition.h"
#include "ui/Color.h"
#include "ui/Control.h"
#include "ui/View.h"

namespace {

constexpr double kDotSize = 5;

}  // namespace

QVSwipe::~QVSwipe() {
    // The loop would otherwise keep a timer whose banner is gone.
    if (timer_) timer_->invalidate();
}

void QVSwipe::initParams() {
    QVBaseView::initParams();
    edgeInsets_ = ui::EdgeInsets();
    autoScorll_ = true;
    timeInterval_ = kDefaultTimeInterval;
    pageControlHeight_ = kDefaultPageControlHeight;
    // Both builders compute their frames from the fields set above. The pager is added first, so
    // the dots lie on top of it.
    initSwipeView();
    initPageView();
}

void QVSwipe::paramsPrepared() { QVBaseView::paramsPrepared(); }

ui::Rect QVSwipe::pagerFrame() const {
    const ui::Rect b = bounds();
    // Bounds of 320 x 150 with insets of 10 at the sides and 5 at top and bottom give (10, 5, 300,
    // 140).
    return ui::Rect(edgeInsets_.left, edgeInsets_.top, b.width() - edgeInsets_.left - edgeInsets_.right,
                    b.height() - edgeInsets_.top - edgeInsets_.bottom);
}

ui::Rect QVSwipe::pageControlFrame(double bottomInset) const {
    const ui::Rect b = bounds();
    // In a banner 150 high with dots 30 high, an inset of 0 puts the strip at y = 120, and an
    // inset of 10 at y = 110.
    return ui::Rect(0, b.height() - pageControlHeight_ - bottomInset, b.width(), pageControlHeight_);
}

void QVSwipe::initSwipeView() {
    swipe_ = ui::make<widgets::SwipeView>(pagerFrame());
    auto me = std::static_pointer_cast<QVSwipe>(self());
    swipe_->setDataSource(std::static_pointer_cast<widgets::SwipeViewDataSource>(me));
    swipe_->setDelegate(std::static_pointer_cast<widgets::SwipeViewDelegate>(me));
    swipe_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(swipe_);
}

void QVSwipe::initPageView() {
    page_ = ui::make<widgets::ExtendedPageControl>(pageControlFrame(edgeInsets_.bottom));
    page_->addTarget<QVSwipe>(std::static_pointer_cast<QVSwipe>(self()), ui::ControlEvent::ValueChanged,
                              [](QVSwipe& banner, ui::Control&) { banner.pageControlTappedAction(); });
    page_->setDefersCurrentPageDisplay(true);
    page_->setPageIndicatorTintColor(ui::Color::black());
    page_->setCurrentPageIndicatorTintColor(ui::Color::white());
    page_->setAlignment(widgets::ExtendedPageControl::Alignment::Center);
    page_->setIndicatorMargin(kDotSize);
    page_->setIndicatorDiameter(kDotSize);
    page_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    addSubview(page_);
}

void QVSwipe::pageControlTappedAction() {}

void QVSwipe::prepared() {
    QVBaseView::prepared();
    // Insets and dot height may have changed since construction, so both frames are computed
    // again.
    swipe_->setFrame(pagerFrame());
    page_->setFrame(pageControlFrame(edgeInsets_.bottom));
    initTimer();
    reloadData();
    // The dots end up on the banner's bottom edge whatever the bottom inset, and whatever
    // place the delegate gave them while styling them during the reload.
    page_->setFrame(pageControlFrame(0));
}

void QVSwipe::initTimer() {
    if (timeInterval_ <= 0 || !autoScorll_) return;
    // A second prepared() must not leave two timers turning the same pages.
    if (timer_) timer_->invalidate();
    timer_ = foundation::Timer::scheduled(timeInterval_, true, std::static_pointer_cast<QVSwipe>(self()),
                                          [](QVSwipe& banner, foundation::Timer&) { banner.timerDidFired(); });
    ::pauseTimer(*timer_);
}

void QVSwipe::timerDidFired() {
    const long current = swipe_->currentPage();
    const long count = swipe_->numberOfPages();
    // With 3 pages the turns go 0 to 1, 1 to 2, 2 to 0; with one page or none the target stays 0.
    swipe_->scrollToPage(current + 1 < count ? current + 1 : 0, kTurnDuration);
}

void QVSwipe::reloadData() {
    // Keeps the banner alive should a delegate call drop its last outside reference.
    auto keep = self();
    pauseTimer();
    auto d = delegate();
    if (d) d->qvSwipe(*this, *page_);
    if (d) d->qvSwipe(*this, *swipe_);
    // The pager asks for the count separately, so the delegate must give both the same answer or
    // dots and pages disagree.
    page_->setNumberOfPages(d ? d->qvSwipeNumberOfItemsInSwipe(*this) : 0);
    page_->setCurrentPage(0);
    swipe_->reloadData();
    resumeTimer();
}

void QVSwipe::preparedClean() {
    if (timer_) timer_->invalidate();
}

void QVSwipe::pauseTimer() {
    if (timer_) ::pauseTimer(*timer_);
}

void QVSwipe::resumeTimer() {
    if (timer_) ::resumeTimer(*timer_);
}

void QVSwipe::resumeTimerAfterTimeInterval(double seconds) {
    if (timer_) ::resumeTimerAfterTimeInterval(*timer_, seconds);
}

// --- The pager's data source and delegate ---

long QVSwipe::numberOfItemsInSwipeView(widgets::SwipeView&) {
    auto d = delegate();
    return d ? d->qvSwipeNumberOfItemsInSwipe(*this) : 0;
}

std::shared_ptr<ui::View> QVSwipe::viewForItemAtIndex(widgets::SwipeView&, long index,
                                                      std::shared_ptr<ui::View> reusingView) {
    auto d = delegate();
    return d ? d->qvSwipe(*this, index, std::move(reusingView)) : nullptr;
}

std::optional<ui::Size> QVSwipe::swipeViewItemSize(widgets::SwipeView&) {
    return swipe_ ? swipe_->bounds().size : ui::Size();
}

void QVSwipe::swipeViewCurrentItemIndexDidChange(widgets::SwipeView&) {
    // The pager gets its delegate before initPageView() has made the dots, so a callback in
    // between must find nothing to update.
    if (!page_ || !swipe_) return;
    page_->setCurrentPage(swipe_->currentPage());
    // The dots defer their display, so the new page shows only after this call.
    page_->updateCurrentPageDisplay();
}

void QVSwipe::swipeViewWillBeginDragging(widgets::SwipeView&) { pauseTimer(); }

void QVSwipe::swipeViewDidEndDragging(widgets::SwipeView&, bool) {
    // The interval is read afresh: if it was set to 0 after prepared(), a drag leaves the timer
    // paused until something else resumes it.
    if (timer_ && timeInterval_ > 0) resumeTimerAfterTimeInterval(timeInterval_);
}

void QVSwipe::didSelectItemAtIndex(widgets::SwipeView&, long index) {
    // The overload with an index alone reports a tap; the one with a third argument asks for a
    // view.
    if (auto d = delegate()) d->qvSwipe(*this, index);
}
