#include "ui/Rendering.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/RunLoop.h"
#include "ui/DisplayChanges.h"
#include "ui/FrameCheck.h"
#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/internal/FrameDamage.h"
#include "ui/internal/FramePainter.h"
#include "ui/internal/FramePlan.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/KeptSubtrees.h"
#include "ui/internal/Occlusion.h"
#include "ui/internal/Painting.h"

namespace ui {

namespace internal::frame {

namespace {

// A picture in rounded corners (an avatar, mostly) is clipped to a curve on every frame,
// which costs many times what copying its pixels does, and lists show dozens. Such an image
// view is drawn once into a bitmap kept beside its picture and copied from then on, while it
// stays on whole pixels at the same size: its background and picture inside the rounded
// bounds, exactly what the clip would have let through. Only a view whose drawing is that
// picture alone.
bool paintRoundedPicture(View& view, Layer& layer, GraphicsContext& ctx) {
    if (!layer.masksToBounds() || layer.cornerRadius() <= 0 || layer.contents() || !layer.sublayers().empty() ||
        !view.subviews().empty())
        return false;
    Rect at;
    const Image* sole = view.solePicture(at);
    if (!sole || !*sole) return false;
    const Image& picture = *sole;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    internal::PixelBox box;
    const Rect b = view.bounds();
    if (!internal::scalesAndMovesOnly(cr, m) || m.xx != m.yy || !internal::onWholePixels(m, b, box) ||
        box.width() < 1 || box.height() < 1 ||
        static_cast<long long>(box.width()) * box.height() > internal::kMaxKeptDrawingPixels)
        return false;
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
            internal::paintViewContents(offCtx, view);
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

// Smaller backgrounds are not cut out of what they cover: each piece the fill is cut into costs
// about what filling that many pixels does (a grid of small tiles would cut a screen's fill
// into hundreds of slivers).
constexpr long long kMinCutPixels = 64 * 64;

// Takes out of `rest` the whole pixels that the opaque square backgrounds of the subviews of
// the view marked at `at`, and of what they hold, will cover, as the frame's plan marks them:
// those pixels end up as those backgrounds whatever was drawn there before them. A subview
// without a background of its own (a cell's content view) is looked through, as long as it
// draws what it holds plainly: not see-through, not clipping. True when anything was taken out.
bool takeOutPixelsCoveredBy(const std::vector<Mark>& marks, std::size_t at, cairo_region_t* rest) {
    bool covered = false;
    for (std::size_t i = at + 1; i < marks[at].end; i = marks[i].end) {
        const Mark& sub = marks[i];
        if (sub.seeThrough || !sub.upright) continue;
        if (!noPixels(sub.fills)) {
            if (static_cast<long long>(sub.fills.width()) * sub.fills.height() < kMinCutPixels) continue;
            const cairo_rectangle_int_t r{sub.fills.x0, sub.fills.y0, sub.fills.width(), sub.fills.height()};
            cairo_region_subtract_rectangle(rest, &r);
            covered = true;
        } else if (!sub.view->layer().masksToBounds()) {
            // A background that is not opaque may still be drawn (see-through, rounded): what
            // is under its subviews' backgrounds is no less covered by them.
            covered = takeOutPixelsCoveredBy(marks, i, rest) || covered;
        }
    }
    return covered;
}

// A view's opaque square background is mostly drawn over by the opaque backgrounds of what it
// holds (a table under its cells, a cell under its content's background): those pixels are
// left out of its fill, since each of those fills replaces them whatever was drawn there in
// between. Only on whole pixels under whole-pixel clips, where a fill sets each pixel to its
// colour or leaves it alone, and only with the frame's plan (`marks`, the view's at `at`).
bool paintBackgroundAroundSubviews(View& view, const Layer& layer, GraphicsContext& ctx, const std::vector<Mark>& marks,
                                   std::size_t at) {
    const auto bg = layer.backgroundColor();
    if (!bg || bg->a < 1 || layer.cornerRadius() > 0 || view.subviews().empty()) return false;
    cairo_t* cr = ctx.cairo();
    cairo_matrix_t m;
    internal::PixelBox box;
    if (!internal::scalesAndMovesOnly(cr, m) || m.xx <= 0 || m.yy <= 0 ||
        !internal::onWholePixels(m, layer.bounds(), box) || box.width() < 1 || box.height() < 1)
        return false;
    // Most views with a background hold none that would cut it (a tile under its picture and
    // lines): no region is made for them.
    bool cuts = false;
    for (std::size_t i = at + 1; i < marks[at].end && !cuts; ++i)
        cuts = !noPixels(marks[i].fills) &&
               static_cast<long long>(marks[i].fills.width()) * marks[i].fills.height() >= kMinCutPixels;
    if (!cuts) return false;
    const cairo_rectangle_int_t whole{box.x0, box.y0, box.width(), box.height()};
    cairo_region_t* rest = cairo_region_create_rectangle(&whole);
    const bool covered = takeOutPixelsCoveredBy(marks, at, rest);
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
// alpha, and only for a view whose own drawing is its picture alone (an image view).
bool pictureHidesBackground(View& view, const Layer& layer, GraphicsContext& ctx) {
    if (!layer.backgroundColor() || layer.cornerRadius() > 0) return false;
    Rect at;
    const Image* picture = view.solePicture(at);
    return picture && *picture && internal::paintsOpaquely(ctx.cairo(), *picture, at, view.bounds());
}

thread_local const Damage* gDamage = nullptr;
// The marks of the frame being drawn on this thread, told what each view drew.
struct FrameRecord {
    std::vector<Mark>* marks = nullptr;
    const MarkIndex* index = nullptr;
    // The frame's bitmap, whose pixels the marks tell.
    cairo_surface_t* surface = nullptr;

    // The marks still tell the tree as it is drawn: false once a view's drawing changed it
    // under way and the frame is drawn again in full.
    bool planHolds = true;

    Mark* of(const View& view) const {
        const std::size_t at = index->find(&view);
        return at == SIZE_MAX ? nullptr : &(*marks)[at];
    }
    // `mark`, when the plan still holds, for what is read from it.
    const Mark* planned(const Mark* mark) const { return planHolds ? mark : nullptr; }
    // Whether nothing `mark`'s view and all it holds may draw lands in the frame (a row of a
    // long list scrolled away): drawing it would be clipped away whole. Not inside a kept
    // picture, a bitmap of its own.
    bool landsNowhere(const Mark* mark, cairo_t* cr) const {
        return mark && noPixels(mark->tree) && cairo_get_target(cr) == surface;
    }
    // Whether all `mark`'s view and what it holds may draw lies under an opaque background
    // still to come (a row under the bar): that background sets those pixels whatever was
    // drawn there, so drawing it would be drawn over whole. Should the background not come as
    // planned, the frame is drawn again in full.
    bool hiddenWhole(const Mark* mark, const Occlusion* occlusion, cairo_t* cr) const {
        return mark && occlusion && occlusion->anyWaiting() && cairo_get_target(cr) == surface &&
               !occlusion->holds(*mark->view) && occlusion->hides(mark->tree);
    }
};
thread_local const FrameRecord* gRecord = nullptr;
// How many subtrees were passed over by the plan so far.
thread_local std::uint64_t gPassedOver = 0;
// Frames being drawn on this thread (a view's drawing may ask for a frame of another view).
thread_local int gFramesOpen = 0;
thread_local std::size_t gPixelsDrawn = 0;

// Whether the layer's clip, just set, lets each pixel through wholly or not at all.
bool clipsOnWholePixels(GraphicsContext& ctx, const Layer& layer) {
    cairo_matrix_t m;
    internal::PixelBox box;
    return layer.cornerRadius() <= 0 && internal::scalesAndMovesOnly(ctx.cairo(), m) &&
           internal::onWholePixels(m, layer.bounds(), box);
}

// `mark`: the view's in the frame's plan, whose subviews' marks follow it in order (a hidden
// one has none): each is drawn where its mark says, without asking for its mark again.
void paintSubviews(View& view, GraphicsContext& ctx, SkipUntilCover* skip, const Mark* mark) {
    auto subs = view.subviews();
    const bool planned = skip && mark && gRecord && gRecord->planHolds;
    std::vector<Mark>* const marks = planned ? gRecord->marks : nullptr;
    std::size_t next = planned ? static_cast<std::size_t>(mark - marks->data()) + 1 : 0;
    for (auto& sub : subs) {
        Mark* subMark = nullptr;
        if (planned && next < mark->end && (*marks)[next].view == sub.get()) {
            subMark = &(*marks)[next];
            next = subMark->end;
        }
        ctx.saveGState();
        ctx.concat(subMark ? subMark->toHolder : toSuperview(*sub));
        paintTree(*sub, ctx, skip, subMark);
        ctx.restoreGState();
    }
}

// A see-through view is drawn into a group, which Cairo makes the size of the clips around it,
// and what is drawn into the group is resampled from its origin: clipped first to the whole
// pixels it and all it holds may touch whatever the clips around it (as the frame's plan marks
// them, `mark`; worked out here without one), the group is the same wherever the frame is
// drawn from, whole or over the last one, as long as it is drawn whole (see damageSince).
void clipToGroupBox(View& view, GraphicsContext& ctx, const Mark* mark) {
    cairo_t* cr = ctx.cairo();
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return;
    const internal::PixelBox frame{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
    internal::PixelBox box;
    if (mark) {
        box = commonPixels(frame, mark->open);
    } else {
        cairo_matrix_t m;
        cairo_get_matrix(cr, &m);
        std::vector<Mark> scratch;
        box = commonPixels(frame, markTree(view, m, frame, 1, view.tintColor(), ctx.scale(), scratch));
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, box.x0, box.y0, std::max(0, box.width()), std::max(0, box.height()));
    cairo_restore(cr);
    cairo_clip(cr);
}

}  // namespace

void paintTree(View& view, GraphicsContext& ctx, SkipUntilCover* skip, Mark* known) {
    if (view.isHidden() || view.alpha() <= 0) return;
    // What it draws is learnt for the frame's marks, what its subviews draw by each of them.
    Mark* const mark = skip && gRecord ? (known ? known : gRecord->of(view)) : nullptr;
    if (skip &&
        ((gDamage && gDamage->passesOver(view, ctx.cairo())) || (mark && gRecord->landsNowhere(mark, ctx.cairo())) ||
         (mark && gRecord->hiddenWhole(mark, skip->occlusion, ctx.cairo())))) {
        ++gPassedOver;
        // Its pixels stay as the last frame left them, or as the clips leave them; what drawing
        // it would have told is told.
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
            if (keptSubtrees().paintToCover(view, ctx, *skip, mark)) return;
            paintSubviews(view, ctx, skip, mark);
            internal::paintLayerBorder(ctx, view.layer());
            return;
        }
    }
    Occlusion* occlusion = skip ? skip->occlusion : nullptr;
    if (occlusion && !occlusion->holds(view)) occlusion = nullptr;
    if (occlusion) occlusion->reach(view, ctx);
    if (skip && keptSubtrees().paint(view, ctx, *skip, mark)) return;
    internal::PicturesDrawn pictures;
    internal::PicturesDrawn* const listening = internal::picturesDrawnListener();
    internal::picturesDrawnListener() = &pictures;
    Layer& layer = view.layer();
    bool group = view.alpha() < 1;
    if (group) {
        ctx.saveGState();
        clipToGroupBox(view, ctx, gRecord ? gRecord->planned(mark) : nullptr);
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
        // A square background on whole pixels is left out of the occluders still to come (a
        // list's fill, the dimming under a card). Nothing else is cut by their clip: under its
        // several rectangles Cairo smooths an edge between pixels (a row's rule drawn half a
        // point in) otherwise than unclipped, as the same row drawn alone or kept is.
        Occlusion* const hiding = skip ? skip->occlusion : nullptr;
        const bool clipBackground =
            hiding && hiding->anyWaiting() && layer.backgroundColor() && layer.cornerRadius() <= 0;
        if (clipBackground) {
            ctx.saveGState();
            hiding->clipOut(ctx, view);
        }
        const Mark* const planned = mark ? gRecord->planned(mark) : nullptr;
        if (!(planned && skip->wholePixelClip &&
              paintBackgroundAroundSubviews(view, layer, ctx, *gRecord->marks,
                                            static_cast<std::size_t>(planned - gRecord->marks->data()))) &&
            !(skip && pictureHidesBackground(view, layer, ctx)))
            internal::paintLayerBackground(ctx, layer);
        if (clipBackground) ctx.restoreGState();
        internal::paintViewContents(ctx, view);
        paintSubviews(view, ctx, skip, mark);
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
        mark->resampled =
            (mark->drawn && mark->resampled) || mark->turned || pictures.resampled || pictures.glyphsCutByMeasure;
        mark->groupedPicture = (mark->drawn && mark->groupedPicture) || pictures.grouped;
        mark->drawn = true;
    }
}

}  // namespace internal::frame

namespace {

using namespace internal::frame;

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

// Whether the frame's plan pays for itself on the screen at hand. Planning a view, and minding
// the plan while it is drawn, costs about what filling `kPlanPixels` of the frame's pixels does;
// the plan pays that back with each view it leaves undrawn (passed over as unchanged, out of
// the frame, under the cover or a kept picture: `kDrawPixels` besides the pixels it would have
// filled), each pixel an occluder keeps from being filled, and the wipe the cover spares
// (measured on a screen of a thousand small views). A screen whose views all move and all show
// (a grid moved a point a frame) leaves nothing out: its frames are drawn without a plan for a
// while, as the frame check's plain painter draws them, a longer while each time the plan is
// found not to pay; then two planned frames (the first has no last frame to be drawn over)
// tell again. A frame of another view, size or scale is planned at once. The while is also
// bounded in time, as that many frames take at 60 Hz: a screen that comes to rest draws its
// frames seldom (a caret's blink), and counted in frames alone it would draw them whole for
// seconds after the last move.
constexpr long long kPlanPixels = 3000, kDrawPixels = 8000;
constexpr int kMostFramesUnplanned = 30;
constexpr double kFrameSeconds = 1.0 / 60;

struct PlanVerdict {
    std::weak_ptr<const View> root;
    const View* rootAt = nullptr;
    double scale = 0;
    int width = 0, height = 0;
    int unplannedLeft = 0;
    // On the main loop's clock: past it, frames are planned again however many are left.
    double unplannedUntil = 0;
    // Verdicts in a row that the plan did not pay.
    int unpaid = 0;

