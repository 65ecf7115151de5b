#pragma once
// Resizing with orientation handling, cropping, square thumbnails, tinting and turning
// images upright. Every operation leaves its image alone and returns a new one (or, where
// said, the same one). Results drawn through a bitmap have scale 1 and orientation up.
// A null image gives a null image.

#include "foundation/Error.h"
#include "ui/Color.h"
#include "ui/Geometry.h"
#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/View.h"

// Every visible pixel takes the colour and keeps its own opacity.
ui::Image tintedImageUsingColor(const ui::Image& image, const ui::Color& color);
// The part of the stored bitmap inside the rectangle, in pixels (orientation and scale
// are not applied).
ui::Image croppedImage(const ui::Image& image, const ui::Rect& pixelRect);
// A square thumbnail `thumbnailSize` pixels wide: the image filled into the square and
// cropped to its middle, a transparent border of `borderSize`, rounded corners.
ui::Image thumbnailImage(const ui::Image& image, int thumbnailSize, int borderSize, int cornerRadius,
                         ui::InterpolationQuality quality);
// The image redrawn upright at `newSize` pixels.
ui::Image resizedImage(const ui::Image& image, ui::Size newSize, ui::InterpolationQuality quality);
// Scaled by one factor on both axes so that it fits the bounds (ScaleAspectFit) or covers
// them (ScaleAspectFill). Any other mode is refused with an error of domain "image" and
// the message "Unsupported content mode: <mode>".
foundation::Result<ui::Image> resizedImageWithContentMode(const ui::Image& image, ui::ContentMode mode, ui::Size bounds,
                                                          ui::InterpolationQuality quality);
// Scaled on both axes to exactly `width` (larger or smaller).
ui::Image resizedImageWithMaxWidth(const ui::Image& image, double width, ui::InterpolationQuality quality);
// Stretched into `newSize` (scale 1); the image itself when that is its size already or
// when it has no width or height.
ui::Image resizeImageWithNewSize(const ui::Image& image, ui::Size newSize);
// The drawing step of a resize: the stored bitmap drawn under `transform` into a bitmap of
// `newSize` (made integral), into the transposed rectangle when `transpose` is set.
ui::Image resizedImage(const ui::Image& image, ui::Size newSize, const ui::AffineTransform& transform, bool transpose,
                       ui::InterpolationQuality quality);
// The transform (in the 2-D context's y-up convention) that turns the stored pixels
// upright within a canvas of `newSize`.
ui::AffineTransform transformForOrientation(const ui::Image& image, ui::Size newSize);
// The stored pixels redrawn upright as if they had been stored with `orientation`. Up,
// or a value outside the eight orientations, gives the image unchanged.
ui::Image rotate(const ui::Image& image, ui::ImageOrientation orientation);
