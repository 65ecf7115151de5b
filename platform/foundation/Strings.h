#pragma once
// Text helpers. Lengths, caps and cuts are in UTF-16 code units, as the client measures
// text; no cut ever splits a surrogate pair (or a UTF-8 sequence).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace foundation {

// One code point of UTF-8 text and the bytes it took.
struct Decoded {
    char32_t cp;        // U+FFFD when the sequence is invalid
    std::size_t bytes;  // bytes consumed, at least 1
    bool valid;
};

// Decodes one code point at `i` (i < s.size()). An invalid sequence consumes its maximal
// valid prefix (at least one byte), so each broken sequence becomes exactly one U+FFFD.
Decoded decodeAt(std::string_view s, std::size_t i);

std::size_t utf16Length(std::string_view s);
// The first `units` UTF-16 units; a pair that would be split is left out whole.
std::string utf16Prefix(std::string_view s, std::size_t units);
// Units [from, from + len) clamped to the text; never splits a pair.
std::string utf16Substring(std::string_view s, std::size_t from, std::size_t len);
// Byte offset of UTF-16 offset `units` (clamped to the end, moved back off a pair's middle).
std::size_t utf16ToByteOffset(std::string_view s, std::size_t units);
// Code points in reverse order.
std::string reverseString(std::string_view s);
// Removes white space and newlines (Unicode White_Space) at both ends.
std::string trim(std::string_view s);
std::vector<std::string> split(std::string_view s, std::string_view separator);
// As the platform's string answers: an empty prefix, suffix or part never matches.
bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
bool contains(std::string_view s, std::string_view part);
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);
std::string toLower(std::string_view ascii);
std::string toUpper(std::string_view ascii);
// Invalid UTF-8 sequences are replaced by U+FFFD.
std::string sanitizeUtf8(std::string_view s);
// Appends a code point's UTF-8 bytes; the caller passes a valid scalar value.
void appendUtf8(std::string& out, char32_t cp);
// UTF-8 <-> UTF-16.
std::u16string toUtf16(std::string_view s);
std::string fromUtf16(std::u16string_view s);

}  // namespace foundation
