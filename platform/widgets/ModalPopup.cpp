/*
 * Shows one content view at a time on a centred panel above a dimmed layer, and takes it away
 * again. setUp builds the dim view, panel and close button; showWithContentView puts the popup in
 * the key window, while a tap outside, the close button and Escape all end in hide. visible_ flips
 * before an animation starts, and generation_ lets the end of a hide tell whether a newer show has
 * overtaken it.
 */
#include "widgets/ModalPopup.h"

#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Animation.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/TapGestureRecognizer.h"
#include "ui/Window.h"

namespace widgets {

namespace {

void dropShared();

std::shared_ptr<ModalPopup>& sharedSlot() {
    static std::shared_ptr<ModalPopup> slot;
    // Keeps the reset from being registered again on each access to the slot.
    static std::once_flag registered;
    std::call_once(registered, [] { foundation::registerTestReset(dropShared); });
    return slot;
}

// The shared reset: the popup leaves its window; the next use makes a new one.
void dropShared() {
    auto& slot = sharedSlot();
    if (slot) slot->removeFromSuperview();
    slot.reset();
}

// The close button's look: a white cross on a dark disc.
class CloseButton : public ui::Button {
  public:
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect&) override {
        const ui::Rect b = bounds().insetBy(4, 4);
        ctx.setFillColor(ui::Color(0, 0, 0, 0.8));
        ctx.fillEllipseInRect(b);
        ctx.setStrokeColor(ui::Color::white());
        ctx.setLineWidth(2);
        // On a 32 by 32 button the disc is 24 wide and the cross 9.6, since 0.3 of the disc's
        // width comes off each side.
        const ui::Rect x = b.insetBy(b.width() * 0.3, b.height() * 0.3);
        ctx.strokeLineSegments(
            {{x.minX(), x.minY()}, {x.maxX(), x.maxY()}, {x.maxX(), x.minY()}, {x.minX(), x.maxY()}});
    }
};

}  // namespace

std::shared_ptr<ModalPopup> ModalPopup::sharedInstance() {
    auto& slot = sharedSlot();
    if (!slot) slot = ui::make<ModalPopup>();
    return slot;
}

ModalPopup::ModalPopup() {
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

void ModalPopup::setUp() {
    View::setUp();
    dim_ = std::make_shared<ui::View>();
    dim_->setBackgroundColor(ui::Color(0, 0, 0, 0.5));
    // Taken here and not in the constructor, where weak_from_this() would still be empty. The
    // handlers hold it weakly because the popup owns the views that own them; a strong capture
    // would form a cycle.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    dim_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto self = std::static_pointer_cast<ModalPopup>(weak.lock())) self->tapOutside();
    }));
    addSubview(dim_);

    panel_ = std::make_shared<ui::View>();
    panel_->setBackgroundColor(modalBackgroundColor_);
    panel_->layer().setCornerRadius(kCornerRadius);
    addSubview(panel_);

    closeButton_ = std::make_shared<CloseButton>();
    closeButton_->setFrame(ui::Rect(0, 0, 32, 32));
    closeButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto self = std::static_pointer_cast<ModalPopup>(weak.lock())) self->hide(self->animateWhenDismissed_);
    });
    // Added after the panel so that it lies above the corner it overlaps.
    addSubview(closeButton_);
}

// Needs setUp to have run, since panel_ is null before that.
void ModalPopup::setModalBackgroundColor(const ui::Color& c) {
    modalBackgroundColor_ = c;
    panel_->setBackgroundColor(c);
}

void ModalPopup::setShowCloseButton(bool on) {
    showCloseButton_ = on;
    closeButton_->setHidden(!on);
}

// The content keeps its size and the panel is built around it: content of 100 by 50 gives a panel
// of 134 by 84, which in bounds of 320 by 480 sits at (93, 198) with the close button at (85,
// 190). The content's frame is in the panel's coordinates, the button's in the popup's.
void ModalPopup::layoutSubviews() {
    View::layoutSubviews();
    dim_->setFrame(bounds());
    const ui::Size s = content_ ? content_->bounds().size : ui::Size{};
    const ui::Size p(s.width + 2 * kPadding, s.height + 2 * kPadding);
    panel_->setFrame(ui::Rect(std::round((bounds().width() - p.width) / 2),
                              std::round((bounds().height() - p.height) / 2), p.width, p.height));
    if (content_) content_->setFrame(ui::Rect(kPadding, kPadding, s.width, s.height));
    closeButton_->setFrame(ui::Rect(panel_->frame().x() - 8, panel_->frame().y() - 8, 32, 32));
    closeButton_->setHidden(!showCloseButton_);
}

void ModalPopup::showWithContentView(const std::shared_ptr<ui::View>& view, bool animated) {
    if (!view) return;
    // Makes the end of a hide that is still fading skip its removal, which would otherwise take
    // away the view shown here.
    ++generation_;
    if (content_ && content_ != view && content_->superview() == panel_) content_->removeFromSuperview();
    content_ = view;
    panel_->addSubview(view);
    std::shared_ptr<ui::View> host = ui::Window::keyWindow();
    if (host) {
        setFrame(host->bounds());
        host->addSubview(self());
    }
    visible_ = true;
    setNeedsLayout();
    // Frames are settled before the scale below is applied, so the layout works on the unscaled
    // panel.
    layoutIfNeeded();
    setAlpha(1);
    if (!animated) {
        dim_->setAlpha(1);
        panel_->setAlpha(1);
        panel_->setTransform(ui::AffineTransform::identity());
        return;
    }
    dim_->setAlpha(0);
    panel_->setAlpha(0);
    panel_->setTransform(ui::AffineTransform::makeScale(0.4, 0.4));
    ui::animate(kShowDuration, [this] {
        dim_->setAlpha(1);
        panel_->setAlpha(1);
        panel_->setTransform(ui::AffineTransform::identity());
    });
}

void ModalPopup::hide(bool animated, std::function<void()> completion) {
    if (!visible_) {
        if (completion) completion();
        return;
    }
    // Cleared before the fade, so a second hide during it returns early and runs its own
    // completion without waiting.
    visible_ = false;
    const std::uint64_t generation = ++generation_;
    auto keep = std::static_pointer_cast<ModalPopup>(self());
    auto finish = [keep, generation, completion = std::move(completion)](bool) {
        // When a newer show has overtaken this hide, the popup and its content are left alone, but
        // the completion below still runs.
        if (keep->generation_ == generation) {
            keep->removeFromSuperview();
            // The superview test spares content that has been moved to another parent in the
            // meantime.
            if (keep->content_ && keep->content_->superview() == keep->panel_) keep->content_->removeFromSuperview();
            keep->content_.reset();
        }
        if (completion) completion();
    };
    if (!animated) {
        finish(true);
        return;
    }
    ui::animate(
        kHideDuration,
        [this] {
            dim_->setAlpha(0);
            panel_->setAlpha(0);
        },
        finish);
}

void ModalPopup::tapOutside() {
    // visible_ is already false during the fade-out, so a late tap starts nothing.
    if (visible_ && tapOutsideToDismiss_) hide(animateWhenDismissed_);
}

bool ModalPopup::escapeKeyPressed() {
    // One way out is enough: with the close button shown, Escape works even when outside taps are
    // turned off.
    if (!visible_ || (!showCloseButton_ && !tapOutsideToDismiss_)) return false;
    hide(animateWhenDismissed_);
    return true;
}

}  // namespace widgets
