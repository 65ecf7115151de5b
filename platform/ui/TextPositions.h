#pragma once
// Where the places of an editable text are on screen: the caret at each place, the place a
// finger or the pointer is at, the lines (for the arrow keys going up and down, Home and
// End) and the rectangles a selection covers. Made from the very layout the text is drawn
// with, so what a person points at is what they see. Places are UTF-16 units of the text
// being edited; a password's bullets stand one for each of its code points.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/Range.h"
#include "ui/TextLayout.h"

namespace ui {

class AttributedString;
class ByteBoundaries;
class GraphicsContext;

namespace internal {
struct LaidOutText;
}

// How an input being edited shows its caret and its selection: a bar of the view's tint
// where the caret is, and the tint faded under the selected text.
inline constexpr double kCaretWidth = 2;
Color selectionColor(const Color& tint);
// The caret bar at `caret` (from caretRect), kept inside `within`.
void drawCaret(GraphicsContext& ctx, const Rect& caret, const Rect& within, const Color& tint);

// A character (grapheme cluster) longer than this, in bytes, is longer than any a person writes
// (a paste may bring one of a quarter megabyte): it is laid out a slice at a time, and a part of
// a text laid out alone may end inside it.
inline constexpr std::size_t kLongestCharacterBytes = 256;

class TextPositions {
  public:
    // `text` laid out as drawText lays it out in a rect of `size` whose top left is `origin`
    // (a size of 0 on a side: unbounded), `attributed` (when given) holding the same string.
    // With `bullets` the text is shown as one bullet a code point, as a password is.
    // `before`, when given, is the same view's positions of its text before an edit, laid out
    // with the same style, size and origin: the parts of a long text the edit left as they
    // were keep their layouts. With `replacing`, `before` is asked nothing more (the new
    // positions take its place): what it alone holds is moved over, not copied.
    static TextPositions inRect(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                                Point origin, Size size, bool bullets, const TextPositions* before = nullptr,
                                bool replacing = false);
    // The text on one line however wide it is, its top left at `origin`.
    static TextPositions oneLine(const std::string& text, const AttributedString* attributed, const TextStyle& style,
                                 Point origin, bool bullets);
    // The part [from, to) (UTF-16 units) of a one-line `text`, laid out alone with its start
    // at `origin`: a text far longer than its view shows is laid out only around what shows.
    // Places keep counting from the whole text's start; those outside the part stand at its
    // ends, and the line is the whole text. `attributed` holds the whole text. Where the part
    // ends inside a character, a place inside it found by a point is its nearer end.
    static TextPositions onePart(const std::string& text, std::size_t from, std::size_t to,
                                 const AttributedString* attributed, const TextStyle& style, Point origin,
                                 bool bullets);

    // A place where a line wraps is both the end of one line and the start of the next; a
    // caret there shows on the one it came to (`upstream`: the line before), and the keys
    // that go by lines start from that line.
    // The caret at `index`: a line's height, no width.
    Rect caretRect(std::size_t index, bool upstream = false) const;
    // The caret place nearest to `point` (beside the text: the nearest on its line); with
    // `upstream`, whether that is the end of the wrapped line pointed at.
    std::size_t caretIndexAt(Point point, bool* upstream = nullptr) const;
    // Whether a line wraps at `index` (the line before ends there with no line break).
    bool wrapsAt(std::size_t index) const;
    // The character under `point` (beside the text: the nearest on its line).
    std::size_t characterIndexAt(Point point) const;
    // Each line's rectangle of the range, top to bottom.
    std::vector<Rect> selectionRects(Range range) const;
    // The caret places at the start and the end of the line `index` is on (the end before a
    // line break).
    Range lineAt(std::size_t index, bool upstream = false) const;
    // The place on the line above (-1) or below (+1) the one `index` is on nearest to `x`
    // (`toUpstream`: whether it is that line's wrapped end); nullopt on the first line going
    // up or the last going down.
    std::optional<std::size_t> indexOnNextLine(std::size_t index, int direction, double x, bool upstream = false,
                                               bool* toUpstream = nullptr) const;
    // The widest line's width (of the part, for one laid out from a part).
    double width() const;
    // The lines the text is laid out on (at least one).
    int lineCount() const;

