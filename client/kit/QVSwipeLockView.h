#pragma once
// A modal card on a dimmed overlay whose upper part is a swipe banner. It is bound to a
// host view, waits hidden in it, springs in with show() and falls out with hide(). Its
// pages come from its delegate, asked with the panel's integer identifier (its tag), so
// one screen can drive several panels.
//
// Made by swipeLockViewWithBindView<T>(host), which places it over the host by frame and
// prepares it. The creator then sets the identifier and the delegate and calls
// reloadData() when its data is ready (the work runs on a later turn of the main loop).
// The banner turns its pages every 5 s while the panel exists, shown or not. While it shows,
// Escape hides it as its close button or a tap on its overlay does.

#include <memory>

#include "kit/QVLockView.h"
#include "kit/QVSwipe.h"
#include "kit/QVSwipeDelegate.h"
#include "kit/QVSwipeLockViewDelegate.h"
#include "ui/EscapeKey.h"

class QVSwipeLockView : public QVLockView, public QVSwipeDelegate, public ui::EscapeKeyTaker {
  public:
    static constexpr ui::Size kContentSize{240, 360};
    static constexpr double kSwipeHeight = 257;
    static constexpr double kCardCornerRadius = 5;
    static constexpr double kOverlayAlpha = 0.7;
    static constexpr double kTilt = -0.1;
    static constexpr double kStartAlpha = 0.2;
    static constexpr double kSpringDuration = 0.35;
    static constexpr double kTiltDuration = 0.15;

    // The panel over `bindView` (frame = the host's frame), prepared: it is in the host,
    // hidden.
    template <class T = QVSwipeLockView>
    requires std::is_base_of_v<QVSwipeLockView, T>
    static std::shared_ptr<T> swipeLockViewWithBindView(const std::shared_ptr<ui::View>& bindView) {
        auto panel = QVLockView::lockViewFrameBindView<T>(bindView);
        panel->prepared();
        return panel;
    }

    ~QVSwipeLockView() override;

    void initParams() override;
    void prepared() override;

    // Makes the card's banner: content width x swipeHeight, grey dots with a blue current
    // one, this panel as its delegate.
    virtual void initSwipeView();
    // Hook for subclasses: add the card's other parts.
    virtual void initOtherViews() {}
    // Sets the banner's frame again, so a changed swipeHeight or content size applies.
    virtual void preparedSwipeView();
    // Hook for subclasses: lay out the card's other parts.
    virtual void preparedOtherViews() {}
    // Hides the panel when it has a host.
    virtual void preparedOver();

    // On a later turn of the main loop: the delegate's reload call, then the banner's
    // reload.
    void reloadData();
    void show();
    void hide();
    virtual void showAnimation();
    virtual void hideAnimation();
    // hide() while it shows; going, it keeps the key and does nothing more.
    bool escapeKeyPressed() override;

    int identifier() const { return tag(); }
    void setIdentifier(int identifier) { setTag(identifier); }
    double swipeHeight() const { return swipeHeight_; }
    void setSwipeHeight(double height) { swipeHeight_ = height; }
    const std::shared_ptr<QVSwipe>& swipe() const { return swipe_; }
    std::shared_ptr<QVSwipeLockViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<QVSwipeLockViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- As the banner's delegate ---
    long qvSwipeNumberOfItemsInSwipe(QVSwipe& swipe) override;
    std::shared_ptr<ui::View> qvSwipe(QVSwipe& swipe, long index, std::shared_ptr<ui::View> reusingView) override;
    using QVSwipeDelegate::qvSwipe;

  private:
    std::shared_ptr<QVSwipeLockView> selfPanel();

    double swipeHeight_ = kSwipeHeight;
    std::weak_ptr<QVSwipeLockViewDelegate> delegate_;
    std::shared_ptr<QVSwipe> swipe_;
    bool hiding_ = false;
};
