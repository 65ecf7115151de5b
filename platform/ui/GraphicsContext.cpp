/*
 * Draws paths, gradients, images and text through a Cairo context, keeping the colours, alpha,
 * shadow and image filter in a stack of its own beside Cairo's state. Path painting goes through
 * paintWithShadow, which uses scratch bitmaps when a shadow is set. Plain opaque drawing on whole
 * pixels can bypass Cairo: drawKept blends a kept coverage mask, and the round clip remembered by
 * clipToRoundedRect lets matching fills and text avoid the clip's cost. A stack per thread names
 * the current context, which the image contexts at the end join and leave.
 */
#include "ui/GraphicsContext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "ui/Screen.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/Painting.h"
#include "ui/internal/TextEngine.h"

namespace ui {

// The shape clipToRoundedRect clipped to last, at `matrix`, where the clip before it left the
// pixels a kept drawing of the shape takes uncut.
struct GraphicsContext::RoundClip {
    // In user space, so it names the clipped pixels only while the context's matrix equals
    // `matrix`; roundClipHere checks that.
    Rect rect;
    double radius = 0;
    cairo_matrix_t matrix{};
};

// What is kept outside Cairo's own state. Line width, dash, operator, antialiasing, matrix and
// clip live in cr_ instead, so a bare cairo_save protects those but none of these fields.
struct GraphicsContext::State {
    Color fill = Color::black();
    Color stroke = Color::black();
    double alpha = 1;
    bool shadow = false;
    Size shadowOffset;
    double shadowBlur = 0;
    Color shadowColor;
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    std::optional<RoundClip> roundClip;  // cleared by any other clip
};

namespace {

// Borrowed pointers: a context must leave this stack before it is destroyed, as endImageContext
// and ~ImageContext arrange for theirs.
thread_local std::vector<GraphicsContext*> tStack;
// Owns what beginImageContext opened, innermost last; tStack points at the same objects.
thread_local std::vector<std::unique_ptr<GraphicsContext>> tImageContexts;

cairo_matrix_t baseMatrices(double scale) {
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, scale, scale);
    return m;
}

// Three passes of a box blur on premultiplied ARGB32 pixels (close to a Gaussian).
void boxBlur(cairo_surface_t* s, int radius) {
    // Each window is 2 * radius + 1 pixels wide, so a radius of zero would average a pixel with
    // itself alone.
    if (radius <= 0) return;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Counted in pixels rather than bytes, because px steps in 32-bit words.
    int stride = cairo_image_surface_get_stride(s) / 4;
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(s));
    // Holds the row or column as it was before the pass; at() overwrites pixels that later windows
    // still have to read.
    std::vector<std::uint32_t> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        int outer = horizontal ? h : w, inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            auto at = [&](int i) -> std::uint32_t& {
                return horizontal ? px[static_cast<std::size_t>(o) * stride + i]
                                  : px[static_cast<std::size_t>(i) * stride + o];
            };
            for (int i = 0; i < inner; ++i) line[static_cast<std::size_t>(i)] = at(i);
            for (int i = 0; i < inner; ++i) {
                unsigned sum[4] = {0, 0, 0, 0};
                int n = 0;
                for (int k = i - radius; k <= i + radius; ++k) {
                    if (k < 0 || k >= inner) {
                        // A place past the edge counts as a clear pixel, so the divisor stays 2 *
                        // radius + 1 and the blur fades at the border. With radius 1, a lone 255
                        // in the first pixel becomes (0 + 255 + 0) / 3 = 85.
                        ++n;
                        continue;
                    }
                    std::uint32_t p = line[static_cast<std::size_t>(k)];
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xff;
                    ++n;
                }
                std::uint32_t out = 0;
                // The four channels share one divisor and round down alike, so a premultiplied
                // colour still does not exceed its alpha.
                for (int c = 0; c < 4; ++c) out |= ((sum[c] / static_cast<unsigned>(n)) & 0xff) << (8 * c);
                at(i) = out;
            }
        }
    };
    // Three rounds carry colour up to 3 * radius pixels in each direction, which is the reach
    // drawShadow allows for.
    for (int i = 0; i < 3; ++i) {
        pass(true);
        pass(false);
    }
    cairo_surface_mark_dirty(s);
}

}  // namespace

GraphicsContext::GraphicsContext(cairo_t* cr, Size size, double scale)
    : cr_(cairo_reference(cr)), size_(size), scale_(scale) {
    // The bottom state, which restoreGState refuses to pop; the setters and painting methods rely
    // on states_.back() existing.
    states_.push_back({});
}

std::unique_ptr<GraphicsContext> GraphicsContext::bitmap(Size size, double scale, bool opaque) {
    if (scale <= 0) scale = Screen::main().scale();
    // Taking off 1e-9 keeps rounding noise from adding a pixel: a product of 100.0000000001 gives
    // 100, not 101. An empty size still gets one pixel.
    int w = std::max(1, static_cast<int>(std::ceil(size.width * scale - 1e-9)));
    int h = std::max(1, static_cast<int>(std::ceil(size.height * scale - 1e-9)));
    cairo_surface_t* s = internal::newSurface(w, h);
    // If no surface of the wanted size is given, the caller still gets a context, though one that
    // holds a single pixel.
    if (!s) s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(s);
    if (opaque) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    // Lets callers draw in points; ctm() takes this scale out again.
    cairo_scale(cr, scale, scale);
    auto ctx = std::make_unique<GraphicsContext>(cr, size, scale);
    cairo_destroy(cr);
    // The creation reference passes to the context, whose destructor drops it; the cairo_t holds a
    // reference of its own.
    ctx->ownSurface_ = s;
    return ctx;
}

GraphicsContext::~GraphicsContext() {
    if (cr_) cairo_destroy(cr_);
    if (ownSurface_) cairo_surface_destroy(ownSurface_);
}

GraphicsContext* GraphicsContext::current() { return tStack.empty() ? nullptr : tStack.back(); }
void GraphicsContext::push(GraphicsContext* context) { tStack.push_back(context); }
void GraphicsContext::pop() {
    if (!tStack.empty()) tStack.pop_back();
}

Image GraphicsContext::image() const {
    if (!ownSurface_) return {};
    cairo_surface_flush(ownSurface_);
    int w = cairo_image_surface_get_width(ownSurface_), h = cairo_image_surface_get_height(ownSurface_);
    // A copy, so that drawing done here later does not change the image already handed out.
    cairo_surface_t* copy = internal::newSurface(w, h);
    if (!copy) return {};
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, ownSurface_, 0, 0);
    // SOURCE replaces the pixels, alpha included, instead of blending them over what the new
    // surface holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image img = Image::fromSurface(copy, scale_);
    cairo_surface_destroy(copy);
    return img;
}

// --- State ---

void GraphicsContext::saveGState() {
    // Both stacks move together, so the remembered roundClip belongs to the clip that Cairo brings
    // back.
    cairo_save(cr_);
    states_.push_back(states_.back());
}

void GraphicsContext::restoreGState() {
    // An unmatched restore is ignored, for Cairo's stack as well as ours.
    if (states_.size() <= 1) return;
    cairo_restore(cr_);
    states_.pop_back();
}

