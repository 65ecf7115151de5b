#pragma once
// Internal: pictures of still subtrees kept from one frame to the next.

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "ui/DisplayChanges.h"
#include "ui/FrameCheck.h"
#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/internal/FramePainter.h"
#include "ui/internal/FramePlan.h"
#include "ui/internal/ImagePaint.h"

namespace ui::internal::frame {

// Pictures of still subtrees kept from one frame to the next (a list under a dimmed panel, the
// panel over it): drawn once into a bitmap the size of the frame, at the same place, and copied
// from then on while nothing in the subtree changed (its change stamp), nor its place, scale,
// inherited tint or the clips around it. Only a view whose drawing sets every pixel of its bounds whatever lies under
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
    static constexpr int kPicturesAFrame = 1;
    // A couple of seconds of frames: a list scrolled turn by turn comes to rest now and then.
    static constexpr std::uint64_t kFramesSpareKept = 120;

    ~KeptSubtrees() {
        for (auto& [view, e] : entries_) drop(e);
        dropSpare();
    }

    // A picture not shown in the last few frames is let go: a screen left behind keeps none,
    // while one drawn by turns with another (a picture of a view beside the window) keeps its.
    void startFrame() {
        ++frame_;
        drawnThisFrame_ = 0;
        if (spare_ && spareSince_ + kFramesSpareKept < frame_) dropSpare();
        for (auto it = entries_.begin(); it != entries_.end();) {
            Entry& e = it->second;
            if (e.view.expired() || e.lastShown + kFramesUnshown < frame_) drop(e);
            if (e.view.expired()) {
                it = entries_.erase(it);
                continue;
            }
            ++it;
        }
    }

    // Draws `view` (ctx set up in its bounds coordinates) from its kept picture, keeping one
    // first when it has been still since the last frame. False: draw it as usual. `mark`: its
    // mark in the frame's plan, when there is one.
    bool paint(View& view, GraphicsContext& ctx, SkipUntilCover& skip, const Mark* mark = nullptr) {
        if (drawingPicture_ || drawingAfresh() || !skip.wholePixelClip || !mark || mark->alpha < 1) return false;
        // A view that holds nothing is one drawing over its bounds, which costs about what
        // copying its picture over them does: a picture of it never pays for its making.
        if (view.subviews().empty()) return false;
        // Too small to be kept, told before anything is asked of the bitmap.
        const Rect b = view.bounds();
        if (std::fabs(mark->at.xx * b.width() * mark->at.yy * b.height()) < static_cast<double>(kMinPixels))
            return false;
        const Layer& layer = view.layer();
        if (!view.fillsBoundsOpaquely() || layer.borderWidth() > 0 || layer.shadowOpacity() > 0) return false;
        return paintKept(view, ctx, skip, false, mark);
    }

    // Draws a view on the way to the frame's cover from its kept picture: all it draws from
    // the cover on, which sets every pixel of the frame, whatever the view's own background.
    bool paintToCover(View& view, GraphicsContext& ctx, SkipUntilCover& skip, const Mark* mark = nullptr) {
        if (drawingPicture_ || drawingAfresh() || !skip.wholePixelClip) return false;
        if (!paintKept(view, ctx, skip, true, mark)) return false;
        skip.cover = nullptr;
        return true;
    }

    // How many times a kept picture was copied into a frame so far.
    std::uint64_t copies() const { return copies_; }
    // How many pictures were drawn so far, kept or refused.
    std::uint64_t picturesDrawn() const { return picturesDrawn_; }

