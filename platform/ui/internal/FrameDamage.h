#pragma once
// Internal: the damage of a frame drawn over the last one, from the marks of both.

#include <cairo/cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/internal/FramePlan.h"

namespace ui {
class GraphicsContext;
}

namespace ui::internal::frame {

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

// The last frame drawn on this thread.
LastFrame& lastFrame();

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
    bool passesOver(const View& view, cairo_t* cr) const {
        if (cairo_get_target(cr) != surface) return false;
        const std::size_t at = index->find(&view);
        if (at == SIZE_MAX) return false;
        const internal::PixelBox& tree = (*marks)[at].tree;
        if (noPixels(tree)) return true;
        const cairo_rectangle_int_t r{tree.x0, tree.y0, tree.width(), tree.height()};
        return cairo_region_contains_rectangle(region, &r) == CAIRO_REGION_OVERLAP_OUT;
    }
};

// How many pixels the rectangles of `region` cover.
long long pixelsIn(const cairo_region_t* region);
// The pixels that differ, or may, between the last frame's marks and `marks` (whose marks it
// tells what their views drew last time); nullptr when the whole frame is to be drawn.
cairo_region_t* damageSince(const LastFrame& last, std::vector<Mark>& marks, int w, int h);

}  // namespace ui::internal::frame
