/*
 * Runs a validated input box in two stages: initParams() sets the defaults and creates the inner
 * field, and the first layout pass then places the views and caches one field frame per
 * combination of visible side views. From then on the editing callbacks set currentStatus_, and
 * updateTextField() turns that status into one of the cached frames and animates to it. Typed text
 * comes in through a change notification, which applies the maximum length, while the end of
 * editing starts the check that drives the glow and shake. Most methods dereference textField_
 * without a test, so initParams() has to run before them.
 */
#include "kit/QVTextField.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/Animation.h"
#include "ui/Layer.h"
#include "ui/LayerAnimation.h"
#include "ui/ScrollView.h"
#include "ui/TextBoundaries.h"
#include "ui/TextInputMode.h"

namespace {

// The input language whose unconfirmed compositions are left uncut.
constexpr const char* kComposingLanguage = "zh-Hans";
// A cap on the work one search may take, so a pattern that backtracks badly cannot hang
// the main loop on a long text (ICU's time-limit units).
constexpr int32_t kMatchTimeLimit = 200;

void setLeftEdge(ui::View& view, double x) {
    ui::Rect f = view.frame();
    f.origin.x = x;
    view.setFrame(f);
}

// Moves the view so that its right side lies at x, keeping its width: with x = 0, a view 20 wide
// gets origin -20 and is just outside its parent.
void setRightEdge(ui::View& view, double x) {
    ui::Rect f = view.frame();
    f.origin.x = x - f.width();
    view.setFrame(f);
}

}  // namespace

QVTextField::~QVTextField() = default;

// Overwrites the settings listed here, so an owner's own values have to be set after this has run.
// The side views, the delegate and matchExp_ are not touched.
void QVTextField::initParams() {
    QVBaseView::initParams();
    edgeInsets_ = ui::EdgeInsets(5, 5, 5, 5);
    leftHorizontalGap_ = 5;
    rightHorizontalGap_ = 5;
    leftViewMode_ = kModeAlways;
    rightViewMode_ = kModeAlways;
    currentStatus_ = kStatusNotEditing;
    isOpenMatch_ = false;
    maxInputTextLength_ = 0;
    minInputTextLength_ = 0;
    isOpenAvaliableAnimation_ = true;
    isAvaliabel_ = true;
    isFixScrollViewAutoPrint_ = true;
    isFirstLayoutSubviews_ = true;
    initTextField();
}

void QVTextField::paramsPrepared() { QVBaseView::paramsPrepared(); }

void QVTextField::prepared() {
    QVBaseView::prepared();
    userDefinitionForBehaviors();
}

void QVTextField::initTextField() {
    textField_ = ui::make<ui::TextField>(ui::Rect{});
    auto me = std::static_pointer_cast<QVTextField>(self());
    textField_->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(me));
    textField_->setTextColor(kTextColor);
    // The notification block holds the view weakly, so the registration does not keep it alive;
    // once the view is gone, lock() fails and the notification is ignored.
    std::weak_ptr<QVTextField> weak = me;
    textChangeObserver_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, foundation::Value(textField_),
        [weak](const foundation::Notification& n) {
            if (auto field = weak.lock()) field->textFieldEditChanged(n);
        });
}

// An owner that sets its delegate after prepared() has run misses this hook, unless this method is
// called again.
void QVTextField::userDefinitionForBehaviors() {
    if (auto d = delegate()) d->qvTextFieldBehaviors(*this, *textField_);
}

// --- Layout ---

