#include "ui/internal/HtmlReader.h"

#include <glib.h>
#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace ui::internal {

namespace {

// Gumbo frees its tree recursively, which a hostile page nested a million deep would turn
// into a stack overflow: its nodes come from this arena instead and go all at once.
class Arena {
  public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* allocate(std::size_t size) {
        size = (size + 15) & ~std::size_t(15);
        // Large blocks get their own; the bump chunk stays current.
        if (size > kChunk / 4) {
            chunks_.emplace_back(new (std::align_val_t(16)) unsigned char[size]);
            return chunks_.back().get();
        }
        if (used_ + size > kChunk || chunks_.empty()) {
            chunks_.emplace_back(new (std::align_val_t(16)) unsigned char[kChunk]);
            current_ = chunks_.back().get();
            used_ = 0;
        }
        void* p = current_ + used_;
        used_ += size;
        return p;
    }

    static void* allocateFor(void* arena, std::size_t size) { return static_cast<Arena*>(arena)->allocate(size); }
    static void release(void*, void*) {}

  private:
    static constexpr std::size_t kChunk = 1u << 20;
    struct Free {
        void operator()(unsigned char* p) const { ::operator delete[](p, std::align_val_t(16)); }
    };
    std::vector<std::unique_ptr<unsigned char[], Free>> chunks_;
    unsigned char* current_ = nullptr;
    std::size_t used_ = kChunk;
};

struct Parsed {
    Arena arena;
    GumboOptions options = kGumboDefaultOptions;
    GumboOutput* output = nullptr;

    explicit Parsed(std::string_view html) {
        options.allocator = &Arena::allocateFor;
        options.deallocator = &Arena::release;
        options.userdata = &arena;
        // Errors are not kept: a page of nothing but errors would otherwise keep them all.
        options.max_errors = 0;
        output = gumbo_parse_with_options(&options, html.data(), html.size());
    }
};

const GumboVector* childrenOf(const GumboNode* node) {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE) return &node->v.element.children;
    return nullptr;
}

// Never rendered: left out with everything inside them.
bool leftOut(const GumboNode* node) {
    if (node->type == GUMBO_NODE_TEMPLATE) return true;
    const GumboElement& e = node->v.element;
    if (e.tag_namespace != GUMBO_NAMESPACE_HTML) return true;
    switch (e.tag) {
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_IFRAME:
        case GUMBO_TAG_FRAME:
        case GUMBO_TAG_FRAMESET:
        case GUMBO_TAG_NOEMBED:
        case GUMBO_TAG_NOFRAMES:
        case GUMBO_TAG_OBJECT:
        case GUMBO_TAG_EMBED:
        case GUMBO_TAG_APPLET:
        case GUMBO_TAG_LINK:
        case GUMBO_TAG_META:
        case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH:
        case GUMBO_TAG_AUDIO:
        case GUMBO_TAG_VIDEO:
        case GUMBO_TAG_CANVAS: return true;
        default: return false;
    }
}

bool isVoid(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_AREA:
        case GUMBO_TAG_BASE:
        case GUMBO_TAG_BR:
        case GUMBO_TAG_COL:
        case GUMBO_TAG_HR:
        case GUMBO_TAG_IMG:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_KEYGEN:
        case GUMBO_TAG_PARAM:
        case GUMBO_TAG_SOURCE:
        case GUMBO_TAG_TRACK:
        case GUMBO_TAG_WBR: return true;
        default: return false;
    }
}

// The name written for an element; empty: its tags are dropped and its content kept.
std::string_view nameFor(GumboTag tag) {
    switch (tag) {
        case GUMBO_TAG_UNKNOWN:
        case GUMBO_TAG_LAST: return {};
        // Their content is raw text to the parser: written as preformatted text instead,
        // which the parser reads back as the same.
        case GUMBO_TAG_PLAINTEXT:
        case GUMBO_TAG_XMP:
        case GUMBO_TAG_LISTING: return "pre";
        default: return gumbo_normalized_tagname(tag);
    }
}

bool safeAttributeName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == ':' || c == '.';
    });
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"':
                if (attribute) out += "&quot;";
                else out += c;
                break;
            case '\0': break;
            default: out += c;
        }
    }
}