void GraphicsContext::translate(double tx, double ty) { cairo_translate(cr_, tx, ty); }
void GraphicsContext::scaleBy(double sx, double sy) {
    // A zero factor would make the matrix singular, and Cairo then puts the context into an error
    // state in which later drawing does nothing.
    if (sx != 0 && sy != 0) cairo_scale(cr_, sx, sy);
}
void GraphicsContext::rotate(double radians) { cairo_rotate(cr_, radians); }
void GraphicsContext::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    if (cairo_matrix_invert(&m) != CAIRO_STATUS_SUCCESS) return;  // singular: ignored
    // The test above inverted m in place, so it has to be built again.
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

AffineTransform GraphicsContext::ctm() const {
    cairo_matrix_t m, baseInv = baseMatrices(scale_), r;
    cairo_get_matrix(cr_, &m);
    cairo_matrix_invert(&baseInv);
    // cairo_matrix_multiply applies its first argument first: the current matrix, then the undoing
    // of the base scale. At scale 2, translate(10, 0) leaves a device shift of 20, and the
    // result's tx is 10.
    cairo_matrix_multiply(&r, &m, &baseInv);
    return {r.xx, r.yx, r.xy, r.yy, r.x0, r.y0};
}

void GraphicsContext::setFillColor(const Color& c) { states_.back().fill = c; }
void GraphicsContext::setStrokeColor(const Color& c) { states_.back().stroke = c; }
Color GraphicsContext::fillColor() const { return states_.back().fill; }
Color GraphicsContext::strokeColor() const { return states_.back().stroke; }
void GraphicsContext::setLineWidth(double w) { cairo_set_line_width(cr_, std::max(0.0, w)); }
double GraphicsContext::lineWidth() const { return cairo_get_line_width(cr_); }
void GraphicsContext::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}
void GraphicsContext::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}
void GraphicsContext::setLineDash(double phase, const std::vector<double>& lengths) {
    // An empty list passes a count of zero, which turns dashing off.
    cairo_set_dash(cr_, lengths.data(), static_cast<int>(lengths.size()), phase);
}
// Replaces the earlier alpha rather than multiplying it; it is folded into a colour or picture as
// that is painted, so changing it leaves the stored colours alone.
void GraphicsContext::setAlpha(double alpha) { states_.back().alpha = std::clamp(alpha, 0.0, 1.0); }
void GraphicsContext::setBlendMode(BlendMode mode) { cairo_set_operator(cr_, internal::cairoOperator(mode)); }
void GraphicsContext::setShadow(Size offset, double blur, const Color& color) {
    State& s = states_.back();
    // A fully clear colour counts as no shadow, which spares the scratch surfaces and keeps
    // paintsPlainly true.
    s.shadow = color.a > 0;
    s.shadowOffset = offset;
    s.shadowBlur = std::max(0.0, blur);
    s.shadowColor = color;
}
void GraphicsContext::setShadow(Size offset, double blur) { setShadow(offset, blur, Color(0, 0, 0, 1.0 / 3)); }
void GraphicsContext::clearShadow() { states_.back().shadow = false; }
void GraphicsContext::setInterpolationQuality(InterpolationQuality q) {
    states_.back().filter = q == InterpolationQuality::None   ? CAIRO_FILTER_NEAREST
                            : q == InterpolationQuality::High ? CAIRO_FILTER_BEST
                            : q == InterpolationQuality::Low  ? CAIRO_FILTER_FAST
                                                              : CAIRO_FILTER_GOOD;
}
void GraphicsContext::setShouldAntialias(bool on) {
    cairo_set_antialias(cr_, on ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

// --- Path ---

void GraphicsContext::beginPath() { cairo_new_path(cr_); }
void GraphicsContext::moveTo(double x, double y) { cairo_move_to(cr_, x, y); }
void GraphicsContext::addLineTo(double x, double y) { cairo_line_to(cr_, x, y); }
void GraphicsContext::addCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y) {
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, c1x, c1y);
    cairo_curve_to(cr_, c1x, c1y, c2x, c2y, x, y);
}
void GraphicsContext::addQuadCurveTo(double cx, double cy, double x, double y) {
    // The formula below needs a starting point, so without one the curve starts at its control
    // point.
    if (!cairo_has_current_point(cr_)) cairo_move_to(cr_, cx, cy);
    double x0, y0;
    cairo_get_current_point(cr_, &x0, &y0);
    // Cairo has only cubic curves. The same curve results when each cubic control point lies two
    // thirds of the way from an end to the single one: from (0, 0) by (3, 3) to (6, 0) gives (2,
    // 2) and (4, 2).
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (cx - x0), y0 + 2.0 / 3 * (cy - y0), x + 2.0 / 3 * (cx - x),
                   y + 2.0 / 3 * (cy - y), x, y);
}
void GraphicsContext::addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise) {
    // The platform's flag is for its y-up space; in the flipped, y-down space that both it
    // and Cairo use for views, "clockwise" walks towards smaller angles.
    if (clockwise) {
        // Cairo lowers endAngle by whole turns here until it is no greater than startAngle, and
        // cairo_arc raises it the other way, so the flag decides the direction and not the order
        // of the angles.
        cairo_arc_negative(cr_, cx, cy, radius, startAngle, endAngle);
    } else {
        cairo_arc(cr_, cx, cy, radius, startAngle, endAngle);
    }
}
void GraphicsContext::addArcToPoint(double x1, double y1, double x2, double y2, double radius) {
    Path p;
    // Path works out the tangent points, and for that it needs to know where the pen stands.
    if (cairo_has_current_point(cr_)) {
        double x0, y0;
        cairo_get_current_point(cr_, &x0, &y0);
        p.moveTo({x0, y0});
    }
    p.addArcToPoint({x1, y1}, {x2, y2}, radius);
    // Replay without the leading move (the current point stays the same).
    bool first = true;
    for (const auto& e : p.elements()) {
        // Repeating the move would start a new subpath, and a later closePath would return to the
        // arc instead of to the figure's real beginning.
        if (first && e.type == Path::ElementType::MoveTo && cairo_has_current_point(cr_)) {
            first = false;
            continue;
        }
        first = false;
        switch (e.type) {
            case Path::ElementType::MoveTo: cairo_move_to(cr_, e.points[0].x, e.points[0].y); break;
            case Path::ElementType::LineTo: cairo_line_to(cr_, e.points[0].x, e.points[0].y); break;
            case Path::ElementType::CurveTo:
                cairo_curve_to(cr_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::ElementType::QuadCurveTo:
                addQuadCurveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y);
                break;
            case Path::ElementType::Close: cairo_close_path(cr_); break;
        }
    }
}
void GraphicsContext::addRect(const Rect& r) {
    cairo_rectangle(cr_, r.origin.x, r.origin.y, r.size.width, r.size.height);
}
void GraphicsContext::addRoundedRect(const Rect& r, double radius) { addPath(Path::withRoundedRect(r, radius)); }
void GraphicsContext::addEllipseInRect(const Rect& r) { addPath(Path::withOvalInRect(r)); }
void GraphicsContext::addPath(const Path& path) {
    for (const auto& e : path.elements()) {
        switch (e.type) {
            case Path::ElementType::MoveTo: cairo_move_to(cr_, e.points[0].x, e.points[0].y); break;
            case Path::ElementType::LineTo: cairo_line_to(cr_, e.points[0].x, e.points[0].y); break;
            case Path::ElementType::QuadCurveTo:
                addQuadCurveTo(e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y);
                break;
            case Path::ElementType::CurveTo:
                cairo_curve_to(cr_, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                               e.points[2].y);
                break;
            case Path::ElementType::Close: cairo_close_path(cr_); break;
        }
    }
}
void GraphicsContext::closePath() { cairo_close_path(cr_); }
bool GraphicsContext::isPathEmpty() const {
    cairo_path_t* p = cairo_copy_path(cr_);
    bool empty = p->num_data == 0;
    cairo_path_destroy(p);
    return empty;
}
Point GraphicsContext::currentPoint() const {
    double x = 0, y = 0;
    if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x, &y);
    return {x, y};
}
Rect GraphicsContext::pathBoundingBox() const {
    // Cairo reports zero extents for an empty path, which could not be told from a real point at
    // the origin.
    if (isPathEmpty()) return Rect::null();
    double x0, y0, x1, y1;
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- Painting ---

namespace {

void setSource(cairo_t* cr, const Color& c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha); }

}  // namespace

