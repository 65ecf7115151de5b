#pragma once
// The text a label shows for a value as it came (core/OutsideText.h): a string or a number,
// isolated from the app's words drawn beside it; a missing value, or one of the wrong kind
// (a list, a dictionary, true or false), shows nothing. Ids, request parameters and the
// texts put into fields read outside_text::text, the text as it came.

#include <string>

#include "core/OutsideText.h"
#include "foundation/ValueDecl.h"

inline std::string shownText(const foundation::Value& v) { return outside_text::shown(v); }
