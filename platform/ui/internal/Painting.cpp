#include "ui/internal/Painting.h"

#include <cairo.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/internal/ImagePaint.h"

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
    if (layer.cornerRadius() > 0) return ctx.clipToRoundedRect(layer.bounds(), layer.cornerRadius());
    ctx.beginPath();
    ctx.addPath(layerShape(layer));
    ctx.clip();
}

void paintLayerBackground(GraphicsContext& ctx, const Layer& layer) {
    auto bg = layer.backgroundColor();
    if (!bg || bg->a <= 0) return;
    if (layer.cornerRadius() > 0) {
        ctx.fillRoundedRect(layer.bounds(), layer.cornerRadius(), *bg);
    } else {
        ctx.fillRect(layer.bounds(), *bg);
    }
}

namespace {

// Smaller fills are left to Cairo: setting up costs more than the blend saves.
constexpr long long kMinBlendedPixels = 16 * 1024;

// dst = src + dst * (255 - src alpha) / 255 per channel, rounded as Cairo's pixel library
// rounds ((t + (t >> 8)) >> 8 with t = dst * ia + 128) and added with saturation.
__attribute__((target("avx2"))) void blendRow(std::uint32_t* row, int n, std::uint32_t src, std::uint16_t ia) {
    const __m256i s = _mm256_set1_epi32(static_cast<int>(src));
    const __m256i m = _mm256_set1_epi16(static_cast<short>(ia));
    const __m256i half = _mm256_set1_epi16(0x80);
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + i));
        __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), m), half);
        __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), m), half);
        lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
        hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
        d = _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), d);
    }
    for (; i < n; ++i) {
        std::uint32_t out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const std::uint32_t t = ((row[i] >> shift) & 0xff) * ia + 0x80;
            const std::uint32_t v = ((t + (t >> 8)) >> 8) + ((src >> shift) & 0xff);
            out |= std::min<std::uint32_t>(v, 255) << shift;
        }
        row[i] = out;
    }
}

// The premultiplied pixel Cairo makes of `color`: what it paints over a clear pixel.
std::uint32_t solidPixel(const Color& color) {
    cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* c = cairo_create(one);
    cairo_set_source_rgba(c, color.r, color.g, color.b, color.a);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_flush(one);
    const std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(one));
    cairo_surface_destroy(one);
    return pixel;
}

}  // namespace

namespace {

// The pixel boxes a fill of `rect` touches: `rect` on whole pixels of an ARGB32 bitmap without
// a device offset, cut by a clip on whole pixels, drawn over or as the source, at least
// `minPixels` in all. False when any of that does not hold.
bool plainFillBoxes(cairo_t* cr, const Rect& rect, long long minPixels, std::vector<PixelBox>& boxes) {
    const cairo_operator_t op = cairo_get_operator(cr);
    if (op != CAIRO_OPERATOR_OVER && op != CAIRO_OPERATOR_SOURCE) return false;
    cairo_matrix_t m;
    PixelBox fill;
    if (!onWholeBitmapPixels(cr, rect, m, fill)) return false;
    // A rectangle too small unclipped is too small clipped: no need to ask for the clip.
    if (static_cast<long long>(fill.width()) * fill.height() < minPixels) return false;
    if (!clippedBoxes(cr, m, fill, boxes)) return false;
    long long area = 0;
    for (const PixelBox& b : boxes) area += static_cast<long long>(b.width()) * b.height();
    return area >= minPixels;
}

// `count` pixels from `at` set to `pixel`. Large runs are stored as one string operation,
// which the processor writes in whole cache lines without reading them first.
void storeRun(std::uint32_t* at, std::size_t count, std::uint32_t pixel) {
#if defined(__x86_64__)
    __asm__ volatile("rep stosl" : "+D"(at), "+c"(count) : "a"(pixel) : "memory");
#else
    std::fill_n(at, count, pixel);
#endif
}

}  // namespace

std::uint32_t keptSolidPixel(const Color& color) {
    struct Made {
        Color color;
        std::uint32_t pixel;
    };
    thread_local std::vector<Made> made;
    for (const Made& m : made)
        if (m.color == color) return m.pixel;
    if (made.size() >= 16) made.erase(made.begin());
    made.push_back({color, solidPixel(color)});
    return made.back().pixel;
}

bool blendSolidRect(cairo_t* cr, const Rect& rect, const Color& color) {
    static const bool canBlend = __builtin_cpu_supports("avx2");
    if (!canBlend || color.a <= 0 || color.a >= 1 || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER) return false;
    std::vector<PixelBox> boxes;
    if (!plainFillBoxes(cr, rect, kMinBlendedPixels, boxes)) return false;
    const std::uint32_t src = keptSolidPixel(color);
    const auto ia = static_cast<std::uint16_t>(255 - (src >> 24));
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (const PixelBox& b : boxes) {
        for (int y = b.y0; y < b.y1; ++y)
            blendRow(reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + b.x0, b.width(),
                     src, ia);
        cairo_surface_mark_dirty_rectangle(target, b.x0, b.y0, b.width(), b.height());
    }
    return true;
}

bool fillOpaqueRect(cairo_t* cr, const Rect& rect, const Color& color) {
    return color.a >= 1 && storeOpaquePixel(cr, rect, keptSolidPixel(color));
}

bool storeOpaquePixel(cairo_t* cr, const Rect& rect, std::uint32_t pixel) {
    std::vector<PixelBox> boxes;
    if ((pixel >> 24) != 0xff || !plainFillBoxes(cr, rect, 1, boxes)) return false;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (const PixelBox& b : boxes) {
        auto* first = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(b.y0) * stride) + b.x0;
        if (b.x0 == 0 && static_cast<long long>(b.width()) * 4 == stride) {
            // Whole rows of the bitmap are one run of memory.
            storeRun(first, static_cast<std::size_t>(b.width()) * static_cast<std::size_t>(b.height()), pixel);
        } else {
            for (int y = b.y0; y < b.y1; ++y)
                storeRun(reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + b.x0,
                         static_cast<std::size_t>(b.width()), pixel);
        }
        cairo_surface_mark_dirty_rectangle(target, b.x0, b.y0, b.width(), b.height());
    }
    return true;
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