    // An edit in a long paragraph moves every line after it where each character is a place to
    // break (Chinese, a row of emoji): an edit lays out again only the lines about it, and the
    // rest of the paragraph waits. What is asked next to the lines laid out (a caret, a line, a
    // frame that shows it) lays out what it needs first, so each answer there is that of the
    // whole text laid out anew; what is asked far into what waits (the end of the text) is
    // answered by the old lines there, placed under what waits before them counted as it was
    // laid out before the edit, until the rest is laid out (layOutMore). The width, the height
    // and the lines lay out all that waits. Copies share what is laid out.
    // Whether part of the text still waits to be laid out again.
    bool pending() const;
    // Lays out again the next piece of what waits; whether any still waits.
    bool layOutMore() const;
    // As height() and lineCount(), counting what waits as it was laid out before the edit:
    // nothing is laid out to answer.
    double estimatedHeight() const;
    int estimatedLineCount() const;
    // The places laid out: the whole text, or the part onePart was given.
    Range laidOutRange() const { return Range(offset_, length_); }
    double lineHeight() const { return lineHeight_; }
    // Readies what shows between `top` and `bottom` (a frame's drawing does so first): a view
    // that places itself by a line asks for what it will show before the old lines there are
    // laid out anew and move it.
    void layOutShown(double top, double bottom) const;
    // From the first line's top to the last's bottom (0 for no text).
    double height() const;

    // Moves everything by `dx` (a field's text scrolled to keep its caret in view).
    void shift(double dx) { origin_.x += dx; }
    Point origin() const { return origin_; }

    // Draws the text where the places are.
    void draw(GraphicsContext& ctx, const Color& color) const;

