/*
 * Stores what start was given and forwards simulated box events to the delegate held from the
 * latest start.
 */
#include "services/WiFiBox.h"

#include <mutex>

#include "foundation/RunLoop.h"

namespace services {

WiFiBox& WiFiBox::shared() {
    static WiFiBox instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

// Each call counts, and its values replace those of the call before.
void WiFiBox::start(std::string_view groupId, std::string_view platformId, std::string_view source,
                    std::weak_ptr<WiFiBoxDelegate> delegate) {
    ++startCount_;
    groupId_ = groupId;
    platformId_ = platformId;
    source_ = source;
    delegate_ = std::move(delegate);
}

void WiFiBox::simulateConnected(int status, int wanTime) {
    // lock keeps the delegate alive during the callback; once the delegate is gone, the event is
    // dropped silently.
    if (auto d = delegate_.lock()) d->boxConnected(status, wanTime);
}

void WiFiBox::simulateDisconnected() {
    if (auto d = delegate_.lock()) d->boxDisconnected();
}

void WiFiBox::simulateWanTimeup() {
    if (auto d = delegate_.lock()) d->wanTimeup();
}

void WiFiBox::reset() {
    startCount_ = 0;
    groupId_.clear();
    platformId_.clear();
    source_.clear();
    delegate_.reset();
}

}  // namespace services