// Runs `op` (which paints with the current path/source on the given context) with the
// current shadow: the op is drawn to a scratch surface, whose blurred alpha is painted in
// the shadow colour at the offset, then the scratch itself.
template <class Op>
static void paintShadowed(cairo_t* cr, double scale, bool shadow, Size offset, double blur, const Color& color, Op op) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Blurring needs pixels that can be read, so on another kind of target the op is painted
    // without its shadow.
    if (!shadow || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        op(cr);
        return;
    }
    int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    // As large as the whole bitmap, like the shadow surface below, so the cost of a shadow follows
    // the bitmap and not the shape.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* sc = cairo_create(scratch);
    cairo_matrix_t m;
    // A new cairo_t starts from defaults. The matrix goes over before the path, because
    // cairo_append_path reads the copied points in user space.
    cairo_get_matrix(cr, &m);
    cairo_set_matrix(sc, &m);
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_append_path(sc, path);
    cairo_set_line_width(sc, cairo_get_line_width(cr));
    cairo_set_line_cap(sc, cairo_get_line_cap(cr));
    cairo_set_line_join(sc, cairo_get_line_join(cr));
    op(sc);
    cairo_destroy(sc);
    cairo_path_destroy(path);
    // The op used up only the scratch's copy of the path; this drops the one on cr, as painting
    // there would have.
    cairo_new_path(cr);

    cairo_surface_t* shadowSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* shc = cairo_create(shadowSurface);
    cairo_set_source_surface(shc, scratch, 0, 0);
    cairo_paint(shc);
    cairo_destroy(shc);
    // The blur is in points and each box pass takes half of it in pixels: a blur of 8 at scale 2
    // gives a radius of 8.
    boxBlur(shadowSurface, static_cast<int>(std::lround(blur * scale / 2)));

    cairo_save(cr);
    // In device pixels the scratch lies exactly over the target. The offset is therefore scaled by
    // hand, and a rotation or flip in the user matrix does not turn the shadow's direction.
    cairo_identity_matrix(cr);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    // Only the mask's alpha counts, so the shape's colours do not tint the shadow, while a
    // half-clear shape casts a fainter one.
    cairo_mask_surface(cr, shadowSurface, offset.width * scale, offset.height * scale);
    cairo_set_source_surface(cr, scratch, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(shadowSurface);
    cairo_surface_destroy(scratch);
}

void GraphicsContext::paintWithShadow(bool fill, bool stroke, bool evenOdd) {
    const State& s = states_.back();
    auto op = [&](cairo_t* c) {
        cairo_fill_rule_t rule = evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
        cairo_set_fill_rule(c, rule);
        if (fill) {
            // The fill goes first so that the stroke lies over it, and it keeps the path when a
            // stroke follows, since cairo_fill would use it up.
            setSource(c, s.fill, s.alpha);
            if (stroke) cairo_fill_preserve(c);
            else cairo_fill(c);
        }
        if (stroke) {
            setSource(c, s.stroke, s.alpha);
            cairo_stroke(c);
        }
    };
    paintShadowed(cr_, scale_, s.shadow, s.shadowOffset, s.shadowBlur, s.shadowColor, op);
    cairo_new_path(cr_);
}

void GraphicsContext::drawShadow(const Path& shape, Size offset, double blur, const Color& color) {
    cairo_surface_t* target = cairo_get_target(cr_);
    if (color.a <= 0 || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
    const int radius = static_cast<int>(std::lround(blur * scale_ / 2));
    const double dx = offset.width * scale_, dy = offset.height * scale_;
    // The shape goes through the context's own path so that the current matrix applies to it; a
    // path being built is lost.
    cairo_new_path(cr_);
    addPath(shape);
    // The mask is only as large as the shape's pixels and all the blur's three passes reach
    // from them, and the pixels the clip lets the shadow land on: the blur counts a pixel past
    // the mask's edge as clear, as it does past the bitmap's, and every pixel left out is clear
    // or too far to reach one that shows.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
    // With the identity matrix both extents come out in device pixels. The path does not move,
    // because Cairo transformed its points when they were added.
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_path_extents(cr_, &x0, &y0, &x1, &y1);
    cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
    cairo_restore(cr_);
    // Three passes of `radius` pixels, and one more for a partly covered edge pixel: a radius of 4
    // reaches 13.
    const double reach = 3.0 * std::max(radius, 0) + 1;
    auto edge = [](double v) { return std::clamp(v, -1e9, 1e9); };
    // The mask is made where the shape is and moved by dx only when painted, so the clip is moved
    // back by dx. With the clip starting at 100, dx 10 and reach 13, pixels left of 77 cannot
    // matter.
    const double left = std::max({0.0, edge(std::floor(x0 - reach)), edge(std::floor(cx0 - dx - reach))});
    const double top = std::max({0.0, edge(std::floor(y0 - reach)), edge(std::floor(cy0 - dy - reach))});
    const double right = std::min({double(w), edge(std::ceil(x1 + reach)), edge(std::ceil(cx1 - dx + reach))});
    const double bottom = std::min({double(h), edge(std::ceil(y1 + reach)), edge(std::ceil(cy1 - dy + reach))});
    // No part of the shadow can show. The shape is still on the path, though, and must not leak
    // into the next drawing.
    if (!(right > left && bottom > top)) {
        cairo_new_path(cr_);
        return;
    }
    const int bx = static_cast<int>(left), by = static_cast<int>(top);
    cairo_surface_t* mask =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(right) - bx, static_cast<int>(bottom) - by);
    // Makes the small mask answer to the bitmap's own device coordinates, so the matrix and path
    // copied below fit as they are, and so does the mask when it is painted.
    cairo_surface_set_device_offset(mask, -bx, -by);
    cairo_t* mc = cairo_create(mask);
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    cairo_set_matrix(mc, &m);
    cairo_path_t* path = cairo_copy_path(cr_);
    cairo_new_path(cr_);
    cairo_append_path(mc, path);
    cairo_path_destroy(path);
    // Opaque whatever the fill colour or alpha: the shadow comes from the outline alone, and the
    // shape itself is not painted here.
    cairo_set_source_rgba(mc, 0, 0, 0, 1);
    cairo_fill(mc);
    cairo_destroy(mc);
    boxBlur(mask, radius);
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    cairo_set_source_rgba(cr_, color.r, color.g, color.b, color.a * states_.back().alpha);
    cairo_mask_surface(cr_, mask, dx, dy);
    cairo_restore(cr_);
    cairo_surface_destroy(mask);
}

namespace {

// The coverages drawKept keeps on a thread: a few small masks, the least recently used
// going first past the limit.
struct KeptCoverage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> alpha;  // row by row, 0 (untouched) to 255 (covered)
    // Per row: the pixels it touches, from `first` to `end`, and among them the longest run
    // it covers wholly, from `solid` to `solidEnd`, which is stored without looking at each.
    struct Row {
        int first = 0, end = 0, solid = 0, solidEnd = 0;
    };
    std::vector<Row> rows;
};

