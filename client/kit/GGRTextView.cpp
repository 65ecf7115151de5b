/*
 * Builds a reply bar and keeps its frame in step with two independent inputs: the keyboard's
 * notifications, which move it, and the text box's callbacks, which resize it. Both work from the
 * resting geometry in originalY_ and originalH_, so the bar can grow while raised and still come
 * down to the right place. initParams() creates the parts without frames; prepared() must follow
 * to lay them out and record the resting height.
 */
#include "kit/GGRTextView.h"

#include "ui/Animation.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/Window.h"

GGRTextView::~GGRTextView() { dissmisskeyboardAction(); }

void GGRTextView::initParams() {
    QVBaseView::initParams();
    isSendBtnDefault_ = true;
    btnWidth_ = 50;
    textViewWidth_ = 245;
    // Zero stands for "not recorded yet"; handleKeyboardWillShow() fills it in.
    originalY_ = 0;
    originalH_ = 0;
    edgeInsets_ = {5, 7, 5, 7};
    initSelfBehaviors();
    // The frame picture is added before the text box so that it lies behind it and shows through
    // the box's clear background.
    initTextBgView();
    initTextView();
    initSendBtn();
    setUpKeyboardAction();
}

void GGRTextView::paramsPrepared() { QVBaseView::paramsPrepared(); }

// Widths and insets changed after initParams() take effect here. For a 320 x 44 bar with the
// defaults the inner height is 44 - 5 - 5 = 34, the text box spans x 7 to 252 and the button
// starts at 320 - 7 - 50 = 263.
void GGRTextView::prepared() {
    QVBaseView::prepared();
    const double width = bounds().width();
    const double height = bounds().height();
    const ui::EdgeInsets& in = edgeInsets_;
    const double inner = height - in.top - in.bottom;
    if (sendBtn_) sendBtn_->setFrame({width - in.right - btnWidth_, in.top, btnWidth_, inner});
    if (textView_) textView_->setFrame({in.left, in.top, textViewWidth_, inner});
    if (textBgView_ && textView_) textBgView_->setFrame(textView_->frame());
    originalH_ = height;
    // In the default mode the button starts disabled; textViewDidChanged() enables it once text
    // arrives.
    if (sendBtn_) sendBtn_->setEnabled(!isSendBtnDefault_);
}

void GGRTextView::initSelfBehaviors() {
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::rgb255(208, 210, 214));
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
}

void GGRTextView::initTextBgView() {
    textBgView_ = ui::make<ui::ImageView>();
    textBgView_->setImage(ui::Image::named(kFrameImageName).resizable({3, 3, 3, 3}, ui::ImageResizingMode::Stretch));
    textBgView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(textBgView_);
}

void GGRTextView::initTextView() {
    textView_ = ui::make<widgets::GrowingTextView>();
    textView_->setScrollable(false);
    textView_->setContentInset({0, 5, 0, 5});
    textView_->setMinNumberOfLines(1);
    textView_->setMaxNumberOfLines(3);
    textView_->setReturnKeyType(ui::ReturnKeyType::Default);
    textView_->setEnablesReturnKeyAutomatically(true);
    textView_->setFont(ui::Font::systemFont(15));
    if (auto inner = textView_->internalTextView()) inner->setScrollIndicatorInsets({5, 0, 5, 0});
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    textView_->setDelegate(std::static_pointer_cast<GGRTextView>(self()));
    textView_->setPlaceholder(kPlaceholder);
    textView_->setBackgroundColor(ui::Color::clear());
    addSubview(textView_);
}

void GGRTextView::initSendBtn() {
    sendBtn_ = ui::make<ui::Button>();
    sendBtn_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleTopMargin);
    sendBtn_->setBackgroundColor(ui::Color::rgb255(0, 122, 255));
    sendBtn_->layer().setCornerRadius(5);
    sendBtn_->setClipsToBounds(true);
    sendBtn_->setTitle("回复", ui::ControlState::Normal);
    sendBtn_->setTitleColor(ui::Color::white(), ui::ControlState::Normal);
    sendBtn_->setTitleColor(ui::Color::rgb255(145, 145, 145), ui::ControlState::Disabled);
    addSubview(sendBtn_);
}