  private:
    bool paintKept(View& view, GraphicsContext& ctx, SkipUntilCover& skip, bool toCover, const Mark* mark = nullptr) {
        // Where it lands, at what alpha and tint, as the frame's plan marks it: only drawn
        // straight into the frame or into a picture of it (both in the frame's pixels), upright
        // at full alpha.
        if (!mark || !mark->upright || mark->alpha < 1) return false;
        const cairo_matrix_t& m = mark->at;
        cairo_t* cr = ctx.cairo();
        cairo_surface_t* target = cairo_get_target(cr);
        double offsetX = 0, offsetY = 0;
        cairo_surface_get_device_offset(target, &offsetX, &offsetY);
        internal::PixelBox box;
        const Rect b = view.bounds();
        if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
            cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || offsetX != 0 || offsetY != 0 ||
            !internal::onWholePixels(m, b, box) || m.xx != m.yy || m.xx <= 0)
            return false;
        const internal::PixelBox frame{0, 0, cairo_image_surface_get_width(target),
                                       cairo_image_surface_get_height(target)};
        if (toCover) box = frame;
        if (static_cast<long long>(box.width()) * box.height() < kMinPixels) return false;
        // Kept over the whole frame, where it is: drawn elsewhere, a gradient's band edges may
        // land on other pixels. What a view that does not clip holds is seen to draw nothing
        // past its bounds before it is kept.
        const bool clips = view.layer().masksToBounds() || toCover;
        const internal::PixelBox area = frame;
        // Drawn under the clips around it, as the frame draws it: Pixman samples a picture
        // drawn at another size from the middle of the part of it drawn, so one those clips
        // cut comes out otherwise drawn without them.
        if (noPixels(mark->inside)) return false;
        const internal::PixelBox around = commonPixels(mark->inside, frame);
        const Point at{m.x0, m.y0};
        const View* cover = toCover ? skip.cover->view : nullptr;
        const std::size_t bytes = static_cast<std::size_t>(area.width()) * static_cast<std::size_t>(area.height()) * 4;
        if (bytes > kBudgetBytes) return false;
        const Color& tint = mark->tint;
        Entry* entry = find(view);
        if (entry && (entry->scale != m.xx || !(entry->bounds == b) || !(entry->area == area) || !(entry->at == at) ||
                      !(entry->around == around) || entry->cover != cover || !(entry->tint == tint) ||
                      (entry->picture && view.changeStamp() >= entry->stamp))) {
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
            entry->around = around;
            entry->at = at;
            entry->cover = cover;
            entry->tint = tint;
            entry->stamp = view.changeStamp();
            entry->lastShown = frame_;
            return false;
        }
        entry->lastShown = frame_;
        if (entry->refused) return false;
        if (!entry->picture) {
            // A picture is a bitmap of the whole frame, drawn, and searched past the view's
            // bounds: a frame that would draw one for each view still since the last (the rows
            // of a list come to rest) draws one, the others are drawn as usual and pictured in
            // the frames after, so that no frame pays for all of them.
            if (drawnThisFrame_ >= kPicturesAFrame || !makeRoom(bytes)) return false;
            ++drawnThisFrame_;
            const std::uint64_t seen = entry->stamp;
            cairo_surface_t* picture = drawPicture(view, m, area, around, toCover ? skip.cover : nullptr);
            // `entry` may have moved while the picture was drawn.
            entry = find(view);
            if (picture && (!entry || (!clips && drewOutside(picture, box, openReach(mark))))) {
                keepSpare(picture);
                picture = nullptr;
                if (entry) {
                    // Not tried again while it stays where it is, whatever changes inside it:
                    // what pokes past its bounds mostly still does once it changed (a bar that
                    // reaches under the screen's edge, moved along by a scrolling list), and
                    // each try draws a picture of the whole frame, which then goes.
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
        // The whole pixels the clips around it let through, which its picture is drawn under.
        internal::PixelBox around;
        // Where its bounds' origin lies in the frame.
        Point at;
        // The frame's cover it is drawn from, for a view on the way to it.
        const View* cover = nullptr;
        Color tint;
        // Seen drawing past its bounds where it is.
        bool refused = false;
        // Without a picture: the view's change stamp when last seen; with one: the stamp the
        // picture was taken at.
        std::uint64_t stamp = 0;
        std::uint64_t lastShown = 0;
        cairo_surface_t* picture = nullptr;
        std::size_t bytes = 0;
    };

    // Found by the view's address, unless the view there now is another made where a gone one
    // was.
    Entry* find(const View& view) {
        const auto it = entries_.find(&view);
        return it != entries_.end() && !it->second.view.expired() ? &it->second : nullptr;
    }

    Entry* add(View& view) {
        if (const auto it = entries_.find(&view); it != entries_.end()) {
            drop(it->second);
            entries_.erase(it);
        }
        if (entries_.size() >= kMaxEntries) {
            auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto& a, const auto& b) {
                return a.second.lastShown < b.second.lastShown;
            });
            drop(oldest->second);
            entries_.erase(oldest);
        }
        Entry& e = entries_[&view];
        e.view = view.self();
        e.self = &view;
        return &e;
    }

    void drop(Entry& e) {
        if (!e.picture) return;
        bytes_ -= e.bytes;
        e.bytes = 0;
        keepSpare(e.picture);
        e.picture = nullptr;
    }

