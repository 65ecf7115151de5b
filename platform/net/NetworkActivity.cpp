/*
 * Counts running requests and tells one listener when the count leaves or returns to zero, so a
 * second overlapping request causes no call.
 */
#include "net/NetworkActivity.h"

#include "foundation/RunLoop.h"

namespace net {

NetworkActivity& NetworkActivity::shared() {
    static NetworkActivity instance;
    static const bool registered = [] {
        foundation::registerTestReset([] {
            instance.enabled_ = false;
            instance.count_ = 0;
            instance.listener_ = nullptr;
        });
        return true;
    }();
    (void)registered;
    return instance;
}

void NetworkActivity::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (enabled_ && listener_) listener_(isVisible());
}

void NetworkActivity::increment() {
    bool was = isVisible();
    ++count_;
    changed(was);
}

void NetworkActivity::decrement() {
    if (count_ == 0) return;
    bool was = isVisible();
    --count_;
    changed(was);
}

void NetworkActivity::setListener(std::function<void(bool)> listener) { listener_ = std::move(listener); }

void NetworkActivity::changed(bool wasVisible) {
    if (enabled_ && listener_ && wasVisible != isVisible()) {
        // Called through a copy, so a listener that replaces itself with setListener() does not
        // destroy the function object that is still running.
        auto listener = listener_;
        listener(isVisible());
    }
}

}  // namespace net
