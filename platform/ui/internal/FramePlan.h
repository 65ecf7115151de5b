#pragma once
// Internal: the plan of a frame. One walk of the view tree, in drawing order, marks each view
// shown with where its bounds land in the frame's pixels, the clips around it, its alpha and
// tint, and the pixels its own drawing and all it holds may touch; the damage of a frame drawn
// over the last one, a see-through view's group and what each view drew read those marks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/internal/ImagePaint.h"

namespace ui {
class View;
}

namespace ui::internal::frame {

// A subview's bounds coordinates to its superview's.
AffineTransform toSuperview(const View& v);

// The whole pixels of the box from (left, top) to (right, bottom), in pixels, that lie in
// `within`: only those, since an edge pixel blends with what is under it. False when none.
bool wholePixelsInside(double left, double top, double right, double bottom, const cairo_rectangle_int_t& within,
                       cairo_rectangle_int_t& out);
// `box` narrowed to the whole pixels of `r` (bounds coordinates mapped by `m` to pixels),
// inset by `inset` pixels on every side. False when nothing is left.
bool narrowToWholePixels(const cairo_matrix_t& m, const Rect& r, double inset, cairo_rectangle_int_t& box);
// The whole pixels `r` (in the bounds coordinates `m` maps to pixels) touches, grown by `grow`
// of its points and one pixel more on every side (an edge's smoothing).
PixelBox pixelsTouched(const cairo_matrix_t& m, const Rect& r, double grow);
inline PixelBox commonPixels(const PixelBox& a, const PixelBox& b) {
    return {a.x0 > b.x0 ? a.x0 : b.x0, a.y0 > b.y0 ? a.y0 : b.y0, a.x1 < b.x1 ? a.x1 : b.x1, a.y1 < b.y1 ? a.y1 : b.y1};
}
inline bool noPixels(const PixelBox& a) { return a.x0 >= a.x1 || a.y0 >= a.y1; }
inline PixelBox joinedPixels(const PixelBox& a, const PixelBox& b) {
    if (noPixels(a)) return b;
    if (noPixels(b)) return a;
    return {a.x0 < b.x0 ? a.x0 : b.x0, a.y0 < b.y0 ? a.y0 : b.y0, a.x1 > b.x1 ? a.x1 : b.x1, a.y1 > b.y1 ? a.y1 : b.y1};
}

struct Mark {
    const View* view = nullptr;
    std::weak_ptr<const View> ref;
    // Its bounds coordinates to the frame's pixels, and to its superview's bounds coordinates.
    cairo_matrix_t at{};
    AffineTransform toHolder;
    // The clips around it, out to whole pixels, and what its own drawing may touch inside them.
    internal::PixelBox clip, reach;
    // What it and all it holds may touch.
    internal::PixelBox tree;
    // The same, whatever the clips around it: only the clips inside it cut that short.
    internal::PixelBox open;
    // Its own alpha times that of every view above it.
    double alpha = 1;
    Color tint;
    // Past the marks of all it holds.
    std::size_t end = 0;
    // Turned, or showing its layer's contents: resampled whatever it draws.
    bool turned = false;
    // Drawn see-through, in a group of its own made where its clips let it land.
    bool seeThrough = false;
    // What it draws itself is resampled (a picture drawn at another size, or turned) or is
    // glyphs Cairo blends itself, which drawn in part come out otherwise than drawn whole; or it
    // holds a picture drawn through a group of its own: learnt when it is drawn, kept while it
    // is not.
    bool resampled = false;
    bool groupedPicture = false;
    // Drawn in this frame: what it drew is known.
    bool drawn = false;
    // Every transform from the frame down to it only moves and scales: none turns or mirrors.
    bool upright = false;
    // The whole pixels the clips around it let through whole; none known past a clip that is
    // not upright.
    internal::PixelBox inside;
    // The whole pixels of `inside` that its opaque background sets, whatever lies under them,
    // once it is reached, when it is upright and drawn at full alpha: its rounded corners left
    // out. None otherwise.
    internal::PixelBox backgroundSets;
    // The whole pixels of `inside` that its own drawing sets all of, whatever lies under them
    // (it fills its bounds opaquely), on the same terms. None otherwise.
    internal::PixelBox fills;

    bool drawnAlike(const Mark& o) const {
        return at.xx == o.at.xx && at.yx == o.at.yx && at.xy == o.at.xy && at.yy == o.at.yy && at.x0 == o.at.x0 &&
               at.y0 == o.at.y0 && clip == o.clip && reach == o.reach && alpha == o.alpha && tint == o.tint;
    }
};

// Where each view's mark is, by the view's address. Made again every frame, so it is one
// table of slots, at least twice as many as the marks, looked through from a view's own slot
// on: no allocation per view.
struct MarkIndex {
    std::vector<std::pair<const View*, std::size_t>> slots;
    int bits = 0;

    void build(const std::vector<Mark>& marks) {
        bits = 4;
        while ((std::size_t{1} << bits) < marks.size() * 2) ++bits;
        slots.assign(std::size_t{1} << bits, {nullptr, 0});
        for (std::size_t i = 0; i < marks.size(); ++i) {
            std::size_t at = slotOf(marks[i].view);
            while (slots[at].first && slots[at].first != marks[i].view) at = (at + 1) & (slots.size() - 1);
            if (!slots[at].first) slots[at] = {marks[i].view, i};
        }
    }
    // The mark of `view`, or SIZE_MAX.
    std::size_t find(const View* view) const {
        if (slots.empty() || !view) return SIZE_MAX;
        for (std::size_t at = slotOf(view);; at = (at + 1) & (slots.size() - 1)) {
            if (slots[at].first == view) return slots[at].second;
            if (!slots[at].first) return SIZE_MAX;
        }
    }

  private:
    std::size_t slotOf(const View* view) const {
        return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(view) * 0x9E3779B97F4A7C15ull) >>
                                        (64 - bits));
    }
};

// Marks `view` and all it holds, in drawing order, as paintTree draws them; `m` maps its bounds
// coordinates to the frame's pixels, `clip` is what the clips around it let through (all of
// it whole), `alpha` and `inheritedTint` what it takes from above. Answers what they may
// touch. `scale`: the frame's pixels a point.
PixelBox markTree(View& view, const cairo_matrix_t& m, const PixelBox& clip, double alpha, const Color& inheritedTint,
                  double scale, std::vector<Mark>& marks);

}  // namespace ui::internal::frame
