#pragma once
// Renders a view and its subtree (background, layer contents and sublayers, drawRect,
// images, text, borders, corner clipping, alpha, transforms) into an image.

#include <cstddef>
#include <string>

#include "ui/Image.h"

namespace ui {

class View;

// The view's bounds at `scale` (0: the main screen's). Hidden views render transparent.
// Runs a layout pass on the view's tree first.
Image renderView(View& view, double scale = 0);
// Same, drawn straight into `pixels` (Cairo's ARGB32: one native-endian word a pixel, `stride`
// bytes a row), which must be the view's size in pixels exactly: a window's frame lands where
// it is shown without a copy. False, and nothing drawn, when the size or stride does not fit.
// `holdsLastFrame`: the pixels still hold what the last call drew into them, untouched since
// (the same window surface, not resized, drawn into by nothing else): only what changed since
// is drawn again.
bool renderViewInto(View& view, double scale, unsigned char* pixels, int width, int height, int stride,
                    bool holdsLastFrame = false);
// Same as renderView, written as a PNG file; false when the file cannot be written.
bool renderViewToPng(View& view, const std::string& path, double scale = 0);
// Paints the view's subtree into the context at the context's current coordinates (the
// view's own bounds origin at the current origin). For snapshots inside drawing code.
void renderViewInContext(View& view, class GraphicsContext& ctx);
// How many pixels the latest frame drawn on this thread drew (the whole frame, or what changed
// since the last one it was drawn over).
std::size_t pixelsDrawnInLastFrame();

}  // namespace ui
