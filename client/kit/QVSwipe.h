#pragma once
// The kit's banner: a row of full-size pages shown one at a time over a paged swipe view,
// page dots along its bottom edge, and a repeating timer that turns the pages by itself.
//
// Lifecycle: initParams() makes the pager and the dots; the creator sets the delegate,
// insets, interval and auto-scroll; prepared() lays them out, makes the timer (when
// autoScorll is on and timeInterval above 0) and reloads. The timer's first turn comes as
// soon as the loop runs after a reload, then every timeInterval seconds; a drag pauses it
// and its end resumes it one full interval later. The period is fixed when prepared()
// makes the timer.
//
// The timer holds the banner weakly and is invalidated when the banner goes; owners that
// keep the banner but are done with its paging call preparedClean().

#include <memory>

#include "foundation/RunLoop.h"
#include "kit/QVBaseView.h"
#include "kit/QVSwipeDelegate.h"
#include "ui/Geometry.h"
#include "widgets/ExtendedPageControl.h"
#include "widgets/SwipeView.h"

class QVSwipe : public QVBaseView, public widgets::SwipeViewDataSource, public widgets::SwipeViewDelegate {
  public:
    static constexpr double kDefaultTimeInterval = 5.0;
    static constexpr double kDefaultPageControlHeight = 30;
    // How long the automatic turn to the next page animates.
    static constexpr double kTurnDuration = 0.3;

    ~QVSwipe() override;

    void initParams() override;
    void paramsPrepared() override;
    void prepared() override;

    // Makes the pager inside the insets and makes the banner its data source and delegate.
    void initSwipeView();
    // Makes the dots: black, the current one white, 5 points wide and apart, centred.
    void initPageView();
    // A tap on the dots does nothing: they defer their display, so neither the pager nor
    // the highlighted dot moves.
    void pageControlTappedAction();
    // Makes the (paused) repeating timer, when autoScorll is on and timeInterval above 0.
    void initTimer();
    // The timer's action: the next page, after the last one the first, animated.
    void timerDidFired();
    // Pauses the timer, lets the delegate style the dots and the pager, sets the dots to
    // the page count and the first page, reloads the pager and resumes the timer at once.
    void reloadData();
    // Invalidates the timer.
    void preparedClean();
    void pauseTimer();
    void resumeTimer();
    void resumeTimerAfterTimeInterval(double seconds);

    // --- Properties ---
    const std::shared_ptr<widgets::SwipeView>& swipe() const { return swipe_; }
    const std::shared_ptr<widgets::ExtendedPageControl>& page() const { return page_; }
    const std::shared_ptr<foundation::Timer>& timer() const { return timer_; }
    std::shared_ptr<QVSwipeDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVSwipeDelegate> delegate) { delegate_ = std::move(delegate); }
    // Margins of the pager inside the banner.
    ui::EdgeInsets edgeInsets() const { return edgeInsets_; }
    void setEdgeInsets(const ui::EdgeInsets& insets) { edgeInsets_ = insets; }
    bool autoScorll() const { return autoScorll_; }
    void setAutoScorll(bool on) { autoScorll_ = on; }
    double timeInterval() const { return timeInterval_; }
    void setTimeInterval(double seconds) { timeInterval_ = seconds; }
    double pageControlHeight() const { return pageControlHeight_; }
    void setPageControlHeight(double height) { pageControlHeight_ = height; }

    // --- As the pager's data source and delegate ---
    long numberOfItemsInSwipeView(widgets::SwipeView& swipeView) override;
    std::shared_ptr<ui::View> viewForItemAtIndex(widgets::SwipeView& swipeView, long index,
                                                 std::shared_ptr<ui::View> reusingView) override;
    std::optional<ui::Size> swipeViewItemSize(widgets::SwipeView& swipeView) override;
    void swipeViewCurrentItemIndexDidChange(widgets::SwipeView& swipeView) override;
    void swipeViewWillBeginDragging(widgets::SwipeView& swipeView) override;
    void swipeViewDidEndDragging(widgets::SwipeView& swipeView, bool willDecelerate) override;
    void didSelectItemAtIndex(widgets::SwipeView& swipeView, long index) override;

  private:
    ui::Rect pagerFrame() const;
    ui::Rect pageControlFrame(double bottomInset) const;

    std::shared_ptr<widgets::SwipeView> swipe_;
    std::shared_ptr<widgets::ExtendedPageControl> page_;
    std::weak_ptr<QVSwipeDelegate> delegate_;
    ui::EdgeInsets edgeInsets_;
    bool autoScorll_ = true;
    double timeInterval_ = kDefaultTimeInterval;
    double pageControlHeight_ = kDefaultPageControlHeight;
    std::shared_ptr<foundation::Timer> timer_;
};