// The rows of `coverage` as blending goes over them.
void findRows(KeptCoverage& coverage) {
    coverage.rows.resize(static_cast<std::size_t>(coverage.height));
    for (int y = 0; y < coverage.height; ++y) {
        const std::uint8_t* a = coverage.alpha.data() + static_cast<std::size_t>(y) * coverage.width;
        KeptCoverage::Row& row = coverage.rows[static_cast<std::size_t>(y)];
        // In a row with nothing in it both end up at the width, so every range below is empty and
        // blending skips the row.
        int first = 0, end = coverage.width;
        while (first < end && a[first] == 0) ++first;
        while (end > first && a[end - 1] == 0) --end;
        // The solid run starts out empty at `first`; a row without a fully covered pixel is then
        // blended whole by drawKept's second blend call.
        row = {first, end, first, first};
        for (int x = first; x < end;) {
            if (a[x] != 0xff) {
                ++x;
                continue;
            }
            int run = x;
            while (run < end && a[run] == 0xff) ++run;
            // Of equal runs the earlier stays. For coverages 0, 9, 255, 255, 9, 255, 0 the row is
            // first 1, end 6, solid 2 to 4, and the lone 255 at 5 is left to the pixel loop.
            if (run - x > row.solidEnd - row.solid) {
                row.solid = x;
                row.solidEnd = run;
            }
            x = run;
        }
    }
}

class KeptCoverages {
  public:
    static constexpr std::size_t kLimit = 32;
    // Key, box and scale must match exactly. The matrix's shift and the colour are left out on
    // purpose, so one entry serves a shape wherever it is moved and however it is coloured. The
    // pointer holds only until the next keep, which may move or erase entries.
    const KeptCoverage* find(std::string_view key, const Rect& box, double sx, double sy) {
        for (Entry& e : entries_)
            if (e.key == key && e.box == box && e.sx == sx && e.sy == sy) {
                e.used = ++clock_;
                return &e.coverage;
            }
        return nullptr;
    }
    const KeptCoverage* keep(std::string_view key, const Rect& box, double sx, double sy, KeptCoverage coverage) {
        if (entries_.size() >= kLimit) {
            entries_.erase(std::min_element(entries_.begin(), entries_.end(),
                                            [](const Entry& a, const Entry& b) { return a.used < b.used; }));
        }
        entries_.push_back({std::string(key), box, sx, sy, std::move(coverage), ++clock_});
        return &entries_.back().coverage;
    }

  private:
    struct Entry {
        std::string key;
        Rect box;
        double sx, sy;
        KeptCoverage coverage;
        std::uint64_t used;
    };
    std::vector<Entry> entries_;
    // Counts uses, not time: the entry with the smallest `used` has gone longest without one.
    std::uint64_t clock_ = 0;
};

