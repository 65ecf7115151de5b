#pragma once
// The kit's modal overlay: it covers its host view with a translucent black layer and
// shows a white panel in the middle, into which subclasses put their content (the alert,
// the swipe panel, the nickname editor).
//
// Made by lockViewWithBindView<T>(host) it is placed by layout rules (it follows the host's
// size); made by lockViewFrameBindView<T>(host) it is placed by frames once, at prepared().
// The overlay joins its host when prepared() is sent; changed sizes take effect at the next
// prepared().

#include <memory>
#include <type_traits>

#include "kit/QVBaseView.h"
#include "ui/Geometry.h"

class QVLockView : public QVBaseView {
  public:
    static constexpr double kOverlayAlpha = 0.35;
    static constexpr double kPanelCornerRadius = 4;
    static constexpr ui::Size kDefaultContentSize{200, 165};

    template <class T = QVLockView>
    requires std::is_base_of_v<QVLockView, T>
    static std::shared_ptr<T> lockViewWithBindView(const std::shared_ptr<ui::View>& bindView) {
        auto lock = QVBaseView::view<T>();
        lock->setBindView(bindView);
        return lock;
    }
    template <class T = QVLockView>
    requires std::is_base_of_v<QVLockView, T>
    static std::shared_ptr<T> lockViewFrameBindView(const std::shared_ptr<ui::View>& bindView) {
        auto lock = QVBaseView::viewWithFrame<T>(bindView ? bindView->frame() : ui::Rect{});
        lock->setBindView(bindView);
        return lock;
    }

    ~QVLockView() override;

    void initParams() override;
    // Makes the white panel and adds it.
    virtual void initContentView();
    // Puts the overlay on top of its host when it is not there yet.
    void paramsPrepared() override;
    // The overlay is what the person answers while it shows (it hides itself when not shown).
    bool isModal() const override { return true; }
    // paramsPrepared, then lockViewPrepared and contentViewPrepared.
    void prepared() override;
    // Places the overlay over the host (the whole host, or the panel's size when not
    // locking in layout-rule mode).
    virtual void lockViewPrepared();
    // Centres the panel in the overlay at contentSize.
    virtual void contentViewPrepared();

    std::shared_ptr<ui::View> bindView() const { return bindView_.lock(); }
    void setBindView(const std::shared_ptr<ui::View>& view) { bindView_ = view; }
    const std::shared_ptr<QVBaseView>& contentView() const { return contentView_; }
    void setContentView(std::shared_ptr<QVBaseView> view) { contentView_ = std::move(view); }
    bool isLock() const { return isLock_; }
    void setIsLock(bool lock) { isLock_ = lock; }
    ui::Size contentSize() const { return contentSize_; }
    void setContentSize(ui::Size size) { contentSize_ = size; }

  private:
    bool isLock_ = true;
    std::weak_ptr<ui::View> bindView_;
    std::shared_ptr<QVBaseView> contentView_;
    ui::Size contentSize_ = kDefaultContentSize;
};
