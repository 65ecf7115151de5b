/*
 * Turns simple anchor mark-up into plain text plus link ranges and hands both to the link label.
 * parse moves from left to right, asking readOpeningTag at each '<' it reaches whether a link run
 * starts there; setText then feeds the stripped text and the links to the base class. Input that
 * does not form a complete run is copied through unchanged, so parsing has no failure result.
 */
#include "widgets/MarkupLabel.h"

#include <cctype>

#include "foundation/Strings.h"

namespace widgets {

namespace {

// `at` must not exceed s.size(), or the unsigned subtraction wraps; `word` must be in lower case,
// as only `s` is folded.
bool matchNoCase(const std::string& s, std::size_t at, std::string_view word) {
    if (s.size() - at < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != word[i]) return false;
    }
    return true;
}

// Reads `<a href='URL'>` (or "URL") at `at`. On success gives the href and the index
// just after the tag.
bool readOpeningTag(const std::string& s, std::size_t at, std::string& href, std::size_t& after) {
    if (!matchNoCase(s, at, "<a")) return false;
    std::size_t i = at + 2;
    if (i >= s.size() || !std::isspace(static_cast<unsigned char>(s[i]))) return false;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (!matchNoCase(s, i, "href")) return false;
    i += 4;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size() || s[i] != '=') return false;
    ++i;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
    const char quote = s[i++];
    const std::size_t close = s.find(quote, i);
    if (close == std::string::npos) return false;
    std::size_t j = close + 1;
    while (j < s.size() && std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j >= s.size() || s[j] != '>') return false;
    href = s.substr(i, close - i);
    after = j + 1;
    return true;
}

}  // namespace

MarkupLabel::MarkupLabel() : MarkupLabel(ui::Rect{}) {}

MarkupLabel::MarkupLabel(const ui::Rect& frame) : LinkLabel(frame) {
    setNumberOfLines(0);
    setLineBreakMode(ui::LineBreakMode::WordWrap);
    ui::TextAttributes plain;  // links look like the rest of the text
    setLinkAttributes(plain);
}

// With "Hi " before a 12-character opening tag, then "you" and the closing tag, the run's text is
// taken from index 15 to 18, the link gets range (3, 3) and scanning resumes at 22.
MarkupLabel::Parsed MarkupLabel::parse(const std::string& markup) {
    Parsed out;
    std::size_t i = 0;
    while (i < markup.size()) {
        std::string href;
        std::size_t afterTag = 0;
        if (markup[i] == '<' && readOpeningTag(markup, i, href, afterTag)) {
            // The run ends at the first closing tag; without one the tag is literal text.
            std::size_t close = afterTag;
            while (close < markup.size() && !matchNoCase(markup, close, "</a>")) ++close;
            if (close < markup.size()) {
                const std::string runText = markup.substr(afterTag, close - afterTag);
                // Measured before the run is appended, and in UTF-16 units rather than bytes, so
                // it is the run's offset in the stripped text.
                const std::size_t start = foundation::utf16Length(out.text);
                out.text += runText;
                if (!runText.empty()) out.links.push_back({ui::Range(start, foundation::utf16Length(runText)), href});
                i = close + 4;
                continue;
            }
        }
        // Copy up to the next '<' (or this one when it started no run).
        const std::size_t next = markup.find('<', i + 1);
        // The search began at i + 1, so `end` lies beyond i and the loop advances even when this
        // '<' is literal.
        const std::size_t end = next == std::string::npos ? markup.size() : next;
        out.text.append(markup, i, end - i);
        i = end;
    }
    return out;
}

void MarkupLabel::setText(const std::string& markup) {
    markup_ = markup;
    Parsed parsed = parse(markup);
    // The qualified call avoids re-entering this override, and the plain text goes in before the
    // links whose ranges index it.
    LinkLabel::setText(parsed.text);
    for (const auto& link : parsed.links) addLinkToURL(link.url, link.range);
}

ui::Size MarkupLabel::optimumSize() const {
    const ui::Size s = sizeThatFits({bounds().width(), 0});
    return {bounds().width(), s.height};
}

}  // namespace widgets
