/*
 * Passes touches along the chain of next responders and keeps one first responder shared by all
 * responders. The holder is a weak reference, so it keeps no object alive and reads as none once
 * that object is gone. Taking the role checks the newcomer first, then asks the holder to resign,
 * and only then replaces the reference.
 */
#include "ui/Responder.h"

#include "ui/View.h"

namespace ui {

namespace {
std::weak_ptr<Responder> gFirstResponder;
bool gResignForced = false;
}  // namespace

Responder::~Responder() = default;

void Responder::touchesBegan(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesBegan(touches, event);
}
void Responder::touchesMoved(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesMoved(touches, event);
}
void Responder::touchesEnded(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesEnded(touches, event);
}
void Responder::touchesCancelled(const TouchSet& touches, const Event* event) {
    if (auto next = nextResponder()) next->touchesCancelled(touches, event);
}

bool Responder::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    // Null when no shared_ptr owns the object, as during construction; such an object cannot be
    // tracked weakly and is refused.
    auto self = std::static_pointer_cast<Responder>(weak_from_this().lock());
    if (!self) return false;
    // A view takes the first responder only inside a window, as on the platform.
    if (auto* view = dynamic_cast<View*>(this); view && !view->window()) return false;
    auto current = gFirstResponder.lock();
    if (current == self) return true;
    // Virtual, so the old holder's override runs its own clean-up; a refusal leaves the holder
    // unchanged.
    if (current && !current->resignFirstResponder()) return false;
    gFirstResponder = self;
    return true;
}

bool Responder::resignFirstResponder() {
    // Resigning without holding the role succeeds and leaves the real holder in place.
    if (!isFirstResponder()) return true;
    if (!canResignFirstResponder() && !gResignForced) return false;
    gFirstResponder.reset();
    return true;
}

bool Responder::isFirstResponder() const {
    auto current = gFirstResponder.lock();
    return current && current.get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder() { return gFirstResponder.lock(); }
bool Responder::isResignForced() { return gResignForced; }
void Responder::setResignForced(bool forced) { gResignForced = forced; }

bool Responder::canPerformAction(const std::string&) const { return false; }

}  // namespace ui
