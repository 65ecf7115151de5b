#include "ui/Rendering.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "ui/DisplayChanges.h"
#include "ui/FrameCheck.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Label.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/Painting.h"

namespace ui {

namespace {

AffineTransform toSuperview(const View& v) {
    Rect b = v.bounds();
    Point c = v.center();
    return AffineTransform::makeTranslation(-(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2))
        .concat(v.transform())
        .concat(AffineTransform::makeTranslation(c.x, c.y));
}

// A picture in rounded corners (an avatar, mostly) is clipped to a curve on every frame,
// which costs many times what copying its pixels does, and lists show dozens. Such an image
// view is drawn once into a bitmap kept beside its picture and copied from then on, while it
// stays on whole pixels at the same size: its background and picture inside the rounded
// bounds, exactly what the clip would have let through.
bool paintRoundedPicture(View& view, Layer& layer, GraphicsContext& ctx) {
    if (typeid(view) != typeid(ImageView) || !layer.masksToBounds() || layer.cornerRadius() <= 0 || layer.contents() ||
        !layer.sublayers().empty() || !view.subviews().empty())
        return false;
    const Image& picture = static_cast<ImageView&>(view).displayedImage();
    if (!picture) return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    internal::PixelBox box;
    const Rect b = view.bounds();
    if (!internal::scalesAndMovesOnly(cr, m) || m.xx != m.yy || !internal::onWholePixels(m, b, box) ||
        box.width() < 1 || box.height() < 1 ||
        static_cast<long long>(box.width()) * box.height() > internal::kMaxKeptDrawingPixels)
        return false;
    const Rect at = static_cast<ImageView&>(view).imageRectForBounds(b);
    const Color bg = layer.backgroundColor().value_or(Color{0, 0, 0, 0});
    const internal::DrawingKey key{m.xx,   b.x(),  b.y(),      b.width(),   b.height(),
                                   at.x(), at.y(), at.width(), at.height(), layer.cornerRadius(),
                                   bg.r,   bg.g,   bg.b,       bg.a};
    std::uint64_t pixels = 0;
    cairo_surface_t* drawing = internal::keptDrawing(picture, key, &pixels);
    if (drawing) {
        // Nothing of its own to draw; this marks it drawn.
        view.View::renderContents(ctx);
    } else {
        drawing = internal::newSurface(box.width(), box.height());
        if (!drawing) return false;
        cairo_t* off = cairo_create(drawing);
        cairo_scale(off, m.xx, m.yy);
        cairo_translate(off, -b.x(), -b.y());
        {
            GraphicsContext offCtx(off, b.size, m.xx);
            cairo_destroy(off);
            internal::clipToLayer(offCtx, layer);
            internal::paintLayerBackground(offCtx, layer);
            GraphicsContext::push(&offCtx);
            view.renderContents(offCtx);
            GraphicsContext::pop();
        }
        cairo_surface_flush(drawing);
        internal::keepDrawing(picture, key, drawing, pixels);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, drawing, box.x0, box.y0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(drawing);
    return true;
}

// Where a view's bounds coordinates land in the frame's pixels: a scale and an offset (the
// views searched for a cover are only moved and scaled, never turned).
struct PixelMap {
    double sx, sy, tx, ty;
};

// The last view, in drawing order, whose opaque background fills the whole frame, and the
// views it is drawn inside: nothing drawn before its background can show. A screen's table
// or root view usually is one, over the window's and the navigation's own backgrounds.
struct Cover {
    const View* view = nullptr;
    std::vector<const View*> ancestors;
    // The whole pixels of the frame that opaque square backgrounds on the way set, whatever
    // was there before (a navigation bar's over a screen's): when they leave no pixel out,
    // nothing of an earlier frame can show, and the bitmap need not be wiped first.
    std::vector<cairo_rectangle_int_t> filled;
    bool wipeFirst = true;
};

// The whole pixels of the box from (left, top) to (right, bottom), in pixels, that lie in
// `within`: only those, since an edge pixel blends with what is under it. False when none.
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

bool fillsFrame(const PixelMap& m, const Rect& r, int w, int h) {
    const double left = m.tx + m.sx * r.x(), right = m.tx + m.sx * (r.x() + r.width());
    const double top = m.ty + m.sy * r.y(), bottom = m.ty + m.sy * (r.y() + r.height());
    return left <= 0 && top <= 0 && right >= w && bottom >= h;
}

void findCover(const View& view, const PixelMap& m, int w, int h, std::vector<const View*>& path, Cover& found) {
    // A view drawn see-through (and all it holds) hides nothing completely.
    if (view.isHidden() || view.alpha() < 1) return;
    const Layer& layer = view.layer();
    const bool fills = fillsFrame(m, view.bounds(), w, h) && layer.cornerRadius() <= 0;
    const auto bg = layer.backgroundColor();
    if (fills && bg && bg->a >= 1) {
        found.view = &view;
        found.ancestors = path;
    }
    if (bg && bg->a >= 1 && layer.cornerRadius() <= 0) {
        const Rect r = view.bounds();
        cairo_rectangle_int_t inside;
        if (wholePixelsInside(m.tx + m.sx * r.x(), m.ty + m.sy * r.y(), m.tx + m.sx * (r.x() + r.width()),
                              m.ty + m.sy * (r.y() + r.height()), {0, 0, w, h}, inside))
            found.filled.push_back(inside);
    }
    // Past a clip smaller than the frame nothing fills it.
    if (layer.masksToBounds() && !fills) return;
    path.push_back(&view);
    for (const auto& sub : view.subviews()) {
        const AffineTransform t = toSuperview(*sub);
        if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) continue;
        findCover(*sub, {m.sx * t.a, m.sy * t.d, m.tx + m.sx * t.tx, m.ty + m.sy * t.ty}, w, h, path, found);
    }
    path.pop_back();
}

// Drawing from the frame's cover on: the views before it are passed over, the views it is
// drawn inside only lead to it. `wholePixelClip`: every clip in force so far lies on whole
// pixels, so a pixel is either left alone or drawn in full (a frame starts unclipped).
struct Occlusion;
struct SkipUntilCover {
    const Cover* cover = nullptr;
    bool wholePixelClip = true;
    Occlusion* occlusion = nullptr;
    bool skipping() const { return cover && cover->view; }
};

// `sub`'s bounds coordinates in pixels, given its superview's bounds coordinates in pixels
// `m`, when it is only moved and scaled (not mirrored).
bool subviewPixels(const View& sub, const cairo_matrix_t& m, cairo_matrix_t& out) {
    const AffineTransform t = toSuperview(sub);
    if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) return false;
    cairo_matrix_init(&out, m.xx * t.a, 0, 0, m.yy * t.d, m.x0 + m.xx * t.tx, m.y0 + m.yy * t.ty);
    return true;
}

// Takes out of `rest` the whole pixels that the opaque square backgrounds of `sub` and of
// what it holds will cover: those pixels end up as those backgrounds whatever was drawn there
// before them. A subview without a background of its own (a cell's content view) is looked
// through, as long as it draws what it holds plainly: shown, not see-through, not clipping.
// `m`: the superview's bounds coordinates in pixels. True when anything was taken out.
bool takeOutPixelsCoveredBy(const View& sub, const cairo_matrix_t& m, cairo_region_t* rest) {
    if (sub.isHidden() || sub.alpha() < 1) return false;
    cairo_matrix_t own;
    if (!subviewPixels(sub, m, own)) return false;
    const Layer& layer = sub.layer();
    const auto bg = layer.backgroundColor();
    if (bg && bg->a >= 1 && layer.cornerRadius() <= 0) {
        const Rect b = sub.bounds();
        const double left = own.x0 + own.xx * b.x(), right = own.x0 + own.xx * (b.x() + b.width());
        const double top = own.y0 + own.yy * b.y(), bottom = own.y0 + own.yy * (b.y() + b.height());
        constexpr int kLimit = 1 << 29;
        cairo_rectangle_int_t r;
        if (!wholePixelsInside(left, top, right, bottom, {-kLimit, -kLimit, 2 * kLimit, 2 * kLimit}, r)) return false;
        cairo_region_subtract_rectangle(rest, &r);
        return true;
    }
    // A background that is not opaque may still be drawn (see-through, rounded): what is
    // under its subviews' backgrounds is no less covered by them.
    if (layer.masksToBounds()) return false;
    bool covered = false;
    for (const auto& inner : sub.subviews()) covered = takeOutPixelsCoveredBy(*inner, own, rest) || covered;
    return covered;
}

// A view's opaque square background is mostly drawn over by the opaque backgrounds of what it
// holds (a table under its cells, a cell under its content's background): those pixels are
// left out of its fill, since each of those fills replaces them whatever was drawn there in
// between. Only on whole pixels under whole-pixel clips, where a fill sets each pixel to its
// colour or leaves it alone.
bool paintBackgroundAroundSubviews(View& view, const Layer& layer, GraphicsContext& ctx) {
    const auto bg = layer.backgroundColor();
    if (!bg || bg->a < 1 || layer.cornerRadius() > 0 || view.subviews().empty()) return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    internal::PixelBox box;
    if (!internal::scalesAndMovesOnly(cr, m) || m.xx <= 0 || m.yy <= 0 ||
        !internal::onWholePixels(m, layer.bounds(), box) || box.width() < 1 || box.height() < 1)
        return false;
    const cairo_rectangle_int_t whole{box.x0, box.y0, box.width(), box.height()};
    cairo_region_t* rest = cairo_region_create_rectangle(&whole);
    bool covered = false;
    for (const auto& sub : view.subviews()) covered = takeOutPixelsCoveredBy(*sub, m, rest) || covered;
    if (covered) {
        ctx.saveGState();
        cairo_identity_matrix(cr);
        for (int i = 0, n = cairo_region_num_rectangles(rest); i < n; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(rest, i, &r);
            ctx.fillRect(Rect{static_cast<double>(r.x), static_cast<double>(r.y), static_cast<double>(r.width),
                              static_cast<double>(r.height)},
                         *bg);
        }
        ctx.restoreGState();
    }
    cairo_region_destroy(rest);
    return covered;
}

// An image view's background that its own picture, drawn over it at full alpha, turns
// wholly into the picture's opaque pixels (a bar's face over its fill colour) is left out:
// what lies between them is drawn over too. Only in a frame, whose context is drawn at full
// alpha, and only for an image view as it stands, which draws nothing but its picture.
bool pictureHidesBackground(View& view, const Layer& layer, GraphicsContext& ctx) {
    if (typeid(view) != typeid(ImageView) || !layer.backgroundColor() || layer.cornerRadius() > 0) return false;
    const auto& imageView = static_cast<const ImageView&>(view);
    const Image& picture = imageView.displayedImage();
    const Rect b = view.bounds();
    return picture && internal::paintsOpaquely(ctx.cairo(), picture, imageView.imageRectForBounds(b), b);
}

// `box` narrowed to the whole pixels of `r` (bounds coordinates mapped by `m` to pixels),
// inset by `inset` pixels on every side. False when nothing is left.
bool narrowToWholePixels(const cairo_matrix_t& m, const Rect& r, double inset, cairo_rectangle_int_t& box) {
    cairo_rectangle_int_t inside;
    if (!wholePixelsInside(m.x0 + m.xx * r.x() + inset, m.y0 + m.yy * r.y() + inset,
                           m.x0 + m.xx * (r.x() + r.width()) - inset, m.y0 + m.yy * (r.y() + r.height()) - inset, box,
                           inside))
        return false;
    box = inside;
    return true;
}

// The pixels that opaque square backgrounds drawn later in the frame will set, whatever lies
// under them (a pop-up's card over the dimmed list, a bar over the rows): what is drawn before
// such a background is clipped away from its pixels, so that the list's fill, the dimming and
// the rows' text are not drawn where the card will hide them. A background hides its pixels
// from the moment its view is reached in drawing order; until then, everything drawn is cut
// out of them. Clipping less is always safe, so every doubt leaves a background out.
struct Occluder {
    const View* view = nullptr;
    cairo_rectangle_int_t box{};
    bool reached = false;
};

struct Occlusion {
    int width = 0, height = 0;
    std::vector<Occluder> occluders;
    // The occluders and every view they are drawn inside: drawing them must leave their
    // occluders' pixels to them once reached, so they are clipped for their own drawing only.
    std::vector<const View*> holders;
    // The frame less the boxes of the occluders not reached yet, as whole-pixel rectangles.
    std::vector<cairo_rectangle_int_t> open;
    bool openStale = true;
    std::size_t waiting = 0;

