#pragma once
// The mobile-number check used when a parent adds a child's contact number.

#include <string_view>

// True when the whole text is a mainland mobile number of one of the carriers' number
// ranges (eleven digits, no country code, no separators). A missing text is checked as
// the empty one, which fails.
bool checkPhoneNumInput(std::string_view text);
