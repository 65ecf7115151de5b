/*
 * Records push registration calls, keeps the resulting state and forwards each call to the
 * application object. Both ways of registering end in registered(), which queues the scripted
 * token if one is set. Tokens, failures and notifications go to the installed hook, or to the
 * application object without one.
 */
#include "services/PushService.h"

#include <algorithm>
#include <mutex>

#include "foundation/RunLoop.h"
#include "ui/Application.h"
#include "ui/Device.h"

namespace services {

// The once flag keeps later calls from registering the test reset again.
PushService& PushService::shared() {
    static PushService instance;
    static std::once_flag once;
    std::call_once(once, [] { foundation::registerTestReset([] { instance.reset(); }); });
    return instance;
}

bool PushService::supportsUserNotificationSettings() { return ui::Device::current().systemVersionAtLeast("8.0"); }

// Only remembers the mask: after Badge | Alert (5), enabledTypes() is unchanged until
// registerForRemoteNotifications() copies it over.
void PushService::registerUserNotificationSettings(unsigned types) {
    calls_.push_back({Call::Kind::RegisterSettings, types});
    pendingSettingsTypes_ = types;
    ui::Application::shared().registerUserNotificationSettings(types);
}

void PushService::registerForRemoteNotifications() {
    calls_.push_back({Call::Kind::RegisterForRemote, 0});
    enabledTypes_ = pendingSettingsTypes_;
    ui::Application::shared().registerForRemoteNotifications();
    registered();
}

void PushService::registerForRemoteNotificationTypes(unsigned types) {
    calls_.push_back({Call::Kind::RegisterTypes, types});
    enabledTypes_ = types;
    ui::Application::shared().registerForRemoteNotificationTypes(types);
    registered();
}

// The pending settings mask survives, so registering for remote notifications again brings the
// same types back. A token already queued is still delivered.
void PushService::unregisterForRemoteNotifications() {
    calls_.push_back({Call::Kind::Unregister, 0});
    enabledTypes_ = NotificationType::None;
    registered_ = false;
    ui::Application::shared().unregisterForRemoteNotifications();
}

void PushService::registered() {
    registered_ = true;
    if (!scriptedToken_) return;
    // The queued task holds only a weak reference, so it can tell that reset() ran in between. The
    // token is copied now; setting another one later doesn't alter this delivery.
    std::weak_ptr<int> generation = generation_;
    foundation::dispatchAsyncMain([this, generation, token = *scriptedToken_] {
        if (generation.expired()) return;
        deliverToken(token);
    });
}

int PushService::registrationCount() const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [](const Call& c) {
        return c.kind == Call::Kind::RegisterForRemote || c.kind == Call::Kind::RegisterTypes;
    }));
}

int PushService::unregistrationCount() const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.kind == Call::Kind::Unregister; }));
}

void PushService::deliverToken(const foundation::Bytes& token) {
    if (!tokenHandler_) {
        ui::Application::shared().deliverDeviceToken(token);
        return;
    }
    auto handler = tokenHandler_;  // the hook may replace itself
    handler(token);
}

void PushService::deliverRegistrationFailure(const foundation::Error& error) {
    if (!failureHandler_) {
        ui::Application::shared().deliverRegistrationError(error);
        return;
    }
    // Called through a copy, so the hook may replace or clear failureHandler_ while it runs.
    auto handler = failureHandler_;
    handler(error);
}

void PushService::deliverRemoteNotification(const foundation::Value& payload) {
    if (!notificationHandler_) {
        ui::Application::shared().deliverRemoteNotification(payload);
        return;
    }
    auto handler = notificationHandler_;
    handler(payload);
}

void PushService::reset() {
    calls_.clear();
    enabledTypes_ = NotificationType::None;
    pendingSettingsTypes_ = NotificationType::None;
    registered_ = false;
    tokenHandler_ = nullptr;
    failureHandler_ = nullptr;
    notificationHandler_ = nullptr;
    scriptedToken_.reset();
    // Dropping the old counter's only owner expires the weak references held by queued deliveries.
    generation_ = std::make_shared<int>(0);
}

}  // namespace services
