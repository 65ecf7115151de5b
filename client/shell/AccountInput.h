#pragma once
// The input rules of the alternate account screens: a change that would make a field longer
// than its limit is refused, a line break always passes.

#include <cstddef>
#include <string>

#include "ui/Range.h"
#include "ui/TextField.h"

namespace account_input {

bool allowsChange(const ui::TextField& field, ui::Range range, const std::string& text, std::size_t limit);

}  // namespace account_input