    bool holds(const View& view) const { return std::find(holders.begin(), holders.end(), &view) != holders.end(); }
    bool anyWaiting() const { return waiting > 0; }

    // For drawing the frame again from its start (another band of it).
    void restart() {
        for (Occluder& o : occluders) o.reached = false;
        waiting = occluders.size();
        openStale = true;
    }

    // `ctx`: set up to draw `view` in its bounds coordinates. An occluder whose drawing was
    // changed under way (by a view drawn before it) so that its background no longer sets all
    // its pixels is left waiting: the frame is then drawn again in full.
    void reach(const View& view, GraphicsContext& ctx) {
        for (Occluder& o : occluders)
            if (o.view == &view && !o.reached && stillSets(o, view, ctx)) {
                o.reached = true;
                --waiting;
                openStale = true;
            }
    }

    // `view` was drawn in one piece from a kept picture, the occluders it holds with it.
    void reachAllWithin(const View& view) {
        for (Occluder& o : occluders)
            if (!o.reached && o.view->isDescendantOf(&view)) {
                o.reached = true;
                --waiting;
                openStale = true;
            }
    }

    static bool stillSets(const Occluder& o, const View& view, GraphicsContext& ctx) {
        const Layer& layer = view.layer();
        const auto bg = layer.backgroundColor();
        const double radius = std::max(0.0, layer.cornerRadius());
        if (view.alpha() < 1 || !bg || bg->a < 1 || (typeid(view) == typeid(ImageView) && radius > 0)) return false;
        cairo_matrix_t at;
        if (!internal::scalesAndMovesOnly(ctx.cairo(), at) || at.xx <= 0 || at.yy <= 0) return false;
        constexpr int kLimit = 1 << 29;
        cairo_rectangle_int_t own{-kLimit, -kLimit, 2 * kLimit, 2 * kLimit};
        if (!narrowToWholePixels(at, view.bounds(), std::ceil(radius * std::max(at.xx, at.yy)), own)) return false;
        return own.x <= o.box.x && own.y <= o.box.y && o.box.x + o.box.width <= own.x + own.width &&
               o.box.y + o.box.height <= own.y + own.height;
    }

