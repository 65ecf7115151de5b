#pragma once
// Internal: painting images into a Cairo context, shared by the context, layers and views.

#include <cairo.h>

#include "ui/Image.h"

namespace ui::internal {

cairo_operator_t cairoOperator(BlendMode mode);
// Draws the image upright into `rect` (user space of `cr`); resizable images keep their
// caps unscaled. `filter` as Cairo's (CAIRO_FILTER_GOOD by default).
void paintImage(cairo_t* cr, const Image& image, const Rect& rect, BlendMode mode, double alpha,
                cairo_filter_t filter = CAIRO_FILTER_GOOD);
// A new ARGB32 surface of `w` x `h` pixels (nullptr when too large or invalid).
cairo_surface_t* newSurface(int w, int h);

}  // namespace ui::internal
