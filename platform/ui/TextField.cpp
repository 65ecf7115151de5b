/*
 * Runs a one-line text entry: editing_ holds the text and selection, and attributedText_ an
 * optional look for it. Changes to the text refresh the views beside it and ask for a redraw.
 * Editing starts and ends in the responder methods, which ask the delegate first, flip
 * editingNow_, and then tell the delegate, the notification observers and the control's targets,
 * in that order. Drawing and the caret share positionsIn, which lays out the text, whole or in
 * part, and scrolls it to keep the caret in view; it remembers that scroll between calls.
 */
#include "ui/TextField.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "foundation/NotificationCenter.h"
#include "foundation/Strings.h"
#include "ui/Button.h"
#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/TextBoundaries.h"
#include "ui/TextFieldDelegate.h"

namespace ui {

namespace {

constexpr double kClearButtonSize = 19;
constexpr double kClearButtonMargin = 5;

// The grey round clear button with its white cross, drawn once.
Image clearButtonImage() {
    static Image image = [] {
        ImageContext context(Size{kClearButtonSize, kClearButtonSize}, false, 0);
        GraphicsContext& ctx = context.context();
        ctx.setFillColor(Color::withWhite(0.7));
        ctx.fillEllipseInRect(Rect{0, 0, kClearButtonSize, kClearButtonSize});
        ctx.setStrokeColor(Color::white());
        ctx.setLineWidth(1.5);
        // Both strokes run between 6 and 13, whose middle, 9.5, is half of kClearButtonSize;
        // another size needs other points.
        ctx.strokeLineSegments({{6, 6}, {13, 13}, {13, 6}, {6, 13}});
        return context.image();
    }();
    return image;
}

// The composed characters of `text`, each shown as one bullet.
std::string bullets(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the lead byte alone adds a
        // bullet: the two bytes C3 A9 give one.
        if ((c & 0xC0) != 0x80) out += "\u2022";
    }
    return out;
}

}  // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

void TextField::setUp() {
    Control::setUp();
    clearButton_ = Button::withType(ButtonType::Custom);
    clearButton_->setImage(clearButtonImage(), ControlState::Normal);
    clearButton_->setFrame(Rect{0, 0, kClearButtonSize, kClearButtonSize});
    // The field owns the button and the button its action, so a strong pointer captured here would
    // close a cycle and keep the field from being freed.
    std::weak_ptr<View> weakSelf = self();
    clearButton_->addTarget(ControlEvent::TouchUpInside, [weakSelf](Control&) {
        if (auto field = std::dynamic_pointer_cast<TextField>(weakSelf.lock())) field->clearButtonTapped();
    });
    updateSideViews();
}

// --- Text ---

