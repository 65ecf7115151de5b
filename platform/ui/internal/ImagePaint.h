#pragma once
// Internal: painting images into a Cairo context, shared by the context, layers and views.

#include <cairo.h>

#include <array>

#include "ui/Image.h"

namespace ui::internal {

cairo_operator_t cairoOperator(BlendMode mode);
// Draws the image upright into `rect` (user space of `cr`); resizable images keep their
// caps unscaled. `filter` as Cairo's (CAIRO_FILTER_GOOD by default).
void paintImage(cairo_t* cr, const Image& image, const Rect& rect, BlendMode mode, double alpha,
                cairo_filter_t filter = CAIRO_FILTER_GOOD);
// A drawing made from an image (a view's rounded rendering of it, say), kept beside the
// image's pixels under the drawer's key: a few per image, dropped with the image.
using DrawingKey = std::array<double, 14>;
// Larger drawings are not kept: a few avatars' worth of memory, not a banner's.
inline constexpr long long kMaxKeptDrawingPixels = 160LL * 160;
// A new reference to the drawing kept under `key`, or nullptr.
cairo_surface_t* keptDrawing(const Image& image, const DrawingKey& key);
void keepDrawing(const Image& image, const DrawingKey& key, cairo_surface_t* drawing);
// Drops the scaled copies and drawings kept for `surface`: its pixels are about to change.
void forgetScaledCopy(cairo_surface_t* surface);
// The matrix from `cr`'s user space to its bitmap's pixels, when it only scales (without
// mirroring) and moves on a bitmap of no scale of its own: what the copying paths need.
bool scalesAndMovesOnly(cairo_t* cr, cairo_matrix_t& m);
// `rect` (user space of `m`) in pixels, when all four edges lie on whole pixels.
struct PixelBox {
    int x0, y0, x1, y1;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
};
bool onWholePixels(const cairo_matrix_t& m, const Rect& rect, PixelBox& box);
// A new ARGB32 surface of `w` x `h` pixels (nullptr when too large or invalid).
cairo_surface_t* newSurface(int w, int h);

}  // namespace ui::internal
