/*
 * Decides whether an edit may go into a text field, measuring length in UTF-16 units.
 */
#include "shell/AccountInput.h"

#include <algorithm>

#include "foundation/Strings.h"

namespace account_input {

bool allowsChange(const ui::TextField& field, ui::Range range, const std::string& text, std::size_t limit) {
    if (text == "\n") return true;
    const std::size_t current = foundation::utf16Length(field.text());
    // Replacing 3 of 11 units with 4 gives 12, refused at limit 11. The min keeps the unsigned
    // subtraction from wrapping.
    return current - std::min(range.length, current) + foundation::utf16Length(text) <= limit;
}

}  // namespace account_input
