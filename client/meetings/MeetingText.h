#pragma once
// The text the meeting screens show for a value as it came: absent and null show as
// nothing, never as "(null)".

#include <string>

#include "foundation/Value.h"

namespace meeting_text {

inline std::string of(const foundation::Value& value) {
    return value.isNil() || value.isNull() ? std::string() : value.description();
}

}  // namespace meeting_text
