#pragma once
// Internal: painting images into a Cairo context, shared by the context, layers and views.

// Spelled with its folder, so that the tests that reach in find it without Cairo's include path.
#include <cairo/cairo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/Image.h"

namespace ui::internal {

cairo_operator_t cairoOperator(BlendMode mode);
// What the pictures drawn on this thread while a listener is set were: Pixman works out a
// picture drawn at another size, off whole pixels or turned (resampled) row by row from where
// the drawing starts, and one drawn through a group of its own from the group's origin, so a
// frame drawn over the last one must draw all the rows of such a picture, or of its group.
struct PicturesDrawn {
    bool resampled = false;
    bool grouped = false;
    // Text whose glyphs Cairo blended itself (what the glyph blender leaves to it). Under a
    // clip that cuts the run, Cairo cuts the glyphs to the boxes it measures for them, and a
    // glyph's smoothed edge may fall a pixel past that measure: the run drawn uncut shows that
    // pixel, drawn in part it does not. A frame drawn over the last one draws all its rows too.
    bool glyphsCutByMeasure = false;
};
// The listener of this thread (nullptr: none); whoever sets it restores the one before.
PicturesDrawn*& picturesDrawnListener();
// Tells the listener of `image` drawn into `rect` (user space of `cr`), `grouped` when it is
// drawn through a group of its own: a copy at its own size on whole pixels is not resampled.
void notePictureDrawn(cairo_t* cr, const Image& image, const Rect& rect, bool grouped);
// Draws the image upright into `rect` (user space of `cr`); resizable images keep their
// caps unscaled. `filter` as Cairo's (CAIRO_FILTER_GOOD by default).
void paintImage(cairo_t* cr, const Image& image, const Rect& rect, BlendMode mode, double alpha,
                cairo_filter_t filter = CAIRO_FILTER_GOOD);
// A drawing made from an image (a view's rounded rendering of it, say), kept beside the
// image's pixels under the drawer's key: a few per image, dropped with the image. It is found
// only for an image of the same look (scale, orientation, caps) as the one it was made from.
using DrawingKey = std::array<double, 14>;
using ImageLook = std::array<double, 8>;
// Larger drawings are not kept: a few avatars' worth of memory, not a banner's.
inline constexpr long long kMaxKeptDrawingPixels = 160LL * 160;
// What the scaled copies and drawings of all pictures may take together; past it the one
// drawn least recently goes first: some hundred avatars of 44 points on a 2x screen.
inline constexpr std::size_t kKeptCopiesBudgetBytes = 3u << 20;
// A new reference to the drawing kept under `key`, or nullptr. Any thread may draw a
// picture: `pixels` is set to the version of the image's pixels a drawing made now comes
// from, and keepDrawing keeps it only while the pixels are still of that version.
cairo_surface_t* keptDrawing(const Image& image, const DrawingKey& key, std::uint64_t* pixels = nullptr);
void keepDrawing(const Image& image, const DrawingKey& key, cairo_surface_t* drawing, std::uint64_t pixels);
// What the kept scaled copies and drawings take now.
std::size_t keptCopiesBytes();
// Drops the scaled copies and drawings kept for `surface`: its pixels are about to change.
void forgetScaledCopy(cairo_surface_t* surface);
// The matrix from `cr`'s user space to its bitmap's pixels, when it only scales (without
// mirroring) and moves on a bitmap of no scale of its own: what the copying paths need.
bool scalesAndMovesOnly(cairo_t* cr, cairo_matrix_t& m);
// `rect` (user space of `m`) in pixels, when all four edges lie on whole pixels.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    bool operator==(const PixelBox&) const = default;
};
bool onWholePixels(const cairo_matrix_t& m, const Rect& rect, PixelBox& box);
// `rect` on whole pixels of an ARGB32 bitmap drawn straight (no group, no device offset) by a
// context that only scales and moves: its box and the context's matrix. False otherwise.
bool onWholeBitmapPixels(cairo_t* cr, const Rect& rect, cairo_matrix_t& m, PixelBox& box);
// The parts of `box` inside the bitmap and the context's clip, added to `boxes`; false when
// the clip is not made of rectangles on whole pixels.
bool clippedBoxes(cairo_t* cr, const cairo_matrix_t& m, const PixelBox& box, std::vector<PixelBox>& boxes);
// Whether `image` drawn into `rect` (user space of `cr`) over, at full alpha, leaves every
// pixel of `area` opaque, whatever was under it: every pixel of the picture opaque, `rect` and
// `area` on whole pixels of a context that only scales and moves, `area` inside `rect`. Each
// pixel drawn is then a mean of opaque pixels whose weights sum to one, whatever the filter.
bool paintsOpaquely(cairo_t* cr, const Image& image, const Rect& rect, const Rect& area);
// A new ARGB32 surface of `w` x `h` pixels (nullptr when too large or invalid).
cairo_surface_t* newSurface(int w, int h);
// The whole pixels a side `extent` pixels long covers: at least one and, held before it is
// an int (one side may be drawn millions of times larger than the other), at most `most`.
int pixelsCovering(double extent, double most);
// `image` upright, filtered once to `width` x `height` pixels with its edges its own (not
// faded into what lies beyond it): a picture drawn much smaller than its pixels is drawn from
// such a copy, a plain blend, instead of Cairo's filter reading ever more of it for every
// pixel. Null when no copy can be made.
Image filteredCopy(const Image& image, int width, int height);

}  // namespace ui::internal