// Cairo's blend of an opaque colour over a partly covered pixel, rounded as its own span
// filling rounds (t + 0x7f, not Pixman's 0x80): the same numbers, so the same pixels.
std::uint32_t mulPairs(std::uint32_t a, std::uint8_t b) {
    // Two 8-bit channels are multiplied at once, each with 16 bits of room. Adding the high byte
    // back before the shift divides by 255: 255 * 128 + 127 = 32767, plus 127 is 32894, and
    // shifted by 8 gives 128. The largest case, 65152 + 254, still fits, so nothing carries into
    // the neighbour.
    const std::uint32_t t = (a & 0xff00ff) * b + 0x7f007f;
    return ((t + ((t >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
}
std::uint32_t addPairs(std::uint32_t a, std::uint32_t b) {
    std::uint32_t t = a + b;
    // Holds a channel at 255 when its sum overflows. For 0xff + 0x02 = 0x101 the carry turns 0x100
    // into 0xff, which fills the channel; without a carry the 0x100 is masked off below.
    t |= 0x1000100 - ((t >> 8) & 0xff00ff);
    return t & 0xff00ff;
}
std::uint32_t lerpPixel(std::uint32_t src, std::uint8_t a, std::uint32_t dst) {
    // The old pixel's share, 255 - a. Blue and red are blended as one pair, green and alpha as the
    // other, shifted down by 8 and back.
    const auto rest = static_cast<std::uint8_t>(~a);
    return addPairs(mulPairs(src, a), mulPairs(dst, rest)) | addPairs(mulPairs(src >> 8, a), mulPairs(dst >> 8, rest))
                                                                 << 8;
}

}  // namespace

// True when no setting alters how an opaque colour lands on its pixels. The shortcuts that write
// to the bitmap themselves look at none of these settings, so a new one that affects painting has
// to be tested here too.
bool GraphicsContext::paintsPlainly() const {
    const State& s = states_.back();
    return !s.shadow && s.alpha >= 1 && s.filter == CAIRO_FILTER_GOOD &&
           cairo_get_operator(cr_) == CAIRO_OPERATOR_OVER && cairo_get_antialias(cr_) == CAIRO_ANTIALIAS_DEFAULT;
}

namespace {

// Where a kept drawing of `box` is blended into a bitmap: `around`, the box's pixels with room
// around them for what passes its edges (a point and a pixel), and `m`, the context's matrix.
struct KeptPixels {
    cairo_matrix_t m;
    internal::PixelBox around;
    int marginX = 0, marginY = 0;
};

// The copy is the shape moved by whole pixels, blended as Cairo blends an opaque colour over
// a bitmap: only there does each pixel come out as drawing it in place makes it. False where
// it is not. Whatever its size: a round clip is told apart so as well.
bool shapePixels(cairo_t* cr, const Rect& box, KeptPixels& out) {
    internal::PixelBox pixels;
    const cairo_matrix_t& m = out.m;
    const auto whole = [](double v) { return v == std::round(v) && std::abs(v) < (1 << 24); };
    // The shift and the scaled origin must each be whole, not just their sum: kept drawings are
    // found without regard to the shift, so two uses of one may differ by whole pixels only.
    if (!internal::onWholeBitmapPixels(cr, box, out.m, pixels) || !whole(m.x0) || !whole(m.y0) ||
        !whole(m.xx * box.x()) || !whole(m.yy * box.y()) || pixels.width() <= 0 || pixels.height() <= 0)
        return false;
    // At scale 2 this is 3 pixels on each side, and at 1.5 it is 3 as well.
    out.marginX = static_cast<int>(std::ceil(m.xx)) + 1;
    out.marginY = static_cast<int>(std::ceil(m.yy)) + 1;
    out.around = {pixels.x0 - out.marginX, pixels.y0 - out.marginY, pixels.x1 + out.marginX, pixels.y1 + out.marginY};
    return true;
}

// As shapePixels, and false too when the drawing is too large to keep.
bool keptDrawingPixels(cairo_t* cr, const Rect& box, KeptPixels& out) {
    // Widened before multiplying, because the area of a huge box would overflow an int.
    return shapePixels(cr, box, out) &&
           static_cast<long long>(out.around.width()) * out.around.height() <= internal::kMaxKeptDrawingPixels;
}

// Whether the clip of `cr` leaves all of `around` (pixels, `m` its matrix) uncut.
bool clipLeavesUncut(cairo_t* cr, const cairo_matrix_t& m, const internal::PixelBox& around) {
    std::vector<internal::PixelBox> inClip;
    // One single box has to equal `around`. Where the clip covers it in several pieces the answer
    // is no, which costs only the slower drawing.
    return internal::clippedBoxes(cr, m, around, inClip) &&
           std::find(inClip.begin(), inClip.end(), around) != inClip.end();
}

}  // namespace

bool GraphicsContext::drawKept(std::string_view key, const Rect& box, const Color& color,
                               const std::function<void(GraphicsContext&, const Color&)>& draw) {
    return drawKept(key, box, color, draw, false);
}

// Returns true when the drawing was blended from a kept coverage and false when `draw` ran in
// place; it is painted either way. `draw` must use just the colour it is given and make the same
// shape for the same key and box, because a later call with them may not run it at all. By passing
// uncutByClip the caller vouches for the clip, and the test is skipped.
bool GraphicsContext::drawKept(std::string_view key, const Rect& box, const Color& color,
                               const std::function<void(GraphicsContext&, const Color&)>& draw, bool uncutByClip) {
    // Cut by a clip or the bitmap's edge, Cairo blends another way: drawn in place then.
    KeptPixels at;
    // The order matters: keptDrawingPixels fills `at`, which the clip test and the copying below
    // read. When `copies` is false its contents mean nothing.
    const bool copies = color.a >= 1 && paintsPlainly() && keptDrawingPixels(cr_, box, at) &&
                        (uncutByClip || clipLeavesUncut(cr_, at.m, at.around));
    const cairo_matrix_t& m = at.m;
    const internal::PixelBox& around = at.around;
    const auto drawInPlace = [&] {
        // Whatever colour, clip or matrix `draw` sets ends with the call.
        saveGState();
        draw(*this, color);
        restoreGState();
    };
    if (!copies) {
        drawInPlace();
        return false;
    }
    cairo_surface_t* target = cairo_get_target(cr_);
    thread_local KeptCoverages kept;
    const KeptCoverage* coverage = kept.find(key, box, m.xx, m.yy);
    if (!coverage) {
        // White over opaque black, blended as above: each pixel's red is its coverage.
        cairo_surface_t* mask = internal::newSurface(around.width(), around.height());
        if (!mask) {
            drawInPlace();
            return false;
        }
        cairo_t* off = cairo_create(mask);
        cairo_set_source_rgb(off, 0, 0, 0);
        cairo_paint(off);
        // Moves the box's corner to the margin. A box at x 20 with scale 2 and margin 3 is shifted
        // by 3 - 40 = -37, so its edge lands on pixel 3.
        cairo_translate(off, at.marginX - m.xx * box.x(), at.marginY - m.yy * box.y());
        cairo_scale(off, m.xx, m.yy);
        {
            // offCtx takes its own reference, so `off` can be dropped at once. It is pushed so
            // that drawing code asking for the current context finds the mask, and popped before
            // the closing brace destroys it.
            GraphicsContext offCtx(off, box.size, scale_);
            cairo_destroy(off);
            push(&offCtx);
            draw(offCtx, Color::white());
            pop();
        }
        cairo_surface_flush(mask);
        KeptCoverage made;
        made.width = around.width();
        made.height = around.height();
        made.alpha.resize(static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height));
        const unsigned char* data = cairo_image_surface_get_data(mask);
        const int stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < made.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < made.width; ++x)
                made.alpha[static_cast<std::size_t>(y) * static_cast<std::size_t>(made.width) + x] =
                    static_cast<std::uint8_t>((row[x] >> 16) & 0xff);
        }
        cairo_surface_destroy(mask);
        findRows(made);
        coverage = kept.keep(key, box, m.xx, m.yy, std::move(made));
    }
    // The colour enters only now, so one mask serves any opaque colour.
    const std::uint32_t pixel = internal::keptSolidPixel(color);
    // Cairo's pending drawing must be in memory before the pixels are read and changed directly;
    // marking them dirty at the end tells Cairo not to rely on what it knew of them.
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (int y = 0; y < coverage->height; ++y) {
        // No bounds are checked in this loop. It relies on the clip test, or on the caller's word
        // for it, to keep `around` within the bitmap.
        auto* row =
            reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(around.y0 + y) * stride) + around.x0;
        const std::uint8_t* a = coverage->alpha.data() + static_cast<std::size_t>(y) * coverage->width;
        const KeptCoverage::Row& r = coverage->rows[static_cast<std::size_t>(y)];
        const auto blend = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                if (a[x] == 0xff) row[x] = pixel;
                else if (a[x] != 0) row[x] = lerpPixel(pixel, a[x], row[x]);
            }
        };
        blend(r.first, r.solid);
        std::fill(row + r.solid, row + r.solidEnd, pixel);
        blend(r.solidEnd, r.end);
    }
    cairo_surface_mark_dirty_rectangle(target, around.x0, around.y0, around.width(), around.height());
    return true;
}

