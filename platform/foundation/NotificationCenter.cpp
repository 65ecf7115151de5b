#include "foundation/NotificationCenter.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "foundation/RunLoop.h"

namespace foundation {

namespace {

struct Observer {
    Observer(std::uint64_t id, std::string name, Value object, NotificationCenter::Handler handler)
        : id(id), name(std::move(name)), object(std::move(object)), handler(std::move(handler)) {}

    const std::uint64_t id;
    const std::string name;  // empty: every notification
    const Value object;      // nil: every sender
    const NotificationCenter::Handler handler;
    // Cleared on removal; a delivery already under way skips the observer from then on.
    std::atomic<bool> active{true};

    bool wants(std::string_view postedName, const Value& sender) const {
        if (!name.empty() && name != postedName) return false;
        return object.isNil() || object == sender;
    }
};

// The observer list, reachable by tokens through a weak pointer. The mutex guards the
// list only; handlers always run without it, so a handler may add, remove or post.
struct ObserverList {
    mutable std::mutex mutex;
    std::vector<std::shared_ptr<Observer>> observers;
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        // Released after the mutex: the handler's captures may own other tokens.
        std::shared_ptr<Observer> removed;
        std::lock_guard lock(mutex);
        for (auto it = observers.begin(); it != observers.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                removed = std::move(*it);
                observers.erase(it);
                return;
            }
        }
    }
};

}  // namespace

struct NotificationCenter::State : ObserverList {};

// --- ObserverToken ---

ObserverToken::ObserverToken(ObserverToken&& other) noexcept
    : center_(std::move(other.center_)), id_(std::exchange(other.id_, 0)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        center_ = std::move(other.center_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
    const std::uint64_t id = std::exchange(id_, 0);
    auto center = std::exchange(center_, {}).lock();
    // The centre may be gone already; then there is nothing to remove.
    if (id != 0 && center) std::static_pointer_cast<ObserverList>(center)->remove(id);
}

// --- NotificationCenter ---

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    static std::once_flag registered;
    std::call_once(registered, [] { registerTestReset([] { defaultCenter().removeAll(); }); });
    return center;
}

NotificationCenter::NotificationCenter() : state_(std::make_shared<State>()) {}

NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserver(std::string name, Value object, Handler handler) {
    if (!handler) return {};
    std::uint64_t id = 0;
    {
        std::lock_guard lock(state_->mutex);
        id = state_->nextId++;
        state_->observers.push_back(
            std::make_shared<Observer>(id, std::move(name), std::move(object), std::move(handler)));
    }
    // The token sees the list as ObserverList, the type it casts back to.
    std::shared_ptr<ObserverList> list = state_;
    return ObserverToken(std::weak_ptr<void>(std::shared_ptr<void>(list)), id);
}

void NotificationCenter::post(std::string_view name, Value object, Value userInfo) {
    // Delivery goes to those registered when the post began, in registration order.
    std::vector<std::shared_ptr<Observer>> snapshot;
    {
        std::lock_guard lock(state_->mutex);
        snapshot = state_->observers;
    }
    const Notification notification{std::string(name), std::move(object), std::move(userInfo)};
    // Nothing of *this is used below: a handler may destroy the centre.
    for (const auto& observer : snapshot) {
        if (!observer->active) continue;
        if (!observer->wants(notification.name, notification.object)) continue;
        observer->handler(notification);
    }
}

std::size_t NotificationCenter::observerCount(std::string_view name) const {
    std::lock_guard lock(state_->mutex);
    std::size_t count = 0;
    for (const auto& observer : state_->observers) {
        if (observer->name == name) ++count;
    }
    return count;
}

void NotificationCenter::removeAll() {
    std::vector<std::shared_ptr<Observer>> removed;
    {
        std::lock_guard lock(state_->mutex);
        removed.swap(state_->observers);
    }
    for (const auto& observer : removed) observer->active = false;
}

}  // namespace foundation
