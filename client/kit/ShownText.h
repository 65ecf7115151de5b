#pragma once
// The text a label shows for a value as it came: a missing or null value shows nothing
// (its "%@" form would be "(null)").

#include <string>

#include "foundation/ValueDecl.h"

inline std::string shownText(const foundation::Value& v) {
    return v.isNil() || v.isNull() ? std::string() : v.description();
}