void QVTextField::layoutSubviews() {
    QVBaseView::layoutSubviews();
    // Frames are computed only while the flag is set. New insets, gaps or side views therefore
    // take effect in the cached frames only after setIsFirstLayoutSubviews(true) and another
    // layout pass.
    if (isFirstLayoutSubviews_) {
        const double W = bounds().width();
        const double H = bounds().height();
        const double l = edgeInsets_.left, t = edgeInsets_.top, r = edgeInsets_.right, b = edgeInsets_.bottom;
        const double iw = W - l - r;
        const double ih = H - t - b;
        const double lw = leftView_ ? leftView_->frame().width() : 0;
        const double rw = rightView_ ? rightView_->frame().width() : 0;

        textFieldWithNor_ = ui::Rect(l, t, iw, ih);
        // A side view keeps its own width, but its height is capped at the inset height and it is
        // centred vertically.
        if (leftView_) {
            const double h = std::min(ih, leftView_->frame().height());
            leftView_->setFrame(ui::Rect(l, t + ih / 2 - h / 2, lw, h));
            leftView_->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleHeight);
            addSubview(leftView_);
            // Stays unset without a left view. updateTextField() does not select it then, because
            // a missing view counts as hidden.
            textFieldWithLeftNorRight_ = ui::Rect(l + lw + leftHorizontalGap_, t, iw - lw - leftHorizontalGap_, ih);
        }
        if (rightView_) {
            const double h = std::min(ih, rightView_->frame().height());
            rightView_->setFrame(ui::Rect(W - r - rw, (H - h) / 2, rw, h));
            rightView_->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleHeight);
            addSubview(rightView_);
        }
        // Worked example: width 300, insets and gaps 5, left view 20 wide, right view 30 wide. iw
        // is 290, x becomes 5 + 20 + 5 = 30 and w becomes 290 - 25 - 35 = 230. The field then ends
        // at 260, one gap before the right view at 265.
        double x = l;
        double w = iw;
        if (leftView_) {
            x += lw + leftHorizontalGap_;
            w -= lw + leftHorizontalGap_;
        }
        if (rightView_) w -= rw + rightHorizontalGap_;
        textFieldWithBoth_ = ui::Rect(x, t, w, ih);
        textField_->setFrame(textFieldWithBoth_);
        textField_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        addSubview(textField_);
        isFirstLayoutSubviews_ = false;
        textFieldWithRightNorLeft_ =
            rightView_ ? ui::Rect(l, t, iw - rw - rightHorizontalGap_, ih) : ui::Rect(l, t, iw, ih);
    }
    updateTextField();
}

// A missing view counts as hidden, so the field gets that side's room. Mode numbers outside the
// four constants behave like kModeAlways.
bool QVTextField::isSideViewHidden(const std::shared_ptr<ui::View>& view, int mode) const {
    if (!view) return true;
    switch (mode) {
        case kModeNever: return true;
        case kModeWhileEditing: return currentStatus_ == kStatusNotEditing;
        case kModeUnlessEditing: return currentStatus_ == kStatusEditing;
        default: return false;
    }
}

void QVTextField::updateTextField() {
    animationForTextFieldViewRelayout(isSideViewHidden(leftView_, leftViewMode_),
                                      isSideViewHidden(rightView_, rightViewMode_));
}

// Without side views the field simply keeps its layout frame. Otherwise the views and frames are
// copied into locals first, so the animation blocks capture those copies and not this object, and
// the shared pointers keep the views alive until the blocks are done.
void QVTextField::animationForTextFieldViewRelayout(bool isLeftHidden, bool isRightHidden) {
    if (!leftView_ && !rightView_) return;
    const double W = bounds().width();
    const double rw = rightView_ ? rightView_->frame().width() : 0;
    // Matches the place the first layout pass gives the right view, 300 - 5 - 30 = 265 in the
    // example there, so a shown view slides back to where it was laid out.
    const double rightPlace = W - edgeInsets_.right - rw;
    const double leftPlace = edgeInsets_.left;
    auto field = textField_;
    auto left = leftView_;
    auto right = rightView_;
    // A hidden side view slides out past its own edge of the field; a shown one slides
    // back to its place.
    if (isLeftHidden && isRightHidden) {
        const ui::Rect frame = textFieldWithNor_;
        ui::animate(
            kSlideDuration,
            [=] {
                field->setFrame(frame);
                if (left) setRightEdge(*left, 0);
            },
            [left, right](bool) {
                // Hiding waits for the completion block, since a view hidden at the start would
                // vanish without sliding.
                if (left) left->setHidden(true);
                if (right) right->setHidden(true);
            });
    } else if (isLeftHidden) {
        // The view that stays is unhidden before the animation starts, so that its slide in can be
        // seen.
        if (right) right->setHidden(false);
        const ui::Rect frame = textFieldWithRightNorLeft_;
        ui::animate(
            kSlideDuration,
            [=] {
                field->setFrame(frame);
                if (left) setRightEdge(*left, 0);
                if (right) setLeftEdge(*right, rightPlace);
            },
            [left](bool) {
                if (left) left->setHidden(true);
            });
    } else if (isRightHidden) {
        if (left) left->setHidden(false);
        const ui::Rect frame = textFieldWithLeftNorRight_;
        ui::animate(
            kSlideDuration,
            [=] {
                field->setFrame(frame);
                if (left) setLeftEdge(*left, leftPlace);
                if (right) setLeftEdge(*right, W);
            },
            [right](bool) {
                if (right) right->setHidden(true);
            });
    } else {
        if (left) left->setHidden(false);
        if (right) right->setHidden(false);
        const ui::Rect frame = textFieldWithBoth_;
        ui::animate(kSlideDuration, [=] {
            field->setFrame(frame);
            if (left) setLeftEdge(*left, leftPlace);
            if (right) setLeftEdge(*right, rightPlace);
        });
    }
}

