#pragma once
// A range of text in UTF-16 code units (the platform's NSRange).

#include <cstddef>
#include <limits>

namespace ui {

struct Range {
    std::size_t location = 0;
    std::size_t length = 0;
    constexpr Range() = default;
    constexpr Range(std::size_t loc, std::size_t len) : location(loc), length(len) {}
    bool operator==(const Range&) const = default;

    static constexpr std::size_t notFound = std::numeric_limits<std::size_t>::max();
    constexpr std::size_t end() const { return location + length; }
    constexpr bool contains(std::size_t index) const { return index >= location && index < end(); }
};

}  // namespace ui
