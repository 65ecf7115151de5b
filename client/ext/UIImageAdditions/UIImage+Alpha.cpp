/*
 * Supplies the alpha channel and the transparent margin that the thumbnail and rounding code draw
 * on.
 */
#include "ext/UIImageAdditions/UIImage+Alpha.h"
#include "ui/GraphicsContext.h"

ui::Image imageWithAlpha(const ui::Image& image) { return image; }

ui::Image transparentBorderImage(const ui::Image& image, int borderSize) {
    if (image.isNull()) return image;
    const int b = borderSize > 0 ? borderSize : 0;
    const ui::Image up = image.upright();
    const double w = up.pixelWidth();
    const double h = up.pixelHeight();
    auto ctx = ui::GraphicsContext::bitmap(ui::Size(w + 2 * b, h + 2 * b), 1);
    // The canvas starts transparent, so only the offset makes the border: a 10 x 20 image with
    // border 3 sits at (3, 3) in 16 x 26.
    ctx->drawImage(up.withScaleAndOrientation(1, ui::ImageOrientation::Up), ui::Rect(b, b, w, h));
    return ctx->image();
}
