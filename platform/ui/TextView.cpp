/*
 * Keeps editable text and an optional attributed copy of it, and measures, draws and scrolls both
 * through one kept layout. Drawing, caret placement and content height all go through laidOut(),
 * which lays out again only when the text version, width, origin or style differs from what it
 * kept. Setters store their value, measure again where the height may change, and ask for a
 * redraw. User edits end in textChangedByUser(), which brings the attributed copy, content size,
 * delegate and scroll position up to date in that order. Layout that an edit leaves pending is
 * finished in small pieces on the main run loop.
 */
#include "ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/Device.h"
#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/TextLayout.h"
#include "ui/TextViewDelegate.h"

namespace ui {

TextView::TextView() {
    setBackgroundColor(Color::white());
    // The container is the view's own: it goes with the view.
    container_.onChange_ = [this] { setNeedsDisplay(); };
}
TextView::~TextView() = default;

// --- Text ---

void TextView::setText(const std::string& text) {
    editing_.setText(text);
    // Dropped before measuring, so the new plain text is not laid out with the old attributes.
    attributedText_.reset();
    updateContentSize();
    setNeedsDisplay();
    layOutRestLater();
}

void TextView::setAttributedText(std::optional<AttributedString> text) {
    // The plain text mirrors the attributed characters, so one range addresses both. Passing
    // nullopt therefore empties the text too.
    editing_.setText(text ? text->string() : std::string());
    attributedText_ = std::move(text);
    updateContentSize();
    setNeedsDisplay();
}

void TextView::setFont(const Font& font) {
    font_ = font;
    updateContentSize();
    setNeedsDisplay();
}

// Colour is no part of the layout: drawRect() hands it to the draw call, so a redraw is enough.
void TextView::setTextColor(const Color& color) {
    textColor_ = color;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

TextAttributes TextView::typingAttributes() const {
    // Attributes that were set replace the defaults as a whole. Otherwise they are built on each
    // call, so a later setFont() or setTextColor() shows in the next typed text.
    if (typingAttributes_) return *typingAttributes_;
    TextAttributes attributes;
    attributes.font = font_;
    attributes.foregroundColor = textColor_;
    ParagraphStyle paragraph;
    paragraph.alignment = alignment_;
    attributes.paragraphStyle = paragraph;
    return attributes;
}

void TextView::setEditable(bool on) {
    editable_ = on;
    // usesKeyboard() answers editable_, so for a first responder that answer has just changed.
    if (!on && isFirstResponder()) Keyboard::shared().update();
}

// --- Layout of the text ---

void TextView::setTextContainerInset(const EdgeInsets& inset) {
    textContainerInset_ = inset;
    updateContentSize();
    setNeedsDisplay();
}

TextContainer* TextView::textContainer() {
    return Device::current().systemVersionAtLeast("7.0") ? &container_ : nullptr;
}

const TextContainer* TextView::textContainer() const {
    return Device::current().systemVersionAtLeast("7.0") ? &container_ : nullptr;
}

TextStyle TextView::textStyle() const {
    TextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    // Read from container_ directly, not through textContainer(), so the break mode and line limit
    // count on systems before 7.0 as well.
    style.lineBreakMode = container_.lineBreakMode();
    style.numberOfLines = container_.maximumNumberOfLines();
    return style;
}

namespace {

// Decides whether a kept layout may be reused. A field newly set in textStyle() must be compared
// here too, or changing it would leave the old lines on screen.
bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.font == b.font && a.alignment == b.alignment && a.lineBreakMode == b.lineBreakMode &&
           a.numberOfLines == b.numberOfLines && a.lineSpacing == b.lineSpacing;
}

}  // namespace

// There is one kept layout, so asking for another width, as sizeThatFits() can, replaces it and
// the next draw lays out again. Use the returned reference only until the next call that may do
// so; textPositions() gives a copy to hold longer.
const TextPositions& TextView::laidOut(double width, Point origin) const {
    const TextStyle style = textStyle();
    const bool attributed = attributedText_.has_value();
    const bool sameLayout = laidOut_ && laidOut_->width == width && laidOut_->origin == origin &&
                            laidOut_->attributed == attributed && sameStyle(laidOut_->style, style);
    if (sameLayout && laidOut_->version == editing_.version()) return laidOut_->positions;
    // An edit lays out again only what it changed of a long text.
    TextPositions positions =
        TextPositions::inRect(editing_.text(), attributed ? &*attributedText_ : nullptr, style, origin, Size{width, 0},
                              false, sameLayout && !attributed ? &laidOut_->positions : nullptr, true);
    // emplace() destroys the previous LaidOut, which inRect() may have been given to reuse, so the
    // new positions must be complete before this.
    laidOut_.emplace(LaidOut{editing_.version(), width, origin, style, attributed, std::move(positions)});
    return laidOut_->positions;
}

void TextView::layOutRestLater() {
    // At most one piece is posted at a time, and none when nothing is pending.
    if (restScheduled_ || !laidOut_ || !laidOut_->positions.pending()) return;
    restScheduled_ = true;
    // Weak, so a posted piece does not keep the view alive; if the view is gone by then, the piece
    // does nothing.
    std::weak_ptr<View> weak = self();
    // A piece a turn, a moment apart: keys and frames come first.
    foundation::RunLoop::main().postAfter(kRestGap, [weak] {
        auto view = std::static_pointer_cast<TextView>(weak.lock());
        if (!view) return;
        // Cleared before the work, or the call below that posts the next piece would return at its
        // first test.
        view->restScheduled_ = false;
        if (!view->laidOut_) return;
        // A caret shown where the old lines placed it stays shown where the new ones do.
        const bool caretShown = view->editingNow_ && view->caretShown();
        if (view->laidOut_->positions.layOutMore() && caretShown && !view->caretShown()) view->scrollToCaret();
        // Keeping the caret in view may have laid out the last of it.
        if (view->laidOut_->positions.pending()) {
            view->layOutRestLater();
            return;
        }
        // The size is set before the scroll, because scrollToCaret() clamps to the maximum content
        // offset.
        view->updateContentSize();
        view->setNeedsDisplay();
        if (caretShown) view->scrollToCaret();
    });
}

Point TextView::textOrigin() const {
    const TextContainer* container = textContainer();
    const double padding = container ? container->lineFragmentPadding() : 0;
    return Point{textContainerInset_.left + padding, textContainerInset_.top};
}

// Padding is taken off both sides. With side insets of 4 and a padding of 5, a view 100 wide
// leaves 100 - 4 - 4 - 10 = 82. A view narrower than its insets gives 0, not a negative width.
double TextView::textWidth(double boundsWidth) const {
    const TextContainer* container = textContainer();
    const double padding = container ? container->lineFragmentPadding() : 0;
    return std::max(0.0, boundsWidth - textContainerInset_.left - textContainerInset_.right - 2 * padding);
}

// Only the width of the bounds counts. Empty text is not laid out and takes one line, and other
// text never gets less than that: with a line height of 14.3 the minimum is 15, and an estimate of
// 40.2 gives 41.
Rect TextView::textRectForBounds(const Rect& b) const {
    const Point origin = textOrigin();
    const double width = textWidth(b.width());
    const double line = std::ceil(font_.lineHeight());
    // What an edit left of a long paragraph to lay out again counts as it was until it is.
    const double height =
        editing_.text().empty() ? line : std::max(std::ceil(laidOut(width, origin).estimatedHeight()), line);
    return Rect{origin.x, origin.y, width, height};
}

double TextView::contentHeightForWidth(double width) const {
    Rect r = textRectForBounds(Rect{0, 0, width, 0});
    return r.height() + textContainerInset_.top + textContainerInset_.bottom;
}

void TextView::updateContentSize() {
    // Stops re-entry: if setContentSize() leads back here, the inner call returns at once.
    if (updatingSize_) return;
    updatingSize_ = true;
    double width = bounds().width();
    setContentSize(Size{width, contentHeightForWidth(width)});
    updatingSize_ = false;
}

void TextView::setFrame(const Rect& frame) {
    double oldWidth = bounds().width();
    ScrollView::setFrame(frame);
    // Only a new width can wrap the lines differently, so a change of height or origin does not
    // measure the text again. The width is read back after the base call, to compare what was
    // really set.
    if (bounds().width() != oldWidth) updateContentSize();
}

void TextView::setBounds(const Rect& b) {
    double oldWidth = bounds().width();
    ScrollView::setBounds(b);
    if (bounds().width() != oldWidth) updateContentSize();
}

Size TextView::sizeThatFits(const Size& size) const {
    // A width of zero or less means the current one.
    double width = size.width > 0 ? size.width : bounds().width();
    return Size{width, contentHeightForWidth(width)};
}

TextPositions TextView::textPositions() const { return laidOut(textWidth(bounds().width()), textOrigin()); }

void TextView::drawRect(GraphicsContext& ctx, const Rect&) {
    // The kept layout: a frame lays nothing out again, shown or edited.
    const TextPositions positions = textPositions();
    if (!editingNow_) {
        if (!editing_.text().empty()) positions.draw(ctx, textColor_);
        return;
    }
    const Range selection = editing_.selectedRange();
    // The selection is filled before the text is drawn, so the glyphs lie on top of it. The caret
    // comes last, and only for an empty selection.
    if (selection.length > 0) {
        ctx.setFillColor(selectionColor(tintColor()));
        for (const Rect& r : positions.selectionRects(selection)) ctx.fillRect(r);
    }
    positions.draw(ctx, textColor_);
    if (selection.length == 0) {
        const Rect caret = positions.caretRect(selection.location, editing_.focusUpstream());
        // The second rectangle spans the view at the caret's height and is at least kCaretWidth
        // wide, even when the view has no width.
        drawCaret(ctx, caret, Rect{0, caret.y(), std::max(bounds().width(), kCaretWidth), caret.height()}, tintColor());
    }
}

void TextView::selectionChangedByUser() {
    setNeedsDisplay();
    scrollToCaret();
    if (auto d = delegate()) d->textViewDidChangeSelection(*this);
}

bool TextView::caretShown() const {
    const Rect caret = textPositions().caretRect(editing_.focus(), editing_.focusUpstream());
    // The bounds are in content coordinates, like the caret. The whole caret must fit, so one
    // taller than the bounds never counts as shown.
    return caret.y() >= bounds().y() && caret.maxY() <= bounds().maxY();
}

bool TextView::scrollToCaret() {
    // The moving end shows: the content scrolls by as little as brings it in.
    const TextPositions positions = textPositions();
    const bool waiting = positions.pending();
    const Rect shown = bounds();
    Point offset = contentOffset();
    // The lines it comes to show may be laid out only then, moving it: until it stands still.
    for (int tries = 0; tries < (waiting ? 3 : 1); ++tries) {
        const Rect caret = positions.caretRect(editing_.focus(), editing_.focusUpstream());
        // Finding it may have laid out what an edit left waiting: the content's height as it is now.
        if (waiting && contentHeightForWidth(bounds().width()) != contentSize().height) updateContentSize();
        const double was = offset.y;
        // Above the window, the caret's top goes one top inset below the edge: with the caret at
        // 150 and an inset of 8, the offset becomes 142. Below it, the bottom is aligned: a caret
        // ending at 145 in a window 100 high with an inset of 8 gives 145 + 8 - 100 = 53. A caret
        // already inside changes nothing.
        if (caret.y() < offset.y) offset.y = caret.y() - textContainerInset_.top;
        if (caret.maxY() > offset.y + shown.height())
            offset.y = caret.maxY() + textContainerInset_.bottom - shown.height();
        // The upper limit is raised to the minimum offset where the content is shorter than the
        // view, since std::clamp needs its limits in order.
        offset.y = std::clamp(offset.y, minimumContentOffset().y,
                              std::max(minimumContentOffset().y, maximumContentOffset().y));
        // With layout pending, the first try never ends the loop: the lines at the new offset must
        // be laid out once before the caret's place can be checked again.
        if (!waiting || (tries > 0 && offset.y == was)) break;
        positions.layOutShown(offset.y, offset.y + shown.height());
    }
    if (offset == contentOffset()) return false;
    setContentOffset(offset);
    return true;
}

// --- Delegate and editing ---

void TextView::setDelegate(std::weak_ptr<TextViewDelegate> delegate) {
    textDelegate_ = delegate;
    // The scroll view reports to the same object. ScrollViewDelegate is a virtual base, so the
    // pointer is converted while the delegate is locked; an expired delegate gives an empty
    // pointer. Neither delegate pointer stored here keeps the object alive.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(std::shared_ptr<ScrollViewDelegate>(delegate.lock())));
}

bool TextView::canBecomeFirstResponder() const { return editable_ || selectable_; }

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (editable_) {
        if (auto d = delegate()) {
            // Asked before anything changes, so a refusal leaves no state to undo. A view that is
            // only selectable skips the question.
            if (!d->textViewShouldBeginEditing(*this).value_or(true)) return false;
        }
    }
    // A named local, so it lasts through the base call and the notices below, until the function
    // returns.
    Keyboard::Handover handover;
    if (!ScrollView::becomeFirstResponder()) return false;
    // A view that is only selectable becomes first responder without editing: no caret and no
    // begin notices.
    if (!editable_) return true;
    // Set only once the base class has agreed, and before the delegate is told, so isEditing() is
    // already true in its callback.
    editingNow_ = true;
    setNeedsDisplay();
    auto me = self();
    if (auto d = delegate()) d->textViewDidBeginEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification,
                                                         foundation::Value(me));
    return true;
}

