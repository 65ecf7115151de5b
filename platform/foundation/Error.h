#pragma once
// The one failure value of the whole system. Synchronous calls answer Result<T>; blocks
// and delegates receive an Error. Nothing throws across the run loop.

#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "foundation/ValueDecl.h"

namespace foundation {

struct Error {
    // Who failed: "http", "transport", "sqlite", "location" ... (each layer names its own).
    std::string domain;
    long code = 0;
    // A sentence a person can read; never holds a secret.
    std::string message;
    // What a caller may need beyond the three (an HTTP status, a reply body ...), keyed by
    // the layer that sets it.
    Value userInfo;

    Error() = default;
    Error(std::string d, long c, std::string m, Value info = Value())
        : domain(std::move(d)), code(c), message(std::move(m)), userInfo(std::move(info)) {}

    // "<domain> <code>: <message>", for logs and "%@".
    std::string description() const;
    bool is(std::string_view d) const { return domain == d; }
    bool is(std::string_view d, long c) const { return domain == d && code == c; }
    bool operator==(const Error& other) const {
        return domain == other.domain && code == other.code && message == other.message;
    }
};

// A value or the reason there is none.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T valueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    // The failure; an empty Error when the result is a value.
    const Error& error() const {
        static const Error none;
        return ok() ? none : std::get<1>(state_);
    }

  private:
    std::variant<T, Error> state_;
};

// Success without a value.
template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        static const Error none;
        return error_ ? *error_ : none;
    }

  private:
    std::optional<Error> error_;
};

}  // namespace foundation
