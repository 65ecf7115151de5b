/*
 * Turns a point and a phase into calls on gesture recognisers and on the view that was hit.
 * touchBegin hit tests the root, gathers recognisers from the hit view upward and stores them in a
 * session keyed by the touch; move, end and cancel look that session up and return when there is
 * none. Recognisers see a phase before the view does, and once one that cancels touches has
 * recognised, the view gets touchesCancelled and nothing after it. End and cancel close the
 * session and reset its recognisers. deliverTouch keeps its touch in gCurrent, while the other
 * entry points leave it with the caller.
 */
#include "ui/TouchDelivery.h"

#include <algorithm>
#include <map>

#include "foundation/RunLoop.h"
#include "ui/GestureRecognizer.h"
#include "ui/GestureRecognizerDelegate.h"
#include "ui/View.h"

namespace ui {

namespace {

// Lives from touchBegin to finishSession. It owns the hit view and the recognisers, so they
// survive being taken out of the tree meanwhile, but it holds the touch weakly.
struct Session {
    std::weak_ptr<Touch> touch;
    std::shared_ptr<View> hit;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers;  // deepest view first
    // Not cleared once set, so the view is cancelled a single time and gets no later phase of this
    // touch.
    bool viewCancelled = false;
};

std::shared_ptr<Touch> gCurrent;

// The map is allocated on first use and not deleted, so it stays usable while other statics are
// destroyed at exit.
std::map<const Touch*, Session>& sessions() {
    static std::map<const Touch*, Session>* s = [] {
        auto* m = new std::map<const Touch*, Session>;
        foundation::registerTestReset([] {
            sessions().clear();
            gCurrent.reset();
        });
        return m;
    }();
    return *s;
}

// A recogniser in another state is passed over by the phases until its state changes back.
bool active(const GestureRecognizer& r) {
    auto s = r.state();
    return s == GestureState::Possible || s == GestureState::Began || s == GestureState::Changed;
}

// Ended counts too, so a recogniser that goes from Possible to Ended in one call is still seen as
// a winner.
bool recognized(const GestureRecognizer& r) {
    auto s = r.state();
    return s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended;
}

// One yes from either delegate is enough. A missing delegate or an empty answer counts as no.
bool simultaneous(GestureRecognizer& a, GestureRecognizer& b) {
    if (auto d = a.delegate())
        if (auto ans = d->gestureRecognizerShouldRecognizeSimultaneously(a, b); ans && *ans) return true;
    if (auto d = b.delegate())
        if (auto ans = d->gestureRecognizerShouldRecognizeSimultaneously(b, a); ans && *ans) return true;
    return false;
}

// Once one recogniser has recognised, the others that are still possible fail.
void failOthers(Session& s, GestureRecognizer* winner) {
    for (auto& r : s.recognizers) {
        // Only Possible ones fail here; a recogniser already in Began or Changed goes on beside
        // the winner.
        if (r.get() == winner || r->state() != GestureState::Possible) continue;
        if (simultaneous(*winner, *r)) continue;
        r->touchesCancelled({}, nullptr);
    }
}

// Feeds one phase to the recognisers in order, stopping the others when one wins.
template <class Fn>
void feed(Session& s, Fn fn) {
    for (auto& r : s.recognizers) {
        // State is read afresh on each turn, so a recogniser failed by an earlier winner in this
        // same loop is skipped.
        if (!r->isEnabled() || !active(*r)) continue;
        // Comparing before and after catches just the step into recognised; one that began on an
        // earlier phase does not fail the others again with each move.
        bool before = recognized(*r);
        fn(*r);
        if (!before && recognized(*r)) failOthers(s, r.get());
    }
}

void cancelViewIfClaimed(Session& s, const TouchSet& set, const Event* event) {
    if (s.viewCancelled) return;
    for (auto& r : s.recognizers) {
        if (recognized(*r) && r->cancelsTouchesInView()) {
            // Set before the call, so a nested pass through here does not cancel the view twice.
            s.viewCancelled = true;
            s.hit->touchesCancelled(set, event);
            return;
        }
    }
}

void finishSession(const Touch* t) {
    auto it = sessions().find(t);
    if (it == sessions().end()) return;
    // The list is moved out and the entry erased before the resets, so code run by reset() finds
    // the session already closed. References into the session end here, which is why callers do
    // this last.
    auto recognizers = std::move(it->second.recognizers);
    sessions().erase(it);
    for (auto& r : recognizers) r->reset();
}

}  // namespace

std::shared_ptr<Touch> touchBegin(View& root, Point point, int tapCount) {
    auto keepRoot = root.self();
    auto touch = std::make_shared<Touch>();
    double now = foundation::RunLoop::main().now();
    touch->moveTo(point, now);
    touch->moveTo(point, now);
    touch->setTapCount(tapCount);
    touch->setPhase(TouchPhase::Began);
    touch->setWindow(keepRoot);
    Event event{{touch}};
    auto hit = root.hitTest(point, &event);
    if (!hit) return touch;
    touch->setView(hit);

    Session s;
    s.touch = touch;
    s.hit = hit;
    for (auto v = hit; v; v = v->superview()) {
        for (auto& r : v->gestureRecognizers()) {
            // Enabled state and the delegate's answer decide membership once, at the start. A
            // recogniser left out now misses the whole touch, even if it is enabled before the
            // end.
            if (!r->isEnabled()) continue;
            if (auto d = r->delegate())
                if (auto ans = d->gestureRecognizerShouldReceiveTouch(*r, *touch); ans && !*ans) continue;
            s.recognizers.push_back(r);
        }
    }
    // Stored before the recognisers run, so recognizedBetweenTouches can already find the session
    // from inside their callbacks.
    auto& session = sessions()[touch.get()] = std::move(s);
    TouchSet set{touch};
    feed(session, [&](GestureRecognizer& r) { r.touchesBegan(set, &event); });
    cancelViewIfClaimed(session, set, &event);
    if (!session.viewCancelled) session.hit->touchesBegan(set, &event);
    return touch;
}

void touchMove(const std::shared_ptr<Touch>& touch, Point point) {
    if (!touch) return;
    auto it = sessions().find(touch.get());
    if (it == sessions().end()) return;
    Session& s = it->second;
    auto keep = s.hit;
    touch->moveTo(point, foundation::RunLoop::main().now());
    touch->setPhase(TouchPhase::Moved);
    TouchSet set{touch};
    Event event{set};
    feed(s, [&](GestureRecognizer& r) { r.touchesMoved(set, &event); });
    cancelViewIfClaimed(s, set, &event);
    if (!s.viewCancelled) s.hit->touchesMoved(set, &event);
}

void touchEnd(const std::shared_ptr<Touch>& touch) {
    if (!touch) return;
    touchEnd(touch, touch->location());
}

void touchEnd(const std::shared_ptr<Touch>& touch, Point point) {
    if (!touch) return;
    auto it = sessions().find(touch.get());
    if (it == sessions().end()) return;
    Session& s = it->second;
    auto keep = s.hit;
    // A new end point is delivered as a move first, so the last step is not lost. After a move to
    // (10, 30), ending at (10, 40) sends Moved and then Ended; ending at (10, 30) sends Ended
    // alone.
    if (!(point == touch->location())) {
        touch->moveTo(point, foundation::RunLoop::main().now());
        touch->setPhase(TouchPhase::Moved);
        TouchSet moved{touch};
        Event moveEvent{moved};
        feed(s, [&](GestureRecognizer& r) { r.touchesMoved(moved, &moveEvent); });
        cancelViewIfClaimed(s, moved, &moveEvent);
        if (!s.viewCancelled) s.hit->touchesMoved(moved, &moveEvent);
    }
    touch->setPhase(TouchPhase::Ended);
    TouchSet set{touch};
    Event event{set};
    // A recogniser that already claimed the touch sees the end; the others only while possible.
    for (auto& r : s.recognizers) {
        if (!r->isEnabled() || !active(*r)) continue;
        bool before = recognized(*r);
        r->touchesEnded(set, &event);
        if (!before && recognized(*r)) failOthers(s, r.get());
    }
    // A recogniser that recognised just now on the end still claims the touch: the view gets
    // touchesCancelled in place of touchesEnded.
    cancelViewIfClaimed(s, set, &event);
    if (!s.viewCancelled) s.hit->touchesEnded(set, &event);
    finishSession(touch.get());
}

void touchCancel(const std::shared_ptr<Touch>& touch) {
    if (!touch) return;
    auto it = sessions().find(touch.get());
    if (it == sessions().end()) return;
    Session& s = it->second;
    auto keep = s.hit;
    touch->setPhase(TouchPhase::Cancelled);
    TouchSet set{touch};
    Event event{set};
    // Unlike the other phases this does not ask isEnabled(), so a recogniser disabled during the
    // touch but still active is cancelled too.
    for (auto& r : s.recognizers)
        if (active(*r)) r->touchesCancelled(set, &event);
    if (!s.viewCancelled) s.hit->touchesCancelled(set, &event);
    finishSession(touch.get());
}

void recognizedBetweenTouches(GestureRecognizer& recognizer) {
    if (!recognized(recognizer)) return;
    auto keep = recognizer.shared_from_this();
    // Only the sessions the recogniser is part of; each is looked up again after a step,
    // since a cancelled recogniser's or view's callbacks may end touches.
    std::vector<const Touch*> touches;
    for (auto& [touch, session] : sessions())
        for (auto& r : session.recognizers)
            if (r.get() == &recognizer) touches.push_back(touch);
    for (const Touch* touch : touches) {
        auto it = sessions().find(touch);
        if (it == sessions().end()) continue;
        auto keepHit = it->second.hit;
        failOthers(it->second, &recognizer);
        it = sessions().find(touch);
        if (it == sessions().end() || it->second.viewCancelled) continue;
        // The map key is a bare address, so an owning pointer is needed to build the event. If the
        // touch is gone, the view is not told.
        if (auto held = it->second.touch.lock()) {
            TouchSet set{held};
            Event event{set};
            cancelViewIfClaimed(it->second, set, &event);
        }
    }
}

void deliverTouch(View& root, Point point, TouchPhase phase) {
    switch (phase) {
        case TouchPhase::Began:
            if (gCurrent) touchCancel(gCurrent);
            gCurrent = touchBegin(root, point);
            break;
        case TouchPhase::Moved:
        // Stationary is treated as a move, so receivers see the phase Moved even at an unchanged
        // point.
        case TouchPhase::Stationary: touchMove(gCurrent, point); break;
        case TouchPhase::Ended:
            touchEnd(gCurrent, point);
            gCurrent.reset();
            break;
        case TouchPhase::Cancelled:
            touchCancel(gCurrent);
            gCurrent.reset();
            break;
    }
}

std::shared_ptr<View> tapAt(View& root, Point point, int tapCount) {
    auto t = touchBegin(root, point, tapCount);
    // Read before the end because the touch holds its view only weakly, and a tap's callbacks may
    // drop the view.
    auto hit = t->view();
    touchEnd(t, point);
    return hit;
}

}  // namespace ui
