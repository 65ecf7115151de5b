#pragma once
// The head teacher's mobile number that the class screens ask for: at most 11 UTF-16
// units. A change that would make it longer is refused whole, a paste too, not cut.

#include <string>

#include "foundation/Strings.h"
#include "ui/Range.h"

namespace TeacherPhoneField {

inline constexpr std::size_t kMaxLength = 11;

inline bool fits(const std::string& current, ui::Range range, const std::string& replacement) {
    const std::size_t length = foundation::utf16Length(current);
    const std::size_t removed = range.location >= length ? 0 : std::min(range.length, length - range.location);
    return length - removed + foundation::utf16Length(replacement) <= kMaxLength;
}

}  // namespace TeacherPhoneField