    // Clips `ctx` to the pixels no waiting occluder will set, for drawing `view` (in its bounds
    // coordinates). Only a view on whole pixels: Cairo smooths the edges of a shape between
    // pixels a little otherwise under a clip of several rectangles than without it. A view
    // whose bounds meet no waiting occluder is left unclipped: what it may draw past them
    // costs less than the clip would (a row beside the bar).
    void clipOut(GraphicsContext& ctx, const View& view) {
        cairo_matrix_t at;
        internal::PixelBox box;
        if (!internal::scalesAndMovesOnly(ctx.cairo(), at) || !internal::onWholePixels(at, view.bounds(), box)) return;
        const bool meets = std::any_of(occluders.begin(), occluders.end(), [&](const Occluder& o) {
            return !o.reached && box.x0 < o.box.x + o.box.width && o.box.x < box.x1 &&
                   box.y0 < o.box.y + o.box.height && o.box.y < box.y1;
        });
        if (!meets) return;
        if (openStale) {
            const cairo_rectangle_int_t frame{0, 0, width, height};
            cairo_region_t* region = cairo_region_create_rectangle(&frame);
            for (const Occluder& o : occluders)
                if (!o.reached) cairo_region_subtract_rectangle(region, &o.box);
            open.resize(static_cast<std::size_t>(cairo_region_num_rectangles(region)));
            for (std::size_t i = 0; i < open.size(); ++i)
                cairo_region_get_rectangle(region, static_cast<int>(i), &open[i]);
            cairo_region_destroy(region);
            openStale = false;
        }
        cairo_t* cr = ctx.cairo();
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        cairo_identity_matrix(cr);
        cairo_new_path(cr);
        for (const cairo_rectangle_int_t& r : open) cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        cairo_clip(cr);
        cairo_set_matrix(cr, &m);
    }
};

// A view drawn before a candidate occluder: the pixels of its bounds, and whether it fills
// them see-through (a dimming overlay), which drawn inside it still costs a blend under it.
struct DrawnBefore {
    const View* view;
    cairo_rectangle_int_t box;
    bool seeThroughFill;
};

struct OcclusionSearch {
    const Cover& cover;
    bool coverReached;
    Occlusion& found;
    std::vector<const View*> path;
    std::vector<DrawnBefore> drawn;

    // Whether anything drawn before `box` lies under it, other than the opaque backgrounds of
    // the views it is drawn inside (a table under its cells), which are already drawn only
    // around their subviews: an occluder over nothing else only costs its clips.
    bool hidesSomething(const cairo_rectangle_int_t& box) const {
        return std::any_of(drawn.begin(), drawn.end(), [&](const DrawnBefore& d) {
            if (!(d.box.x < box.x + box.width && box.x < d.box.x + d.box.width && d.box.y < box.y + box.height &&
                  box.y < d.box.y + d.box.height))
                return false;
            return d.seeThroughFill || std::find(path.begin(), path.end(), d.view) == path.end();
        });
    }
};

// Walks the tree in drawing order, as paintTree will draw it, collecting the occluders: `m`
// maps `view`'s bounds coordinates to pixels, `clip` is what the clips around it let through.
void findOccluders(const View& view, const cairo_matrix_t& m, cairo_rectangle_int_t clip, OcclusionSearch& search) {
    if (view.isHidden() || view.alpha() <= 0) return;
    bool drawsItself = true;
    if (!search.coverReached) {
        if (&view == search.cover.view) {
            search.coverReached = true;
        } else {
            const auto& ancestors = search.cover.ancestors;
            if (std::find(ancestors.begin(), ancestors.end(), &view) == ancestors.end()) return;
            drawsItself = false;
        }
    }
    // Drawn see-through, nothing in it hides what is under it.
    if (view.alpha() < 1) return;
    const Layer& layer = view.layer();
    const double radius = std::max(0.0, layer.cornerRadius());
    const double inset = std::ceil(radius * std::max(m.xx, m.yy));
    if (drawsItself && &view != search.cover.view) {
        const auto bg = layer.backgroundColor();
        // A rounded picture is drawn from a kept bitmap, its background with it.
        const bool roundedPicture = typeid(view) == typeid(ImageView) && radius > 0;
        cairo_rectangle_int_t box = clip;
        if (bg && bg->a >= 1 && !roundedPicture && narrowToWholePixels(m, view.bounds(), inset, box) &&
            search.hidesSomething(box)) {
            search.found.occluders.push_back({&view, box, false});
            for (const View* held : search.path)
                if (!search.found.holds(*held)) search.found.holders.push_back(held);
            if (!search.found.holds(view)) search.found.holders.push_back(&view);
        }
    }
    if (drawsItself) {
        const Rect r = view.bounds();
        const double left = m.x0 + m.xx * r.x(), right = m.x0 + m.xx * (r.x() + r.width());
        const double top = m.y0 + m.yy * r.y(), bottom = m.y0 + m.yy * (r.y() + r.height());
        if (std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom)) {
            const double x0 = std::max<double>(clip.x, std::floor(left)),
                         x1 = std::min<double>(double(clip.x) + clip.width, std::ceil(right));
            const double y0 = std::max<double>(clip.y, std::floor(top)),
                         y1 = std::min<double>(double(clip.y) + clip.height, std::ceil(bottom));
            const auto bg = layer.backgroundColor();
            if (x1 > x0 && y1 > y0)
                search.drawn.push_back(
                    {&view,
                     {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)},
                     bg && bg->a > 0 && bg->a < 1});
        }
    }
    if (drawsItself && layer.masksToBounds() && !narrowToWholePixels(m, view.bounds(), inset, clip)) return;
    search.path.push_back(&view);
    for (const auto& sub : view.subviews()) {
        cairo_matrix_t own;
        if (subviewPixels(*sub, m, own)) findOccluders(*sub, own, clip, search);
    }
    search.path.pop_back();
}

void paintTree(View& view, GraphicsContext& ctx, SkipUntilCover* skip = nullptr);

// Pictures of still subtrees kept from one frame to the next (a list under a dimmed panel, the
// panel over it): drawn once into a bitmap the size of the frame, at the same place, and copied
// from then on while nothing in the subtree changed (its change stamp), nor its place, scale or
// inherited tint. Only a view whose drawing sets every pixel of its bounds whatever lies under
// it qualifies: an opaque square background on whole pixels, with no shadow or border drawn
// past or over it, and all it holds drawn inside its bounds; or a view on the way to the
// frame's cover, all of whose drawing from the cover on sets every pixel of the frame. And only
// under clips on whole pixels and straight into the frame, where a copy sets each pixel wholly
// or leaves it alone, as drawing would. A view is kept once seen unchanged from one frame to
// the next, so one that changes every frame never pays for its copy. The pictures share a
// fixed budget (a full frame and a little), the least recently shown going first.
class KeptSubtrees {
  public:
    static constexpr std::size_t kBudgetBytes = 4u << 20;
    static constexpr long long kMinPixels = 240LL * 240;
    static constexpr std::size_t kMaxEntries = 48;
    static constexpr std::uint64_t kFramesUnshown = 4;

    ~KeptSubtrees() {
        for (Entry& e : entries_) drop(e);
    }

    // A picture not shown in the last few frames is let go: a screen left behind keeps none,
    // while one drawn by turns with another (a picture of a view beside the window) keeps its.
    void startFrame() {
        ++frame_;
        std::erase_if(entries_, [&](Entry& e) {
            if (e.view.expired()) {
                drop(e);
                return true;
            }
            if (e.lastShown + kFramesUnshown < frame_) drop(e);
            return false;
        });
    }

    // Draws `view` (ctx set up in its bounds coordinates) from its kept picture, keeping one
    // first when it has been still since the last frame. False: draw it as usual.
    bool paint(View& view, GraphicsContext& ctx, SkipUntilCover& skip) {
        if (drawingPicture_ || drawingAfresh() || !skip.wholePixelClip || view.alpha() < 1) return false;
        const Layer& layer = view.layer();
        const auto bg = layer.backgroundColor();
        if (!bg || bg->a < 1 || layer.cornerRadius() > 0 || layer.borderWidth() > 0 || layer.shadowOpacity() > 0)
            return false;
        return paintKept(view, ctx, skip, false);
    }

    // Draws a view on the way to the frame's cover from its kept picture: all it draws from
    // the cover on, which sets every pixel of the frame, whatever the view's own background.
    bool paintToCover(View& view, GraphicsContext& ctx, SkipUntilCover& skip) {
        if (drawingPicture_ || drawingAfresh() || !skip.wholePixelClip) return false;
        if (!paintKept(view, ctx, skip, true)) return false;
        skip.cover = nullptr;
        return true;
    }

    // How many times a kept picture was copied into a frame so far.
    std::uint64_t copies() const { return copies_; }

