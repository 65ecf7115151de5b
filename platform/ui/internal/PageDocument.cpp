#include "ui/internal/PageDocument.h"

#include <cairo.h>
#include <litehtml/litehtml.h>
// The renderer's element headers need its main header before them.
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_text.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/url.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/Queues.h"
#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Screen.h"
#include "ui/internal/HtmlReader.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/TextEngine.h"

namespace ui::internal {

namespace {

// What every page starts from: the usual look of HTML elements, in the app's font and
// colours (links in the app's teal). A line break is an inline box of no size, which the
// renderer places on the line and ends the line after: inline, it had nothing to place and
// the words after it ran on along the same line; a block of its own, it ended the line but
// two in a row left no empty line between them.
constexpr const char* kMasterStyleSheet = R"css(
html { display: block; }
br { display: inline-block; }
head, style, script, title, base, template, noscript[hidden], [hidden] { display: none; }
body { display: block; margin: 8px; color: #333333; background-color: #ffffff; line-height: 1.4; }
address, article, aside, blockquote, center, dd, details, dialog, dir, div, dl, dt, fieldset,
figcaption, figure, footer, form, header, hgroup, legend, main, menu, nav, section, summary,
h1, h2, h3, h4, h5, h6, hr, ol, p, pre, ul, listing, plaintext, xmp { display: block; }
p, dl, blockquote, figure, pre { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 30px; margin-right: 30px; }
h1 { font-size: 2em; margin-top: 0.67em; margin-bottom: 0.67em; font-weight: bold; }
h2 { font-size: 1.5em; margin-top: 0.83em; margin-bottom: 0.83em; font-weight: bold; }
h3 { font-size: 1.17em; margin-top: 1em; margin-bottom: 1em; font-weight: bold; }
h4 { margin-top: 1.33em; margin-bottom: 1.33em; font-weight: bold; }
h5 { font-size: 0.83em; margin-top: 1.67em; margin-bottom: 1.67em; font-weight: bold; }
h6 { font-size: 0.67em; margin-top: 2.33em; margin-bottom: 2.33em; font-weight: bold; }
ul, ol, menu, dir { margin-top: 1em; margin-bottom: 1em; padding-left: 28px; }
ul, menu, dir { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; margin-top: 0; margin-bottom: 0; }
li { display: list-item; }
dd { margin-left: 28px; }
b, strong, th { font-weight: bold; }
i, em, cite, var, dfn, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
sub { vertical-align: sub; font-size: 0.83em; }
sup { vertical-align: super; font-size: 0.83em; }
pre, code, kbd, samp, tt { font-family: monospace; }
pre { white-space: pre; }
center { text-align: center; }
hr { border-style: solid; border-width: 1px; border-color: #dddddd; margin-top: 0.5em; margin-bottom: 0.5em; }
a[href] { color: #0aadca; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
table, td, th { border-color: #808080; }
table[border] { border-style: outset; border-width: 1px; }
table[border] > tr > td, table[border] > tr > th, table[border] > tbody > tr > td,
table[border] > tbody > tr > th, table[border] > thead > tr > td, table[border] > thead > tr > th,
table[border] > tfoot > tr > td, table[border] > tfoot > tr > th { border-style: inset; border-width: 1px; }
table[border="0"] { border-style: none; }
table[border="0"] > tr > td, table[border="0"] > tr > th, table[border="0"] > tbody > tr > td,
table[border="0"] > tbody > tr > th, table[border="0"] > thead > tr > td, table[border="0"] > thead > tr > th,
table[border="0"] > tfoot > tr > td, table[border="0"] > tfoot > tr > th { border-style: none; }
th { text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
caption { display: table-caption; text-align: center; }
input, select, textarea, button { display: inline-block; }
input, select, textarea { width: 200px; height: 28px; border: 1px solid #bbbbbb; background-color: #ffffff; }
input[type="hidden"] { display: none; }
input[type="checkbox"], input[type="radio"] { width: 14px; height: 14px; }
textarea { height: 60px; }
button { padding: 5px 18px; border: 1px solid #0aadca; border-radius: 4px; background-color: #0aadca; color: #ffffff; }
)css";

litehtml::context& sharedContext() {
    static litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kMasterStyleSheet);
        return c;
    }();
    return *context;
}

Color colorOf(const litehtml::web_color& c) { return Color::rgb255(c.red, c.green, c.blue, c.alpha / 255.0); }

Rect rectOf(const litehtml::position& p) { return Rect{double(p.x), double(p.y), double(p.width), double(p.height)}; }

struct PageFont {
    Font font;
    unsigned decoration = 0;
    int ascent = 0;
    int descent = 0;
};

std::string resolved(const std::string& base, const char* reference) {
    const std::string ref = reference ? reference : "";
    if (base.empty()) return ref;
    return litehtml::resolve(litehtml::url(base), litehtml::url(ref)).string();
}

PageDocument::Budget& currentBudget() {
    static PageDocument::Budget budget;
    return budget;
}

[[maybe_unused]] const bool kBudgetReset =
    (foundation::registerTestReset([] { currentBudget() = PageDocument::Budget{}; }), true);

// Shown in place of a page that passed its budget.
constexpr const char* kRefusedPage =
    "<html><body><p style=\"color:#888888;text-align:center\">这个页面太复杂，无法显示。</p></body></html>";

bool isRowGroup(litehtml::style_display d) {
    return d == litehtml::display_table_row_group || d == litehtml::display_table_header_group ||
           d == litehtml::display_table_footer_group;
}

// The cells of the grid the renderer builds for a table: its rows (inside row groups too),
// each as wide as the widest row's spans plus a column for every cell spanning rows.
std::size_t gridCells(const litehtml::element& table) {
    std::size_t rows = 0, widest = 0, spanning = 0;
    std::vector<litehtml::element::ptr> todo;
    const auto childrenOf = [](const litehtml::element& e, std::vector<litehtml::element::ptr>& into) {
        for (std::size_t i = 0, n = e.get_children_count(); i < n; ++i)
            if (auto child = e.get_child(int(i))) into.push_back(std::move(child));
    };
    childrenOf(table, todo);
    while (!todo.empty()) {
        const litehtml::element::ptr e = std::move(todo.back());
        todo.pop_back();
        const litehtml::style_display display = e->get_display();
        if (isRowGroup(display)) {
            childrenOf(*e, todo);
        } else if (display == litehtml::display_table_row) {
            ++rows;
            std::size_t width = 0;
            std::vector<litehtml::element::ptr> cells;
            childrenOf(*e, cells);
            while (!cells.empty()) {
                const litehtml::element::ptr cell = std::move(cells.back());
                cells.pop_back();
                if (isRowGroup(cell->get_display())) {
                    childrenOf(*cell, cells);
                    continue;
                }
                if (cell->get_display() != litehtml::display_table_cell) continue;
                width += std::size_t(std::clamp(std::atoi(cell->get_attr("colspan", "1")), 1, HtmlBounds::kMaxColspan));
                if (std::atoi(cell->get_attr("rowspan", "1")) > 1) ++spanning;
            }
            widest = std::max(widest, width);
        }
    }
    return rows * (widest + spanning);
}

bool isTable(const litehtml::element& e) {
    return e.get_display() == litehtml::display_table || e.get_display() == litehtml::display_inline_table;
}

// What every element of a page made through the container is (the renderer adds elements of
// its own: text, list items, and the boxes it puts around table parts that lack a table).
class GuardedElement {
  public:
    virtual ~GuardedElement() = default;
    // From now on laid out as a block (a table or one of its parts), not as a table.
    virtual void layAsBlock() = 0;
};

// Tables within the cells of tables this deep are laid out as blocks. A table measures each
// cell twice before it lays it out, so each table around a cell lays it out three times over:
// ten tables deep, a page of 3 KB held the main loop for a second, and its innermost cells,
// each a part of the one around it, were too narrow for a word a line (three deep, a cell
// within two columns a level still had room for three).
constexpr int kTableNesting = 2;

bool isCell(const litehtml::element& e) {
    return e.get_display() == litehtml::display_table_cell || e.get_display() == litehtml::display_table_caption;
}

// The tables around `e` that lay out as tables (those further in are laid out as blocks), a
// cell's own table among them.
int tablesAround(const litehtml::element& e) {
    int tables = isCell(e) ? 1 : 0;
    for (auto parent = e.parent(); parent; parent = parent->parent())
        if (isCell(*parent)) ++tables;
    return tables;
}

// A table's rows and their groups, which the table places without laying them out.
bool isTablePart(const litehtml::element& e) {
    return e.get_display() == litehtml::display_table_row || isRowGroup(e.get_display());
}

// The cells around `e` (a cell outside a table is one all the same: the renderer puts one
// around it).
int cellsAround(const litehtml::element& e) {
    int cells = 0;
    for (auto parent = e.parent(); parent; parent = parent->parent())
        if (isCell(*parent)) ++cells;
    return cells;
}

// What the renderer paints of a page, in its order, recorded once per layout (and again
// when a picture comes or a tap changes how a link looks): each piece with the box it may
// touch within the clips around it. A frame finds the pieces that meet its rectangle through
// their vertical extents, so that it costs by what the screen shows, not by the page's length.
struct Paints {
    enum Kind : std::uint8_t { Fill, RoundFill, Picture, Text, Marker };
    struct Piece {
        Rect rect;                  // its shape: a fill's, a picture's area, a word's or a marker's reach
        Rect box;                   // what of it its clips let through, in the page
        double radius = 0;          // round fills
        std::uint32_t clip = 0;     // into clips; 0: none
        std::uint32_t detail = 0;   // into texts, pictures or markers
        litehtml::web_color color;  // fills, words, markers
        Kind kind = Fill;
    };
    struct TextPiece {
        std::string text;
        const PageFont* font = nullptr;  // the document's, which the pieces never outlive
        litehtml::position pos;
    };
    struct PicturePiece {
        std::string url;
        Rect tile;
        bool repeats = false;
    };
    struct MarkerPiece {
        std::string url;
        Rect rect;
        litehtml::list_style_type type = litehtml::list_style_type_none;
    };
    // Pieces taller than this are looked at by every frame; the others by their tops.
    static constexpr double kShort = 256;
    static constexpr int kFar = 1 << 28;

    std::vector<Piece> pieces;
    std::vector<TextPiece> texts;
    std::vector<PicturePiece> pictures;
    std::vector<MarkerPiece> markers;
    std::vector<Rect> clips{Rect{-double(kFar), -double(kFar), 2.0 * kFar, 2.0 * kFar}};
    std::vector<std::uint32_t> clipStack{0};
    std::vector<std::pair<double, std::uint32_t>> byTop;  // the short pieces
    std::vector<std::uint32_t> tall;
    std::vector<std::uint32_t> pictured;  // the pieces that are pictures
    bool recording = false;
    bool current = false;  // recorded since the page last changed

    void clear() { *this = Paints{}; }
    void add(Kind kind, const Rect& rect, litehtml::web_color color, std::size_t detail = 0, double radius = 0) {
        const std::uint32_t clip = clipStack.back();
        const Rect box = rect.intersection(clips[clip]);
        if (box.isNull() || box.size.width <= 0 || box.size.height <= 0) return;
        pieces.push_back(Piece{rect, box, radius, clip, std::uint32_t(detail), color, kind});
    }
    void pushClip(const Rect& rect) {
        clips.push_back(rect.intersection(clips[clipStack.back()]));
        clipStack.push_back(std::uint32_t(clips.size() - 1));
    }
    void popClip() {
        if (clipStack.size() > 1) clipStack.pop_back();
    }
    void index() {
        for (std::uint32_t i = 0; i < pieces.size(); ++i) {
            const Rect& box = pieces[i].box;
            if (box.size.height > kShort) tall.push_back(i);
            else byTop.emplace_back(box.minY(), i);
            if (pieces[i].kind == Picture) pictured.push_back(i);
        }
        std::stable_sort(byTop.begin(), byTop.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // The pieces that meet `area`, in the order they are painted.
    void meeting(const Rect& area, std::vector<std::uint32_t>& out) const {
        out.clear();
        auto it = std::lower_bound(byTop.begin(), byTop.end(), area.minY() - kShort,
                                   [](const auto& entry, double y) { return entry.first < y; });
        for (; it != byTop.end() && it->first < area.maxY(); ++it)
            if (pieces[it->second].box.intersects(area)) out.push_back(it->second);
        for (std::uint32_t i : tall)
            if (pieces[i].box.intersects(area)) out.push_back(i);
        std::sort(out.begin(), out.end());
    }
};

}  // namespace

void splitPageText(std::string_view text, const std::function<void(const std::string&)>& onWord,
                   const std::function<void(const std::string&)>& onSpace) {
    if (text.empty()) return;
    const std::string checked = foundation::sanitizeUtf8(text);
    const int bytes = static_cast<int>(checked.size());
    const glong count = g_utf8_strlen(checked.c_str(), bytes);
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(count) + 1);
    pango_get_log_attrs(checked.c_str(), bytes, -1, lineBreakLanguage(checked), attrs.data(),
                        static_cast<int>(attrs.size()));
    std::string word;
    std::vector<std::size_t> characters;  // where each character of the word starts
    auto flush = [&] {
        if (word.empty()) return;
        // A word longer than any line holds (a link) goes in pieces of a few characters, as a
        // line may break between them: whole, it ran off the page's right edge.
        if (characters.size() <= HtmlBounds::kLongWordCharacters) {
            onWord(word);
        } else {
            for (std::size_t k = 0; k < characters.size(); k += HtmlBounds::kWordPieceCharacters) {
                const std::size_t end = k + HtmlBounds::kWordPieceCharacters;
                onWord(word.substr(characters[k],
                                   end < characters.size() ? characters[end] - characters[k] : std::string::npos));
            }
        }
        word.clear();
        characters.clear();
    };
    const char* p = checked.c_str();
    for (glong i = 0; i < count; ++i) {
        const char* next = g_utf8_next_char(p);
        const gunichar c = g_utf8_get_char(p);
        const PangoLogAttr& at = attrs[static_cast<std::size_t>(i)];
        if (at.is_line_break) flush();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            onSpace(std::string(p, next));
        } else {
            if (at.is_cursor_position || characters.empty()) characters.push_back(word.size());
            word.append(p, next);
        }
        p = next;
    }
    flush();
}

namespace {
// What the copies at the very pixels pictures cover may hold, and the least the halved ones may.
constexpr std::size_t kSizedBytes = 8u << 20;
constexpr std::size_t kShrunkBytes = kSizedBytes;

std::size_t pixelBytes(int width, int height) { return std::size_t(width) * std::size_t(height) * 4; }
}  // namespace

struct PageDocument::Impl final : public litehtml::document_container {
    // --- The budget ---
    Budget limits = currentBudget();
    std::size_t steps = 0;    // elements laid out in this layout
    std::size_t cells = 0;    // of the page's tables
    std::size_t pieces = 0;   // of the page's text, read
    std::size_t work = 0;     // of this reading and its first layout (see Budget::work)
    std::size_t allowed = 0;  // the work this reading may take
    std::size_t left = 0;     // the work the readings after this one may take
    bool over = false;        // the budget ran out: the notice replaces the page
    bool refused = false;

    // What each kind of work costs, in Budget::work's units (a tenth of a microsecond or
    // so): fitted to the time an optimised build took over the pages that cost most for their
    // size (tables in every cell of tables, tables 40 deep side by side, wide tables, 2,000
    // paragraphs, mixed scripts, short words). Laying an element out costs by the elements
    // around it, as the renderer looks up through them for the room each line has: tables 40
    // deep cost several times as much a step as tables 5 deep.
    static constexpr std::size_t kReadKilobyte = 100;  // of the page as the reader writes it
    static constexpr std::size_t kStyled = 70;         // an element made, its styles read
    static constexpr std::size_t kStyleDepth = 1;      // and for each element around it
    static constexpr std::size_t kPiece = 16;          // a word or a space made an element
    static constexpr std::size_t kShapedCharacter = 30;
    static constexpr std::size_t kStep = 2;       // an element laid out once, and for each element around it
    static constexpr std::size_t kCellStep = 50;  // a table's cell laid out once, more

    bool building = false;  // reading or laying out: the work counts
    bool laidOutOnce = false;
    bool spend(std::size_t units) {
        if (!building) return true;
        if (over) return false;
        work += units;
        return roomToLayOut();
    }
    // One element laid out with `children` of its own, `depth` elements around it: the words
    // and spaces among them each cost a part of a step (a cell of words, laid out again by
    // each table around it, costs by its words); false once the budget is spent.
    bool step(std::size_t children, std::size_t depth, bool cell) {
        if (over) return false;
        const std::size_t more = 1 + children / kChildrenAStep;
        steps += more;
        if (steps > limits.layoutSteps) over = true;
        return spend(more * kStep * (1 + depth) + (cell ? kCellStep : 0));
    }
    static constexpr std::size_t kChildrenAStep = 4;
    // One element's styles read, with `depth` elements around it and `children` of its own
    // (its words and spaces read theirs through it): an inherited style is looked for up
    // through the elements around; false once the budget is spent.
    bool styled(std::size_t depth, std::size_t children) {
        return spend(kStyled + (1 + children) * depth * kStyleDepth);
    }
    // One word or space of the text read; false once the budget is spent. Reading makes an
    // element of each, which costs more than laying it out.
    bool addPiece() {
        if (over) return false;
        if (++pieces > limits.textPieces) over = true;
        return spend(kPiece);
    }
    // The least the first layout will take of the elements read so far: each is laid out
    // once at the least, and twice as often for each table around it that lays out as a table
    // (a table measures its cells before it places them, each measure a layout of all within
    // the cell). A reading is over as soon as it and that least pass what it has: reading on
    // and laying out what will not fit only wasted the time the shorter reading needs.
    std::size_t layoutFloor = 0;
    static std::size_t leastLayout(std::size_t children, std::size_t depth, bool cell, int tablesAround) {
        const std::size_t once = (1 + children / kChildrenAStep) * kStep * (1 + depth) + (cell ? kCellStep : 0);
        return once << std::min(tablesAround, kTableNesting);
    }
    void elementRead(std::size_t children, std::size_t depth, bool cell, int tablesAround) {
        layoutFloor += leastLayout(children, depth, cell, tablesAround);
        roomToLayOut();
    }
    // Whether the reading may go on to style its elements: before it does (its tags read, the
    // elements made, a pass as costly as styling them), the least the styles and the first
    // layout will take is told from the tags alone, the tables' cells and the blocks among
    // them; a reading that could not fit stops there. Its tables nested too deep for the budget
    // held the main loop for half its time in a reading that failed only once styled.
    bool foreseen = false;
    bool foresee(const litehtml::element& root);
    // False, and the budget spent, once the reading and its first layout could not fit.
    bool roomToLayOut() {
        if (!over && work + layoutFloor > allowed) over = true;
        return !over;
    }
    bool addCells(std::size_t n) {
        if (over || n > limits.tableCells - std::min(cells, limits.tableCells)) over = true;
        else cells += n;
        return !over;
    }
    // A reading of `bytes`: the budget it has is half of what is left (the first, half of
    // all), and it starts by the reading's own work.
    void startReading(std::size_t bytes) {
        over = false;
        steps = cells = pieces = work = layoutFloor = 0;
        foreseen = false;
        allowed = left / 2;
        left -= allowed;
        spend(bytes * kReadKilobyte / 1024);
    }
    std::size_t drawn = 0;  // pieces painted in the last frame
    // The page gives way to the notice.
    void refuse();
    // The page as read (within the reader's bounds).
    std::string read;
    // The part of the reader's bounds the page is read with: a page past its budget is read
    // again with a quarter as much, and so on down to kLeastShare (its start, cut with the
    // reader's note); past that the notice shows.
    static constexpr double kLeastShare = 1.0 / 64;
    double share = 1;
    // Reads the page again with a quarter of its share; false when the share is already the
    // least.
    bool readShorter();
    std::string baseURL;
    ImageRequest imageRequest;
    std::string title;
    std::map<std::string, Image> images;
    std::set<std::string> asked;
    // What a word measures: its advance, and where its glyphs' ink reaches from the top left
    // of its line, which stacked marks can take far past the line.
    struct Measure {
        int width = 0;
        Rect ink;
    };
    std::unordered_map<std::string, Measure> widths;  // "<font>\n<text>" -> its measure
    LayoutPtr measurer{pango_layout_new(pangoContext())};
    std::shared_ptr<litehtml::document> document;
    Paints paints;
    Size viewport;
    Size laidOut;
    std::optional<std::string> clicked;

    // --- Fonts and text ---
    litehtml::uint_ptr create_font(const char*, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        const double points = std::clamp(size, 1, 400);
        Font font = italic == litehtml::fontStyleItalic ? Font::italicSystemFont(points) : Font::systemFont(points);
        if (weight >= 600) font = font.bolded();
        auto* f = new PageFont{font, decoration, int(std::ceil(font.ascender())), int(std::ceil(-font.descender()))};
        if (fm) {
            fm->ascent = f->ascent;
            fm->descent = f->descent;
            fm->height = f->ascent + f->descent;
            fm->x_height = int(std::ceil(font.xHeight()));
            fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
        }
        return reinterpret_cast<litehtml::uint_ptr>(f);
    }

    void delete_font(litehtml::uint_ptr font) override { delete reinterpret_cast<PageFont*>(font); }

    const Measure& measure(const char* text, const PageFont& f) {
        std::string key = f.font.description();
        (key += '\n') += text;
        if (auto it = widths.find(key); it != widths.end()) return it->second;
        // Shaping a word costs by its characters.
        spend(std::size_t(g_utf8_strlen(text, -1)) * kShapedCharacter);
        auto desc = fontDescription(f.font);
        pango_layout_set_font_description(measurer.get(), desc.get());
        pango_layout_set_text(measurer.get(), text, -1);
        PangoRectangle ink{}, logical{};
        pango_layout_get_extents(measurer.get(), &ink, &logical);
        const double unit = PANGO_SCALE;
        Measure m{int(std::ceil(double(logical.width) / unit)),
                  Rect{ink.x / unit, ink.y / unit, ink.width / unit, ink.height / unit}};
        if (widths.size() > 20000) widths.clear();
        return widths.emplace(std::move(key), m).first->second;
    }

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const auto* f = reinterpret_cast<const PageFont*>(handle);
        if (!f || !text || !*text) return 0;
        return measure(text, *f).width;
    }

    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr handle, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const auto* f = reinterpret_cast<const PageFont*>(handle);
        if (!paints.recording || !f || !text || !*text) return;
        // Glyphs reach past the box the renderer gives the word (accents, slanted letters,
        // marks stacked on a letter): the piece covers their ink too, so that a frame whose
        // rectangle the ink enters paints the word.
        const double reach = std::ceil((f->ascent + f->descent) / 2.0) + 1;
        Rect touched = rectOf(pos).insetBy(-reach, -reach);
        const Rect ink = measure(text, *f).ink;
        if (ink.size.width > 0 && ink.size.height > 0) {
            const double top = pos.bottom() - f->descent - f->ascent;
            touched = touched.unionWith(ink.offsetBy(pos.x, top).insetBy(-2, -2));
        }
        paints.add(Paints::Text, touched, color, paints.texts.size());
        paints.texts.push_back(Paints::TextPiece{text, f, pos});
    }

    int pt_to_px(int pt) const override { return int(std::lround(pt * 4.0 / 3.0)); }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        bool start = true;
        for (char& c : text) {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && start)) {
                if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
            } else if (tt == litehtml::text_transform_lowercase) {
                if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            }
            start = !letter && (c == ' ' || c == '\t' || c == '\n');
        }
    }

