#include "ui/Rendering.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Keyboard.h"
#include "ui/Layer.h"
#include "ui/Screen.h"
#include "ui/View.h"
#include "ui/internal/ImagePaint.h"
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

bool nearWhole(double v) { return std::abs(v - std::round(v)) < 1e-3; }

// A picture in rounded corners (an avatar, mostly) is clipped to a curve on every frame,
// which costs many times what copying its pixels does, and lists show dozens. Such an image
// view is drawn once into a bitmap kept beside its picture and copied from then on, while it
// stays on whole pixels at the same size: its background and picture inside the rounded
// bounds, exactly what the clip would have let through.
bool paintRoundedPicture(View& view, Layer& layer, GraphicsContext& ctx) {
    if (typeid(view) != typeid(ImageView) || !layer.masksToBounds() || layer.cornerRadius() <= 0 || layer.contents() ||
        !layer.sublayers().empty() || !view.subviews().empty())
        return false;
    const Image& picture = static_cast<ImageView&>(view).displayedImage();
    if (!picture) return false;
    cairo_t* cr = ctx.cairo();
    double deviceX = 1, deviceY = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &deviceX, &deviceY);
    if (deviceX != 1 || deviceY != 1) return false;
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    const Rect b = view.bounds();
    const double left = m.x0 + m.xx * b.x(), top = m.y0 + m.yy * b.y();
    const double width = m.xx * b.width(), height = m.yy * b.height();
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.xx != m.yy || !nearWhole(left) || !nearWhole(top) ||
        !nearWhole(width) || !nearWhole(height) || width < 1 || height < 1 ||
        width * height > internal::kMaxKeptDrawingPixels)
        return false;
    const Rect at = static_cast<ImageView&>(view).imageRectForBounds(b);
    const Color bg = layer.backgroundColor().value_or(Color{0, 0, 0, 0});
    const internal::DrawingKey key{m.xx,   b.x(),  b.y(),      b.width(),   b.height(),
                                   at.x(), at.y(), at.width(), at.height(), layer.cornerRadius(),
                                   bg.r,   bg.g,   bg.b,       bg.a};
    cairo_surface_t* drawing = internal::keptDrawing(picture, key);
    if (drawing) {
        // Nothing of its own to draw; this marks it drawn.
        view.View::renderContents(ctx);
    } else {
        drawing = internal::newSurface(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
        if (!drawing) return false;
        cairo_t* off = cairo_create(drawing);
        cairo_scale(off, m.xx, m.yy);
        cairo_translate(off, -b.x(), -b.y());
        {
            GraphicsContext offCtx(off, b.size, m.xx);
            cairo_destroy(off);
            internal::clipToLayer(offCtx, layer);
            internal::paintLayerBackground(offCtx, layer);
            GraphicsContext::push(&offCtx);
            view.renderContents(offCtx);
            GraphicsContext::pop();
        }
        cairo_surface_flush(drawing);
        internal::keepDrawing(picture, key, drawing);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, drawing, std::round(left), std::round(top));
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(drawing);
    return true;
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
    if (!paintRoundedPicture(view, layer, ctx)) {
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
    }
    ctx.restoreGState();
    internal::paintLayerBorder(ctx, layer);

    if (group) {
        cairo_pop_group_to_source(ctx.cairo());
        cairo_paint_with_alpha(ctx.cairo(), view.alpha());
    }
    ctx.restoreGState();
}

// The bitmaps frames are drawn into, kept from one frame to the next: mapping a fresh
// full-screen bitmap per frame costs more than drawing a still screen. The picture a frame
// hands out shares its bitmap, so a bitmap is drawn into again only once nothing but this
// keeper holds it: a picture someone keeps never changes under them. Two are kept, so a
// caller that holds one frame while it asks for the next still reuses.
class FrameBitmaps {
  public:
    ~FrameBitmaps() {
        for (cairo_surface_t* s : kept_)
            if (s) cairo_surface_destroy(s);
    }

    // A clear bitmap of w x h pixels (owned by the keeper), or nullptr when none can be made.
    cairo_surface_t* take(int w, int h) {
        for (cairo_surface_t* s : kept_) {
            if (!s || cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h ||
                cairo_surface_get_reference_count(s) != 1)
                continue;
            cairo_surface_flush(s);
            std::memset(cairo_image_surface_get_data(s), 0,
                        static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * static_cast<std::size_t>(h));
            cairo_surface_mark_dirty(s);
            return s;
        }
        cairo_surface_t* fresh = internal::newSurface(w, h);
        if (!fresh) return nullptr;
        // An empty place first, then one of another size, then the older one still held.
        auto place = std::find(kept_.begin(), kept_.end(), nullptr);
        if (place == kept_.end())
            place = std::find_if(kept_.begin(), kept_.end(), [&](cairo_surface_t* s) {
                return cairo_image_surface_get_width(s) != w || cairo_image_surface_get_height(s) != h;
            });
        if (place == kept_.end()) place = kept_.begin() + next_;
        next_ = (next_ + 1) % kept_.size();
        if (*place) cairo_surface_destroy(*place);
        *place = fresh;
        return fresh;
    }

  private:
    std::array<cairo_surface_t*, 2> kept_{};
    std::size_t next_ = 0;
};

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
    // Drawing code runs on the UI thread; a frame drawn elsewhere keeps its own bitmaps.
    thread_local FrameBitmaps bitmaps;
    const int w = std::max(1, static_cast<int>(std::ceil(b.size.width * scale - 1e-9)));
    const int h = std::max(1, static_cast<int>(std::ceil(b.size.height * scale - 1e-9)));
    // The keyboard is no view of the tree; a picture of the window it is up over shows it.
    auto drawKeyboardOver = [&](GraphicsContext& ctx) {
        if (Keyboard::shared().window().get() != &view) return;
        Rect panel = Keyboard::shared().frame();
        panel.origin.x -= view.frame().x() + b.x();
        panel.origin.y -= view.frame().y() + b.y();
        Keyboard::drawPanel(ctx, panel);
    };
    cairo_surface_t* surface = bitmaps.take(w, h);
    if (!surface) {
        auto ctx = GraphicsContext::bitmap(b.size, scale, false);
        renderViewInContext(view, *ctx);
        drawKeyboardOver(*ctx);
        return ctx->image();
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    {
        GraphicsContext ctx(cr, b.size, scale);
        cairo_destroy(cr);
        renderViewInContext(view, ctx);
        drawKeyboardOver(ctx);
    }
    return Image::fromSurface(surface, scale);
}

bool renderViewToPng(View& view, const std::string& path, double scale) {
    Image img = renderView(view, scale);
    return img.writePng(path);
}

}  // namespace ui