  private:
    bool paintKept(View& view, GraphicsContext& ctx, SkipUntilCover& skip, bool toCover) {
        cairo_t* cr = ctx.cairo();
        cairo_matrix_t m;
        internal::PixelBox box;
        const Rect b = view.bounds();
        if (!internal::onWholeBitmapPixels(cr, b, m, box) || m.xx != m.yy || m.xx <= 0) return false;
        cairo_surface_t* target = cairo_get_target(cr);
        const internal::PixelBox frame{0, 0, cairo_image_surface_get_width(target),
                                       cairo_image_surface_get_height(target)};
        if (toCover) box = frame;
        if (static_cast<long long>(box.width()) * box.height() < kMinPixels) return false;
        // Kept over the whole frame, where it is: drawn elsewhere, a gradient's band edges may
        // land on other pixels. What a view that does not clip holds is seen to draw nothing
        // past its bounds before it is kept.
        const bool clips = view.layer().masksToBounds() || toCover;
        const internal::PixelBox area = frame;
        const Point at{m.x0, m.y0};
        const View* cover = toCover ? skip.cover->view : nullptr;
        const std::size_t bytes = static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()) * 4;
        if (bytes > kBudgetBytes) return false;
        const std::optional<Color> tint = view.tintColor();
        Entry* entry = find(view);
        if (entry &&
            (entry->scale != m.xx || !(entry->bounds == b) || !(entry->area == area) || !(entry->at == at) ||
             entry->cover != cover || entry->tint != tint || (entry->picture && view.changeStamp() >= entry->stamp))) {
            drop(*entry);
            entry->stamp = 0;
            entry->refused = false;
        }
        if (!entry || (!entry->picture && entry->stamp != view.changeStamp())) {
            // Seen now; kept if it is still the same at the next frame.
            if (!entry) entry = add(view);
            entry->scale = m.xx;
            entry->bounds = b;
            entry->area = area;
            entry->at = at;
            entry->cover = cover;
            entry->tint = tint;
            entry->stamp = view.changeStamp();
            entry->refused = false;
            entry->lastShown = frame_;
            return false;
        }
        entry->lastShown = frame_;
        if (entry->refused) return false;
        if (!entry->picture) {
            if (!makeRoom(bytes)) return false;
            const std::uint64_t seen = entry->stamp;
            cairo_surface_t* picture = drawPicture(view, m, area, toCover ? skip.cover : nullptr);
            // `entry` may have moved while the picture was drawn.
            entry = find(view);
            if (picture && (!entry || (!clips && drewOutside(picture, box)))) {
                cairo_surface_destroy(picture);
                picture = nullptr;
                if (entry) {
                    // Not tried again until it changes.
                    entry->stamp = seen;
                    entry->refused = true;
                }
            }
            if (!picture) return false;
            entry->picture = picture;
            entry->bytes = bytes;
            entry->stamp = stampTaken_;
            bytes_ += bytes;
        }
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, entry->picture, area.x0, area.y0);
        cairo_rectangle(cr, box.x0, box.y0, box.width(), box.height());
        cairo_fill(cr);
        cairo_restore(cr);
        ++copies_;
        if (skip.occlusion) skip.occlusion->reachAllWithin(view);
        return true;
    }

    struct Entry {
        std::weak_ptr<View> view;
        const View* self = nullptr;
        double scale = 0;
        Rect bounds;
        internal::PixelBox area;
        // Where its bounds' origin lies in the frame.
        Point at;
        // The frame's cover it is drawn from, for a view on the way to it.
        const View* cover = nullptr;
        std::optional<Color> tint;
        // Seen drawing past its bounds at its stamp.
        bool refused = false;
        // Without a picture: the view's change stamp when last seen; with one: the stamp the
        // picture was taken at.
        std::uint64_t stamp = 0;
        std::uint64_t lastShown = 0;
        cairo_surface_t* picture = nullptr;
        std::size_t bytes = 0;
    };

    Entry* find(const View& view) {
        for (Entry& e : entries_)
            if (e.self == &view && !e.view.expired()) return &e;
        return nullptr;
    }

    Entry* add(View& view) {
        if (entries_.size() >= kMaxEntries) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                           [](const Entry& a, const Entry& b) { return a.lastShown < b.lastShown; });
            drop(*oldest);
            entries_.erase(oldest);
        }
        Entry& e = entries_.emplace_back();
        e.view = view.self();
        e.self = &view;
        return &e;
    }

    void drop(Entry& e) {
        if (!e.picture) return;
        cairo_surface_destroy(e.picture);
        e.picture = nullptr;
        bytes_ -= e.bytes;
        e.bytes = 0;
    }

    // Frees the least recently shown pictures, not those shown in this frame, until `bytes`
    // more fit the budget. False when they cannot.
    bool makeRoom(std::size_t bytes) {
        while (bytes_ + bytes > kBudgetBytes) {
            Entry* oldest = nullptr;
            for (Entry& e : entries_)
                if (e.picture && e.lastShown < frame_ && (!oldest || e.lastShown < oldest->lastShown)) oldest = &e;
            if (!oldest) return false;
            drop(*oldest);
        }
        return true;
    }

    // `view` drawn alone into a clear bitmap of `area`'s pixels of the frame (from `cover` on).
    cairo_surface_t* drawPicture(View& view, const cairo_matrix_t& m, const internal::PixelBox& area,
                                 const Cover* cover) {
        cairo_surface_t* picture = internal::newSurface(area.width(), area.height());
        if (!picture) return nullptr;
        stampTaken_ = markChangeStamps();
        cairo_t* off = cairo_create(picture);
        cairo_matrix_t at = m;
        at.x0 -= area.x0;
        at.y0 -= area.y0;
        cairo_set_matrix(off, &at);
        {
            GraphicsContext offCtx(off, view.bounds().size, m.xx);
            cairo_destroy(off);
            SkipUntilCover inner;
            inner.cover = cover;
            drawingPicture_ = true;
            offCtx.saveGState();
            paintTree(view, offCtx, &inner);
            offCtx.restoreGState();
            drawingPicture_ = false;
        }
        cairo_surface_flush(picture);
        return picture;
    }

    // Whether a picture of the whole frame holds any drawn pixel outside `box`.
    static bool drewOutside(cairo_surface_t* picture, const internal::PixelBox& box) {
        const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int x0 = std::clamp(box.x0, 0, w), x1 = std::clamp(box.x1, 0, w);
        const int y0 = std::clamp(box.y0, 0, h), y1 = std::clamp(box.y1, 0, h);
        auto anyDrawn = [&](int y, int from, int to) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            return std::any_of(row + from, row + to, [](std::uint32_t p) { return p != 0; });
        };
        for (int y = 0; y < h; ++y) {
            const bool inside = y >= y0 && y < y1;
            if (inside ? anyDrawn(y, 0, x0) || anyDrawn(y, x1, w) : anyDrawn(y, 0, w)) return true;
        }
        return false;
    }

    std::vector<Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t stampTaken_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t copies_ = 0;
    bool drawingPicture_ = false;
};

