/*
 * Converts bytes to and from text forms: MD5 as hex, base64 both ways, percent-encoding, and
 * random UUIDs. The functions do not depend on one another and share only the digit tables and
 * character helpers at the top. Bytes are taken as unsigned before they are shifted or used as an
 * index, so values above 127 work like the rest.
 */
#include "foundation/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <cstdint>

#include "foundation/Random.h"

namespace foundation {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";
// A character's position is its 6-bit value; base64Index is the inverse, so the two must change
// together.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for anything outside the alphabet, including "=", spaces and line breaks; base64Decode
// handles padding before it asks.
int base64Index(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Explicit ASCII ranges keep the result independent of the C locale.
bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

// Gives 32 lower-case digits, or an empty string when the digest fails.
std::string md5Hex(std::string_view bytes) {
    // Fetched once: the implicit fetch behind EVP_md5() looks the algorithm up again at every
    // digest and costs more than hashing a picture's address (the image cache's file names).
    static EVP_MD* const fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    const EVP_MD* md5 = fetched ? fetched : EVP_md5();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &len, md5, nullptr) != 1) return {};
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        out.push_back(kLowerHex[digest[i] >> 4]);
        out.push_back(kLowerHex[digest[i] & 0x0f]);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // Going through unsigned char stops sign extension: a char holding 0xff would otherwise widen
    // to 0xffffffff and overwrite its neighbours in v.
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read as four 6-bit digits: "Man" is 0x4d616e, giving 19, 22,
        // 5, 46 and so "TWFu".
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out.push_back(kBase64[v >> 18 & 63]);
        out.push_back(kBase64[v >> 12 & 63]);
        out.push_back(kBase64[v >> 6 & 63]);
        out.push_back(kBase64[v & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // One byte fills two digits, the second padded with zero bits: "M" becomes "TQ==".
        const std::uint32_t v = byte(i) << 16;
        out.push_back(kBase64[v >> 18 & 63]);
        out.push_back(kBase64[v >> 12 & 63]);
        out.append("==");
    } else if (rest == 2) {
        // Two bytes fill three digits: "Ma" becomes "TWE=".
        const std::uint32_t v = byte(i) << 16 | byte(i + 1) << 8;
        out.push_back(kBase64[v >> 18 & 63]);
        out.push_back(kBase64[v >> 12 & 63]);
        out.push_back(kBase64[v >> 6 & 63]);
        out.push_back('=');
    }
    return out;
}

// Strict decoding: one foreign character or a length that is not a multiple of 4 refuses the whole
// text, while empty text decodes to an empty string.
std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            int d;
            // "=" only closes the last group: in its last one or two places.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                ++pad;
                d = 0;
            } else {
                d = base64Index(c);
                if (d < 0 || pad > 0) return std::nullopt;
            }
            // Padding shifts in zeros, so v holds a full 24 bits in either case. "TQ==" gives
            // 0x4d0000, and with pad at 2 only the byte 0x4d is written.
            v = v << 6 | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<char>(v >> 16 & 0xff));
        if (pad < 2) out.push_back(static_cast<char>(v >> 8 & 0xff));
        if (pad < 1) out.push_back(static_cast<char>(v & 0xff));
    }
    return out;
}

// Works byte by byte, so a space becomes "%20" and a two-byte UTF-8 character two escapes. "/" and
// "&" are escaped too, which suits a single URL component, not a whole address.
std::string percentEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kUpperHex[c >> 4]);
            out.push_back(kUpperHex[c & 0x0f]);
        }
    }
    return out;
}

std::string uuidString() {
    std::array<unsigned char, 16> b{};
    if (RAND_bytes(b.data(), static_cast<int>(b.size())) != 1) {
        // The system's generator failed: fall back to the process generator, still unique
        // enough for an identifier (these UUIDs are never secrets).
        for (auto& x : b) x = static_cast<unsigned char>(Random::shared().next() & 0xff);
    }
    // Keeps the low four bits: 0xff becomes 0x4f, so the third group starts with "4".
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);  // version 4
    // Keeps the low six bits: 0xff becomes 0xbf, so the fourth group starts with 8, 9, A or B.
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Dashes before these bytes give groups of 8-4-4-4-12 digits: 32 digits and 4 dashes, the
        // 36 reserved above.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kUpperHex[b[i] >> 4]);
        out.push_back(kUpperHex[b[i] & 0x0f]);
    }
    return out;
}

}  // namespace foundation
