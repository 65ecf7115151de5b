#pragma once
// The required-field test of the newer screens.

#include "foundation/ValueDecl.h"

// YES for nil, null, and a string that is empty once leading and trailing blanks and tabs
// are removed. Line breaks count as content: a text of one line break is not blank.
bool isBlankString(const foundation::Value& object);