    // --- Pictures ---
    void load_image(const char* src, const char* base, bool) override {
        const std::string url = resolved(base && *base ? base : baseURL, src);
        if (url.empty() || !asked.insert(url).second) return;
        if (asked.size() > 256) return;  // a page of thousands of pictures shows the first ones
        if (imageRequest) imageRequest(url);
    }

    const Image* imageFor(const char* src, const char* base) const {
        if (!src || !*src) return nullptr;
        auto it = images.find(resolved(base && *base ? base : baseURL, src));
        return it == images.end() || !it->second ? nullptr : &it->second;
    }

    void get_image_size(const char* src, const char* base, litehtml::size& sz) override {
        const Image* image = imageFor(src, base);
        const Size s = image ? image->size() : Size{};
        sz.width = int(std::lround(std::min(s.width, 8192.0)));
        sz.height = int(std::lround(std::min(s.height, 8192.0)));
    }

    // --- Painting: recorded (see Paints) ---
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!paints.recording) return;
        const Rect clip = rectOf(bg.clip_box);
        if (bg.color.alpha > 0) {
            const double radius =
                std::min<double>(bg.border_radius.top_left_x, std::min(clip.size.width, clip.size.height) / 2);
            if (radius > 0) paints.add(Paints::RoundFill, clip, bg.color, 0, radius);
            else paints.add(Paints::Fill, clip, bg.color);
        }
        if (bg.image.empty() || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        const std::string url = resolved(!bg.baseurl.empty() ? bg.baseurl : baseURL, bg.image.c_str());
        const Rect tile{double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                        double(bg.image_size.height)};
        const bool repeatX =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        const bool repeatY =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        // A repeated picture is one pattern over the box, however many tiles it holds: drawn
        // tile by tile, a picture of one pixel made a frame of thousands of draws per block.
        Rect area = clip;
        if (!repeatX) area = area.intersection(Rect{tile.x(), clip.y(), tile.width(), clip.height()});
        if (!repeatY) area = area.intersection(Rect{clip.x(), tile.y(), clip.width(), tile.height()});
        if (area.isNull() || area.size.width <= 0 || area.size.height <= 0) return;
        paints.add(Paints::Picture, area, bg.color, paints.pictures.size());
        paints.pictures.push_back(Paints::PicturePiece{url, tile, repeatX || repeatY});
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& pos, bool) override {
        if (!paints.recording) return;
        auto side = [&](const litehtml::border& border, Rect r) {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden || border.color.alpha == 0)
                return;
            paints.add(Paints::Fill, r, border.color);
        };
        const double x = pos.x, y = pos.y, w = pos.width, h = pos.height;
        side(b.top, Rect{x, y, w, double(b.top.width)});
        side(b.bottom, Rect{x, y + h - b.bottom.width, w, double(b.bottom.width)});
        side(b.left, Rect{x, y, double(b.left.width), h});
        side(b.right, Rect{x + w - b.right.width, y, double(b.right.width), h});
    }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!paints.recording) return;
        const std::string url =
            marker.image.empty()
                ? std::string()
                : resolved(marker.baseurl && *marker.baseurl ? marker.baseurl : baseURL, marker.image.c_str());
        paints.add(Paints::Marker, rectOf(marker.pos).insetBy(-1, -1), marker.color, paints.markers.size());
        paints.markers.push_back(Paints::MarkerPiece{url, rectOf(marker.pos), marker.marker_type});
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        if (paints.recording) paints.pushClip(rectOf(pos));
    }

    void del_clip() override {
        if (paints.recording) paints.popClip();
    }

    // The words painted, shaped once and kept for the frames after (into paints.texts): a
    // scroll draws the same words frame after frame. Dropped when the page is recorded again,
    // and all at once past kShapedKept.
    static constexpr std::size_t kShapedKept = 8192;
    std::unordered_map<std::uint32_t, LaidOutText> shapedWords;
    const LaidOutText& shapedText(std::uint32_t detail) {
        if (auto it = shapedWords.find(detail); it != shapedWords.end()) return it->second;
        if (shapedWords.size() >= kShapedKept) shapedWords.clear();
        const Paints::TextPiece& text = paints.texts[detail];
        TextStyle style;
        style.font = text.font->font;
        style.numberOfLines = 0;
        return shapedWords.emplace(detail, layoutText(text.text, nullptr, style, {0, 0})).first->second;
    }
    // Paints one recorded piece, `shown` the part of it in the frame's rectangle.
    void paintPiece(GraphicsContext& ctx, const Paints::Piece& piece, const Rect& shown);
    // The picture of `url` as `size` points show it on `ctx`: when it is drawn far smaller
    // than it is, a copy filtered down to the pixels it covers while the copies of this
    // layout's sizes fit what is kept, else one filtered down to no more than twice them;
    // kept for the frames after.
    // `halved` tells that it is a copy of more pixels than it covers.
    const Image* pictureFor(GraphicsContext& ctx, const std::string& url, Size size, bool& halved);
    // The copies pictureFor keeps of a picture drawn at `size` under `m`: the one halved along
    // each side as often as leaves it no fewer pixels than it covers, and the one at the very
    // pixels it covers. None when the picture is drawn as it is.
    struct CopyPlan {
        std::string url;
        std::string levelKey;  // into shrunk
        int levelWidth = 0, levelHeight = 0;
        std::string exactKey;  // into sized
        int width = 0, height = 0;
    };
    static std::optional<CopyPlan> planFor(const Image& picture, const std::string& url, Size size,
                                           const cairo_matrix_t& m);
    // What the halved copies may hold before they are all dropped.
    std::size_t shrunkRoom() const;
    bool shrunkFits(std::size_t bytes) const { return shrunkBytes + bytes <= shrunkRoom(); }
    bool sizedFits(std::size_t bytes) const { return sizedBytes + bytes <= kSizedBytes; }
    // Whether the picture of `url` is opaque in every pixel (asked once a picture).
    bool opaquePicture(const std::string& url);
    std::map<std::string, Image> shrunk;  // "<halvings across>x<halvings down>\n<url>" -> the copy
    std::size_t shrunkBytes = 0;
    std::map<std::string, Image> sized;  // "<pixels across>x<pixels down>\n<url>" -> the copy
    std::size_t sizedBytes = 0;
    // The scale the copies in sized were last pruned for; none after a layout. A frame at another
    // scale, or after a layout, draws other sizes: it prunes them first.
    std::optional<std::pair<double, double>> sizesKeptAt;
    unsigned prunings = 0;  // how often sized was pruned to the sizes drawn
    std::map<std::string, bool> opaque;
    // The copies of pictures up to three screens above or below what a frame drew are made on the
    // background queue, one picture at a time and only while they fit what is kept, so that
    // scrolling onto a large photo does not filter it on the main loop; a frame that needs one
    // before it is there makes it itself, the same way.
    void prepareCopies(const cairo_matrix_t& m, const Rect& area);
    struct Made {
        unsigned version = 0;   // of the picture it was made of
        unsigned prunings = 0;  // sized's prunings when it was planned
        Image level, exact;
        std::optional<bool> opaque;
    };
    void prepared(const CopyPlan& plan, Made made);
    // Drops the copies of sizes this layout does not draw at the scale of `m`; a copy planned before
    // is not kept when it comes.
    void keepSizesDrawn(const cairo_matrix_t& m);
    bool preparing = false;
    std::optional<std::pair<cairo_matrix_t, Rect>> lastDrawn;
    // Whether any picture of the page is drawn from copies under the scale it was asked for
    // (since the page was last recorded): most pages have none, and a frame then looks no further.
    std::optional<std::pair<double, double>> copiesAskedAt;
    bool anyCopies = false;
    std::map<std::string, unsigned> versions;  // url -> how often a picture came for it
    std::shared_ptr<Impl*> self = std::make_shared<Impl*>(this);
    void draw(GraphicsContext& ctx, const Rect& area);
    void record();

    // --- The page's world ---
    void set_caption(const char* caption) override { title = caption ? caption : ""; }
    void set_base_url(const char* base) override {
        if (base && *base) baseURL = resolved(baseURL, base);
    }
    // Style sheets the page links are not fetched: its own style elements apply.
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
    void on_anchor_click(const char* url, const litehtml::element::ptr&) override {
        if (url && *url) clicked = resolved(baseURL, url);
    }
    void set_cursor(const char*) override {}

    void get_client_rect(litehtml::position& client) const override {
        client.x = 0;
        client.y = 0;
        client.width = int(viewport.width);
        client.height = int(viewport.height);
    }

    // The renderer's own elements, each counting toward the budget.
    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override;

    void get_media_features(litehtml::media_features& media) const override {
        const Size screen = Screen::main().bounds().size;
        media.type = litehtml::media_type_screen;
        media.width = int(viewport.width);
        media.height = int(viewport.height);
        media.device_width = int(screen.width);
        media.device_height = int(screen.height);
        media.color = 8;
        media.color_index = 0;
        media.monochrome = 0;
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    void split_text(const char* text, const std::function<void(const litehtml::tchar_t*)>& on_word,
                    const std::function<void(const litehtml::tchar_t*)>& on_space) override {
        if (!text || (over && !refused)) return;
        // The notice shown in place of a refused page is read whole.
        splitPageText(
            text,
            [&](const std::string& word) {
                if (refused || addPiece()) on_word(word.c_str());
            },
            [&](const std::string& space) {
                if (refused || addPiece()) on_space(space.c_str());
            });
    }
};