void GraphicsContext::fillPath() { paintWithShadow(true, false, false); }
void GraphicsContext::eoFillPath() { paintWithShadow(true, false, true); }
void GraphicsContext::strokePath() { paintWithShadow(false, true, false); }
void GraphicsContext::drawPath(PathDrawingMode mode) {
    switch (mode) {
        case PathDrawingMode::Fill: paintWithShadow(true, false, false); break;
        case PathDrawingMode::EOFill: paintWithShadow(true, false, true); break;
        case PathDrawingMode::Stroke: paintWithShadow(false, true, false); break;
        case PathDrawingMode::FillStroke: paintWithShadow(true, true, false); break;
        case PathDrawingMode::EOFillStroke: paintWithShadow(true, true, true); break;
    }
}
void GraphicsContext::fillRect(const Rect& r) {
    // Cairo has one current path, so a path being built is discarded here, as in the other calls
    // below that paint a whole shape.
    cairo_new_path(cr_);
    addRect(r);
    fillPath();
}
void GraphicsContext::strokeRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    strokePath();
}
void GraphicsContext::strokeRect(const Rect& r, double width) {
    // The line width lives in Cairo, so saving Cairo's state is enough and State need not be
    // copied.
    cairo_save(cr_);
    setLineWidth(width);
    strokeRect(r);
    cairo_restore(cr_);
}
void GraphicsContext::clearRect(const Rect& r) {
    cairo_save(cr_);
    cairo_new_path(cr_);
    addRect(r);
    // CLEAR makes the covered pixels transparent whatever the fill colour, alpha or shadow; the
    // clip still applies.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr_);
    cairo_restore(cr_);
}
void GraphicsContext::fillEllipseInRect(const Rect& r) {
    cairo_new_path(cr_);
    addEllipseInRect(r);
    fillPath();
}
void GraphicsContext::strokeEllipseInRect(const Rect& r) {
    cairo_new_path(cr_);
    addEllipseInRect(r);
    strokePath();
}
void GraphicsContext::strokeLineSegments(const std::vector<Point>& points) {
    cairo_new_path(cr_);
    // The points are taken in pairs, each a line of its own, and an odd last point is ignored:
    // five points give two lines.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2) {
        cairo_move_to(cr_, points[i].x, points[i].y);
        cairo_line_to(cr_, points[i + 1].x, points[i + 1].y);
    }
    strokePath();
}
void GraphicsContext::fillPath(const Path& path, const Color& color) {
    saveGState();
    setFillColor(color);
    cairo_new_path(cr_);
    addPath(path);
    fillPath();
    restoreGState();
}
void GraphicsContext::fillRect(const Rect& rect, const Color& color) {
    const State& s = states_.back();
    // The context's alpha is multiplied in for the two direct fills only; fillPath gets the plain
    // colour because painting multiplies the alpha in itself.
    const Color shown = color.withAlpha(color.a * s.alpha);
    if (!s.shadow && (internal::blendSolidRect(cr_, rect, shown) || internal::fillOpaqueRect(cr_, rect, shown))) return;
    fillPath(Path::withRect(rect), color);
}
// A large opaque shape in its own round clip (a card's background) is mostly its straight
// middle, where every pixel is wholly inside both: those pixels are set to the colour, and
// Cairo fills the shape only in the four corner squares, clipped to them, as it would have
// there. On whole pixels of a plain bitmap only, where a pixel wholly covered by an opaque
// colour is that colour whatever was under it.
bool GraphicsContext::fillRoundedRectCrossInPlace(const Rect& rect, double radius, const Color& color) {
    if (color.a < 1 || !paintsPlainly()) return false;
    const RoundClip* clipped = roundClipHere();
    // The runs below are stored without regard to the clip, so a round clip of another shape,
    // which might cut them, rules this out.
    if (!clipped || !(clipped->rect == rect) || clipped->radius != radius) return false;
    cairo_matrix_t m;
    internal::PixelBox box;
    if (!internal::onWholeBitmapPixels(cr_, rect, m, box)) return false;
    cairo_surface_t* target = cairo_get_target(cr_);
    // The side of a corner square in pixels, rounded up so that no curved pixel falls into the
    // stored middle: a radius of 7.5 at scale 1.5 is 11.25, so 12.
    const int r = static_cast<int>(std::ceil(radius * std::max(m.xx, m.yy)));
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    // The round clip was kept only where the clips around it leave the shape uncut; a shape
    // reaching past the bitmap is left to Cairo.
    if (r < 0 || 2 * r >= box.width() || 2 * r >= box.height() || box.x0 < 0 || box.y0 < 0 || box.x1 > width ||
        box.y1 > height)
        return false;
    const std::uint32_t pixel = internal::keptSolidPixel(color);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    if (!data) return false;
    for (int y = box.y0; y < box.y1; ++y) {
        // The top and bottom r rows are stored only between the corners, the others from edge to
        // edge. In a box of 100 by 60 with r 12, that is 76 pixels in 24 rows and 100 in the other
        // 36.
        const bool cornerRow = y < box.y0 + r || y >= box.y1 - r;
        const int from = cornerRow ? box.x0 + r : box.x0, to = cornerRow ? box.x1 - r : box.x1;
        internal::storeRun(reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + from,
                           static_cast<std::size_t>(to - from), pixel);
    }
    cairo_surface_mark_dirty_rectangle(target, box.x0, box.y0, box.width(), box.height());
    if (r == 0) return true;
    const internal::PixelBox corners[] = {{box.x0, box.y0, box.x0 + r, box.y0 + r},
                                          {box.x1 - r, box.y0, box.x1, box.y0 + r},
                                          {box.x0, box.y1 - r, box.x0 + r, box.y1},
                                          {box.x1 - r, box.y1 - r, box.x1, box.y1}};
    for (const internal::PixelBox& c : corners) {
        // The square is given in pixels, hence the identity matrix while clipping, but the user
        // matrix must be back before fillPath, whose rect is in user space. The square narrows the
        // round clip already there, so a corner pixel is still both filled and clipped by the
        // curve.
        saveGState();
        cairo_matrix_t user;
        cairo_get_matrix(cr_, &user);
        cairo_identity_matrix(cr_);
        cairo_new_path(cr_);
        cairo_rectangle(cr_, c.x0, c.y0, c.width(), c.height());
        cairo_clip(cr_);
        cairo_set_matrix(cr_, &user);
        fillPath(Path::withRoundedRect(rect, radius), color);
        restoreGState();
    }
    return true;
}

bool GraphicsContext::fillRoundedRect(const Rect& rect, double radius, const Color& color) {
    // Drawn in place, the clip is there already; a kept coverage is drawn with it.
    const auto draw = [&](GraphicsContext& c, const Color& in) {
        if (&c != this) c.clipToRoundedRect(rect, radius);
        if (&c == this && fillRoundedRectCrossInPlace(rect, radius, in)) return;
        c.fillPath(Path::withRoundedRect(rect, radius), in);
    };
    const RoundClip* clipped = roundClipHere();
    if (clipped && clipped->rect == rect && clipped->radius == radius) {
        // The clip in place is this very shape, inside clips that leave its pixels whole: the
        // coverage kept of that clip and the fill together is what Cairo blends here. The key
        // holds the radius, the box the rest.
        constexpr char kName[] = "round corners in their clip";
        // The radius goes in as raw bytes, so radii that differ at all get separate entries. The
        // bytes may include zeros, which is why the view below is built with an explicit length.
        char key[sizeof kName + sizeof radius];
        std::memcpy(key, kName, sizeof kName);
        std::memcpy(key + sizeof kName, &radius, sizeof radius);
        // The clip test can be skipped: clipToRoundedRect recorded the clip only after making that
        // test for this same rect, and later clips made through clip() or eoClip() forget it.
        return drawKept(std::string_view(key, sizeof key), rect, color, draw, true);
    }
    fillPath(Path::withRoundedRect(rect, radius), color);
    return false;
}
void GraphicsContext::strokePath(const Path& path, const Color& color, double width) {
    saveGState();
    setStrokeColor(color);
    setLineWidth(width);
    cairo_new_path(cr_);
    addPath(path);
    strokePath();
    restoreGState();
}

// --- Clipping ---

void GraphicsContext::clip() {
    // The new clip may cut into the remembered shape. clipToRoundedRect sets its own again after
    // calling this.
    states_.back().roundClip.reset();
    // Cairo clips by the fill rule in force, and an even-odd fill may have left its rule behind.
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
}
void GraphicsContext::eoClip() {
    states_.back().roundClip.reset();
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}
void GraphicsContext::clipToRect(const Rect& r) {
    cairo_new_path(cr_);
    addRect(r);
    clip();
}
void GraphicsContext::clipToRoundedRect(const Rect& rect, double radius) {
    KeptPixels at;
    // Tested before clipping: afterwards the round clip itself would cut the pixels around the
    // shape, and the answer would be no.
    const bool uncut = shapePixels(cr_, rect, at) && clipLeavesUncut(cr_, at.m, at.around);
    cairo_new_path(cr_);
    addPath(Path::withRoundedRect(rect, radius));
    clip();
    if (uncut) states_.back().roundClip = RoundClip{rect, radius, at.m};
}
Rect GraphicsContext::clipBoundingBox() const {
    double x0, y0, x1, y1;
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- Gradients ---

namespace {
void addStops(cairo_pattern_t* p, const Gradient& g, double alpha) {
    std::size_t n = g.colors.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A colour without a location is placed by its index: three colours with none given sit at
        // 0, 0.5 and 1. A single colour sits at 0, which avoids dividing by n - 1 = 0.
        double loc = i < g.locations.size() ? g.locations[i] : (n == 1 ? 0.0 : static_cast<double>(i) / (n - 1));
        const Color& c = g.colors[i];
        cairo_pattern_add_color_stop_rgba(p, loc, c.r, c.g, c.b, c.a * alpha);
    }
}
}  // namespace

