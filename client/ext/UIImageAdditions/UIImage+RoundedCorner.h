#pragma once
// Rounded-corner images, a plain 32-bit copy of an image, a clipped rounded copy and
// scaling to a size. A null image gives a null image.

#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"

// The image with its corners rounded by `cornerSize` inside a transparent border of
// `borderSize` (both in points: doubled into pixels on a screen of scale above 1). The
// result has the image's size in points as pixels, scale 1.
ui::Image roundedCornerImage(const ui::Image& image, int cornerSize, int borderSize);
// A 32-bit premultiplied ARGB copy, its size in points taken as pixels.
ui::Image normalize(const ui::Image& image);
// A width x height image (scale 1) holding the image at its natural size from the top-left
// corner, clipped to a rectangle with rounded corners of `radius`. Nothing is scaled; what
// falls outside is cut off.
ui::Image imageWithRadius(const ui::Image& image, double radius, double width, double height);
// Adds to the context's path the rectangle with corners rounded by ellipses of the given
// radii (the plain rectangle when either is 0).
void addRoundedRectToPath(const ui::Rect& rect, ui::GraphicsContext& context, double ovalWidth, double ovalHeight);
// The image stretched into `size` points at the screen's scale, not opaque.
ui::Image scaledToSize(const ui::Image& image, ui::Size size);