namespace {

// One of the renderer's elements that lays out only while the page's budget lasts, and builds
// table grids only when the budget has room for them: its own, and those of the renderer's
// own elements below it (a table around rows that lack one).
template <class Tag>
class Guarded final : public Tag, public GuardedElement {
  public:
    Guarded(const std::shared_ptr<litehtml::document>& doc, PageDocument::Impl* page) : Tag(doc), page_(page) {}

    int render(int x, int y, int max_width, bool second_pass) override {
        if (!page_->step(this->m_children.size(), depth(), isCell(*this))) return 0;
        return Tag::render(x, y, max_width, second_pass);
    }

    void parse_styles(bool is_reparse) override {
        // A page past its budget is read again or given up: its styles are not worth their
        // time (each looks through the element's ancestors, a long way in a deep page).
        if (!page_->styled(depth(), this->m_children.size())) return;
        Tag::parse_styles(is_reparse);
        if constexpr (std::is_same_v<Tag, litehtml::el_break>) keepALineBreak();
        // Styles read again (a link pressed) leave a flattened part flat.
        if (flat_) layAsBlock();
        if (!is_reparse) holdBreaksThatStartLines();
        if (!is_reparse && shown() && !isTablePart(*this) && this->m_display != litehtml::display_inline)
            page_->elementRead(this->m_children.size(), depth(), isCell(*this), tablesAround(*this));
        // The parts below have their styles (the renderer reads them from the top down, each
        // element's before its children's): those of tables in this, the deepest cell kept,
        // give up their table layout, once for all of them.
        if (is_reparse || !isCell(*this) || cellsAround(*this) != kTableNesting - 1) return;
        std::vector<litehtml::element::ptr> todo(this->m_children.begin(), this->m_children.end());
        while (!todo.empty()) {
            const litehtml::element::ptr e = std::move(todo.back());
            todo.pop_back();
            if (auto* part = dynamic_cast<GuardedElement*>(e.get())) part->layAsBlock();
            for (std::size_t i = 0, n = e->get_children_count(); i < n; ++i)
                if (auto child = e->get_child(int(i))) todo.push_back(std::move(child));
        }
    }