// The observers capture the bar weakly, so the notification centre doesn't keep it alive; each
// handler runs only if the bar can still be locked.
void GGRTextView::setUpKeyboardAction() {
    std::weak_ptr<GGRTextView> weak = std::static_pointer_cast<GGRTextView>(self());
    auto& center = foundation::NotificationCenter::defaultCenter();
    keyboardWillShowToken_ =
        center.addObserver(ui::kKeyboardWillShowNotification, [weak](const foundation::Notification& n) {
            if (auto me = weak.lock()) me->handleKeyboardWillShow(n);
        });
    keyboardWillHideToken_ =
        center.addObserver(ui::kKeyboardWillHideNotification, [weak](const foundation::Notification& n) {
            if (auto me = weak.lock()) me->handleKeyboardWillHide(n);
        });
}

void GGRTextView::dissmisskeyboardAction() {
    keyboardWillShowToken_.reset();
    keyboardWillHideToken_.reset();
}

void GGRTextView::handleKeyboardWillShow(const foundation::Notification& notification) {
    // Only the first showing records the position. A later one, such as a keyboard changing
    // height, may find the bar already raised, and recording that would shift its resting place.
    if (originalY_ == 0) originalY_ = frame().y();
    // The keyboard's frame comes in screen coordinates; without a key window there is
    // nothing to convert it into and it counts as empty.
    double keyboardHeight = 0;
    if (auto window = ui::Window::keyWindow()) {
        const ui::Rect end = ui::GeometryValue::rectValue(notification.userInfo[ui::kKeyboardFrameEndUserInfoKey]);
        keyboardHeight = window->convertRectFromView(end, nullptr).height();
    }
    moveWithKeyboard(notification, keyboardHeight);
}

void GGRTextView::handleKeyboardWillHide(const foundation::Notification& notification) {
    moveWithKeyboard(notification, 0);
}

// Works out the target from the resting bottom edge, not from the current position, so repeated
// notifications don't add up. Duration and curve come from the notification, which keeps the bar
// moving together with the keyboard.
void GGRTextView::moveWithKeyboard(const foundation::Notification& notification, double keyboardHeight) {
    const double duration = notification.userInfo[ui::kKeyboardAnimationDurationUserInfoKey].doubleValue();
    const auto curve = static_cast<unsigned>(notification.userInfo[ui::kKeyboardAnimationCurveUserInfoKey].intValue());
    auto me = std::static_pointer_cast<GGRTextView>(self());
    // Resting at y 436 with height 44, a keyboard of 216 gives 436 + 44 - 216 - 44 = 220. If the
    // bar has grown to 80 the result is 184, and the bottom edge is at 264 either way.
    const double top = originalY_ + originalH_ - keyboardHeight - frame().height();
    // The curve number is shifted by 16 because the animation options hold the curve in those
    // higher bits.
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState | (curve << 16), [me, top] {
        // The frame is read inside the block and only y is replaced, so the bar's current width
        // and height are kept.
        ui::Rect f = me->frame();
        f.origin.y = top;
        me->setFrame(f);
    });
}

void GGRTextView::growingTextViewDidChange(widgets::GrowingTextView&) { textViewDidChanged(); }

void GGRTextView::growingTextViewWillChangeHeight(widgets::GrowingTextView&, double height) {
    textViewWillChangeHeight(height);
}

// Expects to be called before the text box takes its new height, since the difference is measured
// against its present frame. Going from 34 to 52 gives 18: a bar at y 220 and 44 high becomes y
// 202 and 62 high, with its bottom still at 264.
void GGRTextView::textViewWillChangeHeight(double height) {
    if (!textView_) return;
    const double diff = height - textView_->frame().height();
    ui::Rect f = frame();
    f.origin.y -= diff;
    f.size.height += diff;
    // A change that would leave the bar lower than its prepared height is dropped whole, position
    // included.
    if (f.height() >= originalH_) setFrame(f);
}

void GGRTextView::textViewDidChanged() {
    // With isSendBtnDefault_ off the button's state is left entirely to the host.
    if (isSendBtnDefault_ && sendBtn_ && textView_) sendBtn_->setEnabled(!textView_->text().empty());
}