// A column or row span as HTML reads it: digits after optional blanks and "+", anything
// else 1; then held to what HTML allows.
std::string spanValue(std::string_view value, bool column) {
    std::size_t i = 0;
    while (i < value.size() &&
           (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r' || value[i] == '\f'))
        ++i;
    if (i < value.size() && value[i] == '+') ++i;
    std::size_t end = i;
    while (end < value.size() && value[end] >= '0' && value[end] <= '9') ++end;
    long n = 1;
    if (end > i) {
        const std::string_view digits = value.substr(i, end - i);
        n = digits.size() > 9 ? 1000000000L : 0;
        if (digits.size() <= 9) std::from_chars(digits.data(), digits.data() + digits.size(), n);
    }
    if (column) n = std::clamp(n == 0 ? 1L : n, 1L, long(HtmlBounds::kMaxColspan));
    else n = std::clamp(n, 0L, long(HtmlBounds::kMaxRowspan));
    return std::to_string(n);
}

// Words run on through these: any other element's edge ends the word before it.
bool inlineElement(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT) return false;
    switch (node->v.element.tag) {
        case GUMBO_TAG_A:
        case GUMBO_TAG_ABBR:
        case GUMBO_TAG_B:
        case GUMBO_TAG_BDI:
        case GUMBO_TAG_BDO:
        case GUMBO_TAG_BIG:
        case GUMBO_TAG_CITE:
        case GUMBO_TAG_CODE:
        case GUMBO_TAG_DATA:
        case GUMBO_TAG_DFN:
        case GUMBO_TAG_EM:
        case GUMBO_TAG_FONT:
        case GUMBO_TAG_I:
        case GUMBO_TAG_KBD:
        case GUMBO_TAG_LABEL:
        case GUMBO_TAG_MARK:
        case GUMBO_TAG_NOBR:
        case GUMBO_TAG_Q:
        case GUMBO_TAG_RP:
        case GUMBO_TAG_RT:
        case GUMBO_TAG_RUBY:
        case GUMBO_TAG_S:
        case GUMBO_TAG_SAMP:
        case GUMBO_TAG_SMALL:
        case GUMBO_TAG_SPAN:
        case GUMBO_TAG_STRIKE:
        case GUMBO_TAG_STRONG:
        case GUMBO_TAG_SUB:
        case GUMBO_TAG_SUP:
        case GUMBO_TAG_TIME:
        case GUMBO_TAG_TT:
        case GUMBO_TAG_U:
        case GUMBO_TAG_VAR:
        // Read as nothing: their content joins what is around them.
        case GUMBO_TAG_UNKNOWN: return true;
        default: return false;
    }
}

bool isBody(const GumboNode* node) { return node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_BODY; }

class Writer {
  public:
    // `cut`: the page was read only up to a point; the note says so. `share`: of the bounds on
    // elements, text and pieces.
    Writer(bool cut, double share)
        : maxElements_(scaled(HtmlBounds::kMaxElements, share)),
          maxText_(scaled(HtmlBounds::kMaxTextBytes, share)),
          maxPieces_(scaled(HtmlBounds::kMaxTextPieces, share)),
          cut_(cut) {}

    static std::size_t scaled(std::size_t bound, double share) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(static_cast<double>(bound) * std::min(share, 1.0)));
    }

    std::string run(const GumboNode* root) {
        struct Frame {
            const GumboNode* node;
            unsigned next;
            std::string_view closing;  // empty: no end tag to write
            bool counted;              // counts toward the depth
            bool apart;                // a block too deep for its tag: its text stays apart
        };
        std::vector<Frame> stack;
        stack.push_back({root, 0, {}, false, false});
        while (!stack.empty() && !full()) {
            Frame& top = stack.back();
            const GumboVector* children = childrenOf(top.node);
            if (!children || top.next >= children->length) {
                if (cut_ && isBody(top.node)) note();
                if (!top.closing.empty()) (out_ += "</").append(top.closing) += '>';
                if (top.counted) --depth_;
                if (!inlineElement(top.node)) endWord();
                if (top.apart) blockEnds_ = true;
                stack.pop_back();
                continue;
            }
            const auto* child = static_cast<const GumboNode*>(children->data[top.next++]);
            const bool rawText = top.node->type == GUMBO_NODE_ELEMENT && top.node->v.element.tag == GUMBO_TAG_STYLE;
            switch (child->type) {
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA: text(child->v.text.text, rawText); break;
                case GUMBO_NODE_ELEMENT: {
                    if (leftOut(child)) break;
                    if (!inlineElement(child)) endWord();
                    std::string_view name = nameFor(child->v.element.tag);
                    // Past the depth the tags go and the text stays; what blocks (the cells of
                    // tables, paragraphs) held stays apart, or the words of neighbouring cells
                    // would run together.
                    bool apart = false;
                    if (depth_ >= HtmlBounds::kMaxDepth && !name.empty()) {
                        name = {};
                        apart = !inlineElement(child);
                        if (apart) blockEnds_ = true;
                    }
                    if (!name.empty()) {
                        if (++elements_ > maxElements_) {
                            stopped_ = true;
                            break;
                        }
                        open(child->v.element, name);
                        if (isVoid(child->v.element.tag)) break;
                        ++depth_;
                    }
                    stack.push_back({child, 0, name, !name.empty(), apart});
                    break;
                }
                default: break;  // comments, the doctype
            }
        }
        // Whatever is still open closes, so a page cut short is still one document.
        cut_ = cut_ || full();
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (cut_ && isBody(it->node)) note();
            if (!it->closing.empty()) (out_ += "</").append(it->closing) += '>';
        }
        // Cut before its body: the parser puts the note into one.
        if (cut_) note();
        return std::move(out_);
    }

    // The style sheets' text, each with where it goes in the page written.
    struct StyleText {
        std::size_t at;
        std::string text;
    };
    std::vector<StyleText> styles() { return std::move(styles_); }

  private:
    bool full() const { return stopped_ || text_ > maxText_; }

    // Once, at the end of the body.
    void note() {
        if (noted_) return;
        noted_ = true;
        ((out_ += "<p style=\"color:#888888;text-align:center\">") += kPageCutNote) += "</p>";
    }

    void open(const GumboElement& e, std::string_view name) {
        (out_ += '<').append(name);
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            if (!safeAttributeName(a->name)) continue;
            std::string_view value = a->value ? a->value : "";
            if (value.size() > 2048) continue;
            std::string span;
            if (std::string_view(a->name) == "colspan" || std::string_view(a->name) == "rowspan") {
                span = spanValue(value, a->name[0] == 'c');
                value = span;
            }
            text_ += value.size();
            ((out_ += ' ').append(a->name) += "=\"");
            appendEscaped(out_, value, true);
            out_ += '"';
        }
        out_ += '>';
    }

    void text(const char* raw, bool style) {
        std::string_view t = raw ? raw : "";
        if (style) {
            if (style_ + t.size() > HtmlBounds::kMaxStyleBytes) return;
            style_ += t.size();
            // Kept aside: the rules that stay are known once the whole page is.
            styles_.push_back({out_.size(), std::string(t)});
            return;
        }
        const std::size_t room = maxText_ + 1 - std::min(text_, maxText_ + 1);
        if (t.size() > room) {
            std::size_t cut = room;
            // Never in the middle of a character.
            while (cut > 0 && (static_cast<unsigned char>(t[cut]) & 0xC0) == 0x80) --cut;
            t = t.substr(0, cut);
        }
        t = t.substr(0, withinPieces(t));
        if (t.find_first_not_of(" \t\n\r\f") != std::string_view::npos) {
            // White space between the text of two blocks written without their tags.
            if (blockEnds_ && textSinceBlock_) out_ += '\n';
            blockEnds_ = false;
            textSinceBlock_ = true;
        }
        text_ += t.size();
        appendEscaped(out_, t, false);
        if (t.size() < (raw ? std::string_view(raw).size() : 0)) text_ = maxText_ + 1;
    }

    // The bytes of `t` that stay within the bounds on the text's pieces, its words' length and
    // the marks on one character. Pieces are counted as the renderer makes them, or more: each
    // white-space character; each character that breaks from its neighbours (Chinese and
    // Japanese, Korean, emoji, and the ideographs of four bytes); each punctuation or
    // symbol character, after which a line may break (hyphens, soft hyphens); and each run of
    // letters and digits. A word is what runs between white space and characters that break:
    // Pango shapes it whole, every time it is measured and drawn.
    std::size_t withinPieces(std::string_view t) {
        for (std::size_t i = 0; i < t.size();) {
            const auto lead = static_cast<unsigned char>(t[i]);
            const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const gunichar c = n == 1 ? lead : g_utf8_get_char_validated(t.data() + i, long(std::min(n, t.size() - i)));
            if (c == gunichar(-1) || c == gunichar(-2)) return i;
            switch (kindOf(c)) {
                case Kind::Space:
                case Kind::Alone:
                    // Past the first plane (rare ideographs, emoji) a character counts by its
                    // bytes: few fonts hold them, and Pango looks for each through the fallback
                    // fonts, so a page of them cost several times one of Chinese.
                    pieces_ += n == 4 ? 4 : 1;
                    endWord();
                    break;
                case Kind::Mark:
                    if (++marks_ > HtmlBounds::kMaxMarks) return i;
                    break;
                case Kind::Joined:
                    if (!inWord_ || afterBreak_) ++pieces_;
                    inWord_ = true;
                    afterBreak_ = false;
                    marks_ = 0;
                    longWord();
                    break;
                case Kind::Breaks:
                    ++pieces_;
                    inWord_ = afterBreak_ = true;
                    marks_ = 0;
                    longWord();
                    break;
            }
            if (pieces_ > maxPieces_) return i;
            i += n;
        }
        return t.size();
    }

    enum class Kind { Space, Alone, Mark, Joined, Breaks };
    static Kind kindOf(gunichar c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') return Kind::Space;
        if (c < 0x80) return g_ascii_isalnum(char(c)) ? Kind::Joined : Kind::Breaks;
        if (g_unichar_ismark(c)) return Kind::Mark;
        const bool ideographic = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                                 (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                                 (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x1F000 && c <= 0x1FAFF) || c >= 0x20000;
        if (ideographic) return Kind::Alone;
        // Letters of scripts written without spaces (Thai, Lao, ...) break where a dictionary
        // says: each counts as a piece of its own, and none makes a word longer.
        if (g_unichar_isalnum(c)) return c >= 0x800 ? Kind::Alone : Kind::Joined;
        return Kind::Breaks;
    }

    // One more character of a word: past kLongWordCharacters the word goes in pieces, each
    // counted (its first pieces at once).
    void longWord() {
        constexpr std::size_t longest = HtmlBounds::kLongWordCharacters, piece = HtmlBounds::kWordPieceCharacters;
        if (++wordCharacters_ == longest + 1) pieces_ += longest / piece + 1;
        else if (wordCharacters_ > longest + 1 && (wordCharacters_ - 1) % piece == 0) ++pieces_;
    }

    // White space, a character that breaks, or the edge of a block.
    void endWord() {
        inWord_ = afterBreak_ = false;
        wordCharacters_ = 0;
        marks_ = 0;
    }

    const std::size_t maxElements_, maxText_, maxPieces_;
    std::string out_;
    int depth_ = 0;
    std::size_t elements_ = 0;
    std::size_t text_ = 0;
    std::size_t pieces_ = 0;
    std::size_t wordCharacters_ = 0;  // of the word the text ends in
    std::size_t marks_ = 0;           // on its last character
    bool inWord_ = false;
    bool afterBreak_ = false;  // its last character may end a line
    std::size_t style_ = 0;
    bool stopped_ = false;
    bool cut_ = false;
    bool noted_ = false;
    bool blockEnds_ = false;       // a block past the depth began or ended since the last text
    bool textSinceBlock_ = false;  // text written before: white space goes only between two
    std::vector<StyleText> styles_;
};

