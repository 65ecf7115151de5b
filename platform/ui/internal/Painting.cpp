#include "ui/internal/Painting.h"

#include <cairo.h>
#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/Keyboard.h"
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

// The pixel library's product of a premultiplied pixel and a coverage, channel by channel:
// t = c * a + 128, then (t + (t >> 8)) >> 8.
std::uint32_t timesCoverage(std::uint32_t pixel, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t t = ((pixel >> shift) & 0xff) * a + 0x80;
        out |= (((t + (t >> 8)) >> 8) & 0xff) << shift;
    }
    return out;
}

// `src` over `dst`: dst times the rest of src's alpha, each channel rounded as above, plus src
// with saturation.
std::uint32_t over(std::uint32_t src, std::uint32_t dst) {
    const std::uint32_t rest = timesCoverage(dst, 255 - (src >> 24));
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= std::min<std::uint32_t>(((rest >> shift) & 0xff) + ((src >> shift) & 0xff), 255) << shift;
    return out;
}

// a times b per 16-bit channel, rounded as above: (t + (t >> 8)) >> 8 is (t * 257) >> 16 for
// every 16-bit t, one high multiply instead of two shifts and an add.
__attribute__((target("avx2"))) inline __m256i timesRounded(__m256i a, __m256i b) {
    const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
    return _mm256_mulhi_epu16(t, _mm256_set1_epi16(0x101));
}

// `s` over eight pixels from `at`, `m` the rest of its alpha in every 16-bit channel.
__attribute__((target("avx2"))) inline void blendEight(std::uint32_t* at, __m256i s, __m256i m, __m256i zero) {
    __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    const __m256i lo = timesRounded(_mm256_unpacklo_epi8(d, zero), m);
    const __m256i hi = timesRounded(_mm256_unpackhi_epi8(d, zero), m);
    d = _mm256_adds_epu8(_mm256_packus_epi16(lo, hi), s);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), d);
}

// `src` over each of `n` pixels of a row, as over() blends one; `ia` is 255 less src's alpha.
__attribute__((target("avx2"))) void blendRow(std::uint32_t* row, int n, std::uint32_t src, std::uint16_t ia) {
    const __m256i s = _mm256_set1_epi32(static_cast<int>(src));
    const __m256i m = _mm256_set1_epi16(static_cast<short>(ia));
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= n; i += 8) blendEight(row + i, s, m, zero);
    // The last few pixels of a row cut by a clip (beside a card) blended eight at once too,
    // through a copy: each pixel is blended on its own.
    if (i < n) {
        std::uint32_t tail[8] = {};
        const auto bytes = static_cast<std::size_t>(n - i) * sizeof(std::uint32_t);
        std::memcpy(tail, row + i, bytes);
        blendEight(tail, s, m, zero);
        std::memcpy(row + i, tail, bytes);
    }
}

// GCC 12 takes the undefined upper lanes its 512-bit intrinsics start from for uninitialised;
// clang knows no such warning and would refuse the pragma under -Werror.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// a times b per 16-bit channel, rounded as above, sixteen pixels at a time.
__attribute__((target("avx512f,avx512bw"))) inline __m512i timesRounded16(__m512i a, __m512i b) {
    const __m512i t = _mm512_add_epi16(_mm512_mullo_epi16(a, b), _mm512_set1_epi16(0x80));
    return _mm512_mulhi_epu16(t, _mm512_set1_epi16(0x101));
}

// The same sixteen pixels at a time, the last few under a mask: a bar's fill is the widest
// blend of a frame.
__attribute__((target("avx512f,avx512bw"))) void blendRowWidest(std::uint32_t* row, int n, std::uint32_t src,
                                                                std::uint16_t ia) {
    const __m512i s = _mm512_set1_epi32(static_cast<int>(src));
    const __m512i m = _mm512_set1_epi16(static_cast<short>(ia));
    const __m512i zero = _mm512_setzero_si512();
    for (int i = 0; i < n; i += 16) {
        const __mmask16 lanes = n - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (n - i)) - 1);
        const __m512i d = _mm512_maskz_loadu_epi32(lanes, row + i);
        // Each channel times the rest of the alpha.
        const __m512i lo = timesRounded16(_mm512_unpacklo_epi8(d, zero), m);
        const __m512i hi = timesRounded16(_mm512_unpackhi_epi8(d, zero), m);
        _mm512_mask_storeu_epi32(row + i, lanes, _mm512_adds_epu8(_mm512_packus_epi16(lo, hi), s));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

}  // namespace

