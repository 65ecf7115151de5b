#pragma once
// Named notifications, delivered synchronously in registration order on the posting thread
// (the main loop). Observers hold an RAII token: dropping it removes the observer, also
// in the middle of a delivery.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"

namespace foundation {

struct Notification {
    std::string name;
    Value object;    // the sender, any value; nil when none
    Value userInfo;  // a dictionary or nil
};

class NotificationCenter;
namespace test {
struct NotificationCenterAccess;
}

class ObserverToken {
  public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();
    void reset();
    bool active() const { return id_ != 0; }

  private:
    friend class NotificationCenter;
    ObserverToken(std::weak_ptr<void> center, std::uint64_t id) : center_(std::move(center)), id_(id) {}
    std::weak_ptr<void> center_;
    std::uint64_t id_ = 0;
};

class NotificationCenter {
  public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();
    NotificationCenter();
    ~NotificationCenter();

    // `object` filters by sender: nil takes every sender, otherwise only posts whose object
    // is equal (objects by identity). An empty name takes every notification.
    [[nodiscard]] ObserverToken addObserver(std::string name, Value object, Handler handler);
    [[nodiscard]] ObserverToken addObserver(std::string name, Handler handler) {
        return addObserver(std::move(name), Value(), std::move(handler));
    }
    void post(std::string_view name, Value object = Value(), Value userInfo = Value());
    std::size_t observerCount(std::string_view name) const;

  private:
    friend struct test::NotificationCenterAccess;
    // Forgets every observer (the shared reset of the default centre).
    void removeAll();

    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace foundation