KeptSubtrees& keptSubtrees() {
    // Frames are drawn on the UI thread; one drawn elsewhere keeps its own pictures.
    thread_local KeptSubtrees kept;
    return kept;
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

// The whole pixels `r` (in the bounds coordinates `m` maps to pixels) touches, grown by `grow`
// of its points and one pixel more on every side (an edge's smoothing).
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

internal::PixelBox commonPixels(const internal::PixelBox& a, const internal::PixelBox& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool noPixels(const internal::PixelBox& a) { return a.x0 >= a.x1 || a.y0 >= a.y1; }
internal::PixelBox joinedPixels(const internal::PixelBox& a, const internal::PixelBox& b) {
    if (noPixels(a)) return b;
    if (noPixels(b)) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Whether what the view draws itself (not what it holds) may land past its bounds: a view that
// does not clip and draws more than a plain view does (a background), or than an image view
// does (a picture inside its bounds), and any layer that shows contents or sublayers.
bool mayDrawPastBounds(const View& view) {
    const Layer& layer = view.layer();
    if (layer.masksToBounds()) return false;
    if (layer.contents() || !layer.sublayers().empty()) return true;
    if (typeid(view) == typeid(View)) return false;
    if (typeid(view) == typeid(ImageView)) {
        const auto& imageView = static_cast<const ImageView&>(view);
        if (!imageView.displayedImage()) return false;
        const Rect b = view.bounds(), at = imageView.imageRectForBounds(b);
        return !(at.x() >= b.x() && at.y() >= b.y() && at.maxX() <= b.maxX() && at.maxY() <= b.maxY());
    }
    return true;
}

struct Mark {
    const View* view = nullptr;
    std::weak_ptr<const View> ref;
    // Its bounds coordinates to the frame's pixels.
    cairo_matrix_t at{};
    // The clips around it, out to whole pixels, and what its own drawing may touch inside them.
    internal::PixelBox clip, reach;
    // What it and all it holds may touch.
    internal::PixelBox tree;
    // Its own alpha times that of every view above it.
    double alpha = 1;
    Color tint;
    // Past the marks of all it holds.
    std::size_t end = 0;
    // Turned, or showing its layer's contents: resampled whatever it draws.
    bool turned = false;
    // Drawn see-through, in a group of its own made where its clips let it land.
    bool seeThrough = false;
    // What it draws itself is resampled (a picture drawn at another size, or turned), or holds
    // a picture drawn through a group of its own: learnt when it is drawn, kept while it is not.
    bool resampled = false;
    bool groupedPicture = false;
    // Drawn in this frame: what it drew is known.
    bool drawn = false;

    bool drawnAlike(const Mark& o) const {
        return at.xx == o.at.xx && at.yx == o.at.yx && at.xy == o.at.xy && at.yy == o.at.yy && at.x0 == o.at.x0 &&
               at.y0 == o.at.y0 && clip == o.clip && reach == o.reach && alpha == o.alpha && tint == o.tint;
    }
};

// Marks `view` and all it holds, in drawing order, as paintTree draws them. Answers what they
// may touch.
// `scale`: the frame's pixels a point.
internal::PixelBox markTree(View& view, const cairo_matrix_t& m, const internal::PixelBox& clip, double alpha,
                            double scale, std::vector<Mark>& marks) {
    if (view.isHidden() || view.alpha() <= 0) return {};
    const std::size_t index = marks.size();
    marks.emplace_back();
    const Layer& layer = view.layer();
    const Rect b = view.bounds();
    internal::PixelBox own = clip;
    if (typeid(view) == typeid(Label) && !layer.contents() && layer.sublayers().empty() &&
        !(layer.shadowOpacity() > 0 && layer.shadowColor())) {
        // A label's text may land past its bounds; where, its laid-out glyphs tell.
        if (const std::optional<Rect> ink = static_cast<Label&>(view).drawnInk()) {
            own = pixelsTouched(m, b, 0);
            if (!ink->isEmpty()) own = joinedPixels(own, pixelsTouched(m, *ink, 1));
            own = commonPixels(clip, own);
        }
    } else if (!mayDrawPastBounds(view)) {
        internal::PixelBox box = pixelsTouched(m, b, 0);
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
        if (!(layer.shadowOpacity() > 0 && layer.shadowColor() && layer.shadowPath())) own = commonPixels(clip, box);
    }
    alpha *= view.alpha();
    const internal::PixelBox inner = layer.masksToBounds() ? commonPixels(clip, pixelsTouched(m, b, 0)) : clip;
    internal::PixelBox tree = own;
    for (const auto& sub : view.subviews()) {
        const AffineTransform t = toSuperview(*sub);
        cairo_matrix_t own2, at = m;
        cairo_matrix_init(&own2, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_matrix_t check = own2;
        // A transform that cannot be undone is left out, as the context leaves it out.
        if (cairo_matrix_invert(&check) == CAIRO_STATUS_SUCCESS) cairo_matrix_multiply(&at, &own2, &m);
        tree = joinedPixels(tree, markTree(*sub, at, inner, alpha, scale, marks));
    }
    Mark& mark = marks[index];
    mark.view = &view;
    mark.ref = view.self();
    mark.at = m;
    mark.clip = clip;
    mark.reach = own;
    mark.tree = tree;
    mark.alpha = alpha;
    mark.tint = view.tintColor();
    mark.end = marks.size();
    mark.turned = layer.contents() || m.xy != 0 || m.yx != 0;
    mark.seeThrough = view.alpha() < 1;
    mark.resampled = mark.turned;
    return tree;
}

// Where each view's mark is, by the view's address.
struct MarkIndex {
    std::vector<std::pair<const View*, std::size_t>> entries;

    void build(const std::vector<Mark>& marks) {
        entries.clear();
        entries.reserve(marks.size());
        for (std::size_t i = 0; i < marks.size(); ++i) entries.emplace_back(marks[i].view, i);
        std::sort(entries.begin(), entries.end());
    }
    // The mark of `view`, or SIZE_MAX.
    std::size_t find(const View* view) const {
        const auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<const View*, std::size_t>{view, 0});
        return it != entries.end() && it->first == view ? it->second : SIZE_MAX;
    }
};

// The last frame drawn on this thread: where, of what, and its views' marks.
struct LastFrame {
    bool valid = false;
    // The bitmap it is in: one of the frame bitmaps (its serial), or a caller's pixels.
    std::uint64_t serial = 0;
    const unsigned char* pixels = nullptr;
    int width = 0, height = 0, stride = 0;
    const View* root = nullptr;
    std::weak_ptr<const View> rootRef;
    double scale = 0;
    // The latest change stamp when its marks were taken.
    std::uint64_t since = 0;
    std::vector<Mark> marks;
    MarkIndex index;
};

LastFrame& lastFrame() {
    thread_local LastFrame last;
    return last;
}

// Where a frame is drawn: a frame bitmap's serial or the caller's pixels, and whether they
// still hold what the last frame drawn into them left there, untouched since.
struct FrameTarget {
    std::uint64_t serial = 0;
    const unsigned char* pixels = nullptr;
    int stride = 0;
    bool holdsLast = false;
};

// The damage of a frame drawn over the last one, which paintTree draws inside.
struct Damage {
    cairo_surface_t* surface = nullptr;
    cairo_region_t* region = nullptr;
    const std::vector<Mark>* marks = nullptr;
    const MarkIndex* index = nullptr;

    // Whether all `view` and what it holds may touch lies outside the damage.
    bool passesOver(const View& view, GraphicsContext& ctx) const {
        if (cairo_get_target(ctx.cairo()) != surface) return false;
        const std::size_t at = index->find(&view);
        if (at == SIZE_MAX) return false;
        const internal::PixelBox& tree = (*marks)[at].tree;
        if (noPixels(tree)) return true;
        const cairo_rectangle_int_t r{tree.x0, tree.y0, tree.width(), tree.height()};
        return cairo_region_contains_rectangle(region, &r) == CAIRO_REGION_OVERLAP_OUT;
    }
};

thread_local const Damage* gDamage = nullptr;
// The marks of the frame being drawn on this thread, told what each view drew.
struct FrameRecord {
    std::vector<Mark>* marks = nullptr;
    const MarkIndex* index = nullptr;

    Mark* of(const View& view) const {
        const std::size_t at = index->find(&view);
        return at == SIZE_MAX ? nullptr : &(*marks)[at];
    }
};
thread_local const FrameRecord* gRecord = nullptr;
// Frames being drawn on this thread (a view's drawing may ask for a frame of another view).
thread_local int gFramesOpen = 0;
thread_local std::size_t gPixelsDrawn = 0;

// How many pixels the rectangles of `region` cover.
long long pixelsIn(const cairo_region_t* region) {
    long long area = 0;
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        area += static_cast<long long>(r.width) * r.height;
    }
    return area;
}

// The pixels that differ, or may, between the last frame's marks and `marks`; nullptr when the
// whole frame is to be drawn.
cairo_region_t* damageSince(const LastFrame& last, std::vector<Mark>& marks, int w, int h) {
    cairo_region_t* damage = cairo_region_create();
    const internal::PixelBox frame{0, 0, w, h};
    // Past half the frame, the clips and the walk cost more than they leave out.
    const long long most = static_cast<long long>(w) * h / 2;
    bool whole = false;
    auto add = [&](const internal::PixelBox& box) {
        const internal::PixelBox in = commonPixels(box, frame);
        if (noPixels(in)) return;
        const cairo_rectangle_int_t r{0, in.y0, w, in.height()};  // whole rows
        if (static_cast<long long>(r.width) * r.height > most) whole = true;
        cairo_region_union_rectangle(damage, &r);
    };
    std::vector<bool> seen(last.marks.size(), false);
    std::size_t reorderedUntil = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        Mark& mark = marks[i];
        if (mark.view->orderStamp() > last.since) reorderedUntil = std::max(reorderedUntil, mark.end);
        const Mark* old = nullptr;
        // Another view made where a gone one was is not that one.
        if (const std::size_t at = last.index.find(mark.view); at != SIZE_MAX && !last.marks[at].ref.expired()) {
            old = &last.marks[at];
            seen[at] = true;
            // What it drew last time it draws again unless it changed, and then all of it is
            // damage anyway.
            mark.resampled = mark.turned || old->resampled;
            mark.groupedPicture = old->groupedPicture;
        }
        if (old && i >= reorderedUntil && mark.view->lookStamp() <= last.since && mark.drawnAlike(*old)) continue;
        add(mark.reach);
        if (old) add(old->reach);
        if (whole) break;
    }
    for (std::size_t i = 0; i < last.marks.size() && !whole; ++i)
        if (!seen[i]) add(last.marks[i].reach);
    // A resampled picture or a turned edge drawn in part gets other levels here and there than
    // drawn whole (Pixman takes another way through a part of it): the damage takes all the
    // rows of one it cuts. What is drawn into a group is resampled from the group's origin: the
    // damage takes all the rows of a see-through view and all it holds when it cuts them (its
    // group is made there), and all the rows of the clips around a picture drawn through a group
    // of its own (made the size they leave). Until it cuts none: the rows taken may cut another.
    auto rowsOf = [&](const internal::PixelBox& box, cairo_rectangle_int_t& rows) {
        const internal::PixelBox in = commonPixels(box, frame);
        if (noPixels(in)) return false;
        rows = {0, in.y0, w, in.height()};
        return true;
    };
    for (bool grew = true; grew && !whole;) {
        grew = false;
        for (const Mark& mark : marks) {
            cairo_rectangle_int_t cut, rows;
            if (!(mark.resampled || mark.seeThrough || mark.groupedPicture) ||
                !rowsOf(mark.seeThrough ? mark.tree : mark.reach, cut) ||
                cairo_region_contains_rectangle(damage, &cut) == CAIRO_REGION_OVERLAP_OUT)
                continue;
            const internal::PixelBox& entire =
                mark.groupedPicture ? mark.clip : mark.seeThrough ? mark.tree : mark.reach;
            if (!rowsOf(entire, rows) || cairo_region_contains_rectangle(damage, &rows) == CAIRO_REGION_OVERLAP_IN)
                continue;
            add(entire);
            grew = true;
            if (whole) break;
        }
    }
    if (whole || pixelsIn(damage) > most) {
        cairo_region_destroy(damage);
        return nullptr;
    }
    return damage;
}

// Whether the layer's clip, just set, lets each pixel through wholly or not at all.
bool clipsOnWholePixels(GraphicsContext& ctx, const Layer& layer) {
    cairo_matrix_t m;
    internal::PixelBox box;
    return layer.cornerRadius() <= 0 && internal::scalesAndMovesOnly(ctx.cairo(), m) &&
           internal::onWholePixels(m, layer.bounds(), box);
}

void paintSubviews(View& view, GraphicsContext& ctx, SkipUntilCover* skip) {
    auto subs = view.subviews();
    // Inside a view that holds no occluder the clip set around it stands for all it holds.
    Occlusion* occlusion = skip && skip->occlusion && skip->occlusion->holds(view) ? skip->occlusion : nullptr;
    for (auto& sub : subs) {
        ctx.saveGState();
        ctx.concat(toSuperview(*sub));
        if (occlusion && occlusion->anyWaiting() && !occlusion->holds(*sub)) occlusion->clipOut(ctx, *sub);
        paintTree(*sub, ctx, skip);
        ctx.restoreGState();
    }
}

// A see-through view is drawn into a group, which Cairo makes the size of the clips around it,
// and what is drawn into the group is resampled from its origin: clipped first to the whole
// pixels it and all it holds may touch, the group is the same wherever the frame is drawn
// from, whole or over the last one, as long as it is drawn whole (see damageSince).
void clipToGroupBox(View& view, GraphicsContext& ctx) {
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const internal::PixelBox frame{0, 0, cairo_image_surface_get_width(target),
                                   cairo_image_surface_get_height(target)};
    std::vector<Mark> scratch;
    const internal::PixelBox box = commonPixels(frame, markTree(view, m, frame, 1, ctx.scale(), scratch));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x0, box.y0, std::max(0, box.width()), std::max(0, box.height()));
    cairo_restore(cr);
    cairo_clip(cr);
}

