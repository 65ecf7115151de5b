#pragma once
// Remote push registration and delivery. The client asks for registration (types mask,
// or user-notification settings from system 8.0 on) and withdraws it; every call is
// recorded here and passed on to the application object (ui::Application), which keeps
// the registration state. The device token, a registration failure and each remote
// notification go to the hooks installed here, or, without a hook, to the application
// object's delivery (and so to its delegate). Nothing arrives by itself: a test (or the
// scripted token) delivers the token, and tests deliver payloads.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "foundation/Error.h"
#include "foundation/ValueDecl.h"

namespace services {

// The platform's remote-notification type bits.
namespace NotificationType {
enum : unsigned { None = 0, Badge = 1u << 0, Sound = 1u << 1, Alert = 1u << 2 };
}

class PushService {
  public:
    struct Call {
        enum class Kind { RegisterSettings, RegisterForRemote, RegisterTypes, Unregister };
        Kind kind;
        unsigned types = 0;  // the mask of RegisterSettings and RegisterTypes
        bool operator==(const Call&) const = default;
    };

    using TokenHandler = std::function<void(const foundation::Bytes& token)>;
    using FailureHandler = std::function<void(const foundation::Error& error)>;
    using NotificationHandler = std::function<void(const foundation::Value& payload)>;

    static PushService& shared();

    // The settings road exists from system 8.0 on; before that only the types road.
    static bool supportsUserNotificationSettings();

    // --- What the client calls ---
    // From 8.0: the settings (types, no categories), then registerForRemoteNotifications.
    void registerUserNotificationSettings(unsigned types);
    void registerForRemoteNotifications();
    // Before 8.0.
    void registerForRemoteNotificationTypes(unsigned types);
    void unregisterForRemoteNotifications();
    // The types of the last registration; None after unregistering.
    unsigned enabledTypes() const { return enabledTypes_; }
    bool isRegisteredForRemoteNotifications() const { return registered_; }

    // --- Hooks of the application object ---
    void setTokenHandler(TokenHandler handler) { tokenHandler_ = std::move(handler); }
    void setFailureHandler(FailureHandler handler) { failureHandler_ = std::move(handler); }
    void setNotificationHandler(NotificationHandler handler) { notificationHandler_ = std::move(handler); }

    // --- Test side ---
    const std::vector<Call>& calls() const { return calls_; }
    int registrationCount() const;  // RegisterForRemote + RegisterTypes calls
    int unregistrationCount() const;
    // Runs the token / failure / notification hook now, or the application object's
    // delivery when no hook is installed.
    void deliverToken(const foundation::Bytes& token);
    void deliverRegistrationFailure(const foundation::Error& error);
    void deliverRemoteNotification(const foundation::Value& payload);
    // When set, every registration hands this token to the token hook on the next turn
    // of the main loop, as a device with a push connection does. Unset by default.
    void setScriptedToken(std::optional<foundation::Bytes> token) { scriptedToken_ = std::move(token); }
    // Forgets calls, hooks and settings.
    void reset();

  private:
    PushService() = default;
    void registered();
    std::vector<Call> calls_;
    unsigned enabledTypes_ = NotificationType::None;
    unsigned pendingSettingsTypes_ = NotificationType::None;
    bool registered_ = false;
    TokenHandler tokenHandler_;
    FailureHandler failureHandler_;
    NotificationHandler notificationHandler_;
    std::optional<foundation::Bytes> scriptedToken_;
    // Expires on reset, so a scripted delivery queued before it does nothing.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace services
