#include "foundation/JsonMember.h"

#include <emmintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/Json.h"
#include "foundation/Value.h"

namespace foundation {

namespace {

// A reply's member is stepped over in bulk, 16 or 64 bytes at a time with SSE2 (the x86-64
// baseline, so no build flag and no dispatch): a large reply is mostly one long list, and
// going over it a byte at a time cost about a millisecond per megabyte on the transfer thread.
// What the bulk steps answer is what the plain byte loop (kept for the one case they leave to
// it) answers, down to where a value ends and which texts are refused.

constexpr std::size_t npos = std::string_view::npos;

inline std::uint64_t bytesMatching(__m128i block, __m128i byte) {
    return static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, byte)));
}

// One bit a byte, lowest bit first, of 64 bytes of text.
struct MemberBlock {
    std::uint64_t quote = 0;
    std::uint64_t backslash = 0;
    std::uint64_t open = 0;   // '{' or '['
    std::uint64_t close = 0;  // '}' or ']'

    explicit MemberBlock(const char* p) {
        const __m128i quoteByte = _mm_set1_epi8('"'), backslashByte = _mm_set1_epi8('\\');
        // '[' and ']' are '{' and '}' with one bit cleared, and no other byte folds onto them.
        const __m128i fold = _mm_set1_epi8(0x20), openByte = _mm_set1_epi8('{'), closeByte = _mm_set1_epi8('}');
        for (int i = 0; i < 4; ++i) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
            const __m128i folded = _mm_or_si128(bytes, fold);
            const int shift = 16 * i;
            quote |= bytesMatching(bytes, quoteByte) << shift;
            backslash |= bytesMatching(bytes, backslashByte) << shift;
            open |= bytesMatching(folded, openByte) << shift;
            close |= bytesMatching(folded, closeByte) << shift;
        }
    }
};

// Each bit set at or after it, from the first, flips (bit i: the parity of bits 0..i).
inline std::uint64_t runningParity(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// The x86-64 baseline has no popcnt instruction, and the library call costs more than this.
inline int bitCount(std::uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ULL;
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
}

// The bytes a backslash escapes: each backslash that is not itself escaped escapes the byte
// after it. `carry` comes in true when the block's first byte is escaped by the block before,
// and goes out true when the block's last byte escapes the next block's first.
std::uint64_t escapedBytes(std::uint64_t backslash, bool& carry) {
    std::uint64_t escaped = carry ? 1 : 0;
    carry = false;
    std::uint64_t escaping = backslash & ~escaped;
    while (escaping != 0) {
        const int at = std::countr_zero(escaping);
        escaping &= escaping - 1;
        if (at == 63) {
            carry = true;
            break;
        }
        const std::uint64_t next = std::uint64_t{1} << (at + 1);
        escaped |= next;
        escaping &= ~next;
    }
    return escaped;
}

// From just past an opening quote to just past its closing one; npos when the text ends
// first. A backslash takes the byte after it, whatever it is.
std::size_t stringEnd(std::string_view text, std::size_t at) {
    const __m128i quoteByte = _mm_set1_epi8('"'), backslashByte = _mm_set1_epi8('\\');
    while (at < text.size()) {
        if (text.size() - at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
            const std::uint64_t hits = bytesMatching(bytes, quoteByte) | bytesMatching(bytes, backslashByte);
            if (hits == 0) {
                at += 16;
                continue;
            }
            at += static_cast<std::size_t>(std::countr_zero(hits));
        } else {
            while (at < text.size() && text[at] != '"' && text[at] != '\\') ++at;
            if (at == text.size()) return npos;
        }
        if (text[at] == '"') return at + 1;
        at += 2;
    }
    return npos;
}

// From the bracket at `at` to just past the bracket that brings the nesting back to none,
// stepping over strings a byte at a time; npos when the text ends first. Brackets are
// counted, not matched: the reader has held the text to its depth cap.
std::size_t nestedEndByBytes(std::string_view text, std::size_t at) {
    std::size_t depth = 0;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            at = stringEnd(text, at + 1);
            if (at == npos) return npos;
            continue;
        }
        ++at;
        if (c == '{' || c == '[') ++depth;
        else if ((c == '}' || c == ']') && --depth == 0) return at;
    }
    return npos;
}