int depthOf(const GumboNode* root) {
    int deepest = 0;
    std::vector<std::pair<const GumboNode*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        deepest = std::max(deepest, depth);
        if (const GumboVector* children = childrenOf(node))
            for (unsigned i = 0; i < children->length; ++i)
                todo.emplace_back(static_cast<const GumboNode*>(children->data[i]), depth + 1);
    }
    return deepest;
}

// The parser keeps the HTML5 rules, whose costs grow with the nesting: every tag looks
// through the open elements, and formatting elements that a block closed are opened again
// (all of them) before the next text. So before it runs, a quick look over the tags
// estimates from above how deep the parser will nest (open elements, plus formatting
// elements closed by others) and the page is cut before the tag that passes kScanDepth.
// Ordinary pages, however sloppy, stay far below it.
constexpr std::size_t kScanDepth = 320;
// Every formatting element closed by another is opened again before the next content: the
// page is also cut where those openings would add up past this.
constexpr std::size_t kScanReopenings = 150000;
// The start tags read, at most: the parser builds an element for each (and more), while the
// page shows no more than kMaxElements of them. Tags of what never shows (scripts' text aside)
// count too, so the room is ample.
constexpr std::size_t kScanElements = 4 * HtmlBounds::kMaxElements;

bool isFormatting(std::string_view name) {
    static constexpr std::string_view kNames[] = {"a",    "b", "big",   "code",   "em",     "font", "i",
                                                  "nobr", "s", "small", "strike", "strong", "tt",   "u"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

bool isVoidName(std::string_view name) {
    static constexpr std::string_view kNames[] = {"area",  "base",     "br",      "col",   "embed", "hr",      "img",
                                                  "input", "keygen",   "link",    "meta",  "param", "source",  "track",
                                                  "wbr",   "basefont", "bgsound", "frame", "image", "menuitem"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Content up to the element's own end tag is text to the parser.
bool isRawText(std::string_view name) {
    static constexpr std::string_view kNames[] = {"script", "style",   "textarea", "title",   "xmp",
                                                  "iframe", "noembed", "noframes", "noscript"};
    return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

// Ends the formatting elements opened inside it (the parser's markers).
bool isMarker(std::string_view name) {
    return name == "td" || name == "th" || name == "caption" || name == "object" || name == "marquee" ||
           name == "applet" || name == "template";
}

// Opening one ends an open one of these close above it.
bool closesSibling(std::string_view opened, std::string_view open) {
    if (opened == open)
        return opened == "li" || opened == "p" || opened == "dt" || opened == "dd" || opened == "option" ||
               opened == "tr" || opened == "td" || opened == "th" || opened == "optgroup" || opened == "a";
    return (opened == "dt" && open == "dd") || (opened == "dd" && open == "dt") || (opened == "td" && open == "th") ||
           (opened == "th" && open == "td");
}

// An open element between a new one and an open one it would end that keeps it open: a list
// around an item (so "<ul><li><ul><li>..." nests every list, as the parser does), a table or
// a cell around anything, a button around a paragraph.
bool keepsOpenBelow(std::string_view opened, std::string_view between) {
    const bool item = opened == "li" || opened == "dt" || opened == "dd";
    if (!item && opened != "p") return false;
    if (between == "table" || between == "td" || between == "th" || between == "caption") return true;
    if (item) return between == "ul" || between == "ol" || between == "menu" || between == "dl";
    return between == "button";
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(text[i + k]) == needle[k]) ++k;
        if (k == needle.size()) return i;
    }
    return std::string_view::npos;
}

std::string_view withinNesting(std::string_view page, std::size_t scanElements) {
    struct Open {
        std::string name;
        std::string_view attributes;  // as written
        std::size_t formattingMark;   // formatting elements remembered when it opened
    };
    struct Formatting {
        std::string name;
        std::string_view attributes;
        bool operator==(const Formatting&) const = default;
    };
    std::vector<Open> open;
    std::vector<Formatting> formatting;  // closed by another element, opened again later
    std::size_t reopenings = 0;
    std::size_t started = 0;
    // The parser keeps at most three identical formatting elements (same tag, same
    // attributes) after the last marker, dropping the earliest: so "<p><b>x<p><b>x..."
    // reopens three, not all. Attributes count as the same only when written alike, so
    // the estimate stays above the parser's.
    const auto remember = [&](const Open& element, std::size_t afterMarker) {
        Formatting entry{element.name, element.attributes};
        std::size_t same = 0, earliest = formatting.size();
        for (std::size_t j = formatting.size(); j-- > afterMarker;) {
            if (!(formatting[j] == entry)) continue;
            ++same;
            earliest = j;
        }
        if (same >= 3) formatting.erase(formatting.begin() + static_cast<std::ptrdiff_t>(earliest));
        formatting.push_back(std::move(entry));
    };
    // Closes open[k] and what is open above it, whether by its end tag or by a tag that
    // ends it: formatting elements closed on the way stay to be opened again, unless a
    // marker in between drops them.
    const auto closeFrom = [&](std::size_t k) {
        std::size_t afterMarker = 0;
        for (std::size_t j = k; j-- > 0;) {
            if (!isMarker(open[j].name)) continue;
            afterMarker = open[j].formattingMark;
            break;
        }
        for (std::size_t j = open.size(); j-- > k + 1;) {
            if (isMarker(open[j].name)) formatting.resize(std::min(formatting.size(), open[j].formattingMark));
            else if (isFormatting(open[j].name)) remember(open[j], std::min(afterMarker, formatting.size()));
        }
        if (isMarker(open[k].name)) formatting.resize(std::min(formatting.size(), open[k].formattingMark));
        open.resize(k);
    };
    std::size_t i = 0;
    while ((i = page.find('<', i)) != std::string_view::npos) {
        const std::size_t tagStart = i;
        if (page.compare(i, 4, "<!--") == 0) {
            const std::size_t end = page.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool closing = i + 1 < page.size() && page[i + 1] == '/';
        std::size_t n = i + (closing ? 2 : 1);
        if (n >= page.size() || !isLetter(page[n])) {
            ++i;
            continue;
        }
        std::string name;
        while (n < page.size() && page[n] != '>' && page[n] != '/' && page[n] != ' ' && page[n] != '\t' &&
               page[n] != '\n' && page[n] != '\r' && page[n] != '\f')
            name += lower(page[n++]);
        const std::size_t tagEnd = page.find('>', n);
        if (tagEnd == std::string_view::npos) break;
        reopenings += formatting.size();
        if (reopenings > kScanReopenings) return page.substr(0, tagStart);
        i = tagEnd + 1;
        if (closing) {
            for (std::size_t k = open.size(); k-- > 0;) {
                if (open[k].name != name) continue;
                closeFrom(k);
                break;
            }
            if (isFormatting(name)) {
                auto it = std::find_if(formatting.rbegin(), formatting.rend(),
                                       [&](const Formatting& f) { return f.name == name; });
                if (it != formatting.rend()) formatting.erase(std::next(it).base());
            }
            continue;
        }
        if (++started > scanElements) return page.substr(0, tagStart);
        if (name == "plaintext") break;  // the rest is text
        if (isVoidName(name)) continue;
        // A new paragraph or item ends the open one with the formatting inside it, which
        // the next text opens again ("<p><b id=1>x<p><b id=2>x..." reopens every b before).
        for (std::size_t k = open.size(), seen = 0; k-- > 0 && seen < 4; ++seen) {
            if (!closesSibling(name, open[k].name)) {
                if (keepsOpenBelow(name, open[k].name)) break;
                continue;
            }
            closeFrom(k);
            break;
        }
        if (open.size() + formatting.size() >= kScanDepth) return page.substr(0, tagStart);
        std::string_view attributes = page.substr(n, tagEnd - n);
        while (!attributes.empty() && (isSpace(attributes.front()) || attributes.front() == '/'))
            attributes.remove_prefix(1);
        while (!attributes.empty() && (isSpace(attributes.back()) || attributes.back() == '/'))
            attributes.remove_suffix(1);
        open.push_back({name, attributes, formatting.size()});
        if (isRawText(name)) {
            const std::size_t end = findNoCase(page, "</" + name, i);
            if (end == std::string_view::npos) break;
            open.pop_back();
            i = end;
        }
    }
    return page;
}

// --- Style sheets within a matching budget ---

// Classes and ids are looked up without regard to case, so that a count never misses one.
std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

// Where the page's elements are, as counts per depth (the number of element ancestors), for
// every element and for those of each tag, class and id: a selector's last part can only
// match the elements that have its tag, classes and id.
struct PageShape {
    using Counts = std::vector<double>;
    Counts all;
    std::unordered_map<std::string, Counts> byTag, byClass, byId;
    double children = 1;  // the most children of one element

    static void add(Counts& counts, std::size_t depth) {
        if (counts.size() <= depth) counts.resize(depth + 1, 0);
        counts[depth] += 1;
    }
};

PageShape shapeOf(const GumboNode* root) {
    PageShape shape;
    std::vector<std::pair<const GumboNode*, std::size_t>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        const GumboVector* children = childrenOf(node);
        if (!children) continue;
        double elements = 0;
        for (unsigned i = 0; i < children->length; ++i) {
            const auto* child = static_cast<const GumboNode*>(children->data[i]);
            if (child->type != GUMBO_NODE_ELEMENT) continue;
            ++elements;
            const GumboElement& e = child->v.element;
            PageShape::add(shape.all, depth);
            PageShape::add(shape.byTag[gumbo_normalized_tagname(e.tag)], depth);
            if (const GumboAttribute* id = gumbo_get_attribute(&e.attributes, "id"))
                PageShape::add(shape.byId[lowered(id->value)], depth);
            if (const GumboAttribute* classes = gumbo_get_attribute(&e.attributes, "class")) {
                std::string_view list = classes->value;
                while (!list.empty()) {
                    const std::size_t start = list.find_first_not_of(" \t\n\r\f");
                    if (start == std::string_view::npos) break;
                    list.remove_prefix(start);
                    const std::size_t end = std::min(list.find_first_of(" \t\n\r\f"), list.size());
                    PageShape::add(shape.byClass[lowered(list.substr(0, end))], depth);
                    list.remove_prefix(end);
                }
            }
            todo.emplace_back(child, depth + 1);
        }
        shape.children = std::max(shape.children, elements);
    }
    return shape;
}

constexpr double kNever = std::numeric_limits<double>::infinity();

// One part of a selector (tag, id, classes, attributes, pseudo-classes), read from its text.
struct SelectorPart {
    std::string tag, id;
    std::vector<std::string> classes;
    double tests = 1;  // what testing it against one element costs
};

bool readPart(std::string_view text, double children, SelectorPart& part) {
    std::size_t i = 0;
    const auto name = [&] {
        const std::size_t start = i;
        while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '-' ||
                                   text[i] == '_' || static_cast<unsigned char>(text[i]) >= 0x80))
            ++i;
        return std::string(text.substr(start, i - start));
    };
    if (i < text.size() && text[i] == '*') ++i;
    else part.tag = name();
    for (char& c : part.tag) c = lower(c);
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '#') {
            part.id = lowered(name());
        } else if (c == '.') {
            part.classes.push_back(lowered(name()));
        } else if (c == '[') {
            const std::size_t end = text.find(']', i);
            if (end == std::string_view::npos) return false;
            i = end + 1;
        } else if (c == ':') {
            if (i < text.size() && text[i] == ':') ++i;
            std::string pseudo = name();
            for (char& ch : pseudo) ch = lower(ch);
            std::string_view argument;
            if (i < text.size() && text[i] == '(') {
                const std::size_t end = text.find(')', i);
                if (end == std::string_view::npos) return false;
                argument = text.substr(i + 1, end - i - 1);
                i = end + 1;
            }
            // These count the siblings of the element tested.
            const auto structural = [](std::string_view n) {
                return n.find("child") != std::string_view::npos || n.find("of-type") != std::string_view::npos ||
                       n == "empty";
            };
            part.tests += 1 + (structural(pseudo) || structural(argument) ? children : 0);
        } else {
            return false;
        }
    }
    return true;
}