    // A line break has no box of its own in a browser: whatever display, float, position,
    // margins, padding, borders or sizes a page's styles give it, it ends its line and takes no
    // room, and shows nothing before or after it. Only display:none removes it, and
    // display:contents, which a break takes as none. The renderer followed the styles: a break
    // made inline, floated or taken out of the flow joined its lines, made a block or a table
    // part it left no empty line between two, and given room it left a gap.
    void keepALineBreak() {
        const char* display = this->get_style_property("display", false, "");
        const bool removed =
            this->m_display == litehtml::display_none || (display && g_ascii_strcasecmp(display, "contents") == 0);
        this->m_display = removed ? litehtml::display_none : litehtml::display_inline_block;
        this->m_float = litehtml::float_none;
        this->m_el_position = litehtml::element_position_static;
        // As the renderer reads the usual values (read once: a page may hold thousands of breaks).
        static const auto length = [](const char* value, const char* named) {
            litehtml::css_length l;
            l.fromString(value, named);
            return l;
        };
        static const litehtml::css_length zero = length("0", "auto"), automatic = length("auto", "auto"),
                                          unbounded = length("none", "none");
        static const litehtml::css_margins noSides = [] {
            litehtml::css_margins m;
            m.left = m.right = m.top = m.bottom = zero;
            return m;
        }();
        this->m_css_margins = this->m_css_padding = noSides;
        this->m_css_borders = litehtml::css_borders{};
        this->m_margins = this->m_padding = this->m_borders = litehtml::margins{};
        this->m_css_width = this->m_css_height = automatic;
        this->m_css_min_width = this->m_css_min_height = zero;
        this->m_css_max_width = this->m_css_max_height = unbounded;
        if (!this->m_children.empty()) this->remove_before_after();
    }