// Large runs are stored as one string operation, which the processor writes in whole cache
// lines without reading them first.
void storeRun(std::uint32_t* at, std::size_t count, std::uint32_t pixel) {
#if defined(__x86_64__)
    __asm__ volatile("rep stosl" : "+D"(at), "+c"(count) : "a"(pixel) : "memory");
#else
    std::fill_n(at, count, pixel);
#endif
}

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
    static const bool widest = __builtin_cpu_supports("avx512bw");
    const std::uint32_t src = keptSolidPixel(color);
    const auto ia = static_cast<std::uint16_t>(255 - (src >> 24));
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* data = cairo_image_surface_get_data(target);
    const int stride = cairo_image_surface_get_stride(target);
    for (const PixelBox& b : boxes) {
        for (int y = b.y0; y < b.y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride) + b.x0;
            if (widest) blendRowWidest(row, b.width(), src, ia);
            else blendRow(row, b.width(), src, ia);
        }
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

namespace {

// `n` pixels of a row under `coverage`, the colour `pixel` times each coverage over each.
void blendCoverageRowPlain(std::uint32_t* row, const std::uint8_t* coverage, int n, std::uint32_t pixel) {
    for (int i = 0; i < n; ++i)
        if (coverage[i] != 0) row[i] = over(timesCoverage(pixel, coverage[i]), row[i]);
}

// 255 minus each pixel's alpha, in all four of its 16-bit channels.
__attribute__((target("avx2"))) inline __m256i alphaRest(__m256i s) {
    return _mm256_sub_epi16(_mm256_set1_epi16(0xff), _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xff), 0xff));
}

// Eight pixels under eight coverages, as blendCoverageRowPlain blends each.
__attribute__((target("avx2"))) inline __m256i blendEight(__m256i d, std::uint64_t eight, __m256i colour) {
    const __m256i zero = _mm256_setzero_si256();
    // Each pixel's coverage in all four of its bytes.
    const __m256i a = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(eight))),
                                         _mm256_set1_epi32(0x01010101));
    // The colour times the coverage, then the rest of its alpha times the pixel.
    const __m256i sLo = timesRounded(colour, _mm256_unpacklo_epi8(a, zero));
    const __m256i sHi = timesRounded(colour, _mm256_unpackhi_epi8(a, zero));
    const __m256i dLo = timesRounded(_mm256_unpacklo_epi8(d, zero), alphaRest(sLo));
    const __m256i dHi = timesRounded(_mm256_unpackhi_epi8(d, zero), alphaRest(sHi));
    return _mm256_adds_epu8(_mm256_packus_epi16(dLo, dHi), _mm256_packus_epi16(sLo, sHi));
}

// The same eight pixels at a time; the last few through masked loads and stores.
__attribute__((target("avx2"))) void blendCoverageRowWide(std::uint32_t* row, const std::uint8_t* coverage, int n,
                                                          std::uint32_t pixel) {
    // The colour's four channels, 16 bits each, for the two pixels each half of an unpacked
    // register holds.
    const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(pixel)), _mm256_setzero_si256());
    const __m256i solid = _mm256_set1_epi32(static_cast<int>(pixel));
    const bool opaque = (pixel >> 24) == 0xff;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, coverage + i, sizeof eight);
        if (eight == 0) continue;
        auto* at = reinterpret_cast<__m256i*>(row + i);
        // Wholly covered by an opaque colour: the colour itself, as the sums give.
        if (opaque && eight == ~std::uint64_t{0}) _mm256_storeu_si256(at, solid);
        else _mm256_storeu_si256(at, blendEight(_mm256_loadu_si256(at), eight, colour));
    }
    if (i < n) {
        // The coverages are followed by eight bytes at least (FontCoverages::pixels).
        std::uint64_t eight;
        std::memcpy(&eight, coverage + i, sizeof eight);
        eight &= ~std::uint64_t{0} >> (64 - 8 * (n - i));
        if (eight == 0) return;
        const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        auto* at = reinterpret_cast<int*>(row + i);
        _mm256_maskstore_epi32(at, lanes, blendEight(_mm256_maskload_epi32(at, lanes), eight, colour));
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

__attribute__((target("avx512f,avx512bw"))) inline __m512i alphaRest16(__m512i s) {
    return _mm512_sub_epi16(_mm512_set1_epi16(0xff), _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(s, 0xff), 0xff));
}

