#include "ui/Rendering.h"

#include <cairo.h>

#include "ui/GraphicsContext.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/internal/Painting.h"

namespace ui {

namespace {

AffineTransform toSuperview(const View& v) {
    Rect b = v.bounds();
    Point c = v.center();
    return AffineTransform::makeTranslation(-(b.origin.x + b.size.width / 2), -(b.origin.y + b.size.height / 2))
        .concat(v.transform())
        .concat(AffineTransform::makeTranslation(c.x, c.y));
}

// Paints `view` in its own bounds coordinates (the caller has set up the transform).
void paintTree(View& view, GraphicsContext& ctx) {
    if (view.isHidden() || view.alpha() <= 0) return;
    Layer& layer = view.layer();
    ctx.saveGState();
    bool group = view.alpha() < 1;
    if (group) cairo_push_group(ctx.cairo());

    internal::paintLayerShadow(ctx, layer);
    ctx.saveGState();
    internal::clipToLayer(ctx, layer);
    internal::paintLayerBackground(ctx, layer);
    if (layer.contents()) {
        ctx.drawImage(layer.contents(),
                      internal::gravityRect(layer.contentsGravity(), layer.contents().size(), view.bounds()));
    }
    GraphicsContext::push(&ctx);
    ctx.saveGState();
    view.renderContents(ctx);
    ctx.restoreGState();
    GraphicsContext::pop();
    internal::paintSublayers(ctx, layer);
    auto subs = view.subviews();
    for (auto& sub : subs) {
        ctx.saveGState();
        ctx.concat(toSuperview(*sub));
        paintTree(*sub, ctx);
        ctx.restoreGState();
    }
    ctx.restoreGState();
    internal::paintLayerBorder(ctx, layer);

    if (group) {
        cairo_pop_group_to_source(ctx.cairo());
        cairo_paint_with_alpha(ctx.cairo(), view.alpha());
    }
    ctx.restoreGState();
}

}  // namespace

void renderViewInContext(View& view, GraphicsContext& ctx) {
    Rect b = view.bounds();
    ctx.saveGState();
    ctx.translate(-b.origin.x, -b.origin.y);
    paintTree(view, ctx);
    ctx.restoreGState();
}

Image renderView(View& view, double scale) {
    auto keep = view.self();
    view.layoutIfNeeded();
    if (scale <= 0) scale = Screen::main().scale();
    Rect b = view.bounds();
    auto ctx = GraphicsContext::bitmap(b.size, scale, false);
    renderViewInContext(view, *ctx);
    // The keyboard is no view of the tree; a picture of the window it is up over shows it.
    if (Keyboard::shared().window().get() == &view) {
        Rect panel = Keyboard::shared().frame();
        panel.origin.x -= view.frame().x() + b.x();
        panel.origin.y -= view.frame().y() + b.y();
        Keyboard::drawPanel(*ctx, panel);
    }
    return ctx->image();
}

bool renderViewToPng(View& view, const std::string& path, double scale) {
    Image img = renderView(view, scale);
    return img.writePng(path);
}

}  // namespace ui
