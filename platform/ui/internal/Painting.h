#pragma once
// Internal: the pieces of painting shared by views and free-standing layers.

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/View.h"
#include "ui/internal/ImagePaint.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace ui::internal {

// Where content of `content` size goes in `bounds` for a content mode.
Rect contentModeRect(ContentMode mode, Size content, const Rect& bounds);
Rect gravityRect(ContentsGravity gravity, Size content, const Rect& bounds);

// The layer's own painting in its own coordinates (bounds space).
void paintLayerShadow(GraphicsContext& ctx, const Layer& layer);
void clipToLayer(GraphicsContext& ctx, const Layer& layer);
void paintLayerBackground(GraphicsContext& ctx, const Layer& layer);
void paintLayerContents(GraphicsContext& ctx, Layer& layer);
void paintSublayers(GraphicsContext& ctx, const Layer& layer);
void paintLayerBorder(GraphicsContext& ctx, const Layer& layer);
// What a view draws itself, inside its clip and over its background: its layer's contents,
// its own drawing (with `ctx` as the current context) and its layer's sublayers. The frame
// and the frame check's plain painter both draw a view's own pixels through this alone.
void paintViewContents(GraphicsContext& ctx, View& view);
// The keyboard is no view of the tree; a picture of the window it is up over shows it. `ctx`:
// set up in `view`'s bounds coordinates.
void drawKeyboardOver(View& view, GraphicsContext& ctx);
// A whole frame of `view` drawn into `surface` at `scale` by `paintTree`, handed a context in
// the view's bounds coordinates (their origin at the bitmap's), the keyboard drawn over it.
void paintWholeFrame(View& view, double scale, cairo_surface_t* surface,
                     const std::function<void(View&, GraphicsContext&)>& paintTree);

// Blends a see-through `color` over `rect` (user space of `cr`) straight into the bitmap,
// pixel for pixel as Cairo's own fill would, when that is plain: a large rectangle on whole
// pixels of an ARGB32 bitmap under a rectangular clip, drawn over, the processor able to
// blend eight pixels at once. False (nothing drawn) otherwise.
bool blendSolidRect(cairo_t* cr, const Rect& rect, const Color& color);
// Fills an opaque `color` over `rect` straight into the bitmap, the very pixels Cairo's fill
// gives, without its setting up of a path and a clip: `rect` on whole pixels of an ARGB32
// bitmap under clips on whole pixels, drawn over. Whole rows of the bitmap (a cell's or a
// bar's background across the screen) go as one run of memory, written faster than row by
// row. False (nothing drawn) otherwise.
bool fillOpaqueRect(cairo_t* cr, const Rect& rect, const Color& color);
// The same for an opaque premultiplied ARGB32 `pixel` as it is.
bool storeOpaquePixel(cairo_t* cr, const Rect& rect, std::uint32_t pixel);
// `count` pixels from `at` set to `pixel`, large runs written in whole cache lines.
void storeRun(std::uint32_t* at, std::size_t count, std::uint32_t pixel);
// The premultiplied ARGB32 pixel Cairo paints `color` as over a clear pixel, kept for the few
// colours a thread's frames use.
std::uint32_t keptSolidPixel(const Color& color);

// Glyph runs blended straight into the bitmap of `cr` in its source colour, pixel for pixel
// as cairo_show_glyphs blends them there, without Cairo's setting up of each run (its scaled
// font for the matrix, the run's extents, its clip, the pixel library's locked glyph cache):
// a label's few glyphs cost Cairo more in that than in blending them. Only where that is
// plain: an ARGB32 bitmap drawn straight (no group, no device offset), a matrix that only
// scales and moves, clips on whole pixels, a plain colour drawn over. Each glyph's coverage
// is the one Cairo makes of it, taken once per font and scale (kept on this thread); it is
// blended with the sums of the pixel library (the colour times the coverage over the pixel,
// each product rounded as it rounds). Cairo blends a run through a mask of the whole run when
// the boxes of its glyphs overlap, which rounds otherwise where two glyphs' pixels meet: such
// a run, and a glyph drawn otherwise than as a coverage of the colour (colour emoji), are
// left to Cairo.
class GlyphBlender {
  public:
    explicit GlyphBlender(cairo_t* cr);
    GlyphBlender(const GlyphBlender&) = delete;
    GlyphBlender& operator=(const GlyphBlender&) = delete;
    // Draws `count` glyphs (user space of the context) of `font` as cairo_set_scaled_font and
    // cairo_show_glyphs would. False (nothing drawn) where that is left to Cairo.
    // `colour`, when given, is drawn instead of the source's (an attributed run's own).
    bool show(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count, const Color* colour = nullptr);

  private:
    struct Placed;
    bool usable_ = false;
    cairo_surface_t* target_ = nullptr;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
    double xx_ = 1, yy_ = 1, x0_ = 0, y0_ = 0;
    std::uint32_t pixel_ = 0;
    std::vector<PixelBox> clip_;
};

}  // namespace ui::internal
