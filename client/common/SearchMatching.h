#pragma once
// The choosers' search: a name matches when it contains the typed text, ignoring case and
// accents ("Ü" finds "u"). An empty text matches nothing, as the platform's search does.

#include <string_view>

bool containsIgnoringCaseAndDiacritics(std::string_view text, std::string_view part);
