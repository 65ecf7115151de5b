/*
 * Hands the reversal straight to the shared foundation string helper.
 */
#include "ext/NSString+Extended.h"
#include "foundation/Strings.h"

std::string reverseString(std::string_view text) { return foundation::reverseString(text); }
