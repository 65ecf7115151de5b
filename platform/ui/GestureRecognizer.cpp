/*
 * Keeps a gesture's touches and state and runs the registered actions as the state changes. The
 * base class gathers touches as they begin and turns cancelled ones into Cancelled or Failed;
 * moves and ends do nothing here, so subclasses do the recognising by calling setState. That asks
 * shouldBegin first where needed, then hands over to runActions, and reset makes the object ready
 * for the next gesture.
 */
#include "ui/GestureRecognizer.h"

#include <algorithm>

#include "ui/GestureRecognizerDelegate.h"
#include "ui/View.h"

namespace ui {

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) addTarget(std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

GestureRecognizer::ActionId GestureRecognizer::addTarget(Action action) {
    ActionId id = nextId_++;
    actions_.push_back({id, std::move(action)});
    return id;
}

void GestureRecognizer::removeTarget(ActionId id) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                   actions_.end());
}

void GestureRecognizer::removeAllTargets() { actions_.clear(); }

void GestureRecognizer::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled && (state_ == GestureState::Began || state_ == GestureState::Changed)) {
        // Cancelled goes out before reset, so the actions still see that state and the touches.
        setState(GestureState::Cancelled);
        reset();
    } else if (!enabled) {
        reset();
    }
}

Point GestureRecognizer::locationInView(const View* view) const {
    if (touches_.empty()) {
        return view ? view->convertPointFromView(start_, nullptr) : start_;
    }
    double x = 0, y = 0;
    for (const auto& t : touches_) {
        Point p = t->locationInView(view);
        x += p.x;
        y += p.y;
    }
    return {x / touches_.size(), y / touches_.size()};
}

void GestureRecognizer::touchesBegan(const TouchSet& touches, const Event*) {
    for (const auto& t : touches)
        if (std::find(touches_.begin(), touches_.end(), t) == touches_.end()) touches_.push_back(t);
    // The start is recorded only when the touches just delivered are all that are held: a second
    // finger landing later (one delivered, two held) leaves it alone.
    if (!touches.empty() && touches_.size() == touches.size()) start_ = touches.front()->location();
}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event*) {
    if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
    else setState(GestureState::Failed);
}

void GestureRecognizer::reset() {
    state_ = GestureState::Possible;
    touches_.clear();
}

bool GestureRecognizer::shouldBegin() {
    auto v = view();
    if (!v) return false;
    // Every view from the hit view up to the recogniser's own may refuse (controls keep
    // their ancestors' single taps from beginning over them).
    std::shared_ptr<View> cur = touches_.empty() ? v : touches_.front()->view();
    if (!cur || !cur->isDescendantOf(v.get())) cur = v;
    for (; cur; cur = cur->superview()) {
        if (!cur->gestureRecognizerShouldBegin(*this)) return false;
        if (cur == v) break;
    }
    if (auto d = delegate()) {
        if (auto answer = d->gestureRecognizerShouldBegin(*this); answer && !*answer) return false;
    }
    return true;
}

void GestureRecognizer::setState(GestureState s) {
    // Ended straight from Possible is a one-step gesture such as a tap, so it needs permission
    // too; after Began, permission was already given. A refusal ends in Failed without running
    // actions.
    if ((s == GestureState::Began || (s == GestureState::Ended && state_ == GestureState::Possible)) &&
        !shouldBegin()) {
        state_ = GestureState::Failed;
        return;
    }
    state_ = s;
    if (s == GestureState::Began || s == GestureState::Changed || s == GestureState::Ended ||
        s == GestureState::Cancelled)
        runActions();
}

void GestureRecognizer::runActions() {
    // Hold ourselves: an action may remove this recogniser from its view.
    auto keep = std::static_pointer_cast<GestureRecognizer>(weak_from_this().lock());
    // The loop runs over a copy because an action may add or remove targets; one removed midway
    // still runs this time.
    auto actions = actions_;
    for (auto& e : actions)
        if (e.action) e.action(*this);
}

}  // namespace ui