    // The renderer starts a new line at each line break, where a browser ends the line the
    // break stands on. Breaks with nothing before them on their line, at a block's start or
    // after a block, lost a line: <div><br>A</div>, <div>X</div><br>Y, <li><br>x</li> and
    // <p>A</p><b><br>B</b> showed no empty line, <div>X</div><br> and a page of <br><br> one
    // too few. A character of no width before the first of them holds its line, as a browser
    // shows it. Where nothing but breaks stands before the next block the renderer gives their
    // lines already (<p>A</p><br><p>B</p>, <br><div>Y</div>): a hold there added one. Breaks
    // after content on their line are left as they are (a page of breaks in a row gains no
    // element for each), but for one: where the next block comes right after them, with no
    // content after the last, that last one added a line a browser does not show
    // (<div>A<br><div>Y</div></div>, <b>Y<br></b><div>Z</div>): it leaves the page. List
    // items are the renderer's own elements: each is walked from the guarded element around it.
    void holdBreaksThatStartLines() {
        if (this->m_display == litehtml::display_inline || this->m_display == litehtml::display_none) return;
        auto doc = this->get_document();
        if (!doc) return;
        struct Place {
            litehtml::html_tag* parent;
            std::size_t next;
        };
        // The first break of breaks that stand before any content, which needs a hold unless
        // the next block comes before any content after the last of them.
        struct FirstBreak {
            litehtml::html_tag* parent = nullptr;
            std::size_t index = 0;  // in its parent's children
            std::size_t place = 0;  // its parent's in the walk
        };
        std::vector<litehtml::html_tag*> blocks{this};
        while (!blocks.empty()) {
            // Inline elements nest as deep as a page has them: walked without recursion.
            std::vector<Place> walk{{blocks.back(), 0}};
            blocks.pop_back();
            bool lineHolds = false;  // content, or a break, on the line so far
            bool contentAfterBreak = false;
            std::optional<FirstBreak> first;
            std::optional<FirstBreak> lastAfterContent;  // ends a line that holds content
            const auto settle = [&](bool needed) {
                if (needed) {
                    auto hold = std::make_shared<litehtml::el_text>("\u200B", doc);
                    auto& children = first->parent->children();
                    hold->parent(first->parent->shared_from_this());
                    children.insert(children.begin() + std::ptrdiff_t(first->index), hold);
                    hold->parse_styles(false);
                    if (first->place < walk.size() && walk[first->place].parent == first->parent)
                        ++walk[first->place].next;
                }
                first.reset();
            };
            while (!walk.empty()) {
                Place& at = walk.back();
                auto& children = at.parent->children();
                if (at.next == children.size()) {
                    walk.pop_back();
                    continue;
                }
                litehtml::element::ptr e = children[at.next++];
                if (e->is_white_space() || e->is_comment() || !e->in_normal_flow() ||
                    e->get_float() != litehtml::float_none)
                    continue;
                auto* tag = dynamic_cast<litehtml::html_tag*>(e.get());
                if (e->is_break()) {
                    if (!lineHolds) first = FirstBreak{at.parent, at.next - 1, walk.size() - 1};
                    else if (!first && e->get_display() != litehtml::display_none)
                        lastAfterContent = FirstBreak{at.parent, at.next - 1, walk.size() - 1};
                    lineHolds = true;
                    contentAfterBreak = false;
                } else if (tag && e->get_display() == litehtml::display_inline &&
                           !dynamic_cast<litehtml::el_image*>(tag)) {  // a picture holds its line
                    walk.push_back({tag, 0});
                } else if (e->is_inline_box()) {
                    lineHolds = contentAfterBreak = true;
                    lastAfterContent.reset();
                } else {
                    if (first) settle(contentAfterBreak);
                    if (lastAfterContent) {
                        const FirstBreak last = *lastAfterContent;
                        auto& siblings = last.parent->children();
                        siblings.erase(siblings.begin() + std::ptrdiff_t(last.index));
                        if (last.place < walk.size() && walk[last.place].parent == last.parent) --walk[last.place].next;
                        lastAfterContent.reset();
                    }
                    if (tag && !dynamic_cast<GuardedElement*>(tag)) blocks.push_back(tag);
                    lineHolds = false;
                }
            }
            if (first) settle(true);
        }
    }

    void apply_stylesheet(const litehtml::css& stylesheet) override {
        if (page_->building && !page_->foresee(*this)) return;
        Tag::apply_stylesheet(stylesheet);
    }

    void layAsBlock() override {
        switch (this->m_display) {
            case litehtml::display_inline_table: this->m_display = litehtml::display_inline_block; break;
            case litehtml::display_table:
            case litehtml::display_table_caption:
            case litehtml::display_table_cell:
            case litehtml::display_table_row:
            case litehtml::display_table_row_group:
            case litehtml::display_table_header_group:
            case litehtml::display_table_footer_group: this->m_display = litehtml::display_block; break;
            case litehtml::display_table_column:
            case litehtml::display_table_column_group: this->m_display = litehtml::display_none; break;
            default: return;
        }
        flat_ = true;
    }

    void init() override {
        std::size_t cells = isTable(*this) ? gridCells(*this) : 0;
        std::vector<litehtml::element::ptr> todo(this->m_children.begin(), this->m_children.end());
        while (!todo.empty()) {
            const litehtml::element::ptr e = std::move(todo.back());
            todo.pop_back();
            if (dynamic_cast<const GuardedElement*>(e.get())) continue;  // counts its own
            if (isTable(*e)) cells += gridCells(*e);
            for (std::size_t i = 0, n = e->get_children_count(); i < n; ++i)
                if (auto child = e->get_child(int(i))) todo.push_back(std::move(child));
        }
        // Past the budget nothing more is built: the page gives way to the notice.
        if (cells > counted_ && !page_->addCells(cells - counted_)) return;
        counted_ = std::max(counted_, cells);
        Tag::init();
    }

  private:
    // The elements around it (known once its styles are read, as they are read from the top).
    std::size_t depth() {
        if (depth_ < 0) {
            depth_ = 0;
            for (auto parent = this->parent(); parent; parent = parent->parent()) ++depth_;
        }
        return std::size_t(depth_);
    }

    // Whether it is laid out at all: neither it nor an element around it is hidden.
    bool shown() const {
        if (this->m_display == litehtml::display_none) return false;
        for (auto parent = this->parent(); parent; parent = parent->parent())
            if (parent->get_display() == litehtml::display_none) return false;
        return true;
    }

    PageDocument::Impl* page_;
    int depth_ = -1;
    std::size_t counted_ = 0;
    bool flat_ = false;
};

template <class Tag>
std::shared_ptr<litehtml::element> guarded(const std::shared_ptr<litehtml::document>& doc, PageDocument::Impl* page) {
    return std::make_shared<Guarded<Tag>>(doc, page);
}

}  // namespace

std::shared_ptr<litehtml::element> PageDocument::Impl::create_element(const char* tag, const litehtml::string_map&,
                                                                      const std::shared_ptr<litehtml::document>& doc) {
    if (refused || !tag) return nullptr;  // the notice is built as the renderer would
    // The renderer's choice of element for each tag. Style and script lay nothing out, and
    // the list item's kind is not open to others: they stay the renderer's own (the elements
    // inside an item are guarded again).
    static const std::unordered_map<std::string, std::shared_ptr<litehtml::element> (*)(
                                                     const std::shared_ptr<litehtml::document>&, Impl*)>
        kTags = {{"br", &guarded<litehtml::el_break>},  {"p", &guarded<litehtml::el_para>},
                 {"img", &guarded<litehtml::el_image>}, {"table", &guarded<litehtml::el_table>},
                 {"td", &guarded<litehtml::el_td>},     {"th", &guarded<litehtml::el_td>},
                 {"link", &guarded<litehtml::el_link>}, {"title", &guarded<litehtml::el_title>},
                 {"a", &guarded<litehtml::el_anchor>},  {"tr", &guarded<litehtml::el_tr>},
                 {"base", &guarded<litehtml::el_base>}, {"body", &guarded<litehtml::el_body>},
                 {"div", &guarded<litehtml::el_div>},   {"font", &guarded<litehtml::el_font>}};
    if (!std::strcmp(tag, "style") || !std::strcmp(tag, "script") || !std::strcmp(tag, "li")) return nullptr;
    auto it = kTags.find(tag);
    return it != kTags.end() ? it->second(doc, this) : guarded<litehtml::html_tag>(doc, this);
}

