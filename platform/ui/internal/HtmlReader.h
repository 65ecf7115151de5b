#pragma once
// Internal: turns the bytes of a page from anywhere into HTML the page renderer can take
// without running out of stack, memory or time. The page is parsed once (HTML5 rules),
// then written back out with what the renderer never shows left out (scripts, frames,
// embedded objects, SVG and MathML, comments, stylesheets it would have to fetch) and
// within fixed bounds: elements nested deeper than kMaxDepth keep their text but lose
// their tags (the text of the blocks among them, table cells too, kept apart), and the page
// ends after kMaxElements elements, kMaxTextBytes of text, kMaxTextPieces of its words and
// spaces (a long word counted in its pieces) or a character under more than kMaxMarks marks.
// Pages longer than kMaxInputBytes are read up to that length, and a page whose tags would
// make the parser nest far deeper than any page people read is read up to that point; so is a
// page of many times more tags than kMaxElements, before the parser builds them all (a table of
// a million cells took seconds to parse). A page cut short ends with kPageCutNote.
// Column and row spans are held to the values HTML allows. Style sheets keep their rules
// while matching their selectors against this page stays within kMaxStyleCost: matching a
// descendant selector looks through the ancestors for each of its parts in turn, so a short
// selector over a deep page costs about C(depth, parts); the selectors past the budget are
// left out.

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::internal {

struct HtmlBounds {
    static constexpr std::size_t kMaxInputBytes = 2u << 20;
    static constexpr int kMaxDepth = 48;
    static constexpr std::size_t kMaxElements = 2000;
    static constexpr std::size_t kMaxTextBytes = 384u << 10;
    // The words and spaces of the text, each of which the renderer makes an element of (every
    // Chinese character is a word of its own): an article of 50,000 held the main loop for a
    // tenth of a second or more as it was built and first drawn.
    static constexpr std::size_t kMaxTextPieces = 12000;
    // A word (no white space, no character Pango breaks at) of more characters than this is
    // laid out in pieces of kWordPieceCharacters, a line may break between any two: whole, a
    // link of 5,000 characters ran off the page, and a word of 380 KB, shaped whole each time
    // it was measured or drawn, held the loop for a third of a second. Each piece counts toward
    // the words and spaces.
    static constexpr std::size_t kLongWordCharacters = 24;
    static constexpr std::size_t kWordPieceCharacters = 4;
    // Combining marks stacked on one character: writing needs a few, a letter under hundreds
    // makes Pango shape and place each one.
    static constexpr std::size_t kMaxMarks = 16;
    static constexpr std::size_t kMaxStyleBytes = 48u << 10;
    static constexpr int kMaxColspan = 1000;
    static constexpr int kMaxRowspan = 65534;
    // Selector tests the page's style sheets may cost at most, in the worst case this page
    // allows (every part of a selector matching wherever it may).
    static constexpr double kMaxStyleCost = 4e6;
    static constexpr int kMaxSelectorParts = 32;
};

// The line that ends a page cut short, in the page's own paragraph at its end.
inline constexpr const char* kPageCutNote = "页面太长，后面的内容没有显示。";

// The bounded page (UTF-8). Always a whole document, "<html><body></body></html>" at least.
// `share`: the part of the bounds on elements, text and its pieces it may take (a page the
// renderer could not build within its budget is read again with less).
std::string boundedHtml(std::string_view page, double share = 1);

// What matching `selector` (one, without commas) against every element of the page `html`
// costs at most, in selector tests; infinity for a selector the reader never keeps.
double selectorCost(std::string_view selector, std::string_view html);

// The deepest element nesting of `html` as the renderer's parser builds it.
int htmlDepth(std::string_view html);

}  // namespace ui::internal
