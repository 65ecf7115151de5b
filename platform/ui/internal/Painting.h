#pragma once
// Internal: the pieces of painting shared by views and free-standing layers.

#include <cstdint>

#include "ui/GraphicsContext.h"
#include "ui/Layer.h"
#include "ui/View.h"

typedef struct _cairo cairo_t;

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
// The premultiplied ARGB32 pixel Cairo paints `color` as over a clear pixel, kept for the few
// colours a thread's frames use.
std::uint32_t keptSolidPixel(const Color& color);

}  // namespace ui::internal