  private:
    TextPositions() = default;
    // A text of many lines is laid out a run of whole paragraphs at a time: Pango's layout
    // of a text costs more with each paragraph before the one it lays out, so a paste of
    // thousands of short lines laid out as one would take minutes. Each block is its own
    // layout (its lines breaking by its own language, as a text alone would), stacked under
    // the one before as Pango stacks paragraphs; a text of few lines is one block. A paragraph
    // too costly for one layout is cut into pieces, each a block that starts a line of its
    // own: the line before it wraps there. A piece the next goes on from is laid out with the
    // start of the next, its last line, so that its own lines are wrapped as in the whole
    // paragraph; it shows only its own. An edit lays out again only the blocks it touched.
    //
    // An edit lays out its paragraph again from the line it is on until its lines meet the old
    // ones, or until a piece past the edit is laid out; the old pieces after that wait, each
    // still a run of lines that holds from where a line starts at its start, which the walk
    // through the paragraph, taken up again, may meet. What lies before the first of them is one
    // block with no layout.
    struct Block {
        std::shared_ptr<const internal::LaidOutText> laid;  // null for the part before waiting pieces
        std::size_t byte = 0, bytes = 0;                    // its text in text_ (without the line break after it)
        std::size_t laidBytes = 0;                          // the text its layout holds, from its start
        std::size_t index = 0, length = 0;                  // the same in places, from the laid-out text's start
        double y = 0;                                       // its first line's top, from the origin's
        double top = 0;                                     // its first line's top in its layout
        double width = 0, height = 0;                       // its layout's (waiting: as before the edit)
        int firstLine = 0, lines = 0;
        bool joined = false;   // a piece of the paragraph the block before ends with
        bool waiting = false;  // not yet laid out again after an edit
        // Waiting, laid out alone from its start to where the next waiting piece begins: its
        // last line may end short of where the whole paragraph wraps it, so it never holds.
        bool cut = false;
    };
    // The blocks, shared by the copies of the positions, and what a walk that takes up the
    // waiting ones again lays them out with.
    struct Blocks {
        std::vector<Block> list;
        TextStyle style;
        Size size;
    };
    struct Walk;
    // Lays out the blocks of text_ (from `before`'s blocks where they still hold).
    void layOutBlocks(const TextStyle& style, Size size, const TextPositions* before, bool replacing);
    // Walks through a paragraph laying out its pieces anew (see Walk).
    void walk(Walk& walk, const ByteBoundaries& breaks, const TextStyle& style, Size size,
              std::vector<Block>& blocks) const;
    // What the walk `w` left of its paragraph up to `to`, as waiting parts of about its pieces'
    // length.
    void waitInParts(const Walk& w, const ByteBoundaries& breaks, std::size_t to, std::vector<Block>& blocks) const;
    // The places, lines and tops of the blocks from `from` on, from those before them.
    void stack(std::vector<Block>& blocks, std::size_t from) const;
    // Lays out the first waiting piece and those after it until the text up to `byte` is laid
    // out; false when nothing waits.
    bool takeUpWaiting(std::size_t byte) const;
    // Makes the block holding the place `index`, the line `line` or the point `y` below the
    // origin ready to answer (see ready); layOutToByte lays out what waits up to `byte`.
    void layOutToIndex(std::size_t index) const;
    void layOutToLine(int line) const;
    void layOutToY(double y) const;
    void layOutToByte(std::size_t byte) const;
    const Block* firstWaiting() const;
    // Readies the block `i` for answers about its text up to `byte`: a block laid out needs
    // nothing; near the first waiting block, the walk is taken up to `byte`, so a key going on
    // from the lines laid out finds them as the whole text has them; farther on, a waiting
    // piece's own layout answers (it holds if a line begins at its start, and its height stands
    // for the height of what waits before it), and a waiting part with none is laid out alone.
    // Whether it laid anything out.
    bool ready(std::size_t i, std::size_t byte) const;
    void layOutAlone(std::size_t i) const;
    const Block& blockOfIndex(std::size_t index) const;
    const Block& blockOfLine(int line) const;
    const Block& blockAtY(double y) const;
    // Bytes of the block's laid-out text at a place of the whole text (outside it: its ends),
    // and back.
    std::size_t byteOf(const Block& block, std::size_t index) const;
    std::size_t indexOfByte(const Block& block, std::size_t byte) const;
    // The layout's Pango units of a point.
    void toLayout(const Block& block, Point point, int& x, int& y) const;
    // The character at a point in the block and where in it (0: its leading half).
    std::size_t hit(const Block& block, Point point, int& trailing) const;
    // Where a caret goes for a point on the trailing half of the last character of a line wrapped
    // within a word or between ideographs, or right of it, which Pango hits before that character
    // (`byte`): after it, the end of that line (`upstream`). Any other hit keeps `byte`.
    std::size_t pastWrappedEnd(const Block& block, Point point, std::size_t byte, bool* upstream) const;
    std::size_t caretIndexIn(const Block& block, Point point, bool* upstream) const;
    // The place of `byte` of the block, or where it falls inside a character laid out in slices,
    // the nearer of that character's ends: a caret never splits a character.
    std::size_t wholeCharacterIndex(const Block& block, std::size_t byte, bool* upstream) const;
    // The line `index` is on (see caretRect), counted through all blocks.
    int lineNumberOf(std::size_t index, bool upstream) const;

    std::shared_ptr<Blocks> blocks_;
    // The text being edited (its places), shared by the copies a view hands out.
    std::shared_ptr<const std::string> text_;
    std::size_t length_ = 0;
    std::size_t offset_ = 0;  // places of the whole text before the part laid out
    std::size_t total_ = 0;   // the whole text's places
    bool bullets_ = false;
    bool split_ = false;  // laid out in blocks of paragraphs
    Point origin_;
    double lineHeight_ = 0;
    double width_ = 0, height_ = 0;  // of a text laid out as one block
    double spacing_ = 0;             // between two lines, and so between two blocks
    double emptyX_ = 0;              // where the caret of an empty text stands from the origin
    // Of a part laid out alone: the characters of the whole text its ends fall inside, if any.
    std::optional<Range> cutAtStart_, cutAtEnd_;
};

}  // namespace ui