void GraphicsContext::drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options) {
    if (g.colors.empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    addStops(p, g, states_.back().alpha);
    bool before = options & GradientDrawing::DrawsBeforeStartLocation;
    bool after = options & GradientDrawing::DrawsAfterEndLocation;
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_save(cr_);
    double dx = end.x - start.x, dy = end.y - start.y, len = std::hypot(dx, dy);
    // With both options the padded ends may fill the whole clip, so no band is cut. An axis of no
    // length has no direction to build a band along.
    if (len > 0 && !(before && after)) {
        // Keep only the band the options allow: a polygon along the axis reaching past the
        // whole bitmap. No larger: Cairo cuts a polygon of millions of points against a clip of
        // several rectangles wrongly, leaving out some of what lies inside both. Not cut to the
        // clip either: the band's edges, rounded from its far corners, would then fall on other
        // pixels under each clip, and a frame drawn in pieces would not match itself drawn whole.
        double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
        cairo_surface_t* target = cairo_get_target(cr_);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            double offsetX = 0, offsetY = 0;
            cairo_surface_get_device_offset(target, &offsetX, &offsetY);
            // A device offset is added to drawing coordinates, so the bitmap's first pixel lies at
            // minus the offset.
            cx0 = -offsetX;
            cy0 = -offsetY;
            cx1 = cairo_image_surface_get_width(target) - offsetX;
            cy1 = cairo_image_surface_get_height(target) - offsetY;
        } else {
            // Such a target has no pixel size to ask for, so the bounds of the clip stand in,
            // turned into device coordinates like those of the other branch.
            cairo_clip_extents(cr_, &cx0, &cy0, &cx1, &cy1);
            cairo_user_to_device(cr_, &cx0, &cy0);
            cairo_user_to_device(cr_, &cx1, &cy1);
        }
        double reach = 0;
        for (double x : {cx0, cx1})
            for (double y : {cy0, cy1}) {
                cairo_device_to_user(cr_, &x, &y);
                reach = std::max(reach, std::hypot(x - start.x, y - start.y));
            }
        const double L = std::min(1e6, reach + len + 1);
        // u points along the axis and n across it; the band runs from t0 to t1 along u and L to
        // either side. From (0, 0) to (10, 0) with only the after option, it spans x from 0 to 10
        // + L and y from -L to L.
        double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
        double t0 = before ? -L : 0, t1 = after ? len + L : len;
        cairo_new_path(cr_);
        cairo_move_to(cr_, start.x + ux * t0 + nx * L, start.y + uy * t0 + ny * L);
        cairo_line_to(cr_, start.x + ux * t1 + nx * L, start.y + uy * t1 + ny * L);
        cairo_line_to(cr_, start.x + ux * t1 - nx * L, start.y + uy * t1 - ny * L);
        cairo_line_to(cr_, start.x + ux * t0 - nx * L, start.y + uy * t0 - ny * L);
        cairo_close_path(cr_);
        // Goes to Cairo directly and so keeps roundClip, which holds again once cairo_restore has
        // taken this band off.
        cairo_clip(cr_);
    }
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

void GraphicsContext::drawRadialGradient(const Gradient& g, Point c0, double r0, Point c1, double r1,
                                         unsigned options) {
    if (g.colors.empty()) return;
    cairo_pattern_t* p = cairo_pattern_create_radial(c0.x, c0.y, r0, c1.x, c1.y, r1);
    addStops(p, g, states_.back().alpha);
    bool after = options & GradientDrawing::DrawsAfterEndLocation;
    bool before = options & GradientDrawing::DrawsBeforeStartLocation;
    cairo_pattern_set_extend(p, (after || before) ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_save(cr_);
    cairo_set_source(cr_, p);
    cairo_paint(cr_);
    cairo_restore(cr_);
    cairo_pattern_destroy(p);
}

// --- Images ---

void GraphicsContext::drawImage(const Image& image, const Rect& rect, BlendMode mode, double alpha) {
    const State& s = states_.back();
    internal::paintImage(cr_, image, rect, mode, alpha * s.alpha, s.filter);
}

void GraphicsContext::drawImage(const Image& image, Point at) {
    Size sz = image.size();
    drawImage(image, {at.x, at.y, sz.width, sz.height});
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& rect) {
    if (image.isNull()) return;
    // The tiles are counted from the user-space origin and not from the rect's corner, so two
    // rects side by side show one unbroken pattern.
    drawTiledImage(image, rect, Rect{Point{0, 0}, image.size()});
}

namespace internal {

int pixelsCovering(double extent, double most) {
    // An extent of 10.2 gives 11 pixels, `most` permitting. The inner max keeps the upper bound
    // from falling below 1, for which std::clamp has no defined result.
    return static_cast<int>(std::clamp(std::ceil(extent - 1e-9), 1.0, std::max(most, 1.0)));
}

Image filteredCopy(const Image& image, int width, int height) {
    const Image up = image.upright();
    if (!up.surface() || width < 1 || height < 1) return {};
    // Scale 1 makes a unit of user space one pixel of the copy.
    auto copy = GraphicsContext::bitmap(Size{double(width), double(height)}, 1);
    cairo_t* cr = copy->cairo();
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_scale(cr, double(width) / up.pixelWidth(), double(height) / up.pixelHeight());
    cairo_set_source_surface(cr, up.surface(), 0, 0);
    // Repeats the picture's edge pixels outwards; otherwise the filter would mix in clear ones and
    // fade the copy's borders.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    return copy->image();
}

}  // namespace internal

Image GraphicsContext::imageForDrawing(const Image& image, Size size) const {
    if (image.isNull() || size.width <= 0 || size.height <= 0) return image;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // Under a rotation or skew, width and height no longer map to separate pixel counts, so the
    // picture is left for Cairo to filter.
    if (m.xy != 0 || m.yx != 0) return image;
    Image up = image.upright();
    if (!up.surface()) return image;
    // Cairo's filter reads ever more of the picture for every pixel as the picture shrinks
    // (at a tenth, a hundred of its pixels, over and over for every tile): past half, the
    // picture is shrunk once to the pixels it covers, and drawing that copy is a plain blend.
    const double across = size.width * std::abs(m.xx), down = size.height * std::abs(m.yy);
    const int w = up.pixelWidth(), h = up.pixelHeight();
    // Both sides must keep at least half their pixels: a picture 200 wide stays as it is over 100
    // pixels, while over 99 it is replaced by a copy 99 wide.
    if (w <= 2 * across && h <= 2 * down) return image;
    Image small = internal::filteredCopy(up, internal::pixelsCovering(across, w), internal::pixelsCovering(down, h));
    return small ? small : image;
}

void GraphicsContext::drawTiledImage(const Image& image, const Rect& rect, const Rect& tile) {
    if (image.isNull() || tile.size.width <= 0 || tile.size.height <= 0) return;
    // Turned upright again because imageForDrawing may hand back the picture just as it was given.
    Image up = imageForDrawing(image, tile.size).upright();
    if (!up.surface()) return;
    if (internal::PicturesDrawn* listener = internal::picturesDrawnListener()) listener->resampled = true;
    cairo_save(cr_);
    cairo_rectangle(cr_, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(cr_);
    cairo_pattern_t* p = cairo_pattern_create_for_surface(up.surface());
    cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(p, states_.back().filter);
    // From user space to the picture's pixels.
    cairo_matrix_t m;
    // The translation, though added second, applies first, so the tile's origin is taken off
    // before scaling. A 64 pixel picture on a 32 point tile at x 8 maps user x 24 to (24 - 8) * 2
    // = 32.
    cairo_matrix_init_scale(&m, up.pixelWidth() / tile.size.width, up.pixelHeight() / tile.size.height);
    cairo_matrix_translate(&m, -tile.origin.x, -tile.origin.y);
    cairo_pattern_set_matrix(p, &m);
    cairo_set_source(cr_, p);
    cairo_paint_with_alpha(cr_, states_.back().alpha);
    cairo_pattern_destroy(p);
    cairo_restore(cr_);
}

// --- Text ---

Size GraphicsContext::drawText(const std::string& text, Point at, const Font& font, const Color& color) {
    TextStyle style;
    style.font = font;
    style.numberOfLines = 0;
    auto laid = internal::layoutText(text, nullptr, style, {0, 0}, false, true);
    cairo_save(cr_);
    setSource(cr_, color, states_.back().alpha);
    // The font's matrix should shape the glyphs and not their position, so the origin moves to the
    // text first and the text is then drawn at zero.
    if (!font.matrix().isIdentity()) {
        cairo_translate(cr_, at.x, at.y);
        concat(font.matrix());
        at = {0, 0};
    }
    // The current path is not part of what cairo_restore brings back, so it is emptied by hand
    // before and after.
    cairo_new_path(cr_);
    internal::showLines(cr_, laid, at);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    // The size of the layout, which does not take the font's matrix into account.
    return {laid.width, laid.height};
}

Size GraphicsContext::drawText(const std::string& text, const Rect& rect, const TextStyle& style, const Color& color) {
    auto laid = internal::layoutText(text, nullptr, style, rect.size, false, true);
    cairo_save(cr_);
    setSource(cr_, color, states_.back().alpha);
    cairo_new_path(cr_);
    internal::showLines(cr_, laid, rect.origin);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    return {laid.width, laid.height};
}

Size GraphicsContext::drawText(const AttributedString& text, const Rect& rect, const TextStyle& base,
                               const Color& baseColor) {
    auto laid = internal::layoutText(text.string(), &text, base, rect.size, false, true);
    cairo_save(cr_);
    setSource(cr_, baseColor, states_.back().alpha);
    cairo_new_path(cr_);
    internal::showLines(cr_, laid, rect.origin);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    return {laid.width, laid.height};
}

const GraphicsContext::RoundClip* GraphicsContext::roundClipHere() const {
    const std::optional<RoundClip>& clipped = states_.back().roundClip;
    if (!clipped) return nullptr;
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    const cairo_matrix_t& at = clipped->matrix;
    // Compared exactly: after any move or scaling, the stored rect would name other pixels.
    // Returning to the same matrix, as restoreGState does, makes the clip usable again.
    const bool same =
        at.xx == m.xx && at.yy == m.yy && at.x0 == m.x0 && at.y0 == m.y0 && at.xy == m.xy && at.yx == m.yx;
    return same ? &*clipped : nullptr;
}

bool GraphicsContext::wellInsideRoundClip(const Rect& box) const {
    const RoundClip* clipped = roundClipHere();
    // Drawn over into the bitmap itself: an operator that reaches past what it draws, or a
    // group, would be bounded otherwise without the clip.
    if (!clipped || cairo_get_operator(cr_) != CAIRO_OPERATOR_OVER ||
        cairo_get_group_target(cr_) != cairo_get_target(cr_))
        return false;
    const cairo_matrix_t& m = clipped->matrix;
    // A pixel outside the four corner squares and inside the straight edges (on whole pixels)
    // is wholly inside the shape; two pixels of room take what a glyph's smoothing adds.
    constexpr double kRoom = 2;
    const Rect& r = clipped->rect;
    const double radius = std::ceil(clipped->radius * std::max(m.xx, m.yy));
    const double left = m.x0 + m.xx * r.x(), right = m.x0 + m.xx * (r.x() + r.width());
    const double top = m.y0 + m.yy * r.y(), bottom = m.y0 + m.yy * (r.y() + r.height());
    const double x0 = m.x0 + m.xx * box.x() - kRoom, x1 = m.x0 + m.xx * (box.x() + box.width()) + kRoom;
    const double y0 = m.y0 + m.yy * box.y() - kRoom, y1 = m.y0 + m.yy * (box.y() + box.height()) + kRoom;
    // The two bands form a cross that leaves out the corner squares, and the box must fit in one
    // of them. In a shape of 100 by 40 with radius 10 at scale 1, ink from x 14 to 60 and y 2 to
    // 38 becomes 12 to 62 and 0 to 40 with its room, and fits the first.
    const bool acrossBand = x0 >= left + radius && x1 <= right - radius && y0 >= top && y1 <= bottom;
    const bool downBand = x0 >= left && x1 <= right && y0 >= top + radius && y1 <= bottom - radius;
    return acrossBand || downBand;
}

Size GraphicsContext::drawText(const internal::LaidOutText& text, Point origin, const Color& color) {
    cairo_save(cr_);
    // Inside round corners it clipped to (a small label's), where none of its glyphs comes
    // near the corners, the clip lets every pixel of the text through whole: Cairo then
    // blends the glyphs as it does unclipped, without drawing the clip's shape for them. The
    // text's ink is measured only there, not for every label.
    Rect ink;
    // This drops the outer clips along with the round one. That changes no pixel, because the
    // round clip is remembered only where those left the shape uncut, and cairo_restore puts them
    // all back.
    if (roundClipHere() && internal::inkBox(cr_, text, origin, ink) && wellInsideRoundClip(ink)) cairo_reset_clip(cr_);
    setSource(cr_, color, states_.back().alpha);
    cairo_new_path(cr_);
    internal::showLines(cr_, text, origin);
    cairo_new_path(cr_);
    cairo_restore(cr_);
    return {text.width, text.height};
}

// --- Image contexts ---

void beginImageContext(Size size, bool opaque, double scale) {
    auto ctx = GraphicsContext::bitmap(size, scale, opaque);
    // Pushed before the unique_ptr moves into the list; the move does not relocate the context, so
    // the pointer stays good.
    GraphicsContext::push(ctx.get());
    tImageContexts.push_back(std::move(ctx));
}

Image imageFromCurrentImageContext() {
    GraphicsContext* cur = GraphicsContext::current();
    // Answers only while the innermost image context is also the current one; with another context
    // pushed over it, the result is an empty image.
    if (!cur || tImageContexts.empty() || tImageContexts.back().get() != cur) return {};
    return cur->image();
}

void endImageContext() {
    if (tImageContexts.empty()) return;
    GraphicsContext* top = tImageContexts.back().get();
    // Searched for rather than popped, since other contexts may have been pushed above it. It must
    // leave the stack before pop_back destroys it.
    auto it = std::find(tStack.begin(), tStack.end(), top);
    if (it != tStack.end()) tStack.erase(it);
    tImageContexts.pop_back();
}

GraphicsContext* currentContext() { return GraphicsContext::current(); }

// A scoped counterpart to beginImageContext. The object owns its bitmap and does not enter
// tImageContexts, so imageFromCurrentImageContext returns nothing for it.
ImageContext::ImageContext(Size size, bool opaque, double scale)
    : context_(GraphicsContext::bitmap(size, scale, opaque)) {
    GraphicsContext::push(context_.get());
}

ImageContext::~ImageContext() {
    // Runs before the member context_ is destroyed. Erasing by pointer means these objects need
    // not end in the reverse order of their making.
    auto it = std::find(tStack.begin(), tStack.end(), context_.get());
    if (it != tStack.end()) tStack.erase(it);
}

}  // namespace ui