// The costliest way of matching a selector against every element of the page: each part
// may match wherever its tag, id and classes allow, and a match that fails at the far left
// tries every way there is (each ancestor for a blank, each earlier sibling for "~").
double matchingCost(std::string_view selector, const PageShape& shape) {
    std::vector<SelectorPart> parts;
    std::vector<char> combinators;  // before each part but the first
    std::size_t i = 0;
    char pending = 0;
    while (i < selector.size()) {
        const char c = selector[i];
        if (isSpace(c)) {
            if (!parts.empty() && !pending) pending = ' ';
            ++i;
            continue;
        }
        if (c == '>' || c == '+' || c == '~') {
            if (parts.empty() || (pending && pending != ' ')) return kNever;
            pending = c;
            ++i;
            continue;
        }
        std::size_t end = i;
        int brackets = 0;
        while (end < selector.size()) {
            const char e = selector[end];
            if (e == '[' || e == '(') ++brackets;
            else if (e == ']' || e == ')') --brackets;
            else if (brackets == 0 && (isSpace(e) || e == '>' || e == '+' || e == '~')) break;
            ++end;
        }
        SelectorPart part;
        if (brackets != 0 || !readPart(selector.substr(i, end - i), shape.children, part)) return kNever;
        if (!parts.empty()) combinators.push_back(pending ? pending : ' ');
        parts.push_back(std::move(part));
        if (parts.size() > std::size_t(HtmlBounds::kMaxSelectorParts)) return kNever;
        pending = 0;
        i = end;
    }
    if (parts.empty() || (pending && pending != ' ')) return kNever;

    // tests[d]: testing the selector read so far against an element d deep.
    const std::size_t depths = shape.all.size();
    std::vector<double> tests(depths, parts[0].tests), next(depths);
    for (std::size_t p = 1; p < parts.size(); ++p) {
        double above = 0;
        for (std::size_t d = 0; d < depths; ++d) {
            double rest = 0;
            switch (combinators[p - 1]) {
                case '>': rest = d > 0 ? tests[d - 1] : 0; break;
                case ' ': rest = above; break;
                case '+': rest = shape.children + tests[d]; break;
                default: rest = shape.children * tests[d]; break;
            }
            above += tests[d];
            next[d] = parts[p].tests + rest;
        }
        tests.swap(next);
    }
    // Every element tests the last part; those it may match go on to the rest.
    const SelectorPart& last = parts.back();
    const PageShape::Counts* candidates = &shape.all;
    const auto narrower = [&](const std::unordered_map<std::string, PageShape::Counts>& index, const std::string& key) {
        if (key.empty()) return;
        static const PageShape::Counts kNone;
        auto it = index.find(key);
        const PageShape::Counts& counts = it == index.end() ? kNone : it->second;
        double n = 0, m = 0;
        for (double c : counts) n += c;
        for (double c : *candidates) m += c;
        if (n < m) candidates = &counts;
    };
    narrower(shape.byTag, last.tag);
    narrower(shape.byId, last.id);
    for (const auto& name : last.classes) narrower(shape.byClass, name);
    double cost = 0;
    for (std::size_t d = 0; d < depths; ++d) {
        cost += shape.all[d] * last.tests;
        if (d < candidates->size()) cost += (*candidates)[d] * (tests[d] - last.tests);
    }
    return cost;
}