// Sixteen pixels at a time, the last few of a row under a mask.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void blendCoverageWidest(unsigned char* rows, int stride,
                                                                              const std::uint8_t* coverage,
                                                                              int coverageStride, int width, int height,
                                                                              std::uint32_t pixel) {
    const __m512i zero = _mm512_setzero_si512();
    const __m512i colour = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(pixel)), zero);
    const __m512i solid = _mm512_set1_epi32(static_cast<int>(pixel));
    const bool opaque = (pixel >> 24) == 0xff;
    const __m128i ones = _mm_set1_epi8(-1);
    for (int y = 0; y < height; ++y, rows += stride, coverage += coverageStride) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows);
        for (int i = 0; i < width; i += 16) {
            const __mmask16 lanes = width - i >= 16 ? __mmask16(0xffff) : __mmask16((1u << (width - i)) - 1);
            const __m128i sixteen = _mm_maskz_loadu_epi8(lanes, coverage + i);
            if (_mm_test_epi8_mask(sixteen, sixteen) == 0) continue;
            std::uint32_t* at = row + i;
            if (opaque && _mm_mask_cmpeq_epi8_mask(lanes, sixteen, ones) == lanes) {
                // Wholly covered by an opaque colour: the colour itself, as the sums give.
                _mm512_mask_storeu_epi32(at, lanes, solid);
                continue;
            }
            // Each pixel's coverage in all four of its bytes.
            __m512i a = _mm512_cvtepu8_epi32(sixteen);
            a = _mm512_or_si512(a, _mm512_slli_epi32(a, 8));
            a = _mm512_or_si512(a, _mm512_slli_epi32(a, 16));
            const __m512i d = _mm512_maskz_loadu_epi32(lanes, at);
            // The colour times the coverage, then the rest of its alpha times the pixel.
            const __m512i sLo = timesRounded16(colour, _mm512_unpacklo_epi8(a, zero));
            const __m512i sHi = timesRounded16(colour, _mm512_unpackhi_epi8(a, zero));
            const __m512i dLo = timesRounded16(_mm512_unpacklo_epi8(d, zero), alphaRest16(sLo));
            const __m512i dHi = timesRounded16(_mm512_unpackhi_epi8(d, zero), alphaRest16(sHi));
            _mm512_mask_storeu_epi32(at, lanes,
                                     _mm512_adds_epu8(_mm512_packus_epi16(dLo, dHi), _mm512_packus_epi16(sLo, sHi)));
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// `width` x `height` pixels from `rows` under as many coverages from `coverage`: the colour
// `pixel` times each coverage over each pixel.
void blendCoverage(unsigned char* rows, int stride, const std::uint8_t* coverage, int coverageStride, int width,
                   int height, std::uint32_t pixel) {
    static const int lanes = __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") ? 16
                             : __builtin_cpu_supports("avx2")                                         ? 8
                                                                                                      : 1;
    if (lanes == 16) return blendCoverageWidest(rows, stride, coverage, coverageStride, width, height, pixel);
    for (int y = 0; y < height; ++y, rows += stride, coverage += coverageStride) {
        auto* row = reinterpret_cast<std::uint32_t*>(rows);
        if (lanes == 8) blendCoverageRowWide(row, coverage, width, pixel);
        else blendCoverageRowPlain(row, coverage, width, pixel);
    }
}

// Where a glyph leaves coverage, from the pixel Cairo rounds its place to, and that coverage.
struct GlyphCoverage {
    int x = 0, y = 0, width = 0, height = 0;
    std::size_t at = 0;  // into its font's pixels
    bool blendable = true;
};

// The glyphs of one font at one scale, as Cairo draws them into a bitmap: the font is held, so
// that no other font takes its address while they are kept.
struct FontCoverages {
    cairo_scaled_font_t* font = nullptr;
    double xx = 0, yy = 0;
    std::unordered_map<unsigned long, GlyphCoverage> glyphs;
    // The glyphs' coverages one after another, row by row, and eight bytes more, so that a
    // row's last pixels are read eight at a time.
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(8);
    FontCoverages(cairo_scaled_font_t* f, double x, double y) : font(cairo_scaled_font_reference(f)), xx(x), yy(y) {}
    FontCoverages(const FontCoverages&) = delete;
    FontCoverages& operator=(const FontCoverages&) = delete;
    ~FontCoverages() { cairo_scaled_font_destroy(font); }
};

// A few fonts' glyphs in the sizes a screen's labels use; past this all go and are taken
// again as they are drawn.
constexpr std::size_t kMaxCoverageBytes = 2u << 20;
constexpr std::size_t kMaxCoverageFonts = 48;

struct Coverages {
    std::vector<std::unique_ptr<FontCoverages>> fonts;
    std::size_t bytes = 0;
};

Coverages& coverages() {
    thread_local Coverages kept;
    return kept;
}

FontCoverages& coveragesOf(cairo_scaled_font_t* font, double xx, double yy) {
    Coverages& kept = coverages();
    if (kept.bytes > kMaxCoverageBytes) {
        kept.fonts.clear();
        kept.bytes = 0;
    }
    for (auto& f : kept.fonts)
        if (f->font == font && f->xx == xx && f->yy == yy) return *f;
    if (kept.fonts.size() >= kMaxCoverageFonts) {
        kept.fonts.clear();
        kept.bytes = 0;
    }
    kept.fonts.push_back(std::make_unique<FontCoverages>(font, xx, yy));
    return *kept.fonts.back();
}

// Where Cairo puts a glyph drawn at device `v`: the nearest pixel, halves rounded up.
bool roundedPlace(double v, int& out) {
    if (!(std::abs(v) < 1e8)) return false;
    out = static_cast<int>(std::floor(v + 0.5));
    return true;
}

// The glyph drawn by Cairo alone into a clear bitmap, in `colour`, at a place on whole pixels:
// its coverage is what it leaves in white; it is blendable when every pixel it leaves in
// white is grey (one coverage for all channels) and every pixel in another colour is that
// colour times the coverage, the same sums this blends with.
GlyphCoverage takeCoverage(FontCoverages& font, unsigned long index) {
    GlyphCoverage made;
    made.blendable = false;
    cairo_glyph_t glyph{index, 0, 0};
    cairo_text_extents_t ink;
    cairo_scaled_font_glyph_extents(font.font, &glyph, 1, &ink);
    if (cairo_scaled_font_status(font.font) != CAIRO_STATUS_SUCCESS) return made;
    // Room around the ink for what smoothing adds, and to see that nothing reaches the edge.
    constexpr int kRoom = 4;
    const double left = ink.x_bearing * font.xx, top = ink.y_bearing * font.yy;
    const double right = left + ink.width * font.xx, bottom = top + ink.height * font.yy;
    if (!(std::abs(left) < 1024 && std::abs(right) < 1024 && std::abs(top) < 1024 && std::abs(bottom) < 1024))
        return made;
    const int width = static_cast<int>(std::ceil(right) - std::floor(left)) + 2 * kRoom;
    const int height = static_cast<int>(std::ceil(bottom) - std::floor(top)) + 2 * kRoom;
    const double px = kRoom - std::floor(left), py = kRoom - std::floor(top);
    glyph.x = px / font.xx;
    glyph.y = py / font.yy;
    // Where Cairo takes that place to be, by its own sums.
    int placeX = 0, placeY = 0;
    if (!roundedPlace(font.xx * glyph.x + 0.0 * glyph.y + 0.0, placeX) ||
        !roundedPlace(0.0 * glyph.x + font.yy * glyph.y + 0.0, placeY))
        return made;
    const auto draw = [&](const Color& colour) -> cairo_surface_t* {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* c = cairo_create(s);
        cairo_scale(c, font.xx, font.yy);
        cairo_set_scaled_font(c, font.font);
        cairo_set_source_rgba(c, colour.r, colour.g, colour.b, colour.a);
        cairo_show_glyphs(c, &glyph, 1);
        const bool ok = cairo_status(c) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(c);
        cairo_surface_flush(s);
        if (!ok || cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        return s;
    };
    const Color tint{0.13, 0.38, 0.63, 1};
    cairo_surface_t* white = draw(Color::white());
    cairo_surface_t* tinted = white ? draw(tint) : nullptr;
    if (!tinted) {
        if (white) cairo_surface_destroy(white);
        return made;
    }
    const std::uint32_t tintPixel = keptSolidPixel(tint);
    // Each surface's pixels and row length, asked of Cairo once: the scan visits every pixel.
    struct Pixels {
        const unsigned char* data;
        std::ptrdiff_t stride;
        std::uint32_t at(int x, int y) const {
            std::uint32_t p;
            std::memcpy(&p, data + static_cast<std::ptrdiff_t>(y) * stride + static_cast<std::ptrdiff_t>(x) * 4,
                        sizeof p);
            return p;
        }
    };
    const Pixels whitePixels{cairo_image_surface_get_data(white), cairo_image_surface_get_stride(white)};
    const Pixels tintedPixels{cairo_image_surface_get_data(tinted), cairo_image_surface_get_stride(tinted)};
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    bool plain = true;
    for (int y = 0; plain && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t w = whitePixels.at(x, y), t = tintedPixels.at(x, y);
            const std::uint32_t a = w >> 24;
            if (w != a * 0x01010101u || t != timesCoverage(tintPixel, a)) {
                plain = false;
                break;
            }
            if (a == 0) continue;
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x + 1);
            y1 = std::max(y1, y + 1);
        }
    }
    // Coverage at the edge of the bitmap may have been cut by it.
    if (plain && x0 < x1 && (x0 == 0 || y0 == 0 || x1 == width || y1 == height)) plain = false;
    if (plain) {
        made.blendable = true;
        if (x0 < x1) {
            made.x = x0 - placeX;
            made.y = y0 - placeY;
            made.width = x1 - x0;
            made.height = y1 - y0;
            made.at = font.pixels.size() - 8;
            font.pixels.resize(made.at + static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height) +
                               8);
            std::uint8_t* to = font.pixels.data() + made.at;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) *to++ = static_cast<std::uint8_t>(whitePixels.at(x, y) >> 24);
            coverages().bytes += static_cast<std::size_t>(made.width) * static_cast<std::size_t>(made.height);
        }
    }
    cairo_surface_destroy(white);
    cairo_surface_destroy(tinted);
    return made;
}

}  // namespace