// Paints `view` in its own bounds coordinates: the caller has set up the transform, and saved
// the state before to restore it after.
void paintTree(View& view, GraphicsContext& ctx, SkipUntilCover* skip) {
    if (view.isHidden() || view.alpha() <= 0) return;
    if (skip && gDamage && gDamage->passesOver(view, ctx)) {
        // Its pixels stay as the last frame left them; what drawing it would have told is told.
        if (skip->skipping()) {
            const auto& ancestors = skip->cover->ancestors;
            if (&view == skip->cover->view || std::find(ancestors.begin(), ancestors.end(), &view) != ancestors.end())
                skip->cover = nullptr;
        }
        if (skip->occlusion) skip->occlusion->reachAllWithin(view);
        return;
    }
    if (skip && skip->skipping()) {
        if (&view == skip->cover->view) {
            skip->cover = nullptr;
        } else {
            const auto& ancestors = skip->cover->ancestors;
            if (std::find(ancestors.begin(), ancestors.end(), &view) == ancestors.end()) return;
            // On the way to the cover: only the subviews, in order, until it is reached.
            if (keptSubtrees().paintToCover(view, ctx, *skip)) return;
            paintSubviews(view, ctx, skip);
            internal::paintLayerBorder(ctx, view.layer());
            return;
        }
    }
    Occlusion* occlusion = skip ? skip->occlusion : nullptr;
    if (occlusion && !occlusion->holds(view)) occlusion = nullptr;
    if (occlusion) occlusion->reach(view, ctx);
    if (skip && keptSubtrees().paint(view, ctx, *skip)) return;
    // What it draws is learnt for the frame's marks, what its subviews draw by each of them.
    Mark* const mark = skip && gRecord ? gRecord->of(view) : nullptr;
    internal::PicturesDrawn pictures;
    internal::PicturesDrawn* const listening = internal::picturesDrawnListener();
    internal::picturesDrawnListener() = &pictures;
    Layer& layer = view.layer();
    bool group = view.alpha() < 1;
    if (group) {
        ctx.saveGState();
        clipToGroupBox(view, ctx);
        cairo_push_group(ctx.cairo());
    }

    internal::paintLayerShadow(ctx, layer);
    // Only a clip outlives what is drawn inside it (the border goes outside it); every other
    // change of state is undone where it is made.
    const bool clips = layer.masksToBounds();
    if (clips) ctx.saveGState();
    const bool outerWholePixelClip = skip && skip->wholePixelClip;
    if (!paintRoundedPicture(view, layer, ctx)) {
        internal::clipToLayer(ctx, layer);
        if (skip && layer.masksToBounds() && !clipsOnWholePixels(ctx, layer)) skip->wholePixelClip = false;
        // A view that holds occluders draws its own parts under those still to come.
        const bool clipOwn = occlusion && occlusion->anyWaiting();
        if (clipOwn) {
            ctx.saveGState();
            occlusion->clipOut(ctx, view);
        }
        if (!(skip && skip->wholePixelClip && paintBackgroundAroundSubviews(view, layer, ctx)) &&
            !(skip && pictureHidesBackground(view, layer, ctx)))
            internal::paintLayerBackground(ctx, layer);
        if (layer.contents()) {
            ctx.drawImage(layer.contents(),
                          internal::gravityRect(layer.contentsGravity(), layer.contents().size(), view.bounds()));
        }
        GraphicsContext::push(&ctx);
        ctx.saveGState();
        view.renderContents(ctx);
        ctx.restoreGState();
        GraphicsContext::pop();
        internal::paintSublayers(ctx, layer);
        if (clipOwn) ctx.restoreGState();
        paintSubviews(view, ctx, skip);
    }
    if (skip) skip->wholePixelClip = outerWholePixelClip;
    if (clips) ctx.restoreGState();
    internal::paintLayerBorder(ctx, layer);

    if (group) {
        cairo_pop_group_to_source(ctx.cairo());
        cairo_paint_with_alpha(ctx.cairo(), view.alpha());
        ctx.restoreGState();
    }
    internal::picturesDrawnListener() = listening;
    if (mark) {
        // Drawn in several bands, it drew the same each time.
        mark->resampled = (mark->drawn && mark->resampled) || mark->turned || pictures.resampled;
        mark->groupedPicture = (mark->drawn && mark->groupedPicture) || pictures.grouped;
        mark->drawn = true;
    }
}

