#pragma once
// JSON at the edges of the client: reply bodies in, request bodies and stored texts out.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ValueDecl.h"

namespace foundation {

// Nested arrays and objects deeper than this are refused (hostile input).
inline constexpr int kJsonMaxDepth = 64;

// Texts up to this size are read with a fast parser whose index costs several times the
// text; longer ones (rare, and bounded by the reply caps) with a streaming reader of our own
// that reads in place, from one run or from pieces, at about the same cost per byte, its
// memory the tree it builds. Both answer the same, down to the kind and bits of a number.
inline constexpr std::size_t kJsonIndexedReadBytes = 2 * 1024 * 1024;

// Parses any JSON value, fragments included ("null", "3", "\"x\""). Invalid or empty input,
// or arrays and objects nested deeper than maxDepth, gives nil. Never throws. A stored
// format that nests deeper by design (the user defaults) passes its own cap.
Value parseJson(std::string_view text, int maxDepth = kJsonMaxDepth);

// The same, read by the streaming reader at every size: for a text held whole beside the tree
// it becomes (a reply whose text is kept), where the indexed reader's padded copy and index
// would cost several times the text on top of both.
Value parseJsonStreaming(std::string_view text, int maxDepth = kJsonMaxDepth);
// The same for a text its owner lets go of as it is read (pages of a mapping): `passed` is
// told now and then how many bytes from the start the reader has left behind for good, the
// whole text's at the end of a valid one. What was passed is not read again.
Value parseJsonStreaming(std::string_view text, const std::function<void(std::size_t)>& passed,
                         int maxDepth = kJsonMaxDepth);

// The same for a text that arrived in pieces (a reply), read in order by the streaming
// reader at every size, so that its working memory is the tree it builds. When the text is
// valid JSON the pieces are released as the tree is built, so that a large reply is not held
// twice, as text and as tree; otherwise they are left as they were.
Value parseJson(std::vector<Bytes>& pieces, int maxDepth = kJsonMaxDepth);

// Compact UTF-8 JSON without added white space; invalid UTF-8 in texts and keys becomes
// U+FFFD. Gives nullopt when the value holds anything JSON cannot represent (nil inside a
// container, bytes, objects, non-finite doubles), arrays and dictionaries nested deeper
// than maxDepth, or, with requireContainer, a top level that is not an array or
// dictionary. Dates are written as seconds since 1970. Never throws.
std::optional<std::string> toJson(const Value& value, bool requireContainer = false, int maxDepth = kJsonMaxDepth);

}  // namespace foundation