    // The bitmap of a picture let go is kept for the next one, within the budget: a fresh one
    // the size of the frame has every page of it mapped anew as it is drawn and searched, which
    // costs many times the drawing (a list that comes to rest after each turn of the wheel has
    // its picture drawn, then let go at the next turn). It shares the pictures' budget, and is
    // let go itself once unused for a while, or when room is wanted.
    void keepSpare(cairo_surface_t* picture) {
        const auto bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) *
                           static_cast<std::size_t>(cairo_image_surface_get_height(picture));
        if (spare_ || bytes_ + bytes > kBudgetBytes) {
            cairo_surface_destroy(picture);
            return;
        }
        spare_ = picture;
        spareBytes_ = bytes;
        bytes_ += bytes;
        spareSince_ = frame_;
    }
    void dropSpare() {
        if (!spare_) return;
        cairo_surface_destroy(spare_);
        spare_ = nullptr;
        bytes_ -= spareBytes_;
        spareBytes_ = 0;
    }
    // A clear bitmap of w x h pixels: the spare, wiped, when it is that size.
    cairo_surface_t* clearSurface(int w, int h) {
        if (spare_ && cairo_image_surface_get_width(spare_) == w && cairo_image_surface_get_height(spare_) == h) {
            cairo_surface_t* picture = spare_;
            spare_ = nullptr;
            bytes_ -= spareBytes_;
            spareBytes_ = 0;
            cairo_surface_flush(picture);
            std::memset(
                cairo_image_surface_get_data(picture), 0,
                static_cast<std::size_t>(cairo_image_surface_get_stride(picture)) * static_cast<std::size_t>(h));
            cairo_surface_mark_dirty(picture);
            return picture;
        }
        return internal::newSurface(w, h);
    }

    // Frees the least recently shown pictures, not those shown in this frame, until `bytes`
    // more fit the budget. False when they cannot.
    bool makeRoom(std::size_t bytes) {
        while (true) {
            // A spare of the right size becomes the picture: counted once.
            const std::size_t reused = spare_ && spareBytes_ == bytes ? spareBytes_ : 0;
            if (bytes_ - reused + bytes <= kBudgetBytes) break;
            if (spare_ && !reused) {
                dropSpare();
                continue;
            }
            Entry* oldest = nullptr;
            for (auto& [v, e] : entries_)
                if (e.picture && e.lastShown < frame_ && (!oldest || e.lastShown < oldest->lastShown)) oldest = &e;
            if (!oldest) return false;
            drop(*oldest);
        }
        return true;
    }

    // `view` drawn alone into a clear bitmap of `area`'s pixels of the frame (from `cover` on),
    // under the clip of `around`'s pixels.
    cairo_surface_t* drawPicture(View& view, const cairo_matrix_t& m, const internal::PixelBox& area,
                                 const internal::PixelBox& around, const Cover* cover) {
        cairo_surface_t* picture = clearSurface(area.width(), area.height());
        if (!picture) return nullptr;
        ++picturesDrawn_;
        stampTaken_ = markChangeStamps();
        cairo_t* off = cairo_create(picture);
        cairo_rectangle(off, around.x0 - area.x0, around.y0 - area.y0, around.width(), around.height());
        cairo_clip(off);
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

    // What the plan says `mark`'s view and all it holds may touch whatever the clips around it:
    // nothing of its picture past that is read.
    static const internal::PixelBox* openReach(const Mark* mark) { return mark ? &mark->open : nullptr; }

    // Whether a picture of the whole frame holds any drawn pixel outside `box`. Only the pixels
    // `tree` holds, when told, are read: the plan promises nothing lands past them, and reading
    // the rest of a fresh bitmap, never written, costs a fault for each of its pages.
    static bool drewOutside(cairo_surface_t* picture, const internal::PixelBox& box, const internal::PixelBox* tree) {
        const int w = cairo_image_surface_get_width(picture), h = cairo_image_surface_get_height(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int left = tree ? std::clamp(tree->x0, 0, w) : 0, right = tree ? std::clamp(tree->x1, 0, w) : w;
        const int top = tree ? std::clamp(tree->y0, 0, h) : 0, bottom = tree ? std::clamp(tree->y1, 0, h) : h;
        const int x0 = std::clamp(box.x0, left, std::max(left, right)),
                  x1 = std::clamp(box.x1, x0, std::max(x0, right));
        const int y0 = std::clamp(box.y0, 0, h), y1 = std::clamp(box.y1, 0, h);
        // A row's pixels taken together, sixteen at a time, before one is looked at: a whole
        // frame is read this way for each picture made.
        auto anyDrawn = [&](int y, int from, int to) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            int x = from;
            for (; x + 16 <= to; x += 16) {
                std::uint32_t any = 0;
                for (int k = 0; k < 16; ++k) any |= row[x + k];
                if (any != 0) return true;
            }
            for (; x < to; ++x)
                if (row[x] != 0) return true;
            return false;
        };
        for (int y = top; y < bottom; ++y) {
            const bool inside = y >= y0 && y < y1;
            if (inside ? anyDrawn(y, left, x0) || anyDrawn(y, x1, right) : anyDrawn(y, left, right)) return true;
        }
        return false;
    }

    // Each entry stays where it is while others come and go.
    std::unordered_map<const View*, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::uint64_t stampTaken_ = 0;
    std::size_t bytes_ = 0;
    std::uint64_t copies_ = 0;
    std::uint64_t picturesDrawn_ = 0;
    int drawnThisFrame_ = 0;
    cairo_surface_t* spare_ = nullptr;
    std::size_t spareBytes_ = 0;
    std::uint64_t spareSince_ = 0;
    bool drawingPicture_ = false;
};

// The pictures kept on this thread.
KeptSubtrees& keptSubtrees();

}  // namespace ui::internal::frame
