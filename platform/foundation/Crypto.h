#pragma once
// Digests and text encodings used for file names, URLs and hand-over payloads.

#include <optional>
#include <string>
#include <string_view>

namespace foundation {

// MD5 of the bytes as 32 lower-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

// Standard Base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding.
std::string base64Encode(std::string_view bytes);
// Strict inverse of base64Encode: padded input of the standard alphabet only (no white
// space, no URL-safe letters). nullopt on anything else.
std::optional<std::string> base64Decode(std::string_view text);

// Percent-encodes every byte except ASCII letters, digits and "-", "." "_", "~"
// (RFC 3986 unreserved), with upper-case hex digits: "a b/c" -> "a%20b%2Fc".
std::string percentEncode(std::string_view text);

// A random (version 4) UUID in the platform's text form: upper-case, 8-4-4-4-12.
std::string uuidString();

}  // namespace foundation