void QVTextField::autoFixScrollViewPosition() {
    if (!isFixScrollViewAutoPrint_) return;
    // Works only when the scroll view is the direct parent: frame() is in the parent's
    // coordinates, which is what scrollRectToVisible() expects.
    if (auto scroll = std::dynamic_pointer_cast<ui::ScrollView>(superview())) {
        scroll->scrollRectToVisible(frame(), true);
    }
}

// --- The inner field's delegate ---

std::optional<bool> QVTextField::textFieldShouldBeginEditing(ui::TextField& textField) {
    if (auto d = delegate()) {
        // An explicit answer from the owner settles both the status and the result; std::nullopt
        // falls through to the default yes below.
        if (auto answer = d->textFieldShouldBeginEditing(textField)) {
            currentStatus_ = *answer ? kStatusEditing : kStatusNotEditing;
            updateTextField();
            return *answer;
        }
    }
    currentStatus_ = kStatusEditing;
    updateTextField();
    autoFixScrollViewPosition();
    return true;
}

void QVTextField::textFieldDidBeginEditing(ui::TextField& textField) {
    if (auto d = delegate()) d->textFieldDidBeginEditing(textField);
}

std::optional<bool> QVTextField::textFieldShouldEndEditing(ui::TextField& textField) {
    bool answer = true;
    if (auto d = delegate()) answer = d->textFieldShouldEndEditing(textField).value_or(true);
    // A refusal keeps the status at editing, so side views that depend on the mode stay as they
    // are.
    currentStatus_ = answer ? kStatusNotEditing : kStatusEditing;
    updateTextField();
    return answer;
}

void QVTextField::textFieldDidEndEditing(ui::TextField& textField) {
    // The owner may drop its last reference to this view inside the callback; keep holds it until
    // the check is done.
    auto keep = self();
    if (auto d = delegate()) d->textFieldDidEndEditing(textField);
    // Runs after the owner's callback, so the check sees any text the owner has just put in.
    avaliableChecker();
}

// A missing delegate or answer means yes. The maximum length plays no part here; it is applied
// after the change, in textFieldEditChanged().
std::optional<bool> QVTextField::shouldChangeCharactersInRange(ui::TextField& textField, ui::Range range,
                                                               const std::string& replacement) {
    auto d = delegate();
    return d ? d->shouldChangeCharactersInRange(textField, range, replacement).value_or(true) : true;
}

std::optional<bool> QVTextField::textFieldShouldClear(ui::TextField& textField) {
    auto d = delegate();
    return d ? d->textFieldShouldClear(textField).value_or(true) : true;
}

std::optional<bool> QVTextField::textFieldShouldReturn(ui::TextField& textField) {
    auto d = delegate();
    return d ? d->textFieldShouldReturn(textField).value_or(true) : true;
}

// --- Maximum length ---

void QVTextField::textFieldEditChanged(const foundation::Notification& notification) {
    // Zero or less means no limit. This also keeps a negative number away from the unsigned cast
    // in validateMaxInputText(), where it would turn into a huge limit.
    if (maxInputTextLength_ <= 0) return;
    auto field = notification.object.as<ui::TextField>();
    if (field && field == textField_) validateMaxInputText(*field);
}