// The bitmaps frames are drawn into, kept from one frame to the next: mapping a fresh
// full-screen bitmap per frame costs more than drawing a still screen. The picture a frame
// hands out shares its bitmap, so a bitmap is drawn into again only once nothing but this
// keeper holds it: a picture someone keeps never changes under them. Two are kept, so a
// caller that holds one frame while it asks for the next still reuses.
class FrameBitmaps {
  public:
    ~FrameBitmaps() {
        for (cairo_surface_t* s : kept_)
            if (s) cairo_surface_destroy(s);
    }

    // A bitmap of w x h pixels (owned by the keeper), or nullptr when none can be made. It may
    // still hold an earlier frame: the frame drawn into it wipes what it does not draw over.
    cairo_surface_t* take(int w, int h) {
        for (cairo_surface_t* s : kept_) {
            if (!s || cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h ||
                cairo_surface_get_reference_count(s) != 1)
                continue;
            cairo_surface_flush(s);
            cairo_surface_mark_dirty(s);
            return s;
        }
        cairo_surface_t* fresh = internal::newSurface(w, h);
        if (!fresh) return nullptr;
        // Tells a bitmap from one made later where it was.
        static std::uint64_t serials = 0;
        cairo_surface_set_user_data(fresh, &serialKey, reinterpret_cast<void*>(static_cast<std::uintptr_t>(++serials)),
                                    nullptr);
        // An empty place first, then one of another size, then the older one still held.
        auto place = std::find(kept_.begin(), kept_.end(), nullptr);
        if (place == kept_.end())
            place = std::find_if(kept_.begin(), kept_.end(), [&](cairo_surface_t* s) {
                return cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h;
            });
        if (place == kept_.end()) place = kept_.begin() + next_;
        next_ = (next_ + 1) % kept_.size();
        if (*place) cairo_surface_destroy(*place);
        *place = fresh;
        return fresh;
    }

    static std::uint64_t serialOf(cairo_surface_t* s) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cairo_surface_get_user_data(s, &serialKey)));
    }

  private:
    static inline cairo_user_data_key_t serialKey{};
    std::array<cairo_surface_t*, 2> kept_{};
    std::size_t next_ = 0;
};

}  // namespace

void renderViewInContext(View& view, GraphicsContext& ctx) {
    Rect b = view.bounds();
    ctx.saveGState();
    ctx.translate(-b.origin.x, -b.origin.y);
    paintTree(view, ctx);
    ctx.restoreGState();
}

