#include "ui/internal/PageDocument.h"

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
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/url.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"
#include "foundation/Strings.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/GraphicsContext.h"
#include "ui/Screen.h"
#include "ui/internal/HtmlReader.h"
#include "ui/internal/TextEngine.h"

namespace ui::internal {

namespace {

// What every page starts from: the usual look of HTML elements, in the app's font and
// colours (links in the app's teal).
constexpr const char* kMasterStyleSheet = R"css(
html { display: block; }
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
    auto flush = [&] {
        if (word.empty()) return;
        onWord(word);
        word.clear();
    };
    const char* p = checked.c_str();
    for (glong i = 0; i < count; ++i) {
        const char* next = g_utf8_next_char(p);
        const gunichar c = g_utf8_get_char(p);
        if (attrs[static_cast<std::size_t>(i)].is_line_break) flush();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            flush();
            onSpace(std::string(p, next));
        } else {
            word.append(p, next);
        }
        p = next;
    }
    flush();
}

struct PageDocument::Impl final : public litehtml::document_container {
    // --- The budget ---
    Budget limits = currentBudget();
    std::size_t steps = 0;   // elements laid out in this layout
    std::size_t cells = 0;   // of the page's tables
    std::size_t pieces = 0;  // of the page's text, read
    double deadline = 0;     // on the main loop's clock
    bool over = false;       // the budget ran out: the notice replaces the page
    bool refused = false;

    // One element laid out; false once the budget is spent.
    bool step() {
        if (over) return false;
        if (++steps > limits.layoutSteps || (steps % 32 == 0 && foundation::RunLoop::main().now() > deadline))
            over = true;
        return !over;
    }
    // One word or space of the text read; false once the budget is spent. Reading makes an
    // element of each, which costs more than laying it out.
    bool addPiece() {
        if (over) return false;
        if (++pieces > limits.textPieces || (pieces % 256 == 0 && foundation::RunLoop::main().now() > deadline))
            over = true;
        return !over;
    }
    bool addCells(std::size_t n) {
        if (over || n > limits.tableCells - std::min(cells, limits.tableCells)) over = true;
        else cells += n;
        return !over;
    }
    // One drawing operation of the frame under way; false once the frame's share is spent, so
    // the rest of it is not drawn.
    bool paintOne() {
        if (drawn >= limits.frameOperations) return false;
        ++drawn;
        return true;
    }
    std::size_t drawn = 0;  // in this frame
    // The page gives way to the notice.
    void refuse();
    std::string baseURL;
    ImageRequest imageRequest;
    std::string title;
    std::map<std::string, Image> images;
    std::set<std::string> asked;
    std::unordered_map<std::string, int> widths;  // "<font>\n<text>" -> width
    LayoutPtr measurer{pango_layout_new(pangoContext())};
    std::shared_ptr<litehtml::document> document;
    GraphicsContext* ctx = nullptr;  // while drawing
    int clips = 0;                   // clips set on ctx, not yet removed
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

    int text_width(const char* text, litehtml::uint_ptr handle) override {
        const auto* f = reinterpret_cast<const PageFont*>(handle);
        if (!f || !text || !*text) return 0;
        std::string key = f->font.description();
        (key += '\n') += text;
        if (auto it = widths.find(key); it != widths.end()) return it->second;
        auto desc = fontDescription(f->font);
        pango_layout_set_font_description(measurer.get(), desc.get());
        pango_layout_set_text(measurer.get(), text, -1);
        PangoRectangle logical{};
        pango_layout_get_extents(measurer.get(), nullptr, &logical);
        const int width = int(std::ceil(double(logical.width) / PANGO_SCALE));
        if (widths.size() > 20000) widths.clear();
        widths.emplace(std::move(key), width);
        return width;
    }

    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr handle, litehtml::web_color color,
                   const litehtml::position& pos) override {
        const auto* f = reinterpret_cast<const PageFont*>(handle);
        if (!ctx || !f || !text || !paintOne()) return;
        const Color c = colorOf(color);
        const double top = pos.bottom() - f->descent - f->ascent;
        ctx->drawText(text, Point{double(pos.x), top}, f->font, c);
        const double baseline = pos.bottom() - f->descent;
        auto line = [&](double y) { ctx->fillRect(Rect{double(pos.x), y, double(pos.width), 1}); };
        if (f->decoration & (litehtml::font_decoration_underline | litehtml::font_decoration_linethrough |
                             litehtml::font_decoration_overline)) {
            ctx->saveGState();
            ctx->setFillColor(c);
            if (f->decoration & litehtml::font_decoration_underline) line(baseline + 1);
            if (f->decoration & litehtml::font_decoration_linethrough) line(baseline - f->ascent / 3.0);
            if (f->decoration & litehtml::font_decoration_overline) line(top);
            ctx->restoreGState();
        }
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

    // --- Painting ---
    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        if (!ctx) return;
        const Rect clip = rectOf(bg.clip_box);
        ctx->saveGState();
        ctx->clipToRect(clip);
        if (bg.color.alpha > 0 && paintOne()) {
            ctx->setFillColor(colorOf(bg.color));
            const double radius = bg.border_radius.top_left_x;
            if (radius > 0) {
                ctx->beginPath();
                ctx->addRoundedRect(clip, std::min(radius, std::min(clip.size.width, clip.size.height) / 2));
                ctx->fillPath();
            } else {
                ctx->fillRect(clip);
            }
        }
        if (const Image* image = imageFor(bg.image.c_str(), bg.baseurl.c_str());
            image && bg.image_size.width > 0 && bg.image_size.height > 0 && paintOne()) {
            const Rect tile{double(bg.position_x), double(bg.position_y), double(bg.image_size.width),
                            double(bg.image_size.height)};
            const bool repeatX =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
            const bool repeatY =
                bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
            if (repeatX || repeatY) {
                // One pattern over the box, however many tiles it holds: drawn tile by tile,
                // a picture of one pixel made a frame of thousands of draws per block.
                Rect area = clip;
                if (!repeatX) area = area.intersection(Rect{tile.x(), clip.y(), tile.width(), clip.height()});
                if (!repeatY) area = area.intersection(Rect{clip.x(), tile.y(), clip.width(), tile.height()});
                if (area.size.width > 0 && area.size.height > 0) ctx->drawTiledImage(*image, area, tile);
            } else {
                ctx->drawImage(*image, tile);
            }
        }
        ctx->restoreGState();
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& pos, bool) override {
        if (!ctx || !paintOne()) return;
        auto side = [&](const litehtml::border& border, Rect r) {
            if (border.width <= 0 || border.style == litehtml::border_style_none ||
                border.style == litehtml::border_style_hidden)
                return;
            ctx->setFillColor(colorOf(border.color));
            ctx->fillRect(r);
        };
        const double x = pos.x, y = pos.y, w = pos.width, h = pos.height;
        ctx->saveGState();
        side(b.top, Rect{x, y, w, double(b.top.width)});
        side(b.bottom, Rect{x, y + h - b.bottom.width, w, double(b.bottom.width)});
        side(b.left, Rect{x, y, double(b.left.width), h});
        side(b.right, Rect{x + w - b.right.width, y, double(b.right.width), h});
        ctx->restoreGState();
    }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        if (!ctx || !paintOne()) return;
        const Rect r = rectOf(marker.pos);
        if (const Image* image = imageFor(marker.image.c_str(), marker.baseurl)) {
            ctx->drawImage(*image, r);
            return;
        }
        ctx->saveGState();
        ctx->setFillColor(colorOf(marker.color));
        ctx->setStrokeColor(colorOf(marker.color));
        switch (marker.marker_type) {
            case litehtml::list_style_type_disc: ctx->fillEllipseInRect(r); break;
            case litehtml::list_style_type_circle:
                ctx->setLineWidth(1);
                ctx->strokeEllipseInRect(r.insetBy(0.5, 0.5));
                break;
            case litehtml::list_style_type_square: ctx->fillRect(r); break;
            default: break;  // numbered markers are drawn as text by the renderer
        }
        ctx->restoreGState();
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        if (!ctx) return;
        ctx->saveGState();
        ctx->clipToRect(rectOf(pos));
        ++clips;
    }

    void del_clip() override {
        if (!ctx || clips == 0) return;
        ctx->restoreGState();
        --clips;
    }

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
        if (!page_->step()) return 0;
        return Tag::render(x, y, max_width, second_pass);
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
    PageDocument::Impl* page_;
    std::size_t counted_ = 0;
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

