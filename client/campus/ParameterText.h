#pragma once
// A value sent as a request parameter by the circle screens: a missing or null one, or one
// without a text form, goes out as an empty text, so the server always sees the key.

#include "foundation/ValueDecl.h"

inline foundation::Value parameterText(const foundation::Value& value) {
    if (value.isNil() || value.isNull()) return foundation::Value("");
    return value.stringValue().isNil() ? foundation::Value("") : value.stringValue();
}