bool TextView::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    if (editingNow_ && !isResignForced()) {
        if (auto d = delegate()) {
            if (!d->textViewShouldEndEditing(*this).value_or(true)) return false;
        }
    }
    if (!ScrollView::resignFirstResponder()) return false;
    auto me = self();
    // A composition still open is committed as typed, through the rule like any commit.
    if (editing_.markedRange()) confirmMarkedText();
    bool wasEditing = editingNow_;
    editingNow_ = false;
    setNeedsDisplay();
    if (wasEditing) {
        if (auto d = delegate()) d->textViewDidEndEditing(*this);
        foundation::NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification,
                                                             foundation::Value(me));
    }
    Keyboard::shared().update();
    return true;
}

bool TextView::pressReturnKey() {
    if (!isReturnKeyEnabled()) return false;
    return insertText("\n");
}

void TextView::setSelectedRange(Range range) {
    Range before = editing_.selectedRange();
    TextInput::setSelectedRange(range);
    // Compares the stored range before and after, so setting the range it already has tells the
    // delegate nothing.
    if (editing_.selectedRange() != before) {
        if (auto d = delegate()) d->textViewDidChangeSelection(*this);
    }
}

bool TextView::shouldChangeText(Range range, const std::string& replacement) {
    if (auto d = delegate()) return d->shouldChangeTextInRange(*this, range, replacement).value_or(true);
    return true;
}