void PageDocument::Impl::refuse() {
    refused = true;
    document.reset();
    document = litehtml::document::createFromUTF8(kRefusedPage, this, &sharedContext());
}

void PageDocument::setBudget(Budget budget) { currentBudget() = budget; }

PageDocument::PageDocument(std::string_view page, const std::string& baseURL, ImageRequest imageRequest)
    : impl_(std::make_unique<Impl>()) {
    const double start = foundation::RunLoop::main().now();
    impl_->baseURL = baseURL;
    impl_->imageRequest = std::move(imageRequest);
    const std::string html = boundedHtml(page);
    impl_->deadline = start + impl_->limits.seconds;
    impl_->document = litehtml::document::createFromUTF8(html.c_str(), impl_.get(), &sharedContext());
    if (impl_->over) impl_->refuse();
    // What reading took comes off the first layout's time.
    impl_->deadline = foundation::RunLoop::main().now() - start;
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
        // Until the first layout the deadline holds the time reading took.
        impl_->deadline = foundation::RunLoop::main().now() + impl_->limits.seconds - impl_->deadline;
        impl_->steps = 0;
        impl_->document->render(width);
        if (impl_->over) {
            impl_->refuse();
            impl_->document->render(width);
        }
        impl_->deadline = 0;
    } else {
        impl_->document->render(width);
    }
    impl_->laidOut = Size{std::max(viewport.width, double(impl_->document->width())),
                          std::max(0.0, double(impl_->document->height()))};
    return impl_->laidOut;
}

Size PageDocument::size() const { return impl_->laidOut; }

void PageDocument::draw(GraphicsContext& ctx, const Rect& clip) {
    if (!impl_->document) return;
    litehtml::position area(int(std::floor(clip.origin.x)), int(std::floor(clip.origin.y)),
                            int(std::ceil(clip.size.width)) + 1, int(std::ceil(clip.size.height)) + 1);
    ctx.saveGState();
    impl_->ctx = &ctx;
    impl_->drawn = 0;
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(&ctx), 0, 0, &area);
    while (impl_->clips > 0) impl_->del_clip();
    impl_->ctx = nullptr;
    ctx.restoreGState();
}

std::optional<std::string> PageDocument::linkAt(Point point) {
    if (!impl_->document) return std::nullopt;
    litehtml::position::vector redraw;
    const int x = int(point.x), y = int(point.y);
    impl_->clicked.reset();
    impl_->document->on_lbutton_down(x, y, x, y, redraw);
    impl_->document->on_lbutton_up(x, y, x, y, redraw);
    impl_->document->on_mouse_leave(redraw);
    return std::exchange(impl_->clicked, std::nullopt);
}

void PageDocument::setImage(const std::string& url, const Image& image) { impl_->images[url] = image; }

const std::string& PageDocument::title() const { return impl_->title; }

bool PageDocument::refused() const { return impl_->refused; }

std::size_t PageDocument::lastFrameOperations() const { return impl_->drawn; }

}  // namespace ui::internal
