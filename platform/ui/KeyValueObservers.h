#pragma once
// Key-value observation for the few properties that are observed (a scroll view's content
// size, a controller's flags): the owner keeps one of these and calls notify() from the
// setter; observers hold a token, and dropping it stops the observation (also during a
// notification). Values travel as foundation::Value (sizes as {"width", "height"}).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ValueDecl.h"

namespace ui {

class KeyValueObservers {
  public:
    using Handler = std::function<void(const std::string& keyPath, const foundation::Value& oldValue,
                                       const foundation::Value& newValue)>;

    // Removes its observation when destroyed or reset.
    class Token {
      public:
        Token() = default;
        Token(Token&& other) noexcept;
        Token& operator=(Token&& other) noexcept;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;
        ~Token();
        void reset();
        bool active() const { return id_ != 0; }

      private:
        friend class KeyValueObservers;
        struct State;
        Token(std::weak_ptr<State> state, std::uint64_t id) : state_(std::move(state)), id_(id) {}
        std::weak_ptr<State> state_;
        std::uint64_t id_ = 0;
    };

    KeyValueObservers();
    ~KeyValueObservers();
    KeyValueObservers(const KeyValueObservers&) = delete;
    KeyValueObservers& operator=(const KeyValueObservers&) = delete;

    [[nodiscard]] Token observe(std::string keyPath, Handler handler);
    // Calls the observers of `keyPath` in the order they started observing.
    void notify(const std::string& keyPath, const foundation::Value& oldValue, const foundation::Value& newValue);
    std::size_t observerCount(const std::string& keyPath) const;

  private:
    std::shared_ptr<Token::State> state_;
};

}  // namespace ui