// The same 64 bytes at a time: which brackets lie outside strings follows from the quotes
// that are not escaped. A backslash outside any string (never in JSON) escapes nothing for
// the byte loop, but would for the blocks: such a text is left to the byte loop.
std::size_t nestedEnd(std::string_view text, std::size_t at) {
    const std::size_t start = at;
    std::size_t depth = 0;
    bool inString = false;
    bool escapeCarry = false;
    for (std::size_t base = at; base < text.size(); base += 64) {
        const std::size_t left = text.size() - base;
        const char* bytes = text.data() + base;
        char last[64];
        if (left < 64) {
            std::memset(last, 0, sizeof last);
            std::memcpy(last, bytes, left);
            bytes = last;
        }
        const MemberBlock block(bytes);
        const std::uint64_t escaped =
            block.backslash != 0 || escapeCarry ? escapedBytes(block.backslash, escapeCarry) : 0;
        // Set from an opening quote up to its closing one, the closing quote left out.
        const std::uint64_t inside = runningParity(block.quote & ~escaped) ^ (inString ? ~std::uint64_t{0} : 0);
        inString = (inside >> 63) != 0;
        if ((block.backslash & ~inside) != 0) return nestedEndByBytes(text, start);
        const std::uint64_t opens = block.open & ~inside, closes = block.close & ~inside;
        // Deeper than the block has closing brackets: the value goes on past it.
        const auto closing = static_cast<std::size_t>(bitCount(closes));
        if (depth > closing) {
            depth = depth + static_cast<std::size_t>(bitCount(opens)) - closing;
            continue;
        }
        for (std::uint64_t brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
            const int bit = std::countr_zero(brackets);
            if ((opens >> bit) & 1) ++depth;
            else if (--depth == 0) return base + static_cast<std::size_t>(bit) + 1;
        }
    }
    return npos;
}

// Steps over white space, a string or a whole value of a text that is taken to be JSON,
// checking no more than they need to find the value's end; each answers false at a text
// that ends too soon.
struct MemberScan {
    std::string_view text;
    std::size_t at = 0;

    bool more() const { return at < text.size(); }
    char peek() const { return text[at]; }
    void blanks() {
        while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++at;
    }
    // From an opening quote to just past its closing one.
    bool string() {
        at = stringEnd(text, at + 1);
        return at != npos;
    }
    bool value() {
        if (!more()) return false;
        if (peek() == '"') return string();
        if (peek() == '{' || peek() == '[') {
            at = nestedEnd(text, at);
            return at != npos;
        }
        const std::size_t start = at;
        while (more() && peek() != ',' && peek() != '}' && peek() != ']' && peek() != ' ' && peek() != '\t' &&
               peek() != '\n' && peek() != '\r')
            ++at;
        return at > start;
    }
};

}  // namespace

std::vector<std::optional<std::string_view>> jsonMemberTexts(std::string_view text,
                                                             std::span<const std::string_view> keys) {
    std::vector<std::optional<std::string_view>> found(keys.size());
    const auto none = [&] { return std::vector<std::optional<std::string_view>>(keys.size()); };
    MemberScan scan{text};
    scan.blanks();
    if (!scan.more() || scan.peek() != '{') return none();
    ++scan.at;
    scan.blanks();
    if (scan.more() && scan.peek() == '}') return none();
    while (true) {
        if (!scan.more() || scan.peek() != '"') return none();
        const std::size_t keyStart = scan.at;
        if (!scan.string()) return none();
        const std::string_view quoted = text.substr(keyStart, scan.at - keyStart);
        const std::string_view raw = quoted.substr(1, quoted.size() - 2);
        // A key with escapes is compared as the reader decodes it.
        Value decoded;
        std::optional<std::string_view> name = raw;
        if (raw.find('\\') != std::string_view::npos) {
            decoded = parseJson(quoted);
            name = decoded.isString() ? std::optional<std::string_view>(decoded.str()) : std::nullopt;
        }
        scan.blanks();
        if (!scan.more() || scan.peek() != ':') return none();
        ++scan.at;
        scan.blanks();
        const std::size_t valueStart = scan.at;
        if (!scan.value()) return none();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (name == keys[i]) found[i] = text.substr(valueStart, scan.at - valueStart);
        scan.blanks();
        if (!scan.more()) return none();
        if (scan.peek() == '}') return found;
        if (scan.peek() != ',') return none();
        ++scan.at;
        scan.blanks();
    }
}

std::optional<std::string_view> jsonMemberText(std::string_view text, std::string_view key) {
    return jsonMemberTexts(text, std::span<const std::string_view>(&key, 1)).front();
}

}  // namespace foundation
