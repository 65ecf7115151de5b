/*
 * Keeps handlers by key path and runs the matching ones on notify(). The owner holds the list
 * strongly and each token holds it weakly, so a token may outlive the owner. An id ties a token to
 * its entry.
 */
#include "ui/KeyValueObservers.h"

#include <algorithm>

namespace ui {

struct KeyValueObservers::Token::State {
    struct Entry {
        std::uint64_t id;
        std::string keyPath;
        // Shared so that notify() can keep a handler alive while it runs, even if it removes its
        // own entry.
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries;
    // Starts at 1 because id 0 marks a token that observes nothing.
    std::uint64_t nextId = 1;

    void remove(std::uint64_t id) {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
};

KeyValueObservers::Token::Token(Token&& other) noexcept : state_(std::move(other.state_)), id_(other.id_) {
    // Moving the weak pointer empties it, but the id is merely copied; left as it was, active()
    // would still be true on the source.
    other.id_ = 0;
}

KeyValueObservers::Token& KeyValueObservers::Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        // Ends the current observation first; otherwise its entry would stay with no token left to
        // remove it.
        reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

KeyValueObservers::Token::~Token() { reset(); }

void KeyValueObservers::Token::reset() {
    if (id_ == 0) return;
    if (auto s = state_.lock()) s->remove(id_);
    id_ = 0;
    state_.reset();
}

KeyValueObservers::KeyValueObservers() : state_(std::make_shared<Token::State>()) {}
KeyValueObservers::~KeyValueObservers() = default;

KeyValueObservers::Token KeyValueObservers::observe(std::string keyPath, Handler handler) {
    std::uint64_t id = state_->nextId++;
    state_->entries.push_back({id, std::move(keyPath), std::make_shared<Handler>(std::move(handler))});
    return Token(state_, id);
}

void KeyValueObservers::notify(const std::string& keyPath, const foundation::Value& oldValue,
                               const foundation::Value& newValue) {
    // Observers may stop (or start) observing from inside a handler: walk a snapshot of
    // ids and skip the ones removed meanwhile.
    std::vector<std::uint64_t> ids;
    for (const auto& e : state_->entries)
        if (e.keyPath == keyPath) ids.push_back(e.id);
    // Keeps the list alive if a handler destroys this object; the loop uses this copy, not the
    // member.
    auto state = state_;
    for (auto id : ids) {
        // Looked up afresh each round, as a handler may have changed the vector. With ids 1, 2, 3,
        // if handler 1 drops token 2, only 3 follows.
        auto it =
            std::find_if(state->entries.begin(), state->entries.end(), [id](const auto& e) { return e.id == id; });
        if (it == state->entries.end()) continue;
        auto handler = it->handler;
        // Calling an empty std::function would throw.
        if (*handler) (*handler)(keyPath, oldValue, newValue);
    }
}

std::size_t KeyValueObservers::observerCount(const std::string& keyPath) const {
    return static_cast<std::size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                                  [&](const auto& e) { return e.keyPath == keyPath; }));
}

}  // namespace ui