// Runs when editing_ already holds the new text while attributedText_ still holds the old, so
// replacedRange refers to the old text. Replacing (1, 3) of "hello" with "a" gives "hao", with the
// typing attributes on (1, 1).
void TextView::textChangedByUser(Range replacedRange, const std::string& replacement) {
    if (attributedText_) {
        // The attributed text follows the edit; typed text takes the typing attributes.
        AttributedString updated = *attributedText_;
        if (updated.string() != editing_.text()) {
            // The range is cut to the attributed text: (4, 3) in a text of length 5 becomes (4,
            // 1).
            Range r(
                std::min(replacedRange.location, updated.length()),
                std::min(replacedRange.length, updated.length() - std::min(replacedRange.location, updated.length())));
            updated.replaceCharacters(r, replacement);
            // Ranges count UTF-16 units, not the bytes of the std::string, so a character outside
            // the basic plane adds 2.
            std::size_t added = foundation::utf16Length(replacement);
            if (added > 0) updated.setAttributes(typingAttributes(), Range(r.location, added));
            // If the two strings still differ, the attributed text is rebuilt from the plain one.
            // Their characters must agree, at the cost of the earlier attributes.
            if (updated.string() != editing_.text()) updated = AttributedString(editing_.text(), typingAttributes());
        }
        attributedText_ = std::move(updated);
    }
    updateContentSize();
    setNeedsDisplay();
    layOutRestLater();
    auto me = self();
    if (auto d = delegate()) d->textViewDidChange(*this);
    foundation::NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, foundation::Value(me));
    // What was typed shows, at the size those told of it gave the view.
    if (editingNow_) scrollToCaret();
}

