/*
 * Wraps an inner text view and fits the outer box to its line count. Typing and setText both
 * arrive at textViewDidChange, which runs refreshHeight and then tells the delegate; refreshHeight
 * counts lines, limits them, sets scrolling and hands the new height to resizeTo. The inner view
 * is created in setUp, so setUp must run before the text, font or measuring methods are used. The
 * outer view is also the inner one's delegate and passes its questions and notices on to its own.
 */
#include "widgets/GrowingTextView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/Animation.h"
#include "ui/TextLayout.h"

namespace widgets {

namespace {

// Zero lines means no limit here, so a sample of several lines is measured in full.
ui::TextStyle styleOf(const ui::TextView& tv) {
    ui::TextStyle style;
    style.font = tv.font();
    style.alignment = tv.textAlignment();
    style.lineBreakMode = ui::LineBreakMode::WordWrap;
    style.numberOfLines = 0;
    return style;
}

}  // namespace

// The inner view does not exist yet, which is why setBackgroundColor tests for it.
GrowingTextView::GrowingTextView() { setBackgroundColor(ui::Color::clear()); }

GrowingTextView::~GrowingTextView() = default;

void GrowingTextView::setUp() {
    View::setUp();
    internal_ = std::make_shared<GrowingTextViewInternal>();
    internal_->setScrollEnabled(false);
    internal_->setShowsHorizontalScrollIndicator(false);
    internal_->setFont(ui::Font::systemFont(13));
    addSubview(internal_);
    // Needs a shared pointer to this view, which cannot be had inside the constructor; hence the
    // work is done in setUp.
    internal_->setDelegate(std::static_pointer_cast<GrowingTextView>(self()));
    placeInternal();
}

// --- Lines and heights ---

double GrowingTextView::heightForLines(int lines) const {
    lines = std::max(lines, 1);
    // Measures real lines instead of multiplying a line height: for 3 lines the sample is "|", "|"
    // and "|" joined by line breaks. The inner view's top and bottom insets are added and the sum
    // rounded up.
    std::string sample = "|";
    for (int i = 1; i < lines; ++i) sample += "\n|";
    const ui::TextMetrics m = ui::measureText(sample, styleOf(*internal_), {0, 0});
    const ui::EdgeInsets tc = internal_->textContainerInset();
    return std::ceil(m.size.height + tc.top + tc.bottom);
}

double GrowingTextView::maxHeight() const {
    return maxLines_ > 0 ? heightForLines(maxLines_) : std::numeric_limits<double>::infinity();
}

int GrowingTextView::measuredLineCount() const {
    const std::string& t = internal_->text();
    if (t.empty()) return 1;
    const double width = internal_->textRectForBounds(internal_->bounds()).width();
    // Without a width there is nothing to wrap at, so the text counts as one line.
    if (width <= 0) return 1;
    // The lines the inner view laid its text out on (it keeps that layout between keys), what
    // an edit left of a long paragraph to lay out again counted as it was.
    return std::max(internal_->textPositions().estimatedLineCount(), 1);
}

// Takes effect at the next refreshHeight, as does the maximum.
void GrowingTextView::setMinNumberOfLines(int n) { minLines_ = std::max(n, 1); }

void GrowingTextView::setMaxNumberOfLines(int n) { maxLines_ = n; }

void GrowingTextView::refreshHeight() {
    int lines = std::max(measuredLineCount(), minLines_);
    // Taken before the count is limited, and already true at exactly the maximum. With limits 1
    // and 3, a text of 5 lines gives pastMax true and then lines = min(5, 3) = 3.
    const bool pastMax = maxLines_ > 0 && lines >= maxLines_;
    // If the minimum is larger than the maximum, the minimum wins: with 5 and 3 the box stays at 5
    // lines.
    if (maxLines_ > 0) lines = std::min(lines, std::max(maxLines_, minLines_));
    const double target = heightForLines(lines);

    // At the maximum the inner view scrolls; below it only when scrolling was asked for.
    internal_->setScrollEnabled(pastMax || scrollable_);

    // A difference below half a point counts as no change, so neither height callback runs for it.
    if (std::fabs(target - currentHeight()) < 0.5) return;
    // The completion may run after the view is gone, so it holds only a weak reference. It ignores
    // its flag and reports the height whether or not the animation finished.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    auto didChange = [weak, target](bool) {
        auto self = std::static_pointer_cast<GrowingTextView>(weak.lock());
        if (!self) return;
        if (auto d = self->delegate()) d->growingTextViewDidChangeHeight(*self, target);
    };
    if (animateHeightChange_) {
        ui::animate(
            kAnimationDuration, 0,
            ui::AnimationOption::AllowUserInteraction | ui::AnimationOption::BeginFromCurrentState,
            [this, target] { resizeTo(target); }, didChange);
    } else {
        resizeTo(target);
        didChange(true);
    }
}

void GrowingTextView::resizeTo(double height) {
    if (auto d = delegate()) d->growingTextViewWillChangeHeight(*this, height);
    // Read after the delegate was told, so an origin the delegate moved in its callback is kept;
    // only the height is replaced.
    ui::Rect f = frame();
    f.size.height = height;
    setFrame(f);
}

// --- The text box ---

const std::string& GrowingTextView::text() const { return internal_->text(); }

void GrowingTextView::setText(const std::string& text) {
    internal_->setText(text);
    // Calls the handler itself, so text set in code also updates the height before the delegate
    // hears of the change.
    textViewDidChange(*internal_);
}

const ui::Font& GrowingTextView::font() const { return internal_->font(); }

void GrowingTextView::setFont(const ui::Font& font) { internal_->setFont(font); }

ui::Color GrowingTextView::textColor() const { return internal_->textColor(); }