struct GlyphBlender::Placed {
    PixelBox box;
    std::size_t at = 0;
};

GlyphBlender::GlyphBlender(cairo_t* cr) {
    cairo_matrix_t m;
    cairo_surface_t* target = cairo_get_target(cr);
    double offsetX = 0, offsetY = 0;
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS || cairo_get_operator(cr) != CAIRO_OPERATOR_OVER ||
        cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32 || !scalesAndMovesOnly(cr, m))
        return;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    if (offsetX != 0 || offsetY != 0) return;
    cairo_pattern_t* source = cairo_get_source(cr);
    double r = 0, g = 0, b = 0, a = 0;
    if (cairo_pattern_get_type(source) != CAIRO_PATTERN_TYPE_SOLID ||
        cairo_pattern_get_rgba(source, &r, &g, &b, &a) != CAIRO_STATUS_SUCCESS)
        return;
    target_ = target;
    const int width = cairo_image_surface_get_width(target_), height = cairo_image_surface_get_height(target_);
    if (!clippedBoxes(cr, m, {0, 0, width, height}, clip_)) return;
    pixel_ = keptSolidPixel(Color{r, g, b, a});
    xx_ = m.xx;
    yy_ = m.yy;
    x0_ = m.x0;
    y0_ = m.y0;
    cairo_surface_flush(target_);
    data_ = cairo_image_surface_get_data(target_);
    stride_ = cairo_image_surface_get_stride(target_);
    usable_ = data_ != nullptr;
}

