/*
 * Arranges the text area above the tool bar, caps the length of the text and passes button taps on
 * to the delegate. initParams() creates both parts; prepared() sizes them from the current bounds
 * and runs again whenever rePrepare() asks for it. The selected state of the photo button records
 * whether a photo is attached: setToolImage() sets it, reset() clears it, and a tap reports it.
 */
#include "circles/GGGroupReplyView.h"

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "kit/UIView+QVView.h"
#include "ui/Font.h"
#include "ui/TextBoundaries.h"
#include "ui/TextInputMode.h"

GGGroupReplyView::~GGGroupReplyView() = default;

void GGGroupReplyView::initParams() {
    QVBaseView::initParams();
    edgeInsets_ = ui::EdgeInsets{2, 2, 0, 2};
    initToolView();
    initTextView();
}

void GGGroupReplyView::paramsPrepared() { QVBaseView::paramsPrepared(); }

void GGGroupReplyView::prepared() {
    QVBaseView::prepared();
    // With bounds of 320 by 300 and a bar 50 high, the bar goes to y 250 and the text area to (2,
    // 2) with a size of 316 by 248. Without a bar its height counts as 0 and the text area takes
    // that room too.
    const double w = bounds().width();
    const double h = bounds().height();
    const double toolHeight = toolView_ ? toolView_->frame().height() : 0;
    if (toolView_) toolView_->setFrame(ui::Rect{0, h - toolHeight, w, toolHeight});
    textView_->setFrame(ui::Rect{edgeInsets_.left, edgeInsets_.top, w - edgeInsets_.left - edgeInsets_.right,
                                 h - toolHeight - edgeInsets_.top - edgeInsets_.bottom});
    // The box was made, and given its inset under the header bar, before it had a size: its
    // content still sat above its resting place, the caret behind the bar until a letter
    // scrolled it down. Laid out, it rests where its text begins.
    textView_->setContentOffset(textView_->restingOffset(textView_->contentOffset()));
}

void GGGroupReplyView::initToolView() {
    toolView_ = GGGroupReplyTool::tool();
    if (!toolView_) return;
    // The view owns the bar and the bar its buttons, so a strong pointer in the tap handlers would
    // close a cycle and keep the view alive.
    std::weak_ptr<GGGroupReplyView> weak = std::static_pointer_cast<GGGroupReplyView>(self());
    auto wire = [weak](const std::shared_ptr<ui::Button>& button, void (GGGroupReplyView::*action)()) {
        if (!button) return;
        button->addTarget(ui::ControlEvent::TouchUpInside, [weak, action](ui::Control&) {
            if (auto view = weak.lock()) ((*view).*action)();
        });
    };
    wire(toolView_->imageSelectBtn(), &GGGroupReplyView::didClickSelectImageAction);
    wire(toolView_->anonymousBtn(), &GGGroupReplyView::didClickAnonymousAction);
    wire(toolView_->replyBtn(), &GGGroupReplyView::didClickReplyAction);
    toolView_->prepared();
    toolView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleTopMargin);
    addSubview(toolView_);
}

void GGGroupReplyView::initTextView() {
    textView_ = ui::make<QVTextView>(ui::Rect{});
    textView_->setFont(ui::Font::systemFont(18));
    textView_->setPlaceholder(kPlaceholder);
    // The text starts below the screen's 64-point header bar.
    textView_->setContentInset(ui::EdgeInsets{64, 0, 8, 0});
    textView_->setScrollIndicatorInsets(ui::EdgeInsets{64, 0, 8, 0});
    textView_->setAlwaysBounceVertical(true);
    textView_->setAlwaysBounceHorizontal(false);
    textView_->setScrollEnabled(true);
    std::weak_ptr<GGGroupReplyView> weak = std::static_pointer_cast<GGGroupReplyView>(self());
    // Registered for this text view as the sender, so typing in another text view does not reach
    // the length check.
    textToken_ = foundation::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification,
        foundation::Value(std::static_pointer_cast<foundation::Object>(textView_)),
        [weak](const foundation::Notification& n) {
            if (auto view = weak.lock()) view->textFieldEditChanged(n);
        });
    textView_->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    addSubview(textView_);
}

void GGGroupReplyView::textFieldEditChanged(const foundation::Notification& notification) {
    if (auto area = notification.object.as<ui::TextView>()) validateMaxInputText(*area);
}

void GGGroupReplyView::validateMaxInputText(ui::TextView& textView) {
    const std::string current = textView.text();
    // The length is in UTF-16 units: a Chinese character usually counts 1, most emoji 2 or more. A
    // text of exactly 1000 units is left alone.
    if (foundation::utf16Length(current) <= kMaxLength) return;
    // Only the zh-Hans keyboard gets the exception for marked text; with another language the text
    // is cut at once.
    const bool chinese = ui::TextInputMode::current().primaryLanguage() == "zh-Hans";
    // A word still being composed is not cut.
    if (chinese && textView.markedTextRange()) return;
    textView.setText(ui::characterPrefix(current, kMaxLength));
}

void GGGroupReplyView::didClickSelectImageAction() {
    auto button = toolView_ ? toolView_->imageSelectBtn() : nullptr;
    // Unlike the anonymous button, this one is not toggled by the tap: it changes only when a
    // photo is really set or removed. Without a button the delegate is told false, as if no photo
    // were attached.
    if (auto d = delegate()) d->gGGReplyViewDidClickSelectImageButton(button && button->isSelected());
}

void GGGroupReplyView::didClickAnonymousAction() {
    auto button = toolView_ ? toolView_->anonymousBtn() : nullptr;
    if (!button) return;
    // Toggled before the report, so the delegate receives the new state.
    button->setSelected(!button->isSelected());
    if (auto d = delegate()) d->gGGReplyViewDidClickAnonymousButton(button->isSelected());
}

void GGGroupReplyView::didClickReplyAction() {
    // Editing ends first, because the delegate is promised that it has ended when the call
    // arrives.
    endEditing(true);
    if (auto d = delegate()) d->gGGReplyViewDidClickReplyButton();
}

std::string GGGroupReplyView::text() const { return textView_->text(); }

void GGGroupReplyView::setText(const std::string& text) { textView_->setText(text); }

std::string GGGroupReplyView::placeholder() const { return textView_->placeholder(); }

void GGGroupReplyView::setPlaceholder(const std::string& placeholder) { textView_->setPlaceholder(placeholder); }

bool GGGroupReplyView::becomeFirstResponder() { return textView_->becomeFirstResponder(); }

void GGGroupReplyView::setToolImage(const ui::Image& image) {
    auto button = toolView_ ? toolView_->imageSelectBtn() : nullptr;
    // A null image changes nothing, so a photo shown before stays selected.
    if (!button || image.isNull()) return;
    button->setSelected(true);
    if (auto view = button->imageView()) view->setContentMode(ui::ContentMode::ScaleAspectFill);
    // The photo is set for the selected state only. The normal icon stays untouched, and reset()
    // brings it back just by clearing the selection.
    button->setImage(image, ui::ControlState::Selected);
}

void GGGroupReplyView::reset() {
    if (auto button = toolView_ ? toolView_->imageSelectBtn() : nullptr) button->setSelected(false);
}

void GGGroupReplyView::rePrepare() {
    std::weak_ptr<GGGroupReplyView> weak = std::static_pointer_cast<GGGroupReplyView>(self());
    // The bounds are read when the block runs, not when it is queued, so a height set by the
    // caller in the same turn is taken into account. The view may be gone by then, hence the weak
    // pointer.
    foundation::dispatchAsyncMain([weak] {
        if (auto view = weak.lock()) view->prepared();
    });
}