bool PageDocument::Impl::foresee(const litehtml::element& root) {
    if (std::exchange(foreseen, true)) return !over;
    // The tags the usual style sheet lays out as blocks, which a page's own rarely changes.
    static const std::set<std::string, std::less<>> kBlocks = {
        "address", "article", "aside", "blockquote", "body",    "center", "dd", "div", "dl",     "dt",   "figure",
        "footer",  "form",    "h1",    "h2",         "h3",      "h4",     "h5", "h6",  "header", "html", "main",
        "nav",     "ol",      "p",     "pre",        "section", "table",  "td", "th",  "ul"};
    struct At {
        const litehtml::element* element;
        std::size_t depth;
        int cells;  // around it and itself
    };
    std::size_t depth = 0;
    for (auto parent = root.parent(); parent; parent = parent->parent()) ++depth;
    std::vector<At> todo{{&root, depth, 0}};
    std::size_t least = 0;
    while (!todo.empty() && work + least <= allowed) {
        const At at = todo.back();
        todo.pop_back();
        const litehtml::element& e = *at.element;
        if (e.get_attr("hidden")) continue;
        const std::size_t children = e.get_children_count();
        const std::string_view tag = e.get_tagName() ? e.get_tagName() : "";
        const bool cell = tag == "td" || tag == "th";
        const int cells = at.cells + (cell ? 1 : 0);
        if (dynamic_cast<const GuardedElement*>(&e)) {
            least += kStyled + (1 + children) * at.depth * kStyleDepth;
            if (kBlocks.count(tag)) least += leastLayout(children, at.depth, cell && cells <= kTableNesting, cells);
        }
        for (std::size_t i = 0; i < children; ++i)
            if (auto child = e.get_child(int(i))) todo.push_back(At{child.get(), at.depth + 1, cells});
    }
    if (work + least > allowed) over = true;
    return !over;
}

void PageDocument::Impl::refuse() {
    refused = true;
    // The pieces point at the document's fonts.
    shapedWords.clear();
    paints.clear();
    document.reset();
    document = litehtml::document::createFromUTF8(kRefusedPage, this, &sharedContext());
}

void PageDocument::setBudget(Budget budget) { currentBudget() = budget; }

bool PageDocument::Impl::readShorter() {
    if (share <= kLeastShare) return false;
    share /= 4;
    shapedWords.clear();
    paints.clear();
    document.reset();
    startReading(read.size());
    const std::string html = boundedHtml(read, share);
    document = litehtml::document::createFromUTF8(html.c_str(), this, &sharedContext());
    roomToLayOut();
    return true;
}

PageDocument::PageDocument(std::string_view page, const std::string& baseURL, ImageRequest imageRequest)
    : impl_(std::make_unique<Impl>()) {
    impl_->baseURL = baseURL;
    impl_->imageRequest = std::move(imageRequest);
    impl_->building = true;
    impl_->left = impl_->limits.work;
    impl_->read = boundedHtml(page);
    impl_->startReading(impl_->read.size());
    impl_->document =
        impl_->over ? nullptr : litehtml::document::createFromUTF8(impl_->read.c_str(), impl_.get(), &sharedContext());
    impl_->roomToLayOut();
    while (impl_->over && impl_->readShorter()) {
    }
    if (impl_->over) impl_->refuse();
    impl_->building = false;
}

PageDocument::~PageDocument() {
    // The document's fonts go back through the container: before the container goes.
    impl_->document.reset();
}

Size PageDocument::layout(Size viewport) {
    impl_->viewport = viewport;
    if (!impl_->document) return impl_->laidOut = viewport;
    const int width = std::max(1, int(viewport.width));
    if (!impl_->refused) {
        impl_->building = true;
        // A later layout (another width, a picture come) has what the reading had, afresh.
        if (impl_->laidOutOnce) {
            impl_->work = 0;
            impl_->over = false;
        }
        impl_->laidOutOnce = true;
        impl_->steps = 0;
        impl_->layoutFloor = 0;
        impl_->document->render(width);
        // Past its budget the page shows its start, cut with its note, as much as fits.
        while (impl_->over && impl_->readShorter()) {
            if (impl_->over) continue;
            impl_->steps = 0;
            impl_->layoutFloor = 0;
            impl_->document->render(width);
        }
        if (impl_->over) {
            impl_->refuse();
            impl_->document->render(width);
        }
        impl_->building = false;
    } else {
        impl_->document->render(width);
    }
    impl_->paints.current = false;
    // The sizes pictures are drawn at are this layout's: the next frame keeps those it draws.
    impl_->sizesKeptAt.reset();
    impl_->laidOut = Size{std::max(viewport.width, double(impl_->document->width())),
                          std::max(0.0, double(impl_->document->height()))};
    return impl_->laidOut;
}

Size PageDocument::size() const { return impl_->laidOut; }

void PageDocument::draw(GraphicsContext& ctx, const Rect& clip) {
    if (!impl_->document) return;
    ctx.saveGState();
    impl_->draw(ctx, clip);
    ctx.restoreGState();
}

void PageDocument::Impl::record() {
    copiesAskedAt.reset();
    shapedWords.clear();
    paints.clear();
    paints.current = true;
    if (!document) return;
    paints.recording = true;
    litehtml::position everything(-Paints::kFar, -Paints::kFar, 2 * Paints::kFar, 2 * Paints::kFar);
    document->draw(0, 0, 0, &everything);
    paints.recording = false;
    paints.index();
}

