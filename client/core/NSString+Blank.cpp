/*
 * Tests a value for blankness; a number or list is never blank.
 */
#include "core/NSString+Blank.h"

bool isBlankString(const foundation::Value& object) {
    if (object.isNilOrNull()) return true;
    if (!object.isString()) return false;
    return object.str().find_first_not_of(" \t") == std::string::npos;
}
