#pragma once
// The picker's counted texts ("%ld Photos", "%ld Photos, %ld Videos"): the format is
// looked up in the app's strings table (the English format being the key) and its "%ld"
// placeholders are filled in order. A translation is data, so it is never handed to a
// printf-style formatter: only "%ld" is replaced, anything else is kept as written.

#include <initializer_list>
#include <string>
#include <string_view>

std::string CTAssetsLocalizedFormat(std::string_view key, std::initializer_list<long> numbers);
