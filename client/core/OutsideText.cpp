#include "core/OutsideText.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "foundation/Strings.h"
#include "foundation/Value.h"
#include "ui/TextBoundaries.h"

namespace outside_text {

namespace {

constexpr char32_t kLRE = 0x202A, kRLE = 0x202B, kPDF = 0x202C, kLRO = 0x202D, kRLO = 0x202E;
constexpr char32_t kLRI = 0x2066, kRLI = 0x2067, kFSI = 0x2068, kPDI = 0x2069;
constexpr std::string_view kFSIText = "\u2068";
constexpr std::string_view kPDIText = "\u2069";
constexpr std::string_view kPDFText = "\u202C";

bool isEmbedding(char32_t c) { return c == kLRE || c == kRLE || c == kLRO || c == kRLO; }
bool isIsolateStart(char32_t c) { return c == kLRI || c == kRLI || c == kFSI; }

// Letters written right to left (Hebrew, Arabic, Syriac, Thaana and the rest), the digits
// that take their direction, and the right-to-left marks.
bool isRightToLeft(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER: return true;
        default: return false;
    }
}

bool needsIsolation(char32_t c) {
    return isRightToLeft(c) || isEmbedding(c) || isIsolateStart(c) || c == kPDF || c == kPDI;
}

// What ends a paragraph for the bidirectional algorithm (and so every embedding in it).
bool endsParagraph(char32_t c) {
    return c == '\n' || c == '\r' || (c >= 0x1C && c <= 0x1E) || c == 0x85 || c == 0x2029;
}

// Whether `text` is at most `units` UTF-16 units long, read only as far as that many: a text
// from outside of 100 KB is asked so for every row it titles.
bool withinUnits(std::string_view text, std::size_t units) {
    return text.size() <= units || foundation::utf16ToByteOffset(text, units) >= text.size();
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
        const foundation::Decoded c = foundation::decodeAt(text, at);
        needed = needsIsolation(c.cp);
        at += c.bytes;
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
        const foundation::Decoded c = foundation::decodeAt(text, at);
        const std::string_view bytes = text.substr(at, c.bytes);
        at += c.bytes;
        if (isEmbedding(c.cp) || isIsolateStart(c.cp)) {
            open.push_back(c.cp);
            out += bytes;
        } else if (c.cp == kPDF) {
            // Within an isolate a PDF closes only an embedding opened inside it.
            if (!open.empty() && isEmbedding(open.back())) {
                open.pop_back();
                out += bytes;
            }
        } else if (c.cp == kPDI) {
            // A PDI closes its isolate and whatever was opened inside that since; one that
            // closes nothing of this text's own would close the wrapping.
            const auto start = std::find_if(open.rbegin(), open.rend(), isIsolateStart);
            if (start != open.rend()) {
                open.erase(std::prev(start.base()), open.end());
                out += bytes;
            }
        } else if (endsParagraph(c.cp)) {
            closeAll();
            out += bytes;
            // "\r\n" is one break.
            if (c.cp == '\r' && at < text.size() && text[at] == '\n') {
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

std::string cut(std::string_view text, std::size_t units) {
    std::string out = ui::characterPrefix(text, units);
    std::vector<char32_t> open;
    for (std::size_t at = 0; at < out.size();) {
        const foundation::Decoded c = foundation::decodeAt(out, at);
        at += c.bytes;
        if (isEmbedding(c.cp) || isIsolateStart(c.cp)) {
            open.push_back(c.cp);
        } else if (c.cp == kPDF) {
            if (!open.empty() && isEmbedding(open.back())) open.pop_back();
        } else if (c.cp == kPDI) {
            const auto start = std::find_if(open.rbegin(), open.rend(), isIsolateStart);
            if (start != open.rend()) open.erase(std::prev(start.base()), open.end());
        } else if (endsParagraph(c.cp)) {
            open.clear();
        }
    }
    for (auto it = open.rbegin(); it != open.rend(); ++it) out += isEmbedding(*it) ? kPDFText : kPDIText;
    return out;
}

namespace {

bool shows(char32_t code) {
    const auto cp = static_cast<UChar32>(code);
    if (u_isUWhiteSpace(cp) || u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return false;
    const auto kind = static_cast<UCharCategory>(u_charType(cp));
    return kind != U_CONTROL_CHAR && kind != U_FORMAT_CHAR;
}

}  // namespace

bool hasVisible(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const foundation::Decoded c = foundation::decodeAt(text, at);
        at += c.bytes;
        if (shows(c.cp)) return true;
    }
    return false;
}

std::string_view trimmedId(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        const foundation::Decoded c = foundation::decodeAt(text, at);
        if (shows(c.cp)) {
            if (begin == text.size()) begin = at;
            end = at + c.bytes;
        }
        at += c.bytes;
    }
    return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

foundation::Value keptId(const foundation::Value& id) {
    if (!id.isString()) return id;
    const std::string_view trimmed = trimmedId(id.view());
    if (trimmed.size() == id.view().size()) return id;
    return foundation::Value(foundation::Value::InBlock{}, trimmed);
}

std::string bounded(std::string_view text, std::size_t units) {
    if (withinUnits(text, units)) return std::string(text);
    constexpr std::string_view kEllipsis = "\u2026";
    return cut(text, units > 0 ? units - 1 : 0) + std::string(kEllipsis);
}

std::string shown(const foundation::Value& value) { return isolated(text(value)); }

std::string shownWithin(std::string_view shown, std::size_t units) {
    // Most texts are far shorter: their bytes bound their units.
    if (withinUnits(shown, units)) return std::string(shown);
    return cut(shown, units) + "…";
}

std::string shownEnds(std::string_view text, std::size_t units) {
    if (withinUnits(text, 2 * units)) return isolated(text);
    // The last `units` units, from the character boundary at or after where they start.
    std::size_t from = text.size(), counted = 0;
    while (from > 0 && counted < units) {
        --from;
        const auto byte = static_cast<unsigned char>(text[from]);
        if ((byte & 0xC0) != 0x80) counted += byte >= 0xF0 ? 2 : 1;
    }
    if (counted > units) from += 4;  // a character of two units past the count
    from = ui::ByteBoundaries(text).characterBoundaryAtOrAfter(from);
    return isolated(ui::characterPrefix(text, units)) + "…" + isolated(text.substr(from));
}

}  // namespace outside_text
