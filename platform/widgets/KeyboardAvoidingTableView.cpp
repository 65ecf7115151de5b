/*
 * Widens a table's bottom insets by the part the keyboard covers and scrolls the focused input
 * into the space that is left. setUp subscribes to the show and hide notifications. The show
 * handler saves the insets once, derives the enlarged ones from that saved copy and animates to
 * them; the hide handler animates back to the copy. Both rely on adjusted_, which says whether a
 * saved copy is in use.
 */
#include "widgets/KeyboardAvoidingTableView.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/GeometryValue.h"
#include "ui/Keyboard.h"

namespace widgets {

namespace {
// Space kept between the input and the keyboard.
constexpr double kPadding = 10;
}  // namespace

KeyboardAvoidingTableView::KeyboardAvoidingTableView(ui::TableViewStyle style) : ui::TableView(style) {}

KeyboardAvoidingTableView::~KeyboardAvoidingTableView() = default;

void KeyboardAvoidingTableView::setUp() {
    TableView::setUp();
    // weak_from_this gives an empty pointer inside a constructor, so the observers are added here.
    // The weak capture lets a callback skip a table that is gone instead of keeping it alive.
    std::weak_ptr<foundation::Object> weak = weak_from_this();
    auto& center = foundation::NotificationCenter::defaultCenter();
    showToken_ = center.addObserver(ui::kKeyboardWillShowNotification, [weak](const foundation::Notification& n) {
        if (auto self = std::static_pointer_cast<KeyboardAvoidingTableView>(weak.lock())) self->keyboardWillShow(n);
    });
    hideToken_ = center.addObserver(ui::kKeyboardWillHideNotification, [weak](const foundation::Notification&) {
        if (auto self = std::static_pointer_cast<KeyboardAvoidingTableView>(weak.lock())) self->keyboardWillHide();
    });
}

void KeyboardAvoidingTableView::keyboardWillShow(const foundation::Notification& n) {
    if (!window()) return;
    const ui::Rect keyboard = ui::GeometryValue::rectValue(n.userInfo.objectForKey(ui::kKeyboardFrameEndUserInfoKey));
    const ui::Rect mine = convertRectToView(bounds(), nullptr);
    // A table ending at 800 under a keyboard whose top is at 500 gives 300; one ending at 400
    // gives -100, which is clamped to 0.
    const double overlap = std::max(0.0, mine.maxY() - keyboard.y());
    // A second show without a hide in between must not save insets that are already enlarged. With
    // a saved bottom of 20, overlaps of 300 and then 250 give 320 and then 270, not 570.
    if (!adjusted_) {
        savedInset_ = contentInset();
        savedIndicatorInset_ = scrollIndicatorInsets();
        adjusted_ = true;
    }
    overlap_ = overlap;
    ui::EdgeInsets inset = savedInset_;
    inset.bottom += overlap;
    ui::EdgeInsets indicators = savedIndicatorInset_;
    indicators.bottom += overlap;
    const double duration = n.userInfo.objectForKey(ui::kKeyboardAnimationDurationUserInfoKey).doubleValue();
    ui::animate(duration, 0, ui::AnimationOption::BeginFromCurrentState, [this, inset, indicators] {
        setContentInset(inset);
        setScrollIndicatorInsets(indicators);
        // The input being edited comes into sight above the keyboard.
        if (auto input = std::dynamic_pointer_cast<ui::View>(ui::Responder::currentFirstResponder());
            input && input->isDescendantOf(this)) {
            // Between the top inset and the keyboard (the platform's scrollRectToVisible
            // would not leave the bottom inset out).
            const ui::Rect r = input->convertRectToView(input->bounds(), this);
            const ui::Point o = contentOffset();
            const double visibleTop = o.y + inset.top;
            const double visibleBottom = o.y + bounds().height() - inset.bottom;
            double y = o.y;
            // With a height of 600, a bottom inset of 300 and offset 0, the visible part ends at
            // 300; an input from 350 to 390 moves the offset to 100.
            if (r.maxY() + kPadding > visibleBottom) y += r.maxY() + kPadding - visibleBottom;
            // Tested against the top as already moved by the step above, so for an input taller
            // than the gap its top edge wins over its bottom edge.
            if (r.y() - kPadding < visibleTop + (y - o.y)) y = r.y() - kPadding - inset.top;
            setContentOffset(restingOffset(ui::Point(o.x, y)));
        }
    });
}

void KeyboardAvoidingTableView::keyboardWillHide() {
    // A hide with no show before it has no saved insets to put back. Clearing the flag makes the
    // next show save the insets afresh.
    if (!adjusted_) return;
    adjusted_ = false;
    overlap_ = 0;
    const ui::EdgeInsets inset = savedInset_;
    const ui::EdgeInsets indicators = savedIndicatorInset_;
    ui::animate(ui::Keyboard::kAnimationDuration, 0, ui::AnimationOption::BeginFromCurrentState,
                [this, inset, indicators] {
                    setContentInset(inset);
                    setScrollIndicatorInsets(indicators);
                    setContentOffset(restingOffset(contentOffset()));
                });
}

}  // namespace widgets