namespace {

// The frame's size in pixels: the view's bounds at `scale`, rounded up.
int framePixels(double points, double scale) { return std::max(1, static_cast<int>(std::ceil(points * scale - 1e-9))); }

// The keyboard is no view of the tree; a picture of the window it is up over shows it.
void drawKeyboardOver(View& view, GraphicsContext& ctx) {
    if (Keyboard::shared().window().get() != &view) return;
    Rect b = view.bounds();
    Rect panel = Keyboard::shared().frame();
    panel.origin.x -= view.frame().x() + b.x();
    panel.origin.y -= view.frame().y() + b.y();
    Keyboard::drawPanel(ctx, panel);
}

// Draws the view's frame into `surface`, w x h pixels at `scale`, from its cover on, wiping
// first what the cover asks. `target`: which bitmap it is, and whether it still holds the last
// frame drawn into it; drawn over the last frame of the same view, only what changed is drawn.
// True when the frame took pixels from an earlier one: drawn over the last frame, or copied in
// part from kept pictures.
bool paintFrame(View& view, double scale, cairo_surface_t* surface, const Cover& cover, const FrameTarget& target) {
    const Rect b = view.bounds();
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // A frame asked for while one is drawn, or drawn afresh, neither draws over nor counts as
    // the last frame.
    const bool outermost = gFramesOpen == 0 && !drawingAfresh();
    const std::uint64_t copiesBefore = keptSubtrees().copies();
    struct Open {
        Open() { ++gFramesOpen; }
        ~Open() { --gFramesOpen; }
    } open;
    const bool keyboardOver = Keyboard::shared().window().get() == &view;
    LastFrame& last = lastFrame();
    std::vector<Mark> marks;
    std::uint64_t since = 0;
    MarkIndex index;
    cairo_region_t* damage = nullptr;
    // The view's bounds coordinates to the frame's pixels.
    cairo_matrix_t rootPixels;
    cairo_matrix_init(&rootPixels, scale, 0, 0, scale, -b.x() * scale, -b.y() * scale);
    if (outermost) {
        since = latestChangeStamp();
        markTree(view, rootPixels, {0, 0, w, h}, 1, scale, marks);
        index.build(marks);
        const bool over = target.holdsLast && last.valid && !keyboardOver && last.serial == target.serial &&
                          last.pixels == target.pixels && last.width == w && last.height == h &&
                          last.stride == target.stride && last.root == &view && !last.rootRef.expired() &&
                          last.scale == scale;
        if (over) damage = damageSince(last, marks, w, h);
        // Whatever happens below, the bitmap holds this frame only once it is drawn.
        last.valid = false;
    }
    Damage within;
    if (damage) {
        within.surface = surface;
        within.region = damage;
        within.marks = &marks;
        within.index = &index;
    }
    const FrameRecord record{&marks, &index};
    const FrameRecord* const outerRecord = gRecord;
    gRecord = outermost ? &record : nullptr;
    const int damaged = damage ? cairo_region_num_rectangles(damage) : -1;
    long long pixels = damage ? pixelsIn(damage) : static_cast<long long>(w) * h;
    Occlusion occlusion;
    occlusion.width = w;
    occlusion.height = h;
    if (damaged != 0) {
        OcclusionSearch search{cover, cover.view == nullptr, occlusion, {}, {}};
        findOccluders(view, rootPixels, {0, 0, w, h}, search);
        occlusion.waiting = occlusion.occluders.size();
    }
    // What the frame leaves of the bitmap, where it draws, is clear: the cover's backgrounds
    // may leave some of it.
    auto wipe = [&](const Damage* only) {
        if (!cover.wipeFirst) return;
        cairo_surface_flush(surface);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
        if (!only) {
            std::memset(data, 0, stride * static_cast<std::size_t>(h));
        } else {
            // The damage is whole rows, one run of the bitmap each.
            for (int i = 0, n = cairo_region_num_rectangles(only->region); i < n; ++i) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(only->region, i, &r);
                std::memset(data + stride * static_cast<std::size_t>(r.y), 0,
                            stride * static_cast<std::size_t>(r.height));
            }
        }
        cairo_surface_mark_dirty(surface);
    };
    // Each band of damaged rows is drawn on its own under a clip of one rectangle: under a clip
    // of several, Cairo smooths the edges of a shape between pixels otherwise than without one.
    // Answers whether an occluder was left waiting.
    auto paint = [&](Occlusion* occluded, const Damage* only) {
        wipe(only);
        bool waiting = false;
        for (int i = 0, n = only ? cairo_region_num_rectangles(only->region) : 1; i < n; ++i) {
            cairo_t* cr = cairo_create(surface);
            Damage band;
            if (only) {
                cairo_rectangle_int_t r;
                cairo_region_get_rectangle(only->region, i, &r);
                band = *only;
                band.region = cairo_region_create_rectangle(&r);
                cairo_rectangle(cr, r.x, r.y, r.width, r.height);
                cairo_clip(cr);
            }
            cairo_scale(cr, scale, scale);
            GraphicsContext ctx(cr, b.size, scale);
            cairo_destroy(cr);
            if (occluded) occluded->restart();
            SkipUntilCover skip{&cover, true, occluded};
            const Damage* outer = gDamage;
            gDamage = only ? &band : nullptr;
            ctx.saveGState();
            ctx.translate(-b.origin.x, -b.origin.y);
            paintTree(view, ctx, &skip);
            ctx.restoreGState();
            gDamage = outer;
            if (band.region) cairo_region_destroy(band.region);
            drawKeyboardOver(view, ctx);
            waiting = waiting || (occluded && occluded->anyWaiting());
        }
        return waiting;
    };
    // Nothing changed: the bitmap already holds the frame.
    const std::uint64_t changesBefore = changesStamped();
    const bool waiting =
        damaged != 0 && paint(occlusion.occluders.empty() ? nullptr : &occlusion, damage ? &within : nullptr);
    // An occluder never drawn (a view's drawing changed the tree under way) leaves pixels
    // that nothing set, and a view passed over by what the tree was may have changed: the
    // frame is drawn again in full.
    if (damaged != 0 && (waiting || (damage && changesStamped() != changesBefore))) {
        paint(nullptr, nullptr);
        pixels = static_cast<long long>(w) * h;
    }
    gRecord = outerRecord;
    const bool fromEarlier = damage != nullptr || keptSubtrees().copies() != copiesBefore;
    if (damage) cairo_region_destroy(damage);
    if (!outermost) return fromEarlier;
    // What a view passed over drew is what it drew in the last frame of the same view.
    if (last.root == &view && !last.rootRef.expired() && last.scale == scale && last.width == w &&
        last.height == h)
        for (Mark& mark : marks) {
            if (mark.drawn) continue;
            const std::size_t at = last.index.find(mark.view);
            if (at == SIZE_MAX || last.marks[at].ref.expired()) continue;
            mark.resampled = mark.turned || last.marks[at].resampled;
            mark.groupedPicture = last.marks[at].groupedPicture;
        }
    gPixelsDrawn = static_cast<std::size_t>(pixels);
    last.valid = !keyboardOver;
    last.serial = target.serial;
    last.pixels = target.pixels;
    last.width = w;
    last.height = h;
    last.stride = target.stride;
    last.root = &view;
    last.rootRef = view.self();
    last.scale = scale;
    last.since = since;
    last.marks = std::move(marks);
    last.index = std::move(index);
    return fromEarlier;
}

Cover coverOf(View& view, double scale, int w, int h) {
    const Rect b = view.bounds();
    Cover cover;
    std::vector<const View*> path;
    findCover(view, {scale, scale, -b.x() * scale, -b.y() * scale}, w, h, path, cover);
    if (cover.view) {
        cover.wipeFirst = false;
    } else if (!cover.filled.empty()) {
        cairo_region_t* filled =
            cairo_region_create_rectangles(cover.filled.data(), static_cast<int>(cover.filled.size()));
        const cairo_rectangle_int_t frame{0, 0, w, h};
        cover.wipeFirst = cairo_region_contains_rectangle(filled, &frame) != CAIRO_REGION_OVERLAP_IN;
        cairo_region_destroy(filled);
    }
    return cover;
}

}  // namespace

Image renderView(View& view, double scale) {
    auto keep = view.self();
    view.layoutIfNeeded();
    if (scale <= 0) scale = Screen::main().scale();
    Rect b = view.bounds();
    // Drawing code runs on the UI thread; a frame drawn elsewhere keeps its own bitmaps.
    thread_local FrameBitmaps bitmaps;
    const int w = framePixels(b.size.width, scale), h = framePixels(b.size.height, scale);
    const bool afresh = drawingAfresh();
    if (!afresh) keptSubtrees().startFrame();
    const Cover cover = coverOf(view, scale, w, h);
    // Drawn afresh, a frame takes no kept bitmap: the next real frame may count on what it holds.
    cairo_surface_t* surface = afresh ? internal::newSurface(w, h) : bitmaps.take(w, h);
    if (!surface) {
        auto ctx = GraphicsContext::bitmap(b.size, scale, false);
        renderViewInContext(view, *ctx);
        drawKeyboardOver(view, *ctx);
        return ctx->image();
    }
    if (afresh) {
        paintFrame(view, scale, surface, cover, {0, nullptr, 0, false});
        Image frame = Image::fromSurface(surface, scale);
        cairo_surface_destroy(surface);
        return frame;
    }
    // A kept bitmap may still hold the last frame: FrameBitmaps hands one out again only once
    // no picture shares it, and a picture is never drawn into.
    const bool fromEarlier = paintFrame(view, scale, surface, cover,
                                        {FrameBitmaps::serialOf(surface), cairo_image_surface_get_data(surface),
                                         cairo_image_surface_get_stride(surface), true});
    markChangeStamps();
    if (fromEarlier && gFramesOpen == 0 && frameCheckOn()) {
        cairo_surface_flush(surface);
        internal::checkFrame(view, scale, cairo_image_surface_get_data(surface), w, h,
                             cairo_image_surface_get_stride(surface));
    }
    return Image::fromSurface(surface, scale);
}

bool renderViewInto(View& view, double scale, unsigned char* pixels, int width, int height, int stride,
                    bool holdsLastFrame) {
    auto keep = view.self();
    view.layoutIfNeeded();
    if (scale <= 0) scale = Screen::main().scale();
    const Rect b = view.bounds();
    if (pixels == nullptr || width != framePixels(b.size.width, scale) || height != framePixels(b.size.height, scale) ||
        stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width))
        return false;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    const bool afresh = drawingAfresh();
    if (!afresh) keptSubtrees().startFrame();
    const Cover cover = coverOf(view, scale, width, height);
    const bool fromEarlier = paintFrame(view, scale, surface, cover, {0, pixels, stride, holdsLastFrame && !afresh});
    if (!afresh) markChangeStamps();
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (fromEarlier && !afresh && gFramesOpen == 0 && frameCheckOn())
        internal::checkFrame(view, scale, pixels, width, height, stride);
    return true;
}

std::size_t pixelsDrawnInLastFrame() { return gPixelsDrawn; }

bool renderViewToPng(View& view, const std::string& path, double scale) {
    Image img = renderView(view, scale);
    return img.writePng(path);
}

}  // namespace ui
