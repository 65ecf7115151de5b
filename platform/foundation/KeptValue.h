#pragma once
// A value to keep long, out of a decoded reply. A reply's texts, lists and dictionaries are
// carved from shared blocks (foundation/Blocks.h) to be let go as a whole, and any one piece
// kept keeps its whole block, with the rest of the reply in it. What a screen holds for as
// long as it shows (a chat's messages, page after page) is copied out the ordinary way.

#include "foundation/Json.h"
#include "foundation/ValueDecl.h"

namespace foundation {

// An equal value whose texts, lists and dictionaries (keys included) are its own, made on the
// heap. Numbers, dates and object handles are copied as they are, and so is what lies deeper
// than maxDepth (a decoded reply is never deeper).
Value keptCopy(const Value& value, int maxDepth = kJsonMaxDepth);

}  // namespace foundation