namespace {

constexpr double kMostPixels = 1 << 30;

// The device pixels of `r` (user space under `m`, a scaling and a move): those it touches at
// all (`outward`), or those it covers whole.
cairo_rectangle_int_t devicePixels(const cairo_matrix_t& m, const Rect& r, bool outward) {
    constexpr double kSlack = 1e-6;
    const double x0 = m.x0 + m.xx * r.minX(), x1 = m.x0 + m.xx * r.maxX();
    const double y0 = m.y0 + m.yy * r.minY(), y1 = m.y0 + m.yy * r.maxY();
    auto held = [](double v) { return std::clamp(v, -kMostPixels, kMostPixels); };
    const double left = outward ? std::floor(held(x0) + kSlack) : std::ceil(held(x0) - kSlack);
    const double right = outward ? std::ceil(held(x1) - kSlack) : std::floor(held(x1) + kSlack);
    const double top = outward ? std::floor(held(y0) + kSlack) : std::ceil(held(y0) - kSlack);
    const double bottom = outward ? std::ceil(held(y1) - kSlack) : std::floor(held(y1) + kSlack);
    return cairo_rectangle_int_t{int(left), int(top), int(std::max(0.0, std::min(kMostPixels, right - left))),
                                 int(std::max(0.0, std::min(kMostPixels, bottom - top)))};
}

// `copy` (upright, at most twice the pixels it covers) over `shown`, as one tile at `tile` or
// repeated from it. Sampled between its pixels: Cairo's filter, past a third smaller, reads
// a dozen pixels for each one, and a repeated block of 3-point tiles cost 190 ms a frame.
void paintHalved(cairo_t* cr, const Image& copy, const Rect& shown, const Rect& tile, bool repeats) {
    cairo_save(cr);
    cairo_rectangle(cr, shown.x(), shown.y(), shown.width(), shown.height());
    cairo_clip(cr);
    if (!repeats) {
        cairo_rectangle(cr, tile.x(), tile.y(), tile.width(), tile.height());
        cairo_clip(cr);
    }
    if (PicturesDrawn* listener = picturesDrawnListener()) listener->resampled = true;
    cairo_pattern_t* p = cairo_pattern_create_for_surface(copy.surface());
    cairo_pattern_set_extend(p, repeats ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(p, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, copy.pixelWidth() / tile.width(), copy.pixelHeight() / tile.height());
    cairo_matrix_translate(&m, -tile.x(), -tile.y());
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// What one frame keeps of the area it has covered: past this many rectangles a cover stops
// growing (the frame only hides less).
constexpr int kCoverRectangles = 512;
}  // namespace

void PageDocument::Impl::draw(GraphicsContext& ctx, const Rect& area) {
    drawn = 0;
    if (!paints.current) record();
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (sizesKeptAt != std::make_pair(m.xx, m.yy)) keepSizesDrawn(m);
    std::vector<std::uint32_t> meeting;
    paints.meeting(area, meeting);
    std::vector<Rect> shown(meeting.size());
    for (std::size_t k = 0; k < meeting.size(); ++k) shown[k] = paints.pieces[meeting[k]].box.intersection(area);

    // From the last piece back: one that pieces painted after it cover whole, to the pixel,
    // does not show. Only a plain state and a matrix that scales and moves lets an opaque
    // fill hide what is under it.
    std::vector<char> hidden(meeting.size(), 0);
    if (m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0 && ctx.paintsPlainly() &&
        cairo_get_operator(cr) == CAIRO_OPERATOR_OVER) {
        cairo_region_t* covered = cairo_region_create();
        for (std::size_t k = meeting.size(); k-- > 0;) {
            const Paints::Piece& piece = paints.pieces[meeting[k]];
            const cairo_rectangle_int_t touched = devicePixels(m, shown[k], true);
            if (touched.width <= 0 || touched.height <= 0 ||
                cairo_region_contains_rectangle(covered, &touched) == CAIRO_REGION_OVERLAP_IN) {
                hidden[k] = 1;
                continue;
            }
            if (cairo_region_num_rectangles(covered) >= kCoverRectangles) continue;
            bool opaqueHere = false;
            Rect whole = shown[k];
            if (piece.kind == Paints::Fill) {
                opaqueHere = piece.color.alpha == 255;
            } else if (piece.kind == Paints::Picture) {
                // Filtering may fade a picture's edge pixels: only those within them count.
                const Paints::PicturePiece& picture = paints.pictures[piece.detail];
                opaqueHere = opaquePicture(picture.url);
                if (!picture.repeats) whole = whole.intersection(picture.tile);
                whole = whole.insetBy(1 / m.xx, 1 / m.yy);
            }
            if (!opaqueHere || whole.isNull()) continue;
            const cairo_rectangle_int_t covers = devicePixels(m, whole, false);
            if (covers.width > 0 && covers.height > 0) cairo_region_union_rectangle(covered, &covers);
        }
        cairo_region_destroy(covered);
    }

    // A frame paints at most so many pieces, and over so many times its area: a page of more
    // in view shows what fits.
    const double most = limits.frameCoverage * std::max(1.0, area.size.width * area.size.height);
    double painted = 0;
    for (std::size_t k = 0; k < meeting.size(); ++k) {
        if (hidden[k]) continue;
        if (drawn >= limits.frameOperations || painted >= most) break;
        paintPiece(ctx, paints.pieces[meeting[k]], shown[k]);
        ++drawn;
        painted += shown[k].size.width * shown[k].size.height;
    }
    prepareCopies(m, area);
}

void PageDocument::Impl::paintPiece(GraphicsContext& ctx, const Paints::Piece& piece, const Rect& shown) {
    const Color color = colorOf(piece.color);
    ctx.saveGState();
    switch (piece.kind) {
        case Paints::Fill:
            ctx.setFillColor(color);
            ctx.fillRect(shown);
            break;
        case Paints::RoundFill:
            ctx.clipToRect(shown);
            ctx.setFillColor(color);
            ctx.beginPath();
            ctx.addRoundedRect(piece.rect, piece.radius);
            ctx.fillPath();
            break;
        case Paints::Picture: {
            const Paints::PicturePiece& picture = paints.pictures[piece.detail];
            bool halved = false;
            const Image* image = pictureFor(ctx, picture.url, picture.tile.size, halved);
            if (!image) break;
            if (halved && ctx.paintsPlainly()) {
                paintHalved(ctx.cairo(), *image, shown, picture.tile, picture.repeats);
            } else if (picture.repeats) {
                ctx.drawTiledImage(*image, shown, picture.tile);
            } else {
                ctx.clipToRect(shown);
                ctx.drawImage(*image, picture.tile);
            }
            break;
        }
        case Paints::Text: {
            const Paints::TextPiece& text = paints.texts[piece.detail];
            const PageFont* f = text.font;
            if (piece.clip != 0) ctx.clipToRect(paints.clips[piece.clip]);
            const litehtml::position& pos = text.pos;
            const double top = pos.bottom() - f->descent - f->ascent;
            if (f->font.matrix().isIdentity()) ctx.drawText(shapedText(piece.detail), Point{double(pos.x), top}, color);
            else ctx.drawText(text.text, Point{double(pos.x), top}, f->font, color);
            const double baseline = pos.bottom() - f->descent;
            auto line = [&](double y) { ctx.fillRect(Rect{double(pos.x), y, double(pos.width), 1}); };
            ctx.setFillColor(color);
            if (f->decoration & litehtml::font_decoration_underline) line(baseline + 1);
            if (f->decoration & litehtml::font_decoration_linethrough) line(baseline - f->ascent / 3.0);
            if (f->decoration & litehtml::font_decoration_overline) line(top);
            break;
        }
        case Paints::Marker: {
            const Paints::MarkerPiece& marker = paints.markers[piece.detail];
            if (piece.clip != 0) ctx.clipToRect(paints.clips[piece.clip]);
            const Rect& r = marker.rect;
            if (auto it = images.find(marker.url); !marker.url.empty() && it != images.end() && it->second) {
                ctx.drawImage(it->second, r);
                break;
            }
            ctx.setFillColor(color);
            ctx.setStrokeColor(color);
            switch (marker.type) {
                case litehtml::list_style_type_disc: ctx.fillEllipseInRect(r); break;
                case litehtml::list_style_type_circle:
                    ctx.setLineWidth(1);
                    ctx.strokeEllipseInRect(r.insetBy(0.5, 0.5));
                    break;
                case litehtml::list_style_type_square: ctx.fillRect(r); break;
                default: break;  // numbered markers are drawn as text by the renderer
            }
            break;
        }
    }
    ctx.restoreGState();
}

namespace {

std::size_t bytesOf(const Image& image) {
    return std::size_t(image.pixelWidth()) * std::size_t(image.pixelHeight()) * 4;
}

// The same pixels on a surface of its own: as Cairo draws from a surface it may set how to
// sample it on the surface's own pixel image, so another thread never draws from a surface the
// main loop draws from. The pixels are `image`'s, which must outlive the copy.
Image samePixelsApart(const Image& image) {
    cairo_surface_t* s = image.surface();
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return {};
    cairo_surface_t* apart = cairo_image_surface_create_for_data(
        cairo_image_surface_get_data(s), cairo_image_surface_get_format(s), cairo_image_surface_get_width(s),
        cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s));
    Image same = Image::fromSurface(apart, image.scale(), image.orientation());
    cairo_surface_destroy(apart);
    return same;
}

// A picture is never drawn into once made, so any thread may read its pixels.
bool opaqueInEveryPixel(const Image& image) {
    cairo_surface_t* s = image.surface();
    if (!s || cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    const cairo_format_t format = cairo_image_surface_get_format(s);
    if (format == CAIRO_FORMAT_RGB24) return true;
    if (format != CAIRO_FORMAT_ARGB32) return false;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    if (!data) return false;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < w; ++x)
            if ((row[x] >> 24) != 0xff) return false;
    }
    return true;
}

// How often `pixels` can be halved and still hold `target` pixels.
int halvings(double pixels, double target) {
    int k = 0;
    while (k < 30 && pixels / double(1 << (k + 1)) >= std::max(target, 1.0)) ++k;
    return k;
}

}  // namespace

std::optional<PageDocument::Impl::CopyPlan> PageDocument::Impl::planFor(const Image& picture, const std::string& url,
                                                                        Size size, const cairo_matrix_t& m) {
    if (m.xy != 0 || m.yx != 0) return std::nullopt;
    // Its pixels as it shows, upright: a photo turned on its side swaps them.
    const Size upright = picture.size();
    const double wide = upright.width * picture.scale(), high = upright.height * picture.scale();
    const double across = size.width * std::abs(m.xx), down = size.height * std::abs(m.yy);
    if (wide <= 2 * across && high <= 2 * down) return std::nullopt;
    // Halved along each side as often as leaves it no fewer pixels than it covers: every
    // size between two halvings shares one copy, which is drawn at most twice smaller. One
    // copy for each size a page asks made a page of many sizes filter its picture over again
    // on every frame, its copies never fitting what is kept.
    CopyPlan plan;
    plan.url = url;
    const int alongX = halvings(wide, across), alongY = halvings(high, down);
    plan.levelKey = std::to_string(alongX) + "x" + std::to_string(alongY) + "\n" + url;
    plan.levelWidth = internal::pixelsCovering(wide / double(1 << alongX), std::ceil(wide));
    plan.levelHeight = internal::pixelsCovering(high / double(1 << alongY), std::ceil(high));
    plan.width = internal::pixelsCovering(across, std::round(wide));
    plan.height = internal::pixelsCovering(down, std::round(high));
    plan.exactKey = std::to_string(plan.width) + "x" + std::to_string(plan.height) + "\n" + url;
    return plan;
}

std::size_t PageDocument::Impl::shrunkRoom() const {
    // Copies of every halving a picture is drawn at hold a third of it: kept up to half of
    // what the page's own pictures hold, they are all kept, none made again each frame.
    std::size_t held = 0;
    for (const auto& [name, image] : images) held += bytesOf(image);
    return std::max(kShrunkBytes, held / 2);
}

