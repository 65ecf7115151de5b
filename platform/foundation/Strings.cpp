/*
 * Reads and builds UTF-8 text by code point while measuring it in UTF-16 units. decodeAt is the
 * base: the measuring, trimming, reversing, repairing and UTF-16 conversion code steps through a
 * text by the byte count it returns, which is at least 1, so those loops end on broken input too.
 * Offsets in units become byte offsets in boundaryFor, and the cutting functions then slice the
 * original bytes. Searching, splitting and case mapping work on plain bytes and never decode.
 * Nothing here keeps state between calls.
 */
#include "foundation/Strings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace foundation {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// The lead byte fixes how many bytes follow and which values the second may take; later bytes need
// only 80..BF. For E2 82 AC the lead leaves 2, then (2 << 6) | 0x02 is 0x82, and (0x82 << 6) |
// 0x2C is U+20AC with 3 bytes used.
Decoded decodeAt(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {b0, 1, true};
    std::size_t need;
    char32_t cp;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // overlong
        if (b0 == 0xED) hi = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        // Stray continuation bytes, C0 and C1 (which could only start overlong forms) and F5 and
        // above end up here and are skipped singly.
        return {kReplacement, 1, false};
    }
    std::size_t j = i + 1;
    for (std::size_t k = 0; k < need; ++k, ++j) {
        if (j >= s.size()) return {kReplacement, j - i, false};
        const auto b = static_cast<unsigned char>(s[j]);
        const unsigned char l = k == 0 ? lo : 0x80;
        const unsigned char h = k == 0 ? hi : 0xBF;
        // The offending byte is not counted, so the next decode starts on it. In E2 82 41 the
        // first call consumes 2 bytes and the 'A' survives.
        if (b < l || b > h) return {kReplacement, j - i, false};
        cp = (cp << 6) | (b & 0x3F);
    }
    return {cp, need + 1, true};
}

namespace {

std::size_t unitsOf(char32_t cp) { return cp >= 0x10000 ? 2 : 1; }

// Unicode White_Space, which is what the platform trims as "white space and newlines".
bool isWhiteSpace(char32_t cp) {
    if (cp >= 0x09 && cp <= 0x0D) return true;
    switch (cp) {
        case 0x20:
        case 0x85:
        case 0xA0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000: return true;
        default: return cp >= 0x2000 && cp <= 0x200A;
    }
}

// The bytes from `i` on that are ASCII, eight at a time (at most `most`): a text being edited
// is measured from its start on every key, and most texts are mostly ASCII.
std::size_t asciiRun(std::string_view s, std::size_t i, std::size_t most) {
    const std::size_t from = i;
    // Both limits are tested before the 8 bytes are read, so the load stays inside the text and
    // the run never passes `most`. The result is a multiple of 8; callers take any shorter ASCII
    // tail byte by byte.
    while (i + 8 <= s.size() && i - from + 8 <= most) {
        std::uint64_t word = 0;
        std::memcpy(&word, s.data() + i, 8);
        // The mask picks the top bit of each byte, so the test does not depend on byte order. One
        // non-ASCII byte rejects the whole word.
        if ((word & 0x8080808080808080ULL) != 0) break;
        i += 8;
    }
    return i - from;
}

// Byte offset of the first code-point boundary whose UTF-16 offset is >= units
// (`roundUp`) or the last one <= units (otherwise).
std::size_t boundaryFor(std::string_view s, std::size_t units, bool roundUp) {
    std::size_t i = 0, u = 0;
    while (i < s.size() && u < units) {
        // An ASCII byte is one unit, so capping the run at the units still wanted keeps u from
        // overshooting.
        const std::size_t ascii = asciiRun(s, i, units - u);
        i += ascii;
        u += ascii;
        if (i >= s.size() || u >= units) break;
        if (static_cast<unsigned char>(s[i]) < 0x80) {  // the common case, without a full decode
            ++u;
            ++i;
            continue;
        }
        const Decoded d = decodeAt(s, i);
        const std::size_t n = unitsOf(d.cp);
        // Only a two-unit code point can straddle the target. With "a" followed by U+1F600 and
        // units 2, u is 1 and n is 2: rounding down stops at byte 1, rounding up goes on to byte
        // 5.
        if (u + n > units && !roundUp) break;
        u += n;
        i += d.bytes;
    }
    return i;
}

}  // namespace

// A broken sequence counts as one unit, the same as the single U+FFFD toUtf16 writes for it, so
// the two agree on length.
std::size_t utf16Length(std::string_view s) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t ascii = asciiRun(s, i, s.size());
        i += ascii;
        units += ascii;
        if (i >= s.size()) break;
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {  // the common case, without a full decode
            ++units;
            ++i;
            continue;
        }
        const Decoded d = decodeAt(s, i);
        units += unitsOf(d.cp);
        i += d.bytes;
    }
    return units;
}

std::size_t utf16ToByteOffset(std::string_view s, std::size_t units) { return boundaryFor(s, units, false); }

