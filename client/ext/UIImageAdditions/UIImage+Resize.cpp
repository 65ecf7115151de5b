/*
 * Scales, tints and turns images by drawing them into new bitmaps, and crops them. The resizers
 * that take a quality work out a target size and end in the five-argument resizedImage, which
 * draws the stored pixels under a matrix. rotate builds its own matrix, since its orientation
 * comes from the caller and not from the image. Both paths draw through drawBitmapFlipped, and
 * their matrices are right only together with that flip and the axis flip set on the context
 * beforehand.
 */
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ext/UIImageAdditions/UIImage+Alpha.h"
#include "ext/UIImageAdditions/UIImage+Resize.h"
#include "ext/UIImageAdditions/UIImage+RoundedCorner.h"

namespace {

using ui::ImageOrientation;

constexpr double kPi = std::numbers::pi;

// Bitmaps larger than this are refused (a null image) rather than allocated: sizes can
// come from photos and server data.
bool isDrawableSize(ui::Size pixels) {
    if (!std::isfinite(pixels.width) || !std::isfinite(pixels.height)) return false;
    if (pixels.width < 1 || pixels.height < 1) return false;
    if (pixels.width > 16384 || pixels.height > 16384) return false;
    // The area limit is separate from the side limit: 8000 x 5000 is exactly 40 million pixels and
    // passes, while 16384 x 16384 passes the side check and is refused here.
    return pixels.width * pixels.height <= 40.0e6;
}

// True for the quarter turns, where the upright image's width is the stored bitmap's height.
bool isTransposed(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// The stored bitmap as it is, without orientation or scale.
ui::Image storedBitmap(const ui::Image& image) { return image.withScaleAndOrientation(1, ImageOrientation::Up); }

// Draws a bitmap as the 2-D context's image drawing does: its first row at the top of the
// rectangle in a y-up space, so in the y-down space of a view context it comes out upside
// down. The orientation transforms are written for that behaviour.
void drawBitmapFlipped(ui::GraphicsContext& ctx, const ui::Image& bitmap, const ui::Rect& r) {
    ctx.saveGState();
    // Moving to the far edge before flipping keeps the drawing inside the rectangle: local y 0
    // lands on r.y + height and local y height lands on r.y.
    ctx.translate(r.x(), r.y() + r.height());
    ctx.scaleBy(1, -1);
    ctx.drawImage(bitmap, ui::Rect(0, 0, r.width(), r.height()));
    ctx.restoreGState();
}

}  // namespace

ui::Image tintedImageUsingColor(const ui::Image& image, const ui::Color& color) {
    if (image.isNull()) return image;
    const ui::Size size = image.size();
    auto ctx = ui::GraphicsContext::bitmap(size, 1);
    const ui::Rect all(0, 0, size.width, size.height);
    ctx->drawImage(image, all);
    // SourceAtop paints only where the image already has opacity, so the fill over the whole
    // canvas leaves transparent areas transparent. It must be set after the image is drawn, as it
    // works on what is already there.
    ctx->setBlendMode(ui::BlendMode::SourceAtop);
    ctx->setFillColor(color);
    ctx->fillRect(all);
    return ctx->image();
}

ui::Image croppedImage(const ui::Image& image, const ui::Rect& pixelRect) { return image.cropped(pixelRect); }

ui::Image thumbnailImage(const ui::Image& image, int thumbnailSize, int borderSize, int cornerRadius,
                         ui::InterpolationQuality quality) {
    if (image.isNull()) return image;
    const double s = thumbnailSize;
    const ui::Image resized =
        resizedImageWithContentMode(image, ui::ContentMode::ScaleAspectFill, ui::Size(s, s), quality)
            .valueOr(ui::Image());
    if (resized.isNull()) return resized;
    const ui::Size rs = resized.size();
    // The covering resize matches one side to the square and the surplus on the other is split
    // evenly. A 400 x 200 image with size 100 becomes 200 x 100, and the square starts at (50, 0).
    // The resized image has scale 1 and is upright, so its size can serve as stored pixels for the
    // crop.
    const ui::Rect square(std::round((rs.width - s) / 2), std::round((rs.height - s) / 2), s, s);
    ui::Image cropped = croppedImage(resized, square);
    // The border has to be added before rounding, because the rounded path is inset from the outer
    // edge of the bordered image.
    if (borderSize > 0) cropped = transparentBorderImage(cropped, borderSize);
    return roundedCornerImage(cropped, cornerRadius, borderSize);
}

ui::Image resizedImage(const ui::Image& image, ui::Size newSize, ui::InterpolationQuality quality) {
    if (image.isNull()) return image;
    const bool transposed = isTransposed(image.orientation());
    // newSize describes the upright result; the matrix and the transposed flag must come from the
    // same orientation, or the pixels would miss the canvas.
    return resizedImage(image, newSize, transformForOrientation(image, newSize), transposed, quality);
}

foundation::Result<ui::Image> resizedImageWithContentMode(const ui::Image& image, ui::ContentMode mode, ui::Size bounds,
                                                          ui::InterpolationQuality quality) {
    // The mode is checked before the image, so an unsupported mode is an error even for a null
    // image.
    if (mode != ui::ContentMode::ScaleAspectFit && mode != ui::ContentMode::ScaleAspectFill) {
        return foundation::Error("image", 0, fmt::format("Unsupported content mode: {}", static_cast<int>(mode)));
    }
    if (image.isNull()) return image;
    const ui::Size size = image.size();
    const double horizontal = bounds.width / size.width;
    const double vertical = bounds.height / size.height;
    // For a 400 x 200 image and bounds of 100 x 100 the factors are 0.25 and 0.5. Fit takes the
    // smaller and gives 100 x 50; fill takes the larger and gives 200 x 100.
    const double ratio =
        mode == ui::ContentMode::ScaleAspectFit ? std::min(horizontal, vertical) : std::max(horizontal, vertical);
    return resizedImage(image, ui::Size(size.width * ratio, size.height * ratio), quality);
}

ui::Image resizedImageWithMaxWidth(const ui::Image& image, double width, ui::InterpolationQuality quality) {
    if (image.isNull()) return image;
    const ui::Size size = image.size();
    const double ratio = width / size.width;
    return resizedImage(image, ui::Size(size.width * ratio, size.height * ratio), quality);
}

ui::Image resizeImageWithNewSize(const ui::Image& image, ui::Size newSize) {
    const ui::Size size = image.size();
    // Testing for zero sides and equal size first means these cases return the original, with its
    // scale and orientation, instead of a redrawn copy.
    if (image.isNull() || size.width == 0 || size.height == 0 || newSize == size) return image;
    if (!isDrawableSize(newSize)) return {};
    auto ctx = ui::GraphicsContext::bitmap(newSize, 1);
    ctx->drawImage(image, ui::Rect(0, 0, newSize.width, newSize.height));
    return ctx->image();
}

ui::Image resizedImage(const ui::Image& image, ui::Size newSize, const ui::AffineTransform& transform, bool transpose,
                       ui::InterpolationQuality quality) {
    if (image.isNull()) return image;
    const ui::Rect newRect = ui::Rect(0, 0, newSize.width, newSize.height).integral();
    if (!isDrawableSize(newRect.size)) return {};
    // A quarter turn needs the bitmap laid out with its sides swapped before turning. For a 100 x
    // 50 result it is drawn into 50 x 100, which the matrix then turns to fill the canvas.
    const ui::Rect transposedRect(0, 0, newRect.height(), newRect.width());

    auto ctx = ui::GraphicsContext::bitmap(newRect.size, 1);
    // A bitmap context of the 2-D drawing API is y-up; the transform is written for that.
    ctx->translate(0, newRect.height());
    ctx->scaleBy(1, -1);
    // Added after the axis flip, so the orientation matrix acts on the drawing first and the flip
    // acts on its result.
    ctx->concat(transform);
    ctx->setInterpolationQuality(quality);
    drawBitmapFlipped(*ctx, storedBitmap(image), transpose ? transposedRect : newRect);
    return ctx->image();
}

// Each later call on the matrix acts on a point earlier. For Down, a point is turned to (-x, -y)
// and then shifted to (w - x, h - y), back inside the canvas. Left gives (w - y, x) and Right
// gives (y, h - x).
ui::AffineTransform transformForOrientation(const ui::Image& image, ui::Size newSize) {
    const double w = newSize.width;
    const double h = newSize.height;
    ui::AffineTransform t;
    switch (image.orientation()) {
        case ImageOrientation::Down:
        case ImageOrientation::DownMirrored: t = t.translated(w, h).rotated(kPi); break;
        case ImageOrientation::Left:
        case ImageOrientation::LeftMirrored: t = t.translated(w, 0).rotated(kPi / 2); break;
        case ImageOrientation::Right:
        case ImageOrientation::RightMirrored: t = t.translated(0, h).rotated(-kPi / 2); break;
        default: break;
    }
    // The mirror is appended to the turn, so it acts on the stored pixels before they are turned.
    switch (image.orientation()) {
        case ImageOrientation::UpMirrored:
        case ImageOrientation::DownMirrored: t = t.translated(w, 0).scaled(-1, 1); break;
        case ImageOrientation::LeftMirrored:
        // Before a quarter turn the drawn bitmap is h wide, so its mirror shifts by h where the
        // unturned cases shift by w.
        case ImageOrientation::RightMirrored: t = t.translated(h, 0).scaled(-1, 1); break;
        default: break;
    }
    return t;
}

ui::Image rotate(const ui::Image& image, ImageOrientation orientation) {
    const int raw = static_cast<int>(orientation);
    // Up has nothing to turn, and a value outside the eight has no meaning: both give the
    // image as it is.
    if (image.isNull() || raw <= 0 || raw > 7) return image;
    // Stored pixel counts, not points, since the bitmap is redrawn one to one without scaling.
    const double W = image.pixelWidth();
    const double H = image.pixelHeight();
    const bool transposed = isTransposed(orientation);

    ui::AffineTransform t;
    switch (orientation) {
        case ImageOrientation::Down: t = t.translated(W, H).rotated(kPi); break;
        case ImageOrientation::Left: t = t.translated(0, W).rotated(3 * kPi / 2); break;
        // With a 4 x 3 bitmap, the first pixel's corner is drawn at (0, 3), this matrix takes it
        // to (0, 0), and the horizontal flip below takes it to (3, 0): the top right of the 3 x 4
        // canvas, a clockwise quarter turn.
        case ImageOrientation::Right: t = t.translated(H, 0).rotated(kPi / 2); break;
        case ImageOrientation::UpMirrored: t = t.translated(W, 0).scaled(-1, 1); break;
        case ImageOrientation::DownMirrored: t = t.translated(0, H).scaled(1, -1); break;
        // The two mirrored quarter turns: the stored first row becomes the left column
        // (left-mirrored, a transpose) or the right one (right-mirrored), as the platform
        // shows images of these orientations.
        case ImageOrientation::LeftMirrored: t = t.scaled(-1, 1).rotated(kPi / 2); break;
        case ImageOrientation::RightMirrored: t = t.translated(H, W).scaled(-1, 1).rotated(3 * kPi / 2); break;
        default: break;
    }

    const ui::Size canvas = transposed ? ui::Size(H, W) : ui::Size(W, H);
    if (!isDrawableSize(canvas)) return {};
    auto ctx = ui::GraphicsContext::bitmap(canvas, 1);
    // This cancels the upside-down drawing of drawBitmapFlipped. After a quarter turn that
    // vertical flip lies along x, so x becomes H - x; otherwise y becomes H - y.
    if (transposed) {
        ctx->scaleBy(-1, 1);
        ctx->translate(-H, 0);
    } else {
        ctx->scaleBy(1, -1);
        ctx->translate(0, -H);
    }
    ctx->concat(t);
    drawBitmapFlipped(*ctx, storedBitmap(image), ui::Rect(0, 0, W, H));
    return ctx->image();
}