bool GlyphBlender::show(cairo_scaled_font_t* font, const cairo_glyph_t* glyphs, int count, const Color* colour) {
    if (!usable_ || !font || cairo_scaled_font_status(font) != CAIRO_STATUS_SUCCESS) return false;
    if (count <= 0) return true;
    cairo_matrix_t fontMatrix;
    cairo_scaled_font_get_font_matrix(font, &fontMatrix);
    if (fontMatrix.x0 != 0 || fontMatrix.y0 != 0) return false;
    FontCoverages& kept = coveragesOf(font, xx_, yy_);
    thread_local std::vector<Placed> placed;
    placed.clear();
    int rightmost = 0;
    for (int i = 0; i < count; ++i) {
        const cairo_glyph_t& g = glyphs[i];
        // The glyph's place in pixels by Cairo's sums: the matrix applied, then rounded.
        double x = xx_ * g.x + 0.0 * g.y, y = 0.0 * g.x + yy_ * g.y;
        x += x0_;
        y += y0_;
        int px = 0, py = 0;
        if (!roundedPlace(x, px) || !roundedPlace(y, py)) return false;
        auto found = kept.glyphs.find(g.index);
        if (found == kept.glyphs.end()) found = kept.glyphs.emplace(g.index, takeCoverage(kept, g.index)).first;
        const GlyphCoverage& c = found->second;
        if (!c.blendable) return false;
        if (c.width == 0) continue;
        Placed p{{px + c.x, py + c.y, px + c.x + c.width, py + c.y + c.height}, c.at};
        // Two glyphs whose coverage meets are blended by Cairo through a mask of the run.
        if (!placed.empty() && p.box.x0 < rightmost) {
            for (const Placed& q : placed)
                if (p.box.x0 < q.box.x1 && q.box.x0 < p.box.x1 && p.box.y0 < q.box.y1 && q.box.y0 < p.box.y1)
                    return false;
        }
        rightmost = placed.empty() ? p.box.x1 : std::max(rightmost, p.box.x1);
        placed.push_back(p);
    }
    const std::uint32_t pixel = colour ? keptSolidPixel(*colour) : pixel_;
    if (pixel == 0) return true;
    PixelBox drawn{0, 0, 0, 0};
    for (const Placed& p : placed) {
        const int glyphWidth = p.box.width();
        for (const PixelBox& c : clip_) {
            const PixelBox b{std::max(p.box.x0, c.x0), std::max(p.box.y0, c.y0), std::min(p.box.x1, c.x1),
                             std::min(p.box.y1, c.y1)};
            if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
            blendCoverage(
                data_ + static_cast<std::ptrdiff_t>(b.y0) * stride_ + static_cast<std::ptrdiff_t>(b.x0) * 4, stride_,
                kept.pixels.data() + p.at + static_cast<std::size_t>(b.y0 - p.box.y0) * glyphWidth + (b.x0 - p.box.x0),
                glyphWidth, b.width(), b.height(), pixel);
            if (drawn.x0 >= drawn.x1) drawn = b;
            else
                drawn = {std::min(drawn.x0, b.x0), std::min(drawn.y0, b.y0), std::max(drawn.x1, b.x1),
                         std::max(drawn.y1, b.y1)};
        }
    }
    if (drawn.x0 < drawn.x1)
        cairo_surface_mark_dirty_rectangle(target_, drawn.x0, drawn.y0, drawn.width(), drawn.height());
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

void paintViewContents(GraphicsContext& ctx, View& view) {
    const Layer& layer = view.layer();
    if (layer.contents())
        ctx.drawImage(layer.contents(), gravityRect(layer.contentsGravity(), layer.contents().size(), view.bounds()));
    GraphicsContext::push(&ctx);
    ctx.saveGState();
    view.renderContents(ctx);
    ctx.restoreGState();
    GraphicsContext::pop();
    paintSublayers(ctx, layer);
}

void drawKeyboardOver(View& view, GraphicsContext& ctx) {
    if (Keyboard::shared().window().get() != &view) return;
    const Rect b = view.bounds();
    Rect panel = Keyboard::shared().frame();
    panel.origin.x -= view.frame().x() + b.x();
    panel.origin.y -= view.frame().y() + b.y();
    Keyboard::drawPanel(ctx, panel);
}

void paintWholeFrame(View& view, double scale, cairo_surface_t* surface,
                     const std::function<void(View&, GraphicsContext&)>& paintTree) {
    const Rect b = view.bounds();
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    GraphicsContext ctx(cr, b.size, scale);
    cairo_destroy(cr);
    ctx.saveGState();
    ctx.translate(-b.origin.x, -b.origin.y);
    paintTree(view, ctx);
    ctx.restoreGState();
    drawKeyboardOver(view, ctx);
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
