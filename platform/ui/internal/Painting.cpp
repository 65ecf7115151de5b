#include "ui/internal/Painting.h"

#include <cairo.h>

#include <algorithm>

namespace ui::internal {

Rect contentModeRect(ContentMode mode, Size c, const Rect& b) {
    double w = b.size.width, h = b.size.height;
    switch (mode) {
        case ContentMode::ScaleToFill:
        case ContentMode::Redraw: return b;
        case ContentMode::ScaleAspectFit:
        case ContentMode::ScaleAspectFill: {
            if (c.width <= 0 || c.height <= 0) return b;
            double sx = w / c.width, sy = h / c.height;
            double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
            double rw = c.width * s, rh = c.height * s;
            return {b.origin.x + (w - rw) / 2, b.origin.y + (h - rh) / 2, rw, rh};
        }
        case ContentMode::Center:
            return {b.origin.x + (w - c.width) / 2, b.origin.y + (h - c.height) / 2, c.width, c.height};
        case ContentMode::Top: return {b.origin.x + (w - c.width) / 2, b.origin.y, c.width, c.height};
        case ContentMode::Bottom: return {b.origin.x + (w - c.width) / 2, b.origin.y + h - c.height, c.width, c.height};
        case ContentMode::Left: return {b.origin.x, b.origin.y + (h - c.height) / 2, c.width, c.height};
        case ContentMode::Right: return {b.origin.x + w - c.width, b.origin.y + (h - c.height) / 2, c.width, c.height};
        case ContentMode::TopLeft: return {b.origin.x, b.origin.y, c.width, c.height};
        case ContentMode::TopRight: return {b.origin.x + w - c.width, b.origin.y, c.width, c.height};
        case ContentMode::BottomLeft: return {b.origin.x, b.origin.y + h - c.height, c.width, c.height};
        case ContentMode::BottomRight: return {b.origin.x + w - c.width, b.origin.y + h - c.height, c.width, c.height};
    }
    return b;
}

Rect gravityRect(ContentsGravity g, Size c, const Rect& b) {
    switch (g) {
        case ContentsGravity::Center: return contentModeRect(ContentMode::Center, c, b);
        case ContentsGravity::Top: return contentModeRect(ContentMode::Top, c, b);
        case ContentsGravity::Bottom: return contentModeRect(ContentMode::Bottom, c, b);
        case ContentsGravity::Left: return contentModeRect(ContentMode::Left, c, b);
        case ContentsGravity::Right: return contentModeRect(ContentMode::Right, c, b);
        case ContentsGravity::TopLeft: return contentModeRect(ContentMode::TopLeft, c, b);
        case ContentsGravity::TopRight: return contentModeRect(ContentMode::TopRight, c, b);
        case ContentsGravity::BottomLeft: return contentModeRect(ContentMode::BottomLeft, c, b);
        case ContentsGravity::BottomRight: return contentModeRect(ContentMode::BottomRight, c, b);
        case ContentsGravity::Resize: return b;
        case ContentsGravity::ResizeAspect: return contentModeRect(ContentMode::ScaleAspectFit, c, b);
        case ContentsGravity::ResizeAspectFill: return contentModeRect(ContentMode::ScaleAspectFill, c, b);
    }
    return b;
}

namespace {
Path layerShape(const Layer& layer) {
    Rect b = layer.bounds();
    return layer.cornerRadius() > 0 ? Path::withRoundedRect(b, layer.cornerRadius()) : Path::withRect(b);
}
}  // namespace

void paintLayerShadow(GraphicsContext& ctx, const Layer& layer) {
    if (layer.shadowOpacity() <= 0 || !layer.shadowColor()) return;
    // The shadow follows the shadow path, else the background shape when there is one.
    std::optional<Path> shape = layer.shadowPath();
    if (!shape) {
        if (!layer.backgroundColor() || layer.backgroundColor()->a <= 0) return;
        shape = layerShape(layer);
    }
    Color c = layer.shadowColor()->withAlpha(layer.shadowColor()->a * layer.shadowOpacity());
    // The layer's offset is in its y-down space: positive height goes down on screen here.
    ctx.drawShadow(*shape, layer.shadowOffset(), layer.shadowRadius() * 2, c);
}

void clipToLayer(GraphicsContext& ctx, const Layer& layer) {
    if (!layer.masksToBounds()) return;
    ctx.beginPath();
    ctx.addPath(layerShape(layer));
    ctx.clip();
}

void paintLayerBackground(GraphicsContext& ctx, const Layer& layer) {
    auto bg = layer.backgroundColor();
    if (!bg || bg->a <= 0) return;
    ctx.fillPath(layerShape(layer), *bg);
}

void paintLayerContents(GraphicsContext& ctx, Layer& layer) {
    const Image& img = layer.contents();
    if (!img.isNull()) {
        Rect r = gravityRect(layer.contentsGravity(), img.size(), layer.bounds());
        ctx.drawImage(img, r);
    }
    layer.drawContents(ctx);
}

void paintSublayers(GraphicsContext& ctx, const Layer& layer) {
    auto subs = layer.sublayers();
    if (subs.empty()) return;
    ctx.saveGState();
    if (!layer.sublayerTransform().isIdentity()) ctx.concat(layer.sublayerTransform().affine());
    for (auto& s : subs) s->render(ctx);
    ctx.restoreGState();
}

void paintLayerBorder(GraphicsContext& ctx, const Layer& layer) {
    double w = layer.borderWidth();
    if (w <= 0 || layer.borderColor().a <= 0) return;
    Rect b = layer.bounds().insetBy(w / 2, w / 2);
    if (b.isNull()) return;
    double r = std::max(0.0, layer.cornerRadius() - w / 2);
    Path p = r > 0 ? Path::withRoundedRect(b, r) : Path::withRect(b);
    ctx.strokePath(p, layer.borderColor(), w);
}

}  // namespace ui::internal