void TextField::setText(const std::string& text) {
    forgetLayout();
    // The field holds what it shows, on its one line: a text given by the app takes line
    // breaks as spaces as a typed or pasted one does.
    editing_.setText(acceptedText(text));
    // Plain text has no look of its own; the old attributes belong to the text just replaced.
    attributedText_.reset();
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setAttributedText(std::optional<AttributedString> text) {
    forgetLayout();
    if (text) {
        // A CRLF shrinks to one space, so the old attribute ranges would no longer line up with
        // the accepted text. The two strings differ only if there was a break to replace, so
        // position 0 exists when its attributes are read.
        std::string accepted = acceptedText(text->string());
        // Spaces for its line breaks, in the look of its start (as a user edit leaves it).
        if (accepted != text->string()) text = AttributedString(std::move(accepted), text->attributesAt(0));
    }
    // Read before the move on the next line takes the string away. With nullopt the field ends up
    // empty and without attributes.
    editing_.setText(text ? text->string() : std::string());
    attributedText_ = std::move(text);
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setPlaceholder(std::optional<std::string> placeholder) {
    placeholder_ = std::move(placeholder);
    attributedPlaceholder_.reset();
    // Drawing reads just the attributed form, so a plain placeholder is wrapped. The two setters
    // keep both forms in step, and the one called last wins.
    if (placeholder_) attributedPlaceholder_ = AttributedString(*placeholder_);
    setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(std::optional<AttributedString> placeholder) {
    attributedPlaceholder_ = std::move(placeholder);
    placeholder_.reset();
    if (attributedPlaceholder_) placeholder_ = attributedPlaceholder_->string();
    setNeedsDisplay();
}

void TextField::setFont(const Font& font) {
    // The font is not among the values laidOut compares, so a kept layout would go on being used
    // with the old glyph positions. The same holds for the alignment and for secure entry below.
    forgetLayout();
    font_ = font;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& color) {
    // No layout is dropped here: the colour is handed over at draw time and moves no glyph.
    textColor_ = color;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
    forgetLayout();
    alignment_ = a;
    setNeedsDisplay();
}

void TextField::setBorderStyle(TextBorderStyle style) {
    borderStyle_ = style;
    // The style changes the padding and so the text's rect, which laidOut does compare; a kept
    // layout for the old rect is not reused.
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setBackground(Image image) {
    background_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setDisabledBackground(Image image) {
    disabledBackground_ = std::move(image);
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on) {
    forgetLayout();
    secure_ = on;
    setNeedsDisplay();
}

// --- Side views ---

// Each setter below may show or hide a view beside the text, which moves the text drawn.

void TextField::setClearButtonMode(TextFieldViewMode mode) {
    clearButtonMode_ = mode;
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setLeftView(std::shared_ptr<View> view) {
    // Removed only while it is still this field's subview: the app may have moved the view to
    // another parent, which must keep it. setRightView does the same.
    if (leftView_ && leftView_->superview().get() == this) leftView_->removeFromSuperview();
    leftView_ = std::move(view);
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setLeftViewMode(TextFieldViewMode mode) {
    leftViewMode_ = mode;
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setRightView(std::shared_ptr<View> view) {
    if (rightView_ && rightView_->superview().get() == this) rightView_->removeFromSuperview();
    rightView_ = std::move(view);
    updateSideViews();
    setNeedsDisplay();
}

void TextField::setRightViewMode(TextFieldViewMode mode) {
    rightViewMode_ = mode;
    updateSideViews();
    setNeedsDisplay();
}

bool TextField::showsFor(TextFieldViewMode mode) const {
    switch (mode) {
        case TextFieldViewMode::Never: return false;
        // Follows editingNow_, so the flag has to be changed before updateSideViews runs, as the
        // responder methods do.
        case TextFieldViewMode::WhileEditing: return editingNow_;
        case TextFieldViewMode::UnlessEditing: return !editingNow_;
        case TextFieldViewMode::Always: return true;
    }
    return false;
}

// An empty field has nothing to clear, so the button stays hidden then even in the Always mode.
// This is why each text change has to run updateSideViews.
bool TextField::isClearButtonShown() const { return showsFor(clearButtonMode_) && hasText(); }
bool TextField::isLeftViewShown() const { return leftView_ && showsFor(leftViewMode_); }
bool TextField::isRightViewShown() const { return rightView_ && showsFor(rightViewMode_); }

// Brings the three views in line with the current state. It can run any number of times: a view
// already in place just gets its frame again, and one that belongs to another parent is not
// removed.
void TextField::updateSideViews() {
    auto place = [this](const std::shared_ptr<View>& view, bool shown, const Rect& frame) {
        if (!view) return;
        if (shown) {
            view->setFrame(frame);
            if (view->superview().get() != this) addSubview(view);
        } else if (view->superview().get() == this) {
            view->removeFromSuperview();
        }
    };
    Rect b = bounds();
    place(leftView_, isLeftViewShown(), leftViewRectForBounds(b));
    place(rightView_, isRightViewShown(), rightViewRectForBounds(b));
    place(std::static_pointer_cast<View>(clearButton_), isClearButtonShown(), clearButtonRectForBounds(b));
}

// False means the delegate refused; true covers a field that was already empty. shouldChangeText
// is not asked, as textFieldShouldClear has answered for the whole text.
bool TextField::clearButtonTapped() {
    if (auto d = delegate()) {
        if (!d->textFieldShouldClear(*this).value_or(true)) return false;
    }
    if (!isFirstResponder()) becomeFirstResponder();
    // Beginning to edit may have emptied the field already, when clearsOnBeginEditing_ is set.
    if (!hasText()) return true;
    // Taken before the text goes, since the length is 0 afterwards and the range must describe
    // what was removed.
    Range all(0, editing_.length());
    editing_.setText("");
    attributedText_.reset();
    textChangedByUser(all, "");
    return true;
}

// --- Responder ---

bool TextField::canBecomeFirstResponder() const { return isEnabled(); }

bool TextField::becomeFirstResponder() {
    // Already editing: success, without asking the delegate or announcing the beginning a second
    // time.
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder()) return false;
    if (auto d = delegate()) {
        if (!d->textFieldShouldBeginEditing(*this).value_or(true)) return false;
    }
    // The field that was editing resigns inside the base call; the keyboard stays up for
    // the hand-over and is brought in line when this scope ends.
    Keyboard::Handover handover;
    if (!Control::becomeFirstResponder()) return false;
    // Set once the base call has succeeded, so a refusal leaves the field unchanged, and before
    // updateSideViews and the callbacks, which depend on it.
    editingNow_ = true;
    if (clearsOnBeginEditing_ && hasText()) {
        editing_.setText("");
        attributedText_.reset();
    }
    updateSideViews();
    setNeedsLayout();
    setNeedsDisplay();
    // Keeps the field alive through the callbacks below, any of which may drop the last other
    // reference to it; it is also the object the notification carries.
    auto me = self();
    if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification,
                                                         foundation::Value(me));
    sendActionsForControlEvents(ControlEvent::EditingDidBegin);
    return true;
}

bool TextField::resignFirstResponder() {
    if (!isFirstResponder()) return true;
    // A forced resignation, as when the field leaves its window, skips the delegate's right to
    // refuse.
    if (!isResignForced()) {
        if (auto d = delegate()) {
            if (!d->textFieldShouldEndEditing(*this).value_or(true)) return false;
        }
    }
    if (!Control::resignFirstResponder()) return false;
    auto me = self();
    // A composition still open is committed as typed, through the rule like any commit.
    if (editing_.markedRange()) confirmMarkedText();
    // Cleared after the open composition is committed, so that the commit still happens as part of
    // the editing session, and before the views that depend on the flag are placed.
    editingNow_ = false;
    updateSideViews();
    setNeedsLayout();
    setNeedsDisplay();
    if (auto d = delegate()) d->textFieldDidEndEditing(*this);
    foundation::NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification,
                                                         foundation::Value(me));
    sendActionsForControlEvents(ControlEvent::EditingDidEnd);
    // Comes after the callbacks, since one of them may have made another field the first
    // responder.
    Keyboard::shared().update();
    return true;
}

bool TextField::pressReturnKey() {
    if (!isReturnKeyEnabled()) return false;
    if (auto d = delegate()) {
        if (!d->textFieldShouldReturn(*this).value_or(true)) return false;
    }
    // Asked before the actions are sent, because an action may add or remove targets. Without a
    // target for this event the field goes on editing after Return.
    bool resigns = hasActions(ControlEvent::EditingDidEndOnExit);
    sendActionsForControlEvents(ControlEvent::EditingDidEndOnExit);
    if (resigns) resignFirstResponder();
    return true;
}

std::string TextField::acceptedText(const std::string& text) const {
    // A quick way out for most texts: C2 and E2 are the lead bytes of U+0085 and of U+2028 and
    // U+2029. A pound sign (C2 A3) takes the long way too, but comes out unchanged.
    if (text.find_first_of("\r\n\xC2\xE2") == std::string::npos) return text;
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        // Tested before the single characters, so that "a\r\nb" becomes "a b" with one space, not
        // two. In each branch `i` skips the break's bytes but one, and the loop's own step takes
        // the last: 2 of the 3 bytes of U+2028.
        if (rest.starts_with("\r\n")) {
            out += ' ';
            ++i;
        } else if (text[i] == '\r' || text[i] == '\n') {
            out += ' ';
        } else if (rest.starts_with("\u0085")) {  // next line
            out += ' ';
            i += 1;
        } else if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) {  // line and paragraph separators
            out += ' ';
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool TextField::shouldChangeText(Range range, const std::string& replacement) {
    // Without a delegate, or with one that gives no answer, the change is allowed.
    if (auto d = delegate()) return d->shouldChangeCharactersInRange(*this, range, replacement).value_or(true);
    return true;
}

// The selection moves no glyph, so the layout is kept; positionsIn scrolls to the caret's new
// place on the redraw.
void TextField::selectionChangedByUser() { setNeedsDisplay(); }

// Expects editing_ to hold the new text already. The targets are told last, when the side views
// match it.
void TextField::textChangedByUser(Range, const std::string&) {
    forgetLayout();
    // The whole text takes the look of its first character: with one bold word in the middle, a
    // single typed letter makes the bold go.
    if (attributedText_) attributedText_ = AttributedString(editing_.text(), attributedText_->attributesAt(0));
    updateSideViews();
    setNeedsDisplay();
    auto me = self();
    foundation::NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, foundation::Value(me));
    sendActionsForControlEvents(ControlEvent::EditingChanged);
}

void TextField::touchesBegan(const TouchSet& touches, const Event* event) {
    Control::touchesBegan(touches, event);
    if (!touches.empty() && touches.front()) textTouchBegan(*touches.front(), editingNow_);
}

void TextField::touchesMoved(const TouchSet& touches, const Event* event) {
    Control::touchesMoved(touches, event);
    if (!touches.empty() && touches.front()) textTouchMoved(*touches.front());
}

void TextField::touchesEnded(const TouchSet& touches, const Event* event) {
    bool inside = false;
    if (!touches.empty() && touches.front()) {
        inside = pointInside(touches.front()->locationInView(this), event);
    }
    // Tracking is read, like `inside` above, before the base call, which may end it. `keep` holds
    // the field through that call, as the actions it sends may release it.
    bool wasTracking = isTracking();
    auto keep = self();
    Control::touchesEnded(touches, event);
    // Editing begins before textTouchEnded, so the tap that starts it already passes editingNow_
    // as true there and can place the caret; the same tap's touchesBegan passed false.
    if (wasTracking && inside && isEnabled()) becomeFirstResponder();
    if (!touches.empty() && touches.front()) textTouchEnded(*touches.front(), editingNow_);
}

void TextField::touchesCancelled(const TouchSet& touches, const Event* event) {
    Control::touchesCancelled(touches, event);
    textTouchCancelled();
}

void TextField::willMoveToWindow(View* newWindow) {
    Control::willMoveToWindow(newWindow);
    // Leaving the window ends editing; nothing can refuse it.
    if (newWindow == nullptr && isFirstResponder()) {
        // The earlier value is put back rather than false, so a caller that had already forced the
        // resignation keeps its setting.
        bool wasForced = isResignForced();
        setResignForced(true);
        resignFirstResponder();
        setResignForced(wasForced);
    }
}

// --- Layout ---

double TextField::horizontalPadding() const {
    switch (borderStyle_) {
        case TextBorderStyle::None: return 0;
        case TextBorderStyle::Line: return 2;
        case TextBorderStyle::Bezel: return 7;
        case TextBorderStyle::RoundedRect: return 7;
    }
    return 0;
}

Rect TextField::borderRectForBounds(const Rect& bounds) const { return bounds; }

// The room left between the padding and whatever views are shown. A view beside the text replaces
// the padding instead of adding to it: with a rounded border, a left view 30 wide starts the text
// at 30, not 37. In a field 200 wide with just the clear button, the right edge is the smaller of
// 193 and 176, so the text runs from 7 to 176.
Rect TextField::textRectForBounds(const Rect& bounds) const {
    double left = bounds.x() + horizontalPadding();
    double right = bounds.maxX() - horizontalPadding();
    if (isLeftViewShown()) left = std::max(left, leftViewRectForBounds(bounds).maxX());
    if (isRightViewShown()) right = std::min(right, rightViewRectForBounds(bounds).minX());
    if (isClearButtonShown()) right = std::min(right, clearButtonRectForBounds(bounds).minX());
    // Views wider than the field together would give a negative width; it stops at 0.
    return Rect{left, bounds.y(), std::max(0.0, right - left), bounds.height()};
}

Rect TextField::placeholderRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }
Rect TextField::editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

Rect TextField::clearButtonRectForBounds(const Rect& bounds) const {
    double right = bounds.maxX() - kClearButtonMargin;
    // The button moves inward past a right view: 200 wide with a view of 30, it spans 146 to 165,
    // and the text ends at 146.
    if (isRightViewShown()) right = rightViewRectForBounds(bounds).minX() - kClearButtonMargin;
    return Rect{right - kClearButtonSize, bounds.y() + (bounds.height() - kClearButtonSize) / 2, kClearButtonSize,
                kClearButtonSize};
}

Rect TextField::leftViewRectForBounds(const Rect& bounds) const {
    if (!leftView_) return Rect::zero();
    // The size is the one the view already has, so placing it again moves it without resizing it.
    Size s = leftView_->frame().size;
    return Rect{bounds.x(), bounds.y() + (bounds.height() - s.height) / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& bounds) const {
    if (!rightView_) return Rect::zero();
    Size s = rightView_->frame().size;
    return Rect{bounds.maxX() - s.width, bounds.y() + (bounds.height() - s.height) / 2, s.width, s.height};
}

void TextField::layoutSubviews() {
    Control::layoutSubviews();
    // New bounds move the right view and the clear button, and recentre all three.
    updateSideViews();
}

// --- Drawing ---

std::string TextField::displayedText() const { return secure_ ? bullets(editing_.text()) : editing_.text(); }

namespace {

// One line, centred vertically in `rect`.
Rect lineRect(const Rect& rect, const Font& font, ContentVerticalAlignment align) {
    // Rounded up to whole units: a line height of 17.2 gives 18, which in a rect 30 high starts 6
    // down. In a rect lower than the line the offset turns negative, and the line sticks out
    // equally at top and bottom.
    double h = std::ceil(font.lineHeight());
    double y = rect.y() + (rect.height() - h) / 2;
    if (align == ContentVerticalAlignment::Top) y = rect.y();
    if (align == ContentVerticalAlignment::Bottom) y = rect.maxY() - h;
    return Rect{rect.x(), y, rect.width(), h};
}

}  // namespace

TextStyle TextField::shownTextStyle() const {
    TextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    // Clipped, not shortened with an ellipsis, because a long text is scrolled under the field's
    // edges.
    style.lineBreakMode = LineBreakMode::Clip;
    style.numberOfLines = 1;
    return style;
}

namespace {

// A text longer than this (UTF-16 units) is laid out in parts of kPartUnits around the caret:
// a field shows a few dozen characters of it, and a pasted page laid out whole on every key
// and frame would take seconds.
constexpr std::size_t kPartUnits = 1024;
// 3072 units: a text of exactly this length is still laid out whole. It is also the most that the
// caret's part and its two neighbours cover, before they are widened to whole characters.
constexpr std::size_t kWholeLineUnits = 3 * kPartUnits;

}  // namespace

// Keeps two layouts, one per value of `fitted`, because positionsIn asks for both in a row when
// the text fits and a single slot would be refilled each time. The reference returned holds until
// the next call with the same `fitted` replaces that slot.
const TextPositions& TextField::laidOut(const Rect& line, std::size_t from, std::size_t to, bool fitted) const {
    std::optional<LaidOut>& kept = laidOut_[fitted ? 1 : 0];
    if (kept && kept->version == editing_.version() && kept->line == line && kept->from == from && kept->to == to)
        return kept->positions;
    const TextStyle style = shownTextStyle();
    // Secure entry ignores the attributes, which belong to the real characters and not to the
    // bullets shown.
    const AttributedString* attributed = attributedText_ && !secure_ ? &*attributedText_ : nullptr;
    const std::string& text = editing_.text();
    TextPositions positions = fitted ? TextPositions::inRect(text, attributed, style, line.origin, line.size, secure_)
                              : from == 0 && to == editing_.length()
                                  ? TextPositions::oneLine(text, attributed, style, line.origin, secure_)
                                  : TextPositions::onePart(text, from, to, attributed, style, line.origin, secure_);
    kept.emplace(LaidOut{editing_.version(), line, from, to, std::move(positions)});
    return kept->positions;
}

// Though const, it updates the remembered scroll, so its result depends on the call before it as
// well as on the text and caret.
TextPositions TextField::positionsIn(const Rect& rect) const {
    const Rect line = lineRect(rect, font_, contentVerticalAlignment());
    const std::size_t length = editing_.length();
    std::size_t from = 0, to = length;
    if (length > kWholeLineUnits) {
        // The part the caret is in and one on each side of it: the caret is a part's width
        // from either end of what is laid out, further than any field is wide.
        const std::size_t part = editingNow_ ? editing_.focus() / kPartUnits : 0;
        // With the caret at 5000 the part is 4, and 3072 to 6144 is laid out, or to the text's end
        // if that comes first. When not editing, the part is 0 and the first 2048 units are
        // enough.
        from = part > 0 ? (part - 1) * kPartUnits : 0;
        to = std::min(length, (part + 2) * kPartUnits);
        // On whole characters: a part that began inside one (a letter with dozens of marks)
        // would show it cut. Such a character is narrow for its length: what lies beyond it is
        // laid out too, so that the part still reaches past the field's edges and a finger never
        // finds its end. One longer than any a person writes (a paste of a quarter megabyte of
        // marks) is cut where the part ends, or each key would shape all of it; a tap on its
        // cut part puts the caret at one of its ends (see TextPositions::onePart).
        const std::string& text = editing_.text();
        const ByteBoundaries boundaries(text);
        // The editing positions count UTF-16 units and the boundaries count bytes, so both ends
        // are converted here and back again below.
        const std::size_t wantedFrom = foundation::utf16ToByteOffset(text, from);
        const std::size_t wantedTo = foundation::utf16ToByteOffset(text, to);
        std::size_t fromByte = boundaries.characterBoundaryAtOrBefore(wantedFrom);
        // Three cases: an end already on a boundary stays; one inside a character of acceptable
        // length moves out to that character's edge and then about 1024 bytes further, again to a
        // boundary; one inside a longer character stays and cuts it. If 3072 falls in a character
        // that began at 3050, the start goes back to 2026 or just before. The other end mirrors
        // this.
        if (wantedFrom - fromByte > kLongestCharacterBytes) fromByte = wantedFrom;
        else if (fromByte != wantedFrom)
            fromByte = boundaries.characterBoundaryAtOrBefore(fromByte > kPartUnits ? fromByte - kPartUnits : 0);
        std::size_t toByte = boundaries.characterBoundaryAtOrAfter(wantedTo);
        if (toByte - wantedTo > kLongestCharacterBytes) toByte = wantedTo;
        else if (toByte != wantedTo) toByte = boundaries.characterBoundaryAtOrAfter(toByte + kPartUnits);
        from = foundation::utf16Length(std::string_view(text).substr(0, fromByte));
        // Counted on from `from`, so the text before the part is not measured twice.
        to = from + foundation::utf16Length(std::string_view(text).substr(fromByte, toByte - fromByte));
    }
    // A copy, since the shift at the end must not alter the kept layout.
    TextPositions wide = laidOut(line, from, to, false);
    // Only a whole text that fits is laid out again in the rect, where the alignment can take
    // effect; a part, however narrow, goes on to the scrolling below.
    if (from == 0 && to == length && wide.width() <= line.width()) {
        scrolledBy_ = 0;
        scrolledFrom_ = 0;
        return laidOut(line, 0, length, true);
    }
    // One line wider than the field: scrolled as little as keeps the caret in view while
    // editing (room left for the caret's width at the right), from its start otherwise.
    double scroll = 0;
    if (editingNow_) {
        const double caret = wide.caretRect(editing_.focus()).x() - line.x();
        // Another part laid out: the caret stays where it showed.
        const double kept = from == scrolledFrom_ ? scrolledBy_ : caret - caretShownAt_;
        // Not below 0, so that the lower limit in the next clamp cannot pass the upper one in a
        // very narrow field.
        const double room = std::max(0.0, line.width() - kCaretWidth);
        // Moves just as far as needed. With room for 98 and no scroll yet, a caret at 150 gives 52
        // and shows at 98; going back to 60 leaves the scroll at 52, as the caret is still in view
        // at 8.
        scroll = std::clamp(kept, caret - room, caret);
        scroll = std::clamp(scroll, 0.0, std::max(0.0, wide.width() + kCaretWidth - line.width()));
        // Remembered as a place in the field, because the caret's distance from the start of the
        // layout jumps when another part is laid out.
        caretShownAt_ = caret - scroll;
    }
    scrolledBy_ = scroll;
    scrolledFrom_ = from;
    wide.shift(-scroll);
    return wide;
}

TextPositions TextField::textPositions() const {
    const Rect b = bounds();
    // The same choice of rect as in drawRect; with another one, the positions would not match the
    // text on screen.
    return positionsIn(editingNow_ ? editingRectForBounds(b) : textRectForBounds(b));
}

void TextField::drawTextInRect(GraphicsContext& ctx, const Rect& rect) {
    const TextPositions positions = positionsIn(rect);
    ctx.saveGState();
    // A text wider than the field shows only what is inside it.
    if (positions.width() > rect.width()) ctx.clipToRect(rect);
    const Range selection = editing_.selectedRange();
    // Filled before the text, so that the glyphs lie on top of the highlight.
    if (editingNow_ && selection.length > 0) {
        ctx.setFillColor(selectionColor(tintColor()));
        for (const Rect& r : positions.selectionRects(selection)) ctx.fillRect(r);
    }
    positions.draw(ctx, textColor_);
    ctx.restoreGState();
}

void TextField::drawPlaceholderInRect(GraphicsContext& ctx, const Rect& rect) {
    if (!attributedPlaceholder_) return;
    TextStyle style;
    style.font = font_;
    style.alignment = alignment_;
    // The placeholder does not scroll, so one that is too long ends in an ellipsis.
    style.lineBreakMode = LineBreakMode::TruncateTail;
    style.numberOfLines = 1;
    ctx.drawText(*attributedPlaceholder_, lineRect(rect, font_, contentVerticalAlignment()), style,
                 defaultPlaceholderColor());
}

void TextField::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    // A disabled field without a disabled image falls back to the normal one. Any image found
    // takes the place of the drawn border.
    const Image& bg = (!isEnabled() && !disabledBackground_.isNull()) ? disabledBackground_ : background_;
    if (!bg.isNull()) {
        ctx.drawImage(bg, borderRectForBounds(b));
    } else if (borderStyle_ == TextBorderStyle::RoundedRect) {
        // A stroke 1 wide is centred on its path, so the half unit of inset keeps it inside: the
        // path at 0.5 covers 0 to 1.
        Rect r = borderRectForBounds(b).insetBy(0.5, 0.5);
        ctx.setFillColor(Color::white());
        ctx.beginPath();
        ctx.addRoundedRect(r, 5);
        ctx.fillPath();
        ctx.setStrokeColor(Color::withWhite(0.8));
        ctx.setLineWidth(1);
        ctx.beginPath();
        ctx.addRoundedRect(r, 5);
        ctx.strokePath();
    } else if (borderStyle_ == TextBorderStyle::Line || borderStyle_ == TextBorderStyle::Bezel) {
        ctx.setStrokeColor(borderStyle_ == TextBorderStyle::Line ? Color::black() : Color::withWhite(0.5));
        ctx.strokeRect(borderRectForBounds(b).insetBy(0.5, 0.5), 1);
    }
    const Rect textRect = editingNow_ ? editingRectForBounds(b) : textRectForBounds(b);
    if (hasText()) {
        drawTextInRect(ctx, textRect);
    } else {
        drawPlaceholderInRect(ctx, placeholderRectForBounds(b));
    }
    // Also runs for an empty field, where the caret stands over the placeholder. The second
    // positionsIn call repeats the rect just drawn, so it settles on the same scroll.
    if (editingNow_ && editing_.selectedRange().length == 0) {
        drawCaret(ctx, positionsIn(textRect).caretRect(editing_.selectedRange().location), textRect, tintColor());
    }
}

Size TextField::sizeThatFits(const Size&) const {
    // The offered size is ignored and the width kept. A line height of 17.2 gives 30 with a border
    // and 18 without.
    double h = std::ceil(font_.lineHeight()) + (borderStyle_ == TextBorderStyle::None ? 0 : 12);
    return Size{frame().width(), h};
}

}  // namespace ui
