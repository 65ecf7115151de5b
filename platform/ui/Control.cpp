/*
 * Turns touches into highlighting, tracking hooks and control events, and runs the actions
 * registered for those events. Each touch handler updates the flags and the highlight and calls
 * its tracking hook before it sends events, so actions see the new state. The state setters do
 * nothing when the value is unchanged; otherwise they store it, call stateDidChange() and ask for
 * a redraw.
 */
#include "ui/Control.h"

#include <algorithm>

#include "ui/GestureRecognizer.h"

namespace ui {

namespace {
// How far outside its bounds a tracked touch still counts as inside.
constexpr double kTouchSlop = 70;
}  // namespace

Control::Control() = default;

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    if (highlighted_ == highlighted) return;
    highlighted_ = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::state() const {
    unsigned s = ControlState::Normal;
    if (highlighted_) s |= ControlState::Highlighted;
    if (!enabled_) s |= ControlState::Disabled;
    if (selected_) s |= ControlState::Selected;
    return s;
}

void Control::setContentHorizontalAlignment(ContentHorizontalAlignment a) {
    hAlign_ = a;
    setNeedsLayout();
}

void Control::setContentVerticalAlignment(ContentVerticalAlignment a) {
    vAlign_ = a;
    setNeedsLayout();
    // A control may draw by it itself (a text field's line), not only lay its parts out.
    setNeedsDisplay();
}

Control::ActionId Control::addTarget(unsigned events, Action action) {
    // Ids count up and are not handed out again after a removal, so an old id cannot remove a
    // newer action.
    ActionId id = nextId_++;
    actions_.push_back({id, events, std::move(action)});
    return id;
}

void Control::removeTarget(ActionId id) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                   actions_.end());
}

void Control::removeActions(unsigned events) {
    // Clears only the given bits: an entry for two events stays registered for the other one and
    // is erased once no bits are left.
    for (auto& e : actions_) e.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

bool Control::hasActions(unsigned events) const {
    return std::any_of(actions_.begin(), actions_.end(), [&](const Entry& e) { return (e.events & events) != 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
    auto keep = self();
    // Iterates over a copy because an action may add or remove targets, which would invalidate
    // iterators into actions_. One added during the round first runs in a later send.
    auto actions = actions_;
    for (auto& e : actions) {
        if ((e.events & events) == 0 || !e.action) continue;
        // An action removed by an earlier one in this round does not run.
        bool still = std::any_of(actions_.begin(), actions_.end(), [&](const Entry& x) { return x.id == e.id; });
        if (still) e.action(*this);
    }
}

bool Control::acceptsTouches() const { return View::acceptsTouches() && enabled_; }

bool Control::gestureRecognizerShouldBegin(GestureRecognizer& recognizer) {
    // Refuses a single tap that belongs to another view, such as an ancestor; the control's own
    // recognizers and other gestures may begin.
    if (recognizer.isSingleTap() && recognizer.view().get() != this) return false;
    return true;
}

bool Control::beginTracking(const Touch&, const Event*) { return true; }
bool Control::continueTracking(const Touch&, const Event*) { return true; }
void Control::endTracking(const Touch*, const Event*) {}
void Control::cancelTracking(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event* event) {
    if (touches.empty() || !enabled_) return;
    auto keep = self();
    const Touch& t = *touches.front();
    touchInside_ = true;
    // A false result only stops continueTracking(); highlighting and events go on for the rest of
    // the touch.
    tracking_ = beginTracking(t, event);
    setHighlighted(true);
    unsigned events = ControlEvent::TouchDown;
    // Both bits go out in one send, so an action registered for both runs once on a second tap.
    if (t.tapCount() > 1) events |= ControlEvent::TouchDownRepeat;
    sendActionsForControlEvents(events);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event) {
    if (touches.empty() || !enabled_) return;
    auto keep = self();
    const Touch& t = *touches.front();
    // The negative inset grows the bounds by the slop on every side: a 100 by 40 control counts x
    // from -70 to 170 and y from -70 to 110 as inside.
    bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(t.locationInView(this));
    bool was = touchInside_;
    touchInside_ = inside;
    setHighlighted(inside);
    if (tracking_) tracking_ = continueTracking(t, event);
    unsigned events = inside ? ControlEvent::TouchDragInside : ControlEvent::TouchDragOutside;
    // Enter and exit join the drag event only on the move that crosses the enlarged edge, hence
    // the comparison with the previous value.
    if (inside && !was) events |= ControlEvent::TouchDragEnter;
    if (!inside && was) events |= ControlEvent::TouchDragExit;
    sendActionsForControlEvents(events);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event) {
    if (touches.empty()) return;
    auto keep = self();
    const Touch& t = *touches.front();
    bool inside = bounds().insetBy(-kTouchSlop, -kTouchSlop).contains(t.locationInView(this));
    touchInside_ = inside;
    setHighlighted(false);
    tracking_ = false;
    endTracking(&t, event);
    // Checked this late so that a control disabled in mid-touch still loses its highlight and gets
    // endTracking(); only the touch-up event is held back.
    if (!enabled_) return;
    sendActionsForControlEvents(inside ? ControlEvent::TouchUpInside : ControlEvent::TouchUpOutside);
}

void Control::touchesCancelled(const TouchSet&, const Event* event) {
    auto keep = self();
    setHighlighted(false);
    tracking_ = false;
    touchInside_ = false;
    cancelTracking(event);
    // Sent even when the control is disabled, unlike the other touch events.
    sendActionsForControlEvents(ControlEvent::TouchCancel);
}

}  // namespace ui
