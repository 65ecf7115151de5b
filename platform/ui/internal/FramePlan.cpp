#include "ui/internal/FramePlan.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/Layer.h"
#include "ui/View.h"

namespace ui::internal::frame {

AffineTransform toSuperview(const View& v) {
    Rect b = v.bounds();
    Point c = v.center();
    return AffineTransform::makeTranslation(-(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2))
        .concat(v.transform())
        .concat(AffineTransform::makeTranslation(c.x, c.y));
}

bool wholePixelsInside(double left, double top, double right, double bottom, const cairo_rectangle_int_t& within,
                       cairo_rectangle_int_t& out) {
    // A box with no number for an edge covers nothing (clamping would stretch it over `within`).
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return false;
    const double x0 = std::max<double>(within.x, std::ceil(left)),
                 x1 = std::min<double>(double(within.x) + within.width, std::floor(right));
    const double y0 = std::max<double>(within.y, std::ceil(top)),
                 y1 = std::min<double>(double(within.y) + within.height, std::floor(bottom));
    if (!(x1 > x0 && y1 > y0)) return false;
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

bool narrowToWholePixels(const cairo_matrix_t& m, const Rect& r, double inset, cairo_rectangle_int_t& box) {
    cairo_rectangle_int_t inside;
    if (!wholePixelsInside(m.x0 + m.xx * r.x() + inset, m.y0 + m.yy * r.y() + inset,
                           m.x0 + m.xx * (r.x() + r.width()) - inset, m.y0 + m.yy * (r.y() + r.height()) - inset, box,
                           inside))
        return false;
    box = inside;
    return true;
}

// --- Frames drawn over the last one ---
//
// A frame drawn into the bitmap that still holds the last frame of the same view, at the same
// size and scale, is drawn only where something changed. Every view is marked with where it
// lies in the frame, the clips around it, its alpha and tint, and the pixels its own drawing
// may touch. A view that is new or gone, whose mark differs, that changed what it draws itself
// (its look stamp), or that came to be drawn in another order (its order stamp: it and all it
// holds) adds to the damage the pixels it may touch, in the last frame and in this one. The
// frame is then drawn as usual under a clip to the damage, passing over every subtree that
// touches none of it: outside the damage, every pixel is what the last frame drew there. Every
// doubt makes the damage larger: a view that may draw past its bounds touches all its clip. The
// damage is made of whole rows of pixels: Cairo works a gradient's or a scaled picture's pixels
// out stepping along a row from where it starts drawing, and a clip that starts it elsewhere
// may give them another level.

internal::PixelBox pixelsTouched(const cairo_matrix_t& m, const Rect& r, double grow) {
    const double xs[4] = {r.x() - grow, r.maxX() + grow, r.x() - grow, r.maxX() + grow};
    const double ys[4] = {r.y() - grow, r.y() - grow, r.maxY() + grow, r.maxY() + grow};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        const double x = m.xx * xs[i] + m.xy * ys[i] + m.x0, y = m.yx * xs[i] + m.yy * ys[i] + m.y0;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    constexpr double kLimit = 1 << 29;
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return {-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};
    auto at = [&](double v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
    return {at(std::floor(x0) - 1), at(std::floor(y0) - 1), at(std::ceil(x1) + 1), at(std::ceil(y1) + 1)};
}

namespace {

// Where what the view draws itself (not what it holds), its shadow aside, may land, in its
// bounds coordinates: its bounds when it clips; else its bounds and what its own drawing says,
// nothing (anywhere) when its layer shows contents or sublayers or its drawing cannot tell.
std::optional<Rect> ownDrawingBox(View& view) {
    const Layer& layer = view.layer();
    const Rect b = view.bounds();
    if (layer.masksToBounds()) return b;
    if (layer.contents() || !layer.sublayers().empty()) return std::nullopt;
    const std::optional<Rect> drawn = view.ownDrawingReach();
    if (!drawn) return std::nullopt;
    return drawn->isEmpty() ? b : b.unionWith(*drawn);
}

// `box` narrowed to the whole pixels of `r` (bounds coordinates mapped by `m` to pixels) inset
// by `inset` pixels; none when nothing is left.
internal::PixelBox wholePixelsOf(const cairo_matrix_t& m, const Rect& r, double inset, const internal::PixelBox& box) {
    cairo_rectangle_int_t within{box.x0, box.y0, box.width(), box.height()};
    if (noPixels(box) || !narrowToWholePixels(m, r, inset, within)) return {};
    return {within.x, within.y, within.x + within.width, within.y + within.height};
}

// What a view sets whatever lies under it, once reached: its opaque background (a rounded
// picture is drawn from a kept bitmap, its background with it, so it sets nothing before it)
// and all its bounds when it fills them opaquely. Only upright and drawn at full alpha.
void markOpaquePixels(View& view, const Layer& layer, Mark& mark) {
    if (mark.alpha < 1 || !mark.upright || noPixels(mark.inside)) return;
    const Rect b = view.bounds();
    const double radius = std::max(0.0, layer.cornerRadius());
    const auto bg = layer.backgroundColor();
    Rect pictureAt;
    if (bg && bg->a >= 1 && !(radius > 0 && view.solePicture(pictureAt)))
        mark.backgroundSets =
            wholePixelsOf(mark.at, b, std::ceil(radius * std::max(mark.at.xx, mark.at.yy)), mark.inside);
    if (view.fillsBoundsOpaquely()) mark.fills = wholePixelsOf(mark.at, b, 0, mark.inside);
}

internal::PixelBox markView(View& view, const cairo_matrix_t& m, const internal::PixelBox& clip,
                            const internal::PixelBox& inside, bool upright, double alpha, const Color& inheritedTint,
                            double scale, std::vector<Mark>& marks) {
    if (view.isHidden() || view.alpha() <= 0) return {};
    const std::size_t index = marks.size();
    marks.emplace_back();
    const Layer& layer = view.layer();
    const Rect b = view.bounds();
    internal::PixelBox own = clip;
    // Where it does not say, it may draw anywhere.
    internal::PixelBox open{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
    if (const std::optional<Rect> drawn = ownDrawingBox(view)) {
        internal::PixelBox box = pixelsTouched(m, *drawn, 0);
        if (layer.shadowOpacity() > 0 && layer.shadowColor()) {
            // A shadow is moved and blurred in the frame's pixels, whatever turns or scales
            // the view: a view shrunk by its holder casts it as far as one drawn at full size.
            const Size offset = layer.shadowOffset();
            const double points =
                std::fabs(offset.width) + std::fabs(offset.height) + 6 * std::max(0.0, layer.shadowRadius()) + 2;
            const double grow = std::min(points * scale, static_cast<double>(1 << 28));
            const int by = std::isfinite(grow) ? static_cast<int>(std::ceil(grow)) : 1 << 28;
            box = {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by};
        }
        if (!(layer.shadowOpacity() > 0 && layer.shadowColor() && layer.shadowPath())) {
            own = commonPixels(clip, box);
            open = box;
        }
    }
    alpha *= view.alpha();
    // Carried down the walk: asking each view walks to the root.
    const Color tint = view.ownTintColor().value_or(inheritedTint);
    const internal::PixelBox inner = layer.masksToBounds() ? commonPixels(clip, pixelsTouched(m, b, 0)) : clip;
    // What its clip lets through whole: past one that is not upright, nothing is known to be.
    internal::PixelBox innerWhole = inside;
    if (layer.masksToBounds())
        innerWhole =
            upright ? wholePixelsOf(m, b, std::ceil(std::max(0.0, layer.cornerRadius()) * std::max(m.xx, m.yy)), inside)
                    : internal::PixelBox{};
    internal::PixelBox tree = own;
    for (const auto& sub : view.subviews()) {
        const AffineTransform t = toSuperview(*sub);
        cairo_matrix_t own2, at = m;
        cairo_matrix_init(&own2, t.a, t.b, t.c, t.d, t.tx, t.ty);
        // A transform that cannot be undone is left out, as the context leaves it out. One that
        // only moves and scales can be unless it scales to nothing, as Cairo tells it.
        bool undone = t.a != 0 && t.d != 0;
        if (t.b != 0 || t.c != 0) {
            cairo_matrix_t check = own2;
            undone = cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS;
        }
        if (undone) cairo_matrix_multiply(&at, &own2, &m);
        const bool subUpright = upright && t.b == 0 && t.c == 0 && t.a > 0 && t.d > 0;
        const std::size_t subAt = marks.size();
        tree = joinedPixels(tree, markView(*sub, at, inner, innerWhole, subUpright, alpha, tint, scale, marks));
        if (marks.size() > subAt) marks[subAt].toHolder = t;
        // A subview the clips above hide whole leaves no trace in `tree`, but is still drawn
        // into a picture made without them.
        if (marks.size() > subAt)
            open = joinedPixels(open, layer.masksToBounds() ? commonPixels(marks[subAt].open, pixelsTouched(m, b, 0))
                                                            : marks[subAt].open);
    }
    Mark& mark = marks[index];
    mark.view = &view;
    mark.ref = view.self();
    mark.at = m;
    mark.clip = clip;
    mark.reach = own;
    mark.tree = tree;
    mark.open = open;
    mark.alpha = alpha;
    mark.tint = tint;
    mark.end = marks.size();
    mark.turned = layer.contents() || m.xy != 0 || m.yx != 0;
    mark.seeThrough = view.alpha() < 1;
    mark.resampled = mark.turned;
    mark.upright = upright;
    mark.inside = inside;
    markOpaquePixels(view, layer, mark);
    return tree;
}

}  // namespace

internal::PixelBox markTree(View& view, const cairo_matrix_t& m, const internal::PixelBox& clip, double alpha,
                            const Color& inheritedTint, double scale, std::vector<Mark>& marks) {
    const bool upright = m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
    return markView(view, m, clip, clip, upright, alpha, inheritedTint, scale, marks);
}

}  // namespace ui::internal::frame