// Skips blanks and comments.
std::size_t skipBlank(std::string_view css, std::size_t i) {
    while (i < css.size()) {
        if (isSpace(css[i])) {
            ++i;
        } else if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
        } else {
            break;
        }
    }
    return i;
}

// The end of what starts at `i` up to one of `stops` at the top level (outside quotes,
// brackets and comments), or npos.
std::size_t findTopLevel(std::string_view css, std::size_t i, std::string_view stops) {
    int depth = 0;
    while (i < css.size()) {
        const char c = css[i];
        if (c == '"' || c == '\'') {
            const std::size_t end = css.find(c, i + 1);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 1;
            continue;
        }
        if (css.compare(i, 2, "/*") == 0) {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) return std::string_view::npos;
            i = end + 2;
            continue;
        }
        if (depth == 0 && stops.find(c) != std::string_view::npos) return i;
        if (c == '(' || c == '[') ++depth;
        else if ((c == ')' || c == ']') && depth > 0) --depth;
        ++i;
    }
    return std::string_view::npos;
}

// The block from the "{" at `open`, to its matching "}" (npos when it never closes).
std::size_t blockEnd(std::string_view css, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < css.size();) {
        const std::size_t at = findTopLevel(css, i, "{}");
        if (at == std::string_view::npos) return at;
        depth += css[at] == '{' ? 1 : -1;
        if (depth == 0) return at;
        i = at + 1;
    }
    return std::string_view::npos;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The renderer reads its style sheets more simply than a browser does (a rule's block ends
// at the first "}", a list of selectors is cut at every comma). What is written back is what
// both read alike: rules whose selectors and declarations hold no braces, comments,
// backslashes or commas in quotes, and of the at-rules only @media, a few deep.
bool plainText(std::string_view text, bool selector) {
    if (text.find_first_of(selector ? "{};@\\<" : "{}\\<") != std::string_view::npos) return false;
    if (text.find("/*") != std::string_view::npos) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"' && text[i] != '\'') continue;
        const std::size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) return false;
        if (selector && text.substr(i, end - i).find(',') != std::string_view::npos) return false;
        i = end;
    }
    return true;
}

