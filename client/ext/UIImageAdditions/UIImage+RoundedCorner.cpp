/*
 * Redraws images into fresh bitmaps, either plainly or through a rounded clip path. The rounding
 * functions build the path, clip to it and only then draw, since a clip affects only later
 * drawing. Bitmap sizes are checked before a context is created, and a size that is refused yields
 * a null image. The bitmap contexts use scale 1, while scaledToSize draws at the screen's scale.
 */
#include <cmath>

#include "ext/UIImageAdditions/UIImage+Alpha.h"
#include "ext/UIImageAdditions/UIImage+RoundedCorner.h"
#include "ui/Screen.h"

namespace {

bool uiImageRoundedCornerIsDrawableSize(ui::Size size) {
    if (!std::isfinite(size.width) || !std::isfinite(size.height)) return false;
    if (size.width <= 0 || size.height <= 0) return false;
    if (size.width > 16384 || size.height > 16384) return false;
    return size.width * size.height <= 40.0e6;
}

}  // namespace

ui::Image roundedCornerImage(const ui::Image& image, int cornerSize, int borderSize) {
    if (image.isNull()) return image;
    double r = cornerSize;
    double b = borderSize;
    // The sizes are given in points; the bitmap below is in pixels.
    if (ui::Screen::main().scale() > 1) {
        r *= 2;
        b *= 2;
    }
    const ui::Image withAlpha = imageWithAlpha(image);
    const ui::Size size = withAlpha.size();
    if (!uiImageRoundedCornerIsDrawableSize(size)) return {};
    auto ctx = ui::GraphicsContext::bitmap(size, 1);
    ctx->beginPath();
    // The path is inset by the border on each side. A 100 x 100 image with border 5 is clipped to
    // 90 x 90 at (5, 5) on a scale 1 screen, and to 80 x 80 at (10, 10) on a scale 2 screen.
    addRoundedRectToPath(ui::Rect(b, b, size.width - 2 * b, size.height - 2 * b), *ctx, r, r);
    ctx->closePath();
    ctx->clip();
    ctx->drawImage(withAlpha, ui::Rect(0, 0, size.width, size.height));
    return ctx->image();
}

ui::Image normalize(const ui::Image& image) {
    if (image.isNull()) return image;
    const ui::Size size = image.size();
    if (!uiImageRoundedCornerIsDrawableSize(size)) return {};
    auto ctx = ui::GraphicsContext::bitmap(size, 1);
    ctx->drawImage(image, ui::Rect(0, 0, size.width, size.height));
    return ctx->image();
}

ui::Image imageWithRadius(const ui::Image& image, double radius, double width, double height) {
    if (image.isNull()) return image;
    if (!uiImageRoundedCornerIsDrawableSize(ui::Size(width, height))) return {};
    auto ctx = ui::GraphicsContext::bitmap(ui::Size(width, height), 1);
    ctx->beginPath();
    // Starting at the middle of an edge gives each arc a straight run on both sides. Each call
    // draws the line up to its corner's arc and aims at the middle of the next edge.
    ctx->moveTo(width, height / 2);
    ctx->addArcToPoint(width, height, width / 2, height, radius);
    ctx->addArcToPoint(0, height, 0, height / 2, radius);
    ctx->addArcToPoint(0, 0, width / 2, 0, radius);
    ctx->addArcToPoint(width, 0, width, height / 2, radius);
    ctx->closePath();
    ctx->clip();
    const ui::Size natural = image.size();
    ctx->drawImage(image, ui::Rect(0, 0, natural.width, natural.height));
    return ctx->image();
}

void addRoundedRectToPath(const ui::Rect& rect, ui::GraphicsContext& context, double ovalWidth, double ovalHeight) {
    // A zero radius would be a division by zero in the scaled coordinates below.
    if (ovalWidth == 0 || ovalHeight == 0) {
        context.addRect(rect);
        return;
    }
    context.saveGState();
    context.translate(rect.minX(), rect.minY());
    // Scaling by the radii turns each corner ellipse into a circle of radius 1. A 90 x 60
    // rectangle with radii 10 and 5 is traced as 9 x 12 units.
    context.scaleBy(ovalWidth, ovalHeight);
    const double fw = rect.width() / ovalWidth;
    const double fh = rect.height() / ovalHeight;
    context.moveTo(fw, fh / 2);
    context.addArcToPoint(fw, fh, fw / 2, fh, 1);
    context.addArcToPoint(0, fh, 0, fh / 2, 1);
    context.addArcToPoint(0, 0, fw / 2, 0, 1);
    context.addArcToPoint(fw, 0, fw, fh / 2, 1);
    context.closePath();
    // Undoes the shift and scale only; the path has to survive, as roundedCornerImage clips to it
    // afterwards.
    context.restoreGState();
}

ui::Image scaledToSize(const ui::Image& image, ui::Size size) {
    if (image.isNull()) return image;
    if (!uiImageRoundedCornerIsDrawableSize(size)) return {};
    ui::ImageContext ctx(size, false, 0);
    image.drawInRect(ui::Rect(0, 0, size.width, size.height));
    return ctx.image();
}
