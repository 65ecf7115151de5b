#pragma once
// The system's teaching subjects: nineteen, each with a two-digit code from "01" to "19".
// A teacher's record carries the name, the server takes the code, and the recommended
// teachers are filtered by the same codes. A primary school teaches the first ten.

#include <span>
#include <string>
#include <vector>

struct Subject {
    const char* code;
    const char* name;
};

namespace subjects {

// All nineteen, in code order.
std::span<const Subject> all();
// How many of the first subjects a primary school teaches.
inline constexpr std::size_t kPrimaryCount = 10;
// The subjects a school of this type teaches: a type holding "1" (primary) but neither "2"
// nor "3" gets the first ten; none, or any other type, gets all nineteen.
std::span<const Subject> forSchoolType(const std::string* schoolType);

}  // namespace subjects