void TextView::touchesBegan(const TouchSet& touches, const Event* event) {
    ScrollView::touchesBegan(touches, event);
    if (!touches.empty() && touches.front()) textTouchBegan(*touches.front(), editingNow_);
}

void TextView::touchesMoved(const TouchSet& touches, const Event* event) {
    ScrollView::touchesMoved(touches, event);
    if (!touches.empty() && touches.front()) textTouchMoved(*touches.front());
}

void TextView::touchesEnded(const TouchSet& touches, const Event* event) {
    bool inside = false;
    // Taken before the base class handles the end of the touch, which may change the view.
    if (!touches.empty() && touches.front()) inside = pointInside(touches.front()->locationInView(this), event);
    auto keep = self();
    ScrollView::touchesEnded(touches, event);
    // Comes before textTouchEnded(), so the tap that starts editing already passes editingNow_ as
    // true there. A finger lifted outside the view starts nothing.
    if (inside && (editable_ || selectable_)) becomeFirstResponder();
    if (!touches.empty() && touches.front()) textTouchEnded(*touches.front(), editingNow_);
}

void TextView::touchesCancelled(const TouchSet& touches, const Event* event) {
    ScrollView::touchesCancelled(touches, event);
    textTouchCancelled();
}

void TextView::willMoveToWindow(View* newWindow) {
    ScrollView::willMoveToWindow(newWindow);
    if (newWindow == nullptr && isFirstResponder()) {
        // Leaving the window cannot be refused, so the resignation is forced and the delegate is
        // not asked. The earlier flag is put back in case a forced resignation was already under
        // way.
        bool wasForced = isResignForced();
        setResignForced(true);
        resignFirstResponder();
        setResignForced(wasForced);
    }
}

}  // namespace ui