const Image* PageDocument::Impl::pictureFor(GraphicsContext& ctx, const std::string& url, Size size, bool& halved) {
    halved = false;
    auto it = images.find(url);
    if (it == images.end() || !it->second) return nullptr;
    const Image& picture = it->second;
    cairo_matrix_t m;
    cairo_get_matrix(ctx.cairo(), &m);
    const std::optional<CopyPlan> plan = planFor(picture, url, size, m);
    if (!plan) return &picture;
    if (auto kept = sized.find(plan->exactKey); kept != sized.end()) return &kept->second;
    auto level = shrunk.find(plan->levelKey);
    if (level == shrunk.end()) {
        Image copy = internal::filteredCopy(picture, plan->levelWidth, plan->levelHeight);
        if (!copy) copy = picture;
        const std::size_t bytes = bytesOf(copy);
        if (!shrunkFits(bytes)) {
            shrunk.clear();
            shrunkBytes = 0;
        }
        shrunkBytes += bytes;
        level = shrunk.emplace(plan->levelKey, std::move(copy)).first;
    }
    // At the very pixels it covers the copy is drawn as it is, which costs least; made from
    // the halved one, and only while this layout's copies fit what is kept: a page of many
    // sizes draws the rest from the halved ones, at most twice smaller.
    const Image& copy = level->second;
    if (copy.pixelWidth() == plan->width && copy.pixelHeight() == plan->height) return &copy;
    const std::size_t bytes = pixelBytes(plan->width, plan->height);
    if (!sizedFits(bytes)) {
        halved = true;
        return &copy;
    }
    sizedBytes += bytes;
    Image exactCopy = internal::filteredCopy(copy, plan->width, plan->height);
    return &(sized[plan->exactKey] = exactCopy ? std::move(exactCopy) : copy);
}

void PageDocument::Impl::keepSizesDrawn(const cairo_matrix_t& m) {
    sizesKeptAt = std::make_pair(m.xx, m.yy);
    ++prunings;
    std::set<std::string> drawnNow;
    for (const Paints::PicturePiece& picture : paints.pictures)
        if (auto it = images.find(picture.url); it != images.end() && it->second)
            if (auto plan = planFor(it->second, picture.url, picture.tile.size, m)) drawnNow.insert(plan->exactKey);
    for (auto it = sized.begin(); it != sized.end();) {
        if (drawnNow.count(it->first)) {
            ++it;
            continue;
        }
        sizedBytes -= std::min(sizedBytes, bytesOf(it->second));
        it = sized.erase(it);
    }
}

void PageDocument::Impl::prepareCopies(const cairo_matrix_t& m, const Rect& area) {
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return;
    lastDrawn = std::make_pair(m, area);
    if (preparing) return;
    // Three screens each way, nearest first: a person scrolling at a screen a second stays
    // within what is ready.
    const double reach = 3 * std::max(area.size.height, viewport.height);
    const Rect ahead{area.x(), area.y() - reach, area.width(), area.height() + 2 * reach};
    auto planOf = [&](const Paints::Piece& piece) -> std::optional<CopyPlan> {
        const Paints::PicturePiece& picture = paints.pictures[piece.detail];
        auto it = images.find(picture.url);
        if (it == images.end() || !it->second) return std::nullopt;
        return planFor(it->second, picture.url, picture.tile.size, m);
    };
    if (!copiesAskedAt || *copiesAskedAt != std::make_pair(m.xx, m.yy)) {
        copiesAskedAt = std::make_pair(m.xx, m.yy);
        anyCopies = std::any_of(paints.pictured.begin(), paints.pictured.end(),
                                [&](std::uint32_t k) { return planOf(paints.pieces[k]).has_value(); });
    }
    if (!anyCopies) return;
    std::optional<CopyPlan> nearest;
    double nearestDistance = 0;
    for (std::uint32_t k : paints.pictured) {
        const Paints::Piece& piece = paints.pieces[k];
        if (!piece.box.intersects(ahead)) continue;
        std::optional<CopyPlan> plan = planOf(piece);
        if (!plan || sized.count(plan->exactKey)) continue;
        if (auto level = shrunk.find(plan->levelKey); level != shrunk.end()) {
            // Drawn from the halved copy as it is, or past what the exact copies may hold.
            if ((level->second.pixelWidth() == plan->width && level->second.pixelHeight() == plan->height) ||
                !sizedFits(pixelBytes(plan->width, plan->height)))
                continue;
        } else if (!shrunkFits(pixelBytes(plan->levelWidth, plan->levelHeight))) {
            continue;  // it would drop the copies kept: the frame that shows it decides
        }
        const double distance = std::abs(piece.box.midY() - area.midY());
        if (!nearest || distance < nearestDistance) {
            nearest = std::move(plan);
            nearestDistance = distance;
        }
    }
    if (!nearest) return;
    preparing = true;
    Image picture = images[nearest->url];
    Image level;
    if (auto kept = shrunk.find(nearest->levelKey); kept != shrunk.end()) level = kept->second;
    const bool askOpaque = !opaque.count(nearest->url);
    Made made{versions[nearest->url], prunings, std::move(level), {}, {}};
    std::weak_ptr<Impl*> weak = self;
    foundation::dispatchAsyncGlobal(
        [weak, plan = std::move(*nearest), made = std::move(made), picture = std::move(picture), askOpaque]() mutable {
            // A page closed meanwhile wants nothing: its pictures' memory goes as soon as can be.
            if (weak.expired()) return;
            Image& level = made.level;
            if (!level) level = internal::filteredCopy(samePixelsApart(picture), plan.levelWidth, plan.levelHeight);
            if (!level) level = picture;
            if (askOpaque) made.opaque = opaqueInEveryPixel(picture);
            picture = Image();
            if (weak.expired()) return;
            if (level.pixelWidth() != plan.width || level.pixelHeight() != plan.height)
                made.exact = internal::filteredCopy(samePixelsApart(level), plan.width, plan.height);
            foundation::dispatchAsyncMain([weak, plan = std::move(plan), made = std::move(made)]() mutable {
                if (auto impl = weak.lock()) (*impl)->prepared(plan, std::move(made));
            });
        });
}

void PageDocument::Impl::prepared(const CopyPlan& plan, Made made) {
    preparing = false;
    // Kept as the frame keeps what it makes itself, and only what fits without dropping any.
    if (versions[plan.url] == made.version) {  // not made of a picture since replaced
        if (made.opaque) opaque.emplace(plan.url, *made.opaque);
        const Image& level = made.level;
        const bool atItsSize = level.pixelWidth() == plan.width && level.pixelHeight() == plan.height;
        if (!shrunk.count(plan.levelKey) && shrunkFits(bytesOf(level))) {
            shrunkBytes += bytesOf(level);
            shrunk.emplace(plan.levelKey, level);
        }
        // The exact copy is of a size drawn when it was planned: a layout or a scale since may
        // draw other sizes, and the copies of those it kept would leave no room for the sizes
        // drawn.
        const std::size_t bytes = pixelBytes(plan.width, plan.height);
        if (made.prunings == prunings && !atItsSize && !sized.count(plan.exactKey) && sizedFits(bytes)) {
            sizedBytes += bytes;
            sized.emplace(plan.exactKey, made.exact ? std::move(made.exact) : made.level);
        }
    }
    // After a layout the sizes are the last layout's until a frame comes: that frame plans the
    // next. A recording made stale otherwise (a tap's pressed look) still holds the sizes.
    if (lastDrawn && sizesKeptAt) prepareCopies(lastDrawn->first, lastDrawn->second);
}

bool PageDocument::Impl::opaquePicture(const std::string& url) {
    if (auto it = opaque.find(url); it != opaque.end()) return it->second;
    bool result = false;
    if (auto it = images.find(url); it != images.end() && it->second) result = opaqueInEveryPixel(it->second);
    opaque[url] = result;
    return result;
}

std::optional<std::string> PageDocument::linkAt(Point point) {
    if (!impl_->document) return std::nullopt;
    litehtml::position::vector redraw;
    const int x = int(point.x), y = int(point.y);
    impl_->clicked.reset();
    bool changed = impl_->document->on_lbutton_down(x, y, x, y, redraw);
    changed = impl_->document->on_lbutton_up(x, y, x, y, redraw) || changed;
    changed = impl_->document->on_mouse_leave(redraw) || changed;
    // A link pressed looks pressed, and is laid out again for it.
    if (changed || !redraw.empty()) impl_->paints.current = false;
    return std::exchange(impl_->clicked, std::nullopt);
}

void PageDocument::setImage(const std::string& url, const Image& image) {
    impl_->images[url] = image;
    ++impl_->versions[url];
    impl_->opaque.erase(url);
    // The copies of the other pictures still hold: only this one's are made again.
    auto dropCopiesOf = [&url](std::map<std::string, Image>& copies, std::size_t& bytes) {
        for (auto it = copies.begin(); it != copies.end();) {
            const std::size_t cut = it->first.find('\n');
            if (it->first.compare(cut + 1, std::string::npos, url) != 0) {
                ++it;
                continue;
            }
            bytes -= std::min(bytes, bytesOf(it->second));
            it = copies.erase(it);
        }
    };
    dropCopiesOf(impl_->shrunk, impl_->shrunkBytes);
    dropCopiesOf(impl_->sized, impl_->sizedBytes);
    // The renderer asks pictures' sizes as it paints.
    impl_->paints.current = false;
}

const std::string& PageDocument::title() const { return impl_->title; }

bool PageDocument::refused() const { return impl_->refused; }

std::size_t PageDocument::lastFrameOperations() const { return impl_->drawn; }

}  // namespace ui::internal