void QVTextField::validateMaxInputText(ui::TextField& textField) {
    const std::string text = textField.text();
    // The composition's letters are not the text yet: cutting them would break the input
    // method. The limit applies at the next change after the user confirms.
    if (ui::TextInputMode::current().primaryLanguage() == kComposingLanguage && textField.markedTextRange()) return;
    const auto limit = static_cast<std::size_t>(maxInputTextLength_);
    // Text within the limit is not set again. With a limit of 5, "abcdefg" becomes "abcde".
    if (foundation::utf16Length(text) > limit) textField.setText(ui::characterPrefix(text, limit));
}

// --- Checks ---

bool QVTextField::avaliableChecker() {
    auto keep = self();
    const std::string current = text();
    const bool ok = minLengthChecker(current) && regularMatcher(current);
    if (!ok && isOpenAvaliableAnimation_) {
        isAvaliabel_ = false;
        setNotAvaliable();
    } else if (!isAvaliabel_) {
        isAvaliabel_ = true;
        setAvaliable();
    }
    return ok;
}

bool QVTextField::minLengthChecker(const std::string& text) const {
    // A minimum below 1 accepts everything, the empty text included. With a minimum of 6, "abc12"
    // has 5 units and fails.
    if (minInputTextLength_ < 1) return true;
    return foundation::utf16Length(text) >= static_cast<std::size_t>(minInputTextLength_);
}

bool QVTextField::regularMatcher(const std::string& text) const {
    if (!isOpenMatch_) return true;
    if (!matchExp_) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Compiled anew on each call, so a new matchExp_ counts from the next check on. A pattern that
    // does not compile fails the check.
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(*matchExp_), 0, status));
    if (U_FAILURE(status) || !pattern) return false;
    // ICU's matcher refers to this string without copying it, so input must be a named local that
    // outlives the matcher; a temporary would leave it dangling. The pattern has to outlive the
    // matcher too.
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, status));
    if (U_FAILURE(status) || !matcher) return false;
    matcher->setTimeLimit(kMatchTimeLimit, status);
    const bool found = matcher->find(status);
    // Running into the time limit sets a failure status and so counts as no match. As a search,
    // \d{6} accepts "a1234567", while ^\d{6}$ rejects it.
    return U_SUCCESS(status) && found;
}

// --- Glow and shake ---

void QVTextField::setAvaliable() {
    ui::Layer& l = layer();
    l.setShadowOffset(ui::Size(0, 0));
    l.setShadowRadius(4);
    l.setShadowOpacity(1);
    l.setShadowColor(kValidGlowColor);
    l.setBorderColor(kGlowBorderColor);
    foundation::performAfterDelay<QVTextField>(std::static_pointer_cast<QVTextField>(self()), kValidGlowDuration,
                                               [](QVTextField& field) { field.cancelAvaliableBehaviors(); });
}

// Shadow offset and opacity may stay as they are, because both glow methods set them again.
void QVTextField::cancelAvaliableBehaviors() {
    ui::Layer& l = layer();
    l.setShadowRadius(0);
    l.setShadowColor(ui::Color::clear());
    l.setBorderColor(ui::Color::clear());
}

void QVTextField::setNotAvaliable() {
    ui::Layer& l = layer();
    l.setShadowOffset(ui::Size(0, 0));
    l.setShadowRadius(4);
    l.setShadowOpacity(1);
    l.setShadowColor(kInvalidGlowColor);
    l.setBorderColor(kGlowBorderColor);
    notAvaliableAnimation();
}

void QVTextField::notAvaliableAnimation() {
    // Lets a repeated failure restart the shake from the beginning; other animations on this layer
    // are removed as well.
    layer().removeAllAnimations();
    auto shake = ui::LayerAnimation::keyframe("transform", {-kShakeDistance, kShakeDistance}, kShakeLegDuration);
    shake.autoreverses = true;
    // Each run goes out and back in 0.14 s, so two runs take 0.28 s.
    shake.repeatCount = 2;
    layer().addAnimation(shake, "transform");
}

// Both need the tag: delegate callbacks receive the inner field, not this view.
void QVTextField::setTag(int tag) {
    QVBaseView::setTag(tag);
    textField_->setTag(tag);
}