void writeRules(std::string_view css, const PageShape& shape, double& budget, int nesting, std::string& out) {
    std::size_t i = skipBlank(css, 0);
    while (i < css.size()) {
        const std::size_t open = findTopLevel(css, i, "{;}");
        if (open == std::string_view::npos) return;
        if (css[open] != '{') {
            i = skipBlank(css, open + 1);  // a statement (@import, @charset) or a stray "}"
            continue;
        }
        const std::size_t close = blockEnd(css, open);
        if (close == std::string_view::npos) return;
        const std::string_view prelude = trimmed(css.substr(i, open - i));
        const std::string_view block = css.substr(open + 1, close - open - 1);
        i = skipBlank(css, close + 1);
        if (!prelude.empty() && prelude.front() == '@') {
            if (nesting < 4 && prelude.size() > 6 && std::equal(prelude.begin(), prelude.begin() + 6, "@media") &&
                isSpace(prelude[6]) && plainText(prelude.substr(6), true)) {
                std::string inner;
                writeRules(block, shape, budget, nesting + 1, inner);
                if (!inner.empty()) ((out += prelude) += '{').append(inner) += '}';
            }
            continue;
        }
        if (!plainText(prelude, true) || !plainText(block, false)) continue;
        std::string kept;
        std::size_t from = 0;
        while (from <= prelude.size()) {
            const std::size_t comma = std::min(prelude.find(',', from), prelude.size());
            const std::string_view selector = trimmed(prelude.substr(from, comma - from));
            from = comma + 1;
            const double cost = selector.empty() ? kNever : matchingCost(selector, shape);
            if (!(cost <= budget)) continue;
            budget -= cost;
            if (!kept.empty()) kept += ',';
            kept += selector;
        }
        if (!kept.empty()) ((out += kept) += '{').append(block) += '}';
    }
}

}  // namespace