    // Whether this frame is drawn without a plan.
    bool skips(const View& view, double s, int w, int h) {
        if (rootAt != &view || root.expired() || scale != s || width != w || height != h) {
            unplannedLeft = 0;
            unpaid = 0;
            return false;
        }
        if (unplannedLeft <= 0) return false;
        if (foundation::RunLoop::main().now() >= unplannedUntil) {
            unplannedLeft = 0;
            return false;
        }
        --unplannedLeft;
        return true;
    }

    // After a frame drawn over the last one with its plan, whose views' marks tell what was
    // drawn. `inPart`: it drew only its damage, which leaves at least half the frame's rows.
    void judge(const View& view, double s, int w, int h, bool inPart, const std::vector<Mark>& marks,
               const Cover& cover, const Occlusion& occlusion) {
        const internal::PixelBox frame{0, 0, w, h};
        auto area = [](const internal::PixelBox& box) {
            return noPixels(box) ? 0LL : static_cast<long long>(box.width()) * box.height();
        };
        long long saved = cover.wipeFirst ? 0 : area(frame);
        for (const Occluder& o : occlusion.occluders) saved += static_cast<long long>(o.box.width) * o.box.height;
        for (const Mark& mark : marks)
            if (!mark.drawn) saved += kDrawPixels + area(commonPixels(mark.reach, frame));
        rootAt = &view;
        root = view.self();
        scale = s;
        width = w;
        height = h;
        if (inPart || saved >= kPlanPixels * static_cast<long long>(marks.size())) {
            unpaid = 0;
            unplannedLeft = 0;
            return;
        }
        unpaid = std::min(unpaid + 1, 8);
        unplannedLeft = std::min(kMostFramesUnplanned, 4 << unpaid);
        unplannedUntil = foundation::RunLoop::main().now() + unplannedLeft * kFrameSeconds;
    }
};
thread_local PlanVerdict gVerdict;

// The view's frame drawn whole without a plan: the bitmap wiped first unless the view's own
// background sets every pixel, then every view in order. Nothing is left for the next frame to
// be drawn over.
void paintUnplanned(View& view, double scale, cairo_surface_t* surface) {
    const Rect b = view.bounds();
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    struct Open {
        Open() { ++gFramesOpen; }
        ~Open() { --gFramesOpen; }
    } open;
    LastFrame& last = lastFrame();
    last.valid = false;
    last.marks.clear();
    last.index = {};
    const bool setsEveryPixel = !view.isHidden() && view.fillsBoundsOpaquely() && view.alpha() >= 1 &&
                                b.width() * scale == static_cast<double>(w) &&
                                b.height() * scale == static_cast<double>(h);
    if (!setsEveryPixel) {
        cairo_surface_flush(surface);
        std::memset(cairo_image_surface_get_data(surface), 0,
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(h));
        cairo_surface_mark_dirty(surface);
    }
    internal::paintWholeFrame(view, scale, surface, [](View& v, GraphicsContext& ctx) { paintTree(v, ctx); });
    gPixelsDrawn = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
}

// Draws the view's frame into `surface`, w x h pixels at `scale`, from its cover on, wiping
// first what the cover asks. `target`: which bitmap it is, and whether it still holds the last
// frame drawn into it; drawn over the last frame of the same view, only what changed is drawn.
void paintFrame(View& view, double scale, cairo_surface_t* surface, const FrameTarget& target) {
    const Rect b = view.bounds();
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    // A frame asked for while one is drawn, or drawn afresh, neither draws over nor counts as
    // the last frame.
    const bool outermost = gFramesOpen == 0 && !drawingAfresh();
    if (outermost && gVerdict.skips(view, scale, w, h)) return paintUnplanned(view, scale, surface);
    const std::uint64_t passedOverBefore = gPassedOver;
    struct Open {
        Open() { ++gFramesOpen; }
        ~Open() { --gFramesOpen; }
    } open;
    const bool keyboardOver = Keyboard::shared().window().get() == &view;
    LastFrame& last = lastFrame();
    std::vector<Mark> marks;
    std::uint64_t since = 0;
    bool over = false;
    MarkIndex index;
    cairo_region_t* damage = nullptr;
    // The view's bounds coordinates to the frame's pixels.
    cairo_matrix_t rootPixels;
    cairo_matrix_init(&rootPixels, scale, 0, 0, scale, -b.x() * scale, -b.y() * scale);
    // Mostly the views of the last frame again.
    marks.reserve(last.marks.size());
    markTree(view, rootPixels, {0, 0, w, h}, 1, view.tintColor(), scale, marks);
    const Cover cover = coverOf(marks, w, h);
    if (outermost) {
        since = latestChangeStamp();
        index.build(marks);
        over = target.holdsLast && last.valid && !keyboardOver && last.serial == target.serial &&
               last.pixels == target.pixels && last.width == w && last.height == h && last.stride == target.stride &&
               last.root == &view && !last.rootRef.expired() && last.scale == scale;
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
    FrameRecord record{&marks, &index, surface};
    const FrameRecord* const outerRecord = gRecord;
    gRecord = outermost ? &record : nullptr;
    const int damaged = damage ? cairo_region_num_rectangles(damage) : -1;
    long long pixels = damage ? pixelsIn(damage) : static_cast<long long>(w) * h;
    Occlusion occlusion;
    occlusion.width = w;
    occlusion.height = h;
    if (damaged != 0) {
        findOccluders(marks, cover, occlusion);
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
            internal::drawKeyboardOver(view, ctx);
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
    // frame is drawn again in full, every view drawn.
    bool redrawn = false;
    if (damaged != 0 &&
        (waiting || ((damage || gPassedOver != passedOverBefore) && changesStamped() != changesBefore))) {
        redrawn = true;
        record.surface = nullptr;
        record.planHolds = false;
        paint(nullptr, nullptr);
        pixels = static_cast<long long>(w) * h;
    }
    gRecord = outerRecord;
    if (damage) cairo_region_destroy(damage);
    if (!outermost) return;
    // What a view passed over drew is what it drew in the last frame of the same view.
    if (last.root == &view && !last.rootRef.expired() && last.scale == scale && last.width == w && last.height == h)
        for (Mark& mark : marks) {
            if (mark.drawn) continue;
            const std::size_t at = last.index.find(mark.view);
            if (at == SIZE_MAX || last.marks[at].ref.expired()) continue;
            mark.resampled = mark.turned || last.marks[at].resampled;
            mark.groupedPicture = last.marks[at].groupedPicture;
        }
    gPixelsDrawn = static_cast<std::size_t>(pixels);
    if (over && !redrawn) gVerdict.judge(view, scale, w, h, damaged >= 0, marks, cover, occlusion);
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
    // Drawn afresh, a frame takes no kept bitmap: the next real frame may count on what it holds.
    cairo_surface_t* surface = afresh ? internal::newSurface(w, h) : bitmaps.take(w, h);
    if (!surface) {
        auto ctx = GraphicsContext::bitmap(b.size, scale, false);
        renderViewInContext(view, *ctx);
        internal::drawKeyboardOver(view, *ctx);
        return ctx->image();
    }
    if (afresh) {
        paintFrame(view, scale, surface, {0, nullptr, 0, false});
        Image frame = Image::fromSurface(surface, scale);
        cairo_surface_destroy(surface);
        return frame;
    }
    // A kept bitmap may still hold the last frame: FrameBitmaps hands one out again only once
    // no picture shares it, and a picture is never drawn into.
    paintFrame(view, scale, surface,
               {FrameBitmaps::serialOf(surface), cairo_image_surface_get_data(surface),
                cairo_image_surface_get_stride(surface), true});
    markChangeStamps();
    if (gFramesOpen == 0 && frameCheckOn()) {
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
    paintFrame(view, scale, surface, {0, pixels, stride, holdsLastFrame && !afresh});
    if (!afresh) markChangeStamps();
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!afresh && gFramesOpen == 0 && frameCheckOn()) internal::checkFrame(view, scale, pixels, width, height, stride);
    return true;
}

std::size_t pixelsDrawnInLastFrame() { return gPixelsDrawn; }

bool renderViewToPng(View& view, const std::string& path, double scale) {
    Image img = renderView(view, scale);
    return img.writePng(path);
}

}  // namespace ui
