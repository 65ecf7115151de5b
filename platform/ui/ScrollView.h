#pragma once
// A view that shows a larger content through its bounds origin (the content offset), with
// the platform's delegate semantics:
// - every change of the content offset, programmatic or animated, calls
//   scrollViewDidScroll once, synchronously (an unchanged offset calls nothing);
// - setting the content inset changes no offset and calls nothing;
// - every set of the content size is announced to the key-value observers of
//   "contentSize" (values {"width", "height"}).
// A drag (beginDragging, dragTo..., endDragging; the test driver's dragScroll) may pull the
// content past its ends while the finger is down (unless bounces is off). After the
// release a spring-back step moves the offset to the nearest resting offset under the
// inset in force at that moment (or to the nearest page with paging), in a few steps that
// each call scrollViewDidScroll, between will-begin and did-end decelerating.

#include <functional>
#include <memory>
#include <vector>

#include "ui/KeyValueObservers.h"
#include "ui/View.h"

namespace ui {

class ScrollViewDelegate;

enum class ScrollViewIndicatorStyle { Default = 0, Black = 1, White = 2 };

class ScrollView : public View {
  public:
    using ContentSizeObserver = std::function<void(ScrollView& scrollView, const Size& newSize)>;
    // Intermediate offsets of a spring-back (the last one lands on the resting offset).
    static constexpr int kSpringBackSteps = 4;

    ScrollView();
    ~ScrollView() override;

    // --- Offset, size, insets ---
    Point contentOffset() const { return bounds().origin; }
    // Not limited to the resting range (as the platform's).
    virtual void setContentOffset(Point offset);
    // Animated: the offset is final at once (one did-scroll) and the move is recorded as
    // an animation of duration 0.3.
    virtual void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    virtual void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    virtual void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    virtual void setScrollIndicatorInsets(const EdgeInsets& insets) { scrollIndicatorInsets_ = insets; }

    // Key-value observing: "contentSize" is announced on every setContentSize.
    KeyValueObservers& keyValueObservers() { return observers_; }
    // The same with the size as a value; the observation lasts as long as the token.
    [[nodiscard]] KeyValueObservers::Token observeContentSize(ContentSizeObserver observer);

    // The resting range under the current inset: from (-left, -top) to the offset that
    // shows the content's end above the bottom inset (never below the minimum).
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    // `offset` moved into the resting range (and onto a page when paging is on).
    Point restingOffset(Point offset) const;

    // Scrolls as little as needed to show `rect` (content coordinates), within the
    // resting range.
    virtual void scrollRectToVisible(const Rect& rect, bool animated);

    // --- Behaviour flags ---
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    virtual void setScrollEnabled(bool on) { scrollEnabled_ = on; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontalIndicator_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVerticalIndicator_ = on; }
    ScrollViewIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollViewIndicatorStyle s) { indicatorStyle_ = s; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool canCancelContentTouches() const { return canCancelContentTouches_; }
    void setCanCancelContentTouches(bool on) { canCancelContentTouches_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }
    double decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(double r) { decelerationRate_ = r; }
    // Zoom settings (stored).
    double minimumZoomScale() const { return minimumZoomScale_; }
    void setMinimumZoomScale(double s) { minimumZoomScale_ = s; }
    double maximumZoomScale() const { return maximumZoomScale_; }
    void setMaximumZoomScale(double s) { maximumZoomScale_ = s; }
    double zoomScale() const { return zoomScale_; }
    void setZoomScale(double s) { zoomScale_ = s; }
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }

    // --- State ---
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }

    // Table, collection and text views hide these with their own delegate types (which
    // extend ScrollViewDelegate) and keep this one in step.
    std::shared_ptr<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- A finger dragging the content (what the pan does; the test driver's dragScroll)
    // False when scrolling is disabled (nothing is called).
    bool beginDragging();
    // Moves the content to `offset` (did-scroll). Past the resting range only while bounces
    // is on; otherwise limited to it.
    void dragTo(Point offset);
    // Lifts the finger: did-end-dragging(decelerate), then the spring-back step.
    void endDragging();

    void setBounds(const Rect& bounds) override;

  protected:
    // Called after each offset change, before the delegate's did-scroll.
    virtual void contentOffsetDidChange(Point oldOffset);

  private:
    void springBack();
    void notifyDidScroll();

    KeyValueObservers observers_;
    std::weak_ptr<ScrollViewDelegate> delegate_;
    Size contentSize_;
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    ScrollViewIndicatorStyle indicatorStyle_ = ScrollViewIndicatorStyle::Default;
    double decelerationRate_ = 0.998;
    double minimumZoomScale_ = 1;
    double maximumZoomScale_ = 1;
    double zoomScale_ = 1;
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool scrollEnabled_ = true;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool delaysContentTouches_ = true;
    bool canCancelContentTouches_ = true;
    bool scrollsToTop_ = true;
    bool directionalLock_ = false;
    bool bouncesZoom_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
};

}  // namespace ui
