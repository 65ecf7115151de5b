#include "core/OutsideText.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "foundation/Value.h"

namespace outside_text {

namespace {

constexpr char32_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
constexpr char32_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;
constexpr std::string_view kFSIText = "\u2068";
constexpr std::string_view kPDIText = "\u2069";
constexpr std::string_view kPDFText = "\u202C";

// One character of UTF-8 text: its code point and its bytes. A byte that starts no valid
// sequence stands for itself (code point 0xFFFD), so that it is copied as it came.
struct Character {
    char32_t code;
    std::size_t size;
};

Character next(std::string_view s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t size = 0;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        size = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        size = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        size = 4;
        code = lead & 0x07;
    } else {
        return {0xFFFD, 1};
    }
    if (at + size > s.size()) return {0xFFFD, 1};
    for (std::size_t i = 1; i < size; ++i) {
        const unsigned char b = byte(at + i);
        if ((b & 0xC0) != 0x80) return {0xFFFD, 1};
        code = (code << 6) | (b & 0x3F);
    }
    return {code, size};
}

bool isEmbedding(char32_t c) { return c == kLRE || c == kRLE || c == kLRO || c == kRLO; }
bool isIsolateStart(char32_t c) { return c == kLRI || c == kRLI || c == kFSI; }

// Letters written right to left (Hebrew, Arabic and their neighbours, their presentation
// forms, the right-to-left blocks beyond the first plane) and the right-to-left marks.
bool isRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || c == 0x200F || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFE) || (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF);
}

bool needsIsolation(char32_t c) {
    return isRightToLeft(c) || isEmbedding(c) || isIsolateStart(c) || c == kPDF || c == kPDI;
}

// What ends a paragraph for the bidirectional algorithm (and so every embedding in it).
bool endsParagraph(char32_t c) {
    return c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

}  // namespace

bool isText(const foundation::Value& value) { return value.isString() || value.isInteger() || value.isDouble(); }

std::string text(const foundation::Value& value) {
    if (value.isString()) return value.str();
    return isText(value) ? value.description() : std::string();
}

std::string isolated(std::string_view text) {
    bool needed = false;
    for (std::size_t at = 0; at < text.size() && !needed;) {
        const Character c = next(text, at);
        needed = needsIsolation(c.code);
        at += c.size;
    }
    if (!needed) return std::string(text);

    std::string out;
    out.reserve(text.size() + 16);
    std::vector<char32_t> open;  // the embeddings and isolates the text opened, innermost last
    const auto closeAll = [&] {
        for (auto it = open.rbegin(); it != open.rend(); ++it) out += isEmbedding(*it) ? kPDFText : kPDIText;
        open.clear();
        out += kPDIText;
    };
    out += kFSIText;
    for (std::size_t at = 0; at < text.size();) {
        const Character c = next(text, at);
        const std::string_view bytes = text.substr(at, c.size);
        at += c.size;
        if (isEmbedding(c.code) || isIsolateStart(c.code)) {
            open.push_back(c.code);
            out += bytes;
        } else if (c.code == kPDF) {
            // Within an isolate a PDF closes only an embedding opened inside it.
            if (!open.empty() && isEmbedding(open.back())) {
                open.pop_back();
                out += bytes;
            }
        } else if (c.code == kPDI) {
            // A PDI closes its isolate and whatever was opened inside that since; one that
            // closes nothing of this text's own would close the wrapping.
            const auto start = std::find_if(open.rbegin(), open.rend(), isIsolateStart);
            if (start != open.rend()) {
                open.erase(std::prev(start.base()), open.end());
                out += bytes;
            }
        } else if (endsParagraph(c.code)) {
            closeAll();
            out += bytes;
            // "\r\n" is one break.
            if (c.code == '\r' && at < text.size() && text[at] == '\n') {
                out += '\n';
                ++at;
            }
            out += kFSIText;
        } else {
            out += bytes;
        }
    }
    closeAll();
    return out;
}

std::string shown(const foundation::Value& value) { return isolated(text(value)); }

}  // namespace outside_text
