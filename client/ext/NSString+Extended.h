#pragma once
// Reversing a text.

#include <string>
#include <string_view>

// The text with its characters in reverse order; the empty text for an empty one. A
// character outside the basic plane (two UTF-16 units) moves as a whole, so the result is
// always valid text.
std::string reverseString(std::string_view text);