std::string boundedHtml(std::string_view page, double share) {
    constexpr const char* kEmpty = "<html><body></body></html>";
    const std::size_t given = page.size();
    if (page.size() > HtmlBounds::kMaxInputBytes) page = page.substr(0, HtmlBounds::kMaxInputBytes);
    page = withinNesting(page, Writer::scaled(kScanElements, share));
    std::string html;
    std::vector<Writer::StyleText> styles;
    {
        Parsed parsed(page);
        if (!parsed.output || !parsed.output->document) return kEmpty;
        Writer writer(page.size() < given, share);
        html = writer.run(parsed.output->document);
        styles = writer.styles();
    }
    // Written back, the page could in principle parse into another shape (tables move
    // content, formatting elements reopen): the renderer only gets it when it stays
    // within the bound. Its style sheets are held to the page as the renderer reads it.
    if (html.empty()) return kEmpty;
    Parsed written(html);
    if (!written.output || !written.output->document) return kEmpty;
    if (depthOf(written.output->document) > HtmlBounds::kMaxDepth + 8) return kEmpty;
    if (styles.empty()) return html;
    const PageShape shape = shapeOf(written.output->document);
    double budget = HtmlBounds::kMaxStyleCost;
    std::string out;
    std::size_t copied = 0;
    for (const auto& style : styles) {
        out.append(html, copied, style.at - copied);
        writeRules(style.text, shape, budget, 0, out);
        copied = style.at;
    }
    out.append(html, copied);
    return out;
}

double selectorCost(std::string_view selector, std::string_view html) {
    Parsed parsed(html);
    if (!parsed.output || !parsed.output->document) return kNever;
    return matchingCost(selector, shapeOf(parsed.output->document));
}

int htmlDepth(std::string_view html) {
    Parsed parsed(html);
    if (!parsed.output || !parsed.output->document) return 0;
    return depthOf(parsed.output->document);
}

}  // namespace ui::internal