void GrowingTextView::setTextColor(const ui::Color& c) { internal_->setTextColor(c); }

ui::TextAlignment GrowingTextView::textAlignment() const { return internal_->textAlignment(); }

void GrowingTextView::setTextAlignment(ui::TextAlignment a) { internal_->setTextAlignment(a); }

const std::string& GrowingTextView::placeholder() const { return internal_->placeholder(); }

void GrowingTextView::setPlaceholder(const std::string& p) { internal_->setPlaceholder(p); }

ui::Color GrowingTextView::placeholderColor() const { return internal_->placeholderColor(); }

void GrowingTextView::setPlaceholderColor(const ui::Color& c) { internal_->setPlaceholderColor(c); }

void GrowingTextView::setScrollable(bool on) {
    scrollable_ = on;
    // Applies at once, but the next refreshHeight turns scrolling on again if the text has reached
    // the maximum.
    internal_->setScrollEnabled(on);
}

void GrowingTextView::setContentInset(const ui::EdgeInsets& inset) {
    contentInset_ = inset;
    placeInternal();
}

ui::ReturnKeyType GrowingTextView::returnKeyType() const { return internal_->returnKeyType(); }

void GrowingTextView::setReturnKeyType(ui::ReturnKeyType t) { internal_->setReturnKeyType(t); }

bool GrowingTextView::enablesReturnKeyAutomatically() const { return internal_->enablesReturnKeyAutomatically(); }

void GrowingTextView::setEnablesReturnKeyAutomatically(bool on) { internal_->setEnablesReturnKeyAutomatically(on); }

bool GrowingTextView::isEditable() const { return internal_->isEditable(); }

void GrowingTextView::setEditable(bool on) { internal_->setEditable(on); }

bool GrowingTextView::hasText() const { return internal_->hasText(); }

bool GrowingTextView::becomeFirstResponder() { return internal_->becomeFirstResponder(); }

bool GrowingTextView::resignFirstResponder() { return internal_->resignFirstResponder(); }

bool GrowingTextView::isFirstResponder() const { return internal_->isFirstResponder(); }

void GrowingTextView::setBackgroundColor(std::optional<ui::Color> color) {
    View::setBackgroundColor(color);
    if (internal_) internal_->setBackgroundColor(color);
}

// --- Layout ---

void GrowingTextView::placeInternal() {
    if (!internal_) return;
    const ui::Rect b = bounds();
    // For insets of top 4, left 5, bottom 2 and right 5 in a 200 by 40 box, the inner frame is x
    // 5, y 2, width 190, height 40. Insets wider than the box give width 0, not a negative one.
    internal_->setFrame(ui::Rect(contentInset_.left, contentInset_.top - contentInset_.bottom,
                                 std::max(b.width() - contentInset_.left - contentInset_.right, 0.0), b.height()));
}

void GrowingTextView::setFrame(const ui::Rect& frame) {
    View::setFrame(frame);
    // Placed at once and not at the next layout pass, because measuredLineCount wraps at the inner
    // view's width.
    placeInternal();
}

void GrowingTextView::layoutSubviews() {
    View::layoutSubviews();
    placeInternal();
}

ui::Size GrowingTextView::sizeThatFits(const ui::Size& size) const {
    // Limits the lines as refreshHeight does but changes nothing. They are counted at the inner
    // view's present width, not at the offered one.
    int lines = std::max(measuredLineCount(), minLines_);
    if (maxLines_ > 0) lines = std::min(lines, std::max(maxLines_, minLines_));
    return {size.width > 0 ? size.width : bounds().width(), heightForLines(lines)};
}

// --- As the inner text view's delegate ---

std::optional<bool> GrowingTextView::textViewShouldBeginEditing(ui::TextView&) {
    if (auto d = delegate()) return d->growingTextViewShouldBeginEditing(*this);
    return std::nullopt;
}

std::optional<bool> GrowingTextView::textViewShouldEndEditing(ui::TextView&) {
    if (auto d = delegate()) return d->growingTextViewShouldEndEditing(*this);
    return std::nullopt;
}

void GrowingTextView::textViewDidBeginEditing(ui::TextView&) {
    if (auto d = delegate()) d->growingTextViewDidBeginEditing(*this);
}

void GrowingTextView::textViewDidEndEditing(ui::TextView&) {
    if (auto d = delegate()) d->growingTextViewDidEndEditing(*this);
}

std::optional<bool> GrowingTextView::shouldChangeTextInRange(ui::TextView& tv, ui::Range range,
                                                             const std::string& text) {
    auto d = delegate();
    if (d) {
        // Any answer, true included, ends the matter here, so growingTextViewShouldReturn is asked
        // only when the delegate gave none.
        if (auto answer = d->growingTextViewShouldChangeTextInRange(*this, range, text)) return answer;
    }
    // Deleting in an empty box changes nothing.
    if (!tv.hasText() && text.empty()) return false;
    // Only a lone line break counts as the return key; longer text that contains one goes in as an
    // ordinary edit.
    if (text == "\n" && d) {
        if (auto shouldReturn = d->growingTextViewShouldReturn(*this)) {
            if (!*shouldReturn) return true;
            tv.resignFirstResponder();
            // Refuses the edit, since the key has ended editing and must not also add a line
            // break.
            return false;
        }
    }
    return true;
}

void GrowingTextView::textViewDidChange(ui::TextView&) {
    // Holds the view alive through the callbacks below, in which a delegate may let go of its last
    // owner.
    auto keep = self();
    refreshHeight();
    if (auto d = delegate()) d->growingTextViewDidChange(*this);
}

void GrowingTextView::textViewDidChangeSelection(ui::TextView&) {
    if (auto d = delegate()) d->growingTextViewDidChangeSelection(*this);
}

}  // namespace widgets