std::string utf16Prefix(std::string_view s, std::size_t units) {
    return std::string(s.substr(0, utf16ToByteOffset(s, units)));
}

std::string utf16Substring(std::string_view s, std::size_t from, std::size_t len) {
    // The start rounds up and the end rounds down, so a pair cut by either edge is dropped whole.
    // For U+1F600 followed by "b", from 1 and len 2 give bytes 4 to 5, which is "b".
    const std::size_t begin = boundaryFor(s, from, true);
    // Saturates instead of wrapping, so a huge len means "to the end".
    const std::size_t endUnits = len > SIZE_MAX - from ? SIZE_MAX : from + len;
    const std::size_t end = boundaryFor(s, endUnits, false);
    // The opposite rounding can put begin past end: from 1 and len 0 inside a pair give 4 and 0,
    // and the subtraction below would wrap.
    if (end <= begin) return {};
    return std::string(s.substr(begin, end - begin));
}

std::string reverseString(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t end = s.size();
    // Walk forward to find sequence starts, then emit them back to front.
    std::vector<std::size_t> starts;
    starts.reserve(s.size());
    // A broken sequence is one step here and is copied with its bytes in their own order;
    // combining marks are separate code points and end up before their base.
    for (std::size_t i = 0; i < s.size(); i += decodeAt(s, i).bytes) starts.push_back(i);
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) {
        out.append(s.substr(*it, end - *it));
        end = *it;
    }
    return out;
}

std::string trim(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const Decoded d = decodeAt(s, begin);
        if (!d.valid || !isWhiteSpace(d.cp)) break;
        begin += d.bytes;
    }
    // Scan forward remembering where the trailing white space run started.
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        const Decoded d = decodeAt(s, i);
        i += d.bytes;
        if (!d.valid || !isWhiteSpace(d.cp)) end = i;
    }
    return std::string(s.substr(begin, end - begin));
}

std::vector<std::string> split(std::string_view s, std::string_view separator) {
    std::vector<std::string> parts;
    // An empty separator is found at `start` itself and would never advance the loop, so the whole
    // text is returned as one part.
    if (separator.empty()) {
        parts.emplace_back(s);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = s.find(separator, start);
        if (pos == std::string_view::npos) break;
        parts.emplace_back(s.substr(start, pos - start));
        start = pos + separator.size();
    }
    // The remainder is added even when empty: "a," gives "a" and "", and an empty text gives one
    // empty part.
    parts.emplace_back(s.substr(start));
    return parts;
}

// The platform answers "no" for an empty prefix, suffix or part; callers ported from it
// rely on that.
bool startsWith(std::string_view s, std::string_view prefix) { return !prefix.empty() && s.starts_with(prefix); }

bool endsWith(std::string_view s, std::string_view suffix) { return !suffix.empty() && s.ends_with(suffix); }

bool contains(std::string_view s, std::string_view part) {
    return !part.empty() && s.find(part) != std::string_view::npos;
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    // As in split, an empty pattern would match forever without advancing.
    if (from.empty()) return std::string(s);
    std::string out;
    out.reserve(s.size());
    std::size_t start = 0;
    for (;;) {
        const std::size_t pos = s.find(from, start);
        if (pos == std::string_view::npos) break;
        out.append(s.substr(start, pos - start));
        out.append(to);
        // The search resumes after the match in the source, so inserted text is never matched
        // again: "aaa" with "aa" replaced by "b" becomes "ba".
        start = pos + from.size();
    }
    out.append(s.substr(start));
    return out;
}

// Only A to Z change. Bytes of multi-byte sequences lie outside that range, so UTF-8 text stays
// intact.
std::string toLower(std::string_view ascii) {
    std::string out(ascii);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string toUpper(std::string_view ascii) {
    std::string out(ascii);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The size of cp alone picks one to four bytes and nothing is checked: a surrogate would come out
// as three bytes that decodeAt rejects.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string sanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::size_t clean = 0;  // start of the pending run of valid bytes
    for (std::size_t i = 0; i < s.size();) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        const Decoded d = decodeAt(s, i);
        if (!d.valid) {
            // Valid bytes are copied in one piece when a broken sequence or the end is reached.
            // For 61 FF 62 the first append takes "a", U+FFFD follows, and `clean` restarts at 2.
            out.append(s.substr(clean, i - clean));
            appendUtf8(out, kReplacement);
            clean = i + d.bytes;
        }
        i += d.bytes;
    }
    out.append(s.substr(clean));
    return out;
}

std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const Decoded d = decodeAt(s, i);
        i += d.bytes;
        // The 20 bits above 0x10000 are split in two halves of ten. U+1F600 gives v = 0xF600,
        // hence D83D and DE00.
        if (d.cp >= 0x10000) {
            const char32_t v = d.cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(d.cp));
        }
    }
    return out;
}

std::string fromUtf16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate is joined only with a low one right after it, and both are then
            // consumed. If the next unit is something else it is left for the next turn, so only
            // the lone half turns into U+FFFD.
            if (i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                cp = kReplacement;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace foundation
