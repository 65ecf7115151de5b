#pragma once
// Internal: what a frame need not draw. Its cover, the last view whose opaque background fills
// it, hides all drawn before; the occluders, opaque backgrounds drawn later, hide what is drawn
// under them before they are reached, so it is clipped away from their pixels.

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/internal/FramePlan.h"
#include "ui/internal/ImagePaint.h"

namespace ui::internal::frame {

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

// The cover of a frame of w x h pixels, read from its plan.
Cover coverOf(const std::vector<Mark>& marks, int w, int h);

// The pixels that opaque square backgrounds drawn later in the frame will set, whatever lies
// under them (a pop-up's card over the dimmed list, a bar over the rows): the square
// backgrounds drawn before such a background are clipped away from its pixels, so that the
// list's fill and the dimming are not drawn where the card will hide them. A background hides
// its pixels from the moment its view is reached in drawing order; until then, the backgrounds
// drawn are cut out of them. Clipping less is always safe, so every doubt leaves one out.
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
        Rect pictureAt;
        if (view.alpha() < 1 || !bg || bg->a < 1 || (radius > 0 && view.solePicture(pictureAt))) return false;
        cairo_matrix_t at;
        if (!internal::scalesAndMovesOnly(ctx.cairo(), at) || at.xx <= 0 || at.yy <= 0) return false;
        constexpr int kLimit = 1 << 29;
        cairo_rectangle_int_t own{-kLimit, -kLimit, 2 * kLimit, 2 * kLimit};
        if (!narrowToWholePixels(at, view.bounds(), std::ceil(radius * std::max(at.xx, at.yy)), own)) return false;
        return own.x <= o.box.x && own.y <= o.box.y && o.box.x + o.box.width <= own.x + own.width &&
               o.box.y + o.box.height <= own.y + own.height;
    }

    // Whether an occluder still to come sets every pixel of `box`: whatever is drawn there
    // before it is drawn over whole (a row wholly under the bar).
    bool hides(const internal::PixelBox& box) const {
        return std::any_of(occluders.begin(), occluders.end(), [&](const Occluder& o) {
            return !o.reached && o.box.x <= box.x0 && o.box.y <= box.y0 && box.x1 <= o.box.x + o.box.width &&
                   box.y1 <= o.box.y + o.box.height;
        });
    }

    // Clips `ctx` to the pixels no waiting occluder will set, for drawing `view`'s square
    // background (in its bounds coordinates). Only a view on whole pixels: Cairo smooths the
    // edges of a shape between pixels a little otherwise under a clip of several rectangles
    // than without it, so nothing that may have such edges is drawn under it. A view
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

// Collects the occluders of a frame from its plan, in drawing order as paintTree will draw it,
// from `cover` on.
void findOccluders(const std::vector<Mark>& marks, const Cover& cover, Occlusion& found);

}  // namespace ui::internal::frame
