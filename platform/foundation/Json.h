#pragma once
// JSON at the edges of the client: reply bodies in, request bodies and stored texts out.

#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"

namespace foundation {

// Nested arrays and objects deeper than this are refused (hostile input).
inline constexpr int kJsonMaxDepth = 64;

// Parses any JSON value, fragments included ("null", "3", "\"x\""). Invalid or empty input,
// or nesting deeper than kJsonMaxDepth, gives nil. Never throws.
Value parseJson(std::string_view text);

// Compact UTF-8 JSON without added white space. Gives nullopt when the value holds
// anything JSON cannot represent (nil inside a container, bytes, objects, non-finite
// doubles), or, with requireContainer, when the top level is not an array or dictionary.
// Dates are written as seconds since 1970. Never throws.
std::optional<std::string> toJson(const Value& value, bool requireContainer = false);

}  // namespace foundation
