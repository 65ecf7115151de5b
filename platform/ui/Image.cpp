#include "ui/Image.h"

#include <cairo.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <map>
#include <mutex>
#include <vector>

#include "foundation/Bundle.h"
#include "ui/GraphicsContext.h"
#include "ui/Screen.h"
#include "ui/internal/ImagePaint.h"
#include "ui/internal/Painting.h"

namespace ui {

namespace {
// Hostile files cannot make us allocate more than this.
constexpr int kMaxSide = 16384;
constexpr long long kMaxPixels = 40LL * 1000 * 1000;
constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;
// A progressive JPEG keeps every coefficient until its last scan: two bytes per sample of
// up to three full-size components, plus room for the tables and row buffers.
constexpr long kMaxJpegWorkBytes = 6 * kMaxPixels + 16L * 1024 * 1024;
// What the coefficients of every JPEG from the network being decoded at once may take: a
// picture of some five megapixels with its colour at half resolution. A phone's 12-megapixel
// photo sent progressive would take 36 MB however small it is drawn, and the window's own
// 55 MiB with that beside it is past what a list of avatars may cost; such a picture keeps
// its placeholder.
constexpr long kMaxRemoteJpegWorkBytes = 16L * 1024 * 1024;
// What a decode takes beside its coefficients (tables, row buffers), for libjpeg's own limit.
constexpr long kJpegTablesBytes = 2L * 1024 * 1024;

// A reduced decode makes a bitmap within the bounds above from a larger picture (a
// 48-megapixel photo's thumbnail). What it walks is still the whole picture's (every row of a
// PNG, every block of a JPEG, though at an eighth it keeps one value of each), so the picture
// itself has a bound too: a header cannot make a thumbnail cost minutes.
constexpr long long kMaxReducedSourceSide = 65535;
constexpr long long kMaxReducedSourcePixels = 8 * kMaxPixels;

bool withinLimits(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

bool withinReducedSourceLimits(long long w, long long h) {
    return w > 0 && h > 0 && w <= kMaxReducedSourceSide && h <= kMaxReducedSourceSide &&
           w * h <= kMaxReducedSourcePixels;
}
}  // namespace

struct Image::Data {
    cairo_surface_t* surface = nullptr;
    explicit Data(cairo_surface_t* s) : surface(s) {}
    ~Data() {
        if (surface) cairo_surface_destroy(surface);
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
};

namespace internal {

namespace {

// Large bitmaps get pages of their own, handed back to the system the moment the picture
// goes. From the heap they would come from whichever thread's arena decoded them and,
// freed in any order, leave holes that the heap keeps: a list scrolling through a thousand
// thumbnails would hold far more than the pictures it keeps.
constexpr std::size_t kOwnPagesBytes = 64 * 1024;

struct OwnPages {
    void* start;
    std::size_t bytes;
};

const cairo_user_data_key_t kOwnPagesKey{};

void releaseOwnPages(void* data) {
    auto* pages = static_cast<OwnPages*>(data);
    ::munmap(pages->start, pages->bytes);
    delete pages;
}

// An ARGB32 surface on pages of its own (zeroed, as Cairo's are); null when that fails.
cairo_surface_t* surfaceOnOwnPages(int w, int h, int stride, std::size_t bytes) {
    void* start = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED) return nullptr;
    auto* pages = new OwnPages{start, bytes};
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(start), CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &kOwnPagesKey, pages, releaseOwnPages) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        releaseOwnPages(pages);
        return nullptr;
    }
    return s;
}

}  // namespace

cairo_surface_t* newSurface(int w, int h) {
    if (!withinLimits(w, h)) return nullptr;
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (stride > 0 && bytes >= kOwnPagesBytes) return surfaceOnOwnPages(w, h, stride, bytes);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return s;
}

cairo_operator_t cairoOperator(BlendMode mode) {
    switch (mode) {
        case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
        case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
        case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
        case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
        case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
        case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
        case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
        case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
        case BlendMode::SourceIn: return CAIRO_OPERATOR_IN;
        case BlendMode::SourceOut: return CAIRO_OPERATOR_OUT;
        case BlendMode::SourceAtop: return CAIRO_OPERATOR_ATOP;
        case BlendMode::DestinationOver: return CAIRO_OPERATOR_DEST_OVER;
        case BlendMode::DestinationIn: return CAIRO_OPERATOR_DEST_IN;
        case BlendMode::DestinationOut: return CAIRO_OPERATOR_DEST_OUT;
        case BlendMode::DestinationAtop: return CAIRO_OPERATOR_DEST_ATOP;
        case BlendMode::Xor: return CAIRO_OPERATOR_XOR;
    }
    return CAIRO_OPERATOR_OVER;
}

}  // namespace internal

namespace {

bool swapsSides(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// Maps stored pixel coordinates (u, v) of a W x H bitmap to upright pixel coordinates.
cairo_matrix_t orientationMatrix(ImageOrientation o, double W, double H) {
    cairo_matrix_t m;
    switch (o) {
        case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
        case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, W, H); break;
        case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, W); break;
        case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, H, 0); break;
        case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, W, 0); break;
        case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, H); break;
        case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
        case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, H, W); break;
    }
    return m;
}

// Paints a surface region (pixels sx, sy, sw, sh of the upright bitmap) into `dest`.
// With `tile` the region repeats at its own size, `pixelsPerPoint` pixels to the point.
void paintRegion(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, const Rect& dest,
                 cairo_filter_t filter, bool tile, double pixelsPerPoint = 1) {
    if (sw <= 0 || sh <= 0 || dest.size.width <= 0 || dest.size.height <= 0) return;
    cairo_save(cr);
    cairo_rectangle(cr, dest.origin.x, dest.origin.y, dest.size.width, dest.size.height);
    cairo_clip(cr);
    if (tile) {
        cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
        cairo_pattern_t* p = cairo_pattern_create_for_surface(sub);
        cairo_pattern_set_extend(p, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(p, filter);
        cairo_matrix_t m;
        cairo_matrix_init_scale(&m, pixelsPerPoint, pixelsPerPoint);
        cairo_matrix_translate(&m, -dest.origin.x, -dest.origin.y);
        cairo_pattern_set_matrix(p, &m);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_surface_destroy(sub);
    } else {
        // A sub-surface keeps the filter from blending in the neighbouring region.
        cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
        cairo_translate(cr, dest.origin.x, dest.origin.y);
        cairo_scale(cr, dest.size.width / sw, dest.size.height / sh);
        cairo_set_source_surface(cr, sub, 0, 0);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(cairo_get_source(cr), filter);
        cairo_paint(cr);
        cairo_surface_destroy(sub);
    }
    cairo_restore(cr);
}

}  // namespace

// --- Making images ---

Image Image::fromSurface(cairo_surface_t* surface, double scale, ImageOrientation orientation) {
    Image img;
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return img;
    cairo_surface_flush(surface);
    // A surface handed in again may hold new pixels (a frame's bitmap is drawn into anew).
    internal::forgetScaledCopy(surface);
    img.data_ = std::make_shared<Data>(cairo_surface_reference(surface));
    img.scale_ = scale > 0 ? scale : 1.0;
    img.orientation_ = orientation;
    return img;
}

Image Image::withScaleAndOrientation(double scale, ImageOrientation orientation) const {
    Image img = *this;
    img.scale_ = scale > 0 ? scale : 1.0;
    img.orientation_ = orientation;
    return img;
}

Image Image::blank(Size size, double scale) {
    if (scale <= 0) scale = 1;
    cairo_surface_t* s = internal::newSurface(static_cast<int>(std::ceil(size.width * scale)),
                                              static_cast<int>(std::ceil(size.height * scale)));
    if (!s) return {};
    Image img = fromSurface(s, scale);
    cairo_surface_destroy(s);
    return img;
}

Image Image::filled(Size size, const Color& color, double scale) {
    Image img = blank(size, scale);
    if (img.isNull()) return img;
    cairo_t* cr = cairo_create(img.surface());
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(img.surface());
    return img;
}

namespace {

cairo_surface_t* decodePng(const Image::Bytes& data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return nullptr;
    // Decoded straight into the surface (Cairo's ARGB32 is a native-endian word), so a
    // large picture costs one full-size buffer, not two.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    cairo_surface_t* s = internal::newSurface(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!s) {
        png_image_free(&image);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // The row stride counts components, which are bytes in an 8-bit format.
    if (!png_image_finish_read(&image, nullptr, dst, stride, nullptr)) {
        png_image_free(&image);
        cairo_surface_destroy(s);
        return nullptr;
    }
    for (unsigned y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(dst + static_cast<std::size_t>(y) * stride);
        for (unsigned x = 0; x < image.width; ++x) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24;
            if (a == 255) continue;
            unsigned r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            r = (r * a + 127) / 255;
            g = (g * a + 127) / 255;
            b = (b * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg's errors jump back to the caller's setjmp on `err.jump`; its warnings and messages
// are dropped (a damaged picture is a null image, not a line on stderr).
jpeg_error_mgr* quietJpegErrors(JpegError& err) {
    jpeg_error_mgr* mgr = jpeg_std_error(&err.mgr);
    mgr->error_exit = [](j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); };
    mgr->emit_message = [](j_common_ptr, int) {};
    mgr->output_message = [](j_common_ptr) {};
    return mgr;
}

ImageOrientation exifOrientation(const unsigned char* d, std::size_t n) {
    // "Exif\0\0" then a TIFF header; tag 0x0112 in IFD0.
    if (n < 14 || std::memcmp(d, "Exif\0\0", 6) != 0) return ImageOrientation::Up;
    const unsigned char* t = d + 6;
    std::size_t tn = n - 6;
    bool le = t[0] == 'I' && t[1] == 'I';
    if (!le && !(t[0] == 'M' && t[1] == 'M')) return ImageOrientation::Up;
    auto u16 = [&](std::size_t off) -> unsigned {
        if (off + 2 > tn) return 0;
        return le ? (t[off] | (t[off + 1] << 8)) : ((t[off] << 8) | t[off + 1]);
    };
    auto u32 = [&](std::size_t off) -> std::size_t {
        if (off + 4 > tn) return 0;
        return le ? (std::size_t(t[off]) | (std::size_t(t[off + 1]) << 8) | (std::size_t(t[off + 2]) << 16) |
                     (std::size_t(t[off + 3]) << 24))
                  : ((std::size_t(t[off]) << 24) | (std::size_t(t[off + 1]) << 16) | (std::size_t(t[off + 2]) << 8) |
                     std::size_t(t[off + 3]));
    };
    std::size_t ifd = u32(4);
    if (ifd == 0 || ifd + 2 > tn) return ImageOrientation::Up;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count && i < 512; ++i) {
        std::size_t e = ifd + 2 + std::size_t(i) * 12;
        if (e + 12 > tn) break;
        if (u16(e) == 0x0112) {
            switch (u16(e + 8)) {
                case 2: return ImageOrientation::UpMirrored;
                case 3: return ImageOrientation::Down;
                case 4: return ImageOrientation::DownMirrored;
                case 5: return ImageOrientation::LeftMirrored;
                case 6: return ImageOrientation::Right;
                case 7: return ImageOrientation::RightMirrored;
                case 8: return ImageOrientation::Left;
                default: return ImageOrientation::Up;
            }
        }
    }
    return ImageOrientation::Up;
}

// The largest reduction of a `w` x `h` picture, 1 / `denominator`, that keeps both sides at
// least `minWidth` x `minHeight` (sides rounded up, as libjpeg rounds them); 1 for none.
int reductionFor(long long w, long long h, long long minWidth, long long minHeight, int largest) {
    int denominator = 1;
    while (denominator * 2 <= largest) {
        const long long next = denominator * 2;
        if ((w + next - 1) / next < minWidth || (h + next - 1) / next < minHeight) break;
        denominator = static_cast<int>(next);
    }
    return denominator;
}

// The largest whole step by which a w x h picture shrinks and still has at least
// minWidth x minHeight pixels (both at least 1).
long long sampleStep(long long w, long long h, long long minWidth, long long minHeight) {
    long long step = 1;
    while (w / (step + 1) >= minWidth && h / (step + 1) >= minHeight) ++step;
    return step;
}

// What a reduced decode makes of a picture. A thumbnail of a file: the smallest reduction
// whose sides are still `minWidth` x `minHeight`, refused when that is over `maxPixels`. A
// picture from the network (`shrinkToFit`): reduced further until it is within `maxPixels`
// and the decoder's bounds, and without a size (0 x 0) it is the whole picture within them.
struct Reduction {
    long long minWidth = 0;
    long long minHeight = 0;
    long long maxPixels = kMaxPixels;
    bool shrinkToFit = false;

    bool whole() const { return minWidth <= 0 && minHeight <= 0; }

    // The step by which a w x h picture is averaged down (1 for none).
    long long stepFor(long long w, long long h) const {
        long long step = whole() ? 1 : sampleStep(w, h, std::max(minWidth, 1LL), std::max(minHeight, 1LL));
        if (shrinkToFit) {
            // From the step the pixels alone would need, then on by one: a few turns at most.
            const long long over = (w / step) * (h / step) / std::max(maxPixels, 1LL);
            if (over > 1) step = std::max(step, static_cast<long long>(std::sqrt(static_cast<double>(over))) * step);
            while (w / step >= 1 && h / step >= 1 && !fits(w / step, h / step)) ++step;
        }
        return step;
    }
    bool fits(long long w, long long h) const { return withinLimits(w, h) && w * h <= maxPixels; }
};

// Rows of 8-bit B, G, R, A pixels (alpha not premultiplied) averaged in blocks of `step` x
// `step` into a premultiplied ARGB32 bitmap that many times smaller, as they are read: a
// reduced decode never holds more of the picture than one row.
class BlockAverage {
  public:
    BlockAverage(cairo_surface_t* s, long long step)
        : dst_(cairo_image_surface_get_data(s)),
          stride_(cairo_image_surface_get_stride(s)),
          width_(cairo_image_surface_get_width(s)),
          height_(cairo_image_surface_get_height(s)),
          step_(step),
          area_(static_cast<std::uint64_t>(step) * static_cast<std::uint64_t>(step)),
          sums_(static_cast<std::size_t>(width_) * 4, 0) {}

    // Whether every row of the bitmap is made: the picture's rows left are not needed.
    bool full() const { return y_ >= height_; }

    void addRow(const unsigned char* row) {
        if (full()) return;
        for (int x = 0; x < width_; ++x) {
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
            const unsigned char* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(step_) * 4;
            for (long long i = 0; i < step_; ++i, p += 4) {
                // Premultiplied before they are summed, as Cairo stores them.
                const unsigned a = p[3];
                sum[0] += (p[0] * a + 127) / 255;
                sum[1] += (p[1] * a + 127) / 255;
                sum[2] += (p[2] * a + 127) / 255;
                sum[3] += a;
            }
        }
        if (++rowsInBlock_ < step_) return;
        rowsInBlock_ = 0;
        auto* out = reinterpret_cast<std::uint32_t*>(dst_ + static_cast<std::size_t>(y_) * stride_);
        const std::uint64_t area = area_;
        const auto mean = [area](std::uint64_t v) { return static_cast<std::uint32_t>((v + area / 2) / area); };
        for (int x = 0; x < width_; ++x) {
            std::uint64_t* sum = &sums_[static_cast<std::size_t>(x) * 4];
            out[x] = (mean(sum[3]) << 24) | (mean(sum[2]) << 16) | (mean(sum[1]) << 8) | mean(sum[0]);
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
        }
        ++y_;
    }

  private:
    unsigned char* dst_;
    int stride_, width_, height_;
    long long step_;
    std::uint64_t area_;
    std::vector<std::uint64_t> sums_;
    int y_ = 0;
    long long rowsInBlock_ = 0;
};

// The work memory that remote multi-scan JPEGs hold at once. Each keeps its picture's every
// coefficient until its last scan, however small it is drawn, and the background queue
// decodes several pictures at once: left alone, a list of such pictures held one set per
// worker. A decode waits until the budget has room for its coefficients; one alone always has
// it, as no decode past the budget is started.
class RemoteJpegWork {
  public:
    static RemoteJpegWork& shared() {
        static RemoteJpegWork work;
        return work;
    }
    void take(long bytes) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= kMaxRemoteJpegWorkBytes; });
        held_ += bytes;
    }
    void give(long bytes) {
        {
            std::lock_guard lock(mutex_);
            held_ -= bytes;
        }
        room_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable room_;
    long held_ = 0;
};

// A share of the budget, given back when the decode has let its memory go, however it ends.
// The coefficients are blocks past the allocator's fixed mmap threshold (see the background
// queue), so the system has them back by then.
struct RemoteJpegShare {
    volatile long bytes = 0;
    ~RemoteJpegShare() {
        if (bytes != 0) RemoteJpegWork::shared().give(bytes);
    }
};

// The bytes a multi-scan decode keeps for its coefficients, once its header is read: every
// block of every component, two bytes a value. Zero for a file of one scan, which keeps none.
long long coefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!cinfo.progressive_mode && cinfo.comps_in_scan >= cinfo.num_components) return 0;
    long long bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
        const jpeg_component_info& component = cinfo.comp_info[c];
        const long long wide = static_cast<long long>(component.width_in_blocks) + component.h_samp_factor;
        const long long high = static_cast<long long>(component.height_in_blocks) + component.v_samp_factor;
        bytes += wide * high * DCTSIZE2 * static_cast<long long>(sizeof(JCOEF));
    }
    return bytes;
}

// A JPEG from the source `setSource` names, decoded whole, or with a `reduction` by
// libjpeg's own scaled decoding at the smallest eighth that keeps its size, and for a
// picture from the network its rows averaged on into what it may take.
template <typename SetSource>
cairo_surface_t* decodeJpegFrom(SetSource setSource, ImageOrientation* orientation,
                                const Reduction* reduction = nullptr, Size* declared = nullptr) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = quietJpegErrors(err);
    cairo_surface_t* volatile s = nullptr;
    // Declared before the jump point: a jump back never skips their destructors.
    std::vector<unsigned char> row;
    std::vector<std::uint32_t> pixels;
    std::unique_ptr<BlockAverage> blocks;
    RemoteJpegShare share;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (s) cairo_surface_destroy(s);
        return nullptr;
    }
    jpeg_create_decompress(&cinfo);
    // A multi-scan file keeps its coefficients whatever it is reduced to: a picture from the
    // network gets the remote budget, not room for any picture the bounds of a file let
    // through. With no backing store, libjpeg fails cleanly past it.
    const bool remote = reduction && reduction->shrinkToFit;
    cinfo.mem->max_memory_to_use = remote ? kMaxRemoteJpegWorkBytes + kJpegTablesBytes : kMaxJpegWorkBytes;
    setSource(&cinfo);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    if (declared) *declared = {static_cast<double>(cinfo.image_width), static_cast<double>(cinfo.image_height)};
    long long step = 1;
    long long minWidth = 0, minHeight = 0;
    if (reduction) {
        const long long w = cinfo.image_width, h = cinfo.image_height;
        minWidth = reduction->minWidth;
        minHeight = reduction->minHeight;
        if (reduction->shrinkToFit) {
            // The size the rows are averaged into; libjpeg's scaling goes as near as it keeps it.
            const long long target = reduction->stepFor(w, h);
            minWidth = w / target;
            minHeight = h / target;
        }
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned>(reductionFor(w, h, minWidth, minHeight, 8));
    }
    jpeg_calc_output_dimensions(&cinfo);
    if (reduction && reduction->shrinkToFit)
        step =
            Reduction{minWidth, minHeight, reduction->maxPixels, true}.stepFor(cinfo.output_width, cinfo.output_height);
    const long long outWidth = cinfo.output_width / step, outHeight = cinfo.output_height / step;
    // Refused on the declared size alone: starting the decompressor makes a progressive
    // file claim buffers for the whole frame, whatever few bytes actually follow (what those
    // may take is bounded on its own, by the work memory above). A reduced decode is bounded
    // by the bitmap it makes, and its picture by what the reduced decode may walk.
    if (reduction ? !withinReducedSourceLimits(cinfo.image_width, cinfo.image_height) ||
                        !withinLimits(outWidth, outHeight) || outWidth * outHeight > reduction->maxPixels
                  : !withinLimits(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    if (remote) {
        // Refused from its header, before any of it is claimed; within the budget, started
        // when the pictures decoding beside it leave room for it.
        const long long work = coefficientBytes(cinfo);
        if (work > kMaxRemoteJpegWorkBytes) {
            jpeg_destroy_decompress(&cinfo);
            return nullptr;
        }
        if (work > 0) {
            RemoteJpegWork::shared().take(static_cast<long>(work));
            share.bytes = static_cast<long>(work);
        }
    }
    *orientation = ImageOrientation::Up;
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
        if (m->marker == JPEG_APP0 + 1) {
            *orientation = exifOrientation(m->data, m->data_length);
            break;
        }
    }
    // libjpeg turns no four-colour file (a print shop's CMYK, or its YCCK form) into RGB: it
    // hands the inks over, and they are mixed down here; refused, such a photo stayed an
    // empty cell in the picker and could not be posted.
    const bool inks = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = inks ? JCS_CMYK : JCS_RGB;
    const int components = inks ? 4 : 3;
    // Adobe's files, nearly all of them, store each ink inverted (0 is full ink).
    const bool inverted = cinfo.saw_Adobe_marker;
    jpeg_start_decompress(&cinfo);
    s = internal::newSurface(static_cast<int>(outWidth), static_cast<int>(outHeight));
    if (!s || cinfo.output_components != components) {
        jpeg_destroy_decompress(&cinfo);
        if (s) cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_surface_flush(s);
    unsigned char* dst = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * static_cast<std::size_t>(components));
    if (step > 1) {
        pixels.resize(cinfo.output_width);
        blocks = std::make_unique<BlockAverage>(s, step);
    }
    while (cinfo.output_scanline < cinfo.output_height && !(blocks && blocks->full())) {
        JSAMPROW rows[1] = {row.data()};
        unsigned y = cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, rows, 1);
        auto* out =
            blocks ? pixels.data() : reinterpret_cast<std::uint32_t*>(dst + static_cast<std::size_t>(y) * stride);
        if (inks) {
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                // What each ink leaves of the paper's white, times what the black leaves.
                std::uint32_t left[4];
                for (int i = 0; i < 4; ++i) {
                    const std::uint32_t v = row[4 * x + static_cast<unsigned>(i)];
                    left[i] = inverted ? v : 255 - v;
                }
                const auto mix = [&](std::uint32_t ink) { return (ink * left[3] + 127) / 255; };
                out[x] = 0xff000000u | (mix(left[0]) << 16) | (mix(left[1]) << 8) | mix(left[2]);
            }
        } else {
            for (unsigned x = 0; x < cinfo.output_width; ++x) {
                out[x] = 0xff000000u | (std::uint32_t(row[3 * x]) << 16) | (std::uint32_t(row[3 * x + 1]) << 8) |
                         row[3 * x + 2];
            }
        }
        // Opaque native-endian words are B, G, R, A bytes on this (little-endian) machine.
        if (blocks) blocks->addRow(reinterpret_cast<const unsigned char*>(pixels.data()));
    }
    // The rows past the last block are never read: the picture is all it needs.
    if (blocks) jpeg_abort_decompress(&cinfo);
    else jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* decodeJpeg(const Image::Bytes& data, ImageOrientation* orientation,
                            const Reduction* reduction = nullptr, Size* declared = nullptr) {
    return decodeJpegFrom(
        [&data](j_decompress_ptr cinfo) { jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size())); },
        orientation, reduction, declared);
}

// A PNG's rows read one at a time and averaged in blocks of `step` x `step` pixels into
// a bitmap that small: no full-size buffer is ever made. Null for an interlaced file (its
// rows come in several passes; the caller decodes it whole) and for anything libpng refuses.
struct PngRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngRead() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

void pngErrorExit(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// PNG bytes in memory, read by libpng as a file would be.
struct PngBytes {
    const Image::Bytes* data;
    std::size_t at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length) {
    auto* bytes = static_cast<PngBytes*>(png_get_io_ptr(png));
    if (length > bytes->data->size() - bytes->at) png_error(png, "the picture ends early");
    std::memcpy(out, bytes->data->data() + bytes->at, length);
    bytes->at += length;
}

// `setSource` hands the PNG to libpng (a file, or bytes in memory).
template <typename SetSource>
cairo_surface_t* decodePngSampled(SetSource setSource, const Reduction& reduction, bool* interlaced,
                                  Size* declared = nullptr) {
    *interlaced = false;
    PngRead read;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngErrorExit, pngWarning);
    if (!read.png) return nullptr;
    read.info = png_create_info_struct(read.png);
    if (!read.info) return nullptr;
    cairo_surface_t* volatile s = nullptr;
    // Declared before the jump point: a jump back never skips their destructors.
    std::vector<unsigned char> row;
    std::unique_ptr<BlockAverage> blocks;
    if (setjmp(png_jmpbuf(read.png))) {
        if (s) cairo_surface_destroy(s);
        return nullptr;
    }
    setSource(read.png);
    png_set_user_limits(read.png, kMaxReducedSourceSide, kMaxReducedSourceSide);
    png_read_info(read.png, read.info);
    const png_uint_32 w = png_get_image_width(read.png, read.info);
    const png_uint_32 h = png_get_image_height(read.png, read.info);
    if (!withinReducedSourceLimits(w, h)) return nullptr;
    if (declared) *declared = {static_cast<double>(w), static_cast<double>(h)};
    if (png_get_interlace_type(read.png, read.info) != PNG_INTERLACE_NONE) {
        *interlaced = true;
        return nullptr;
    }
    // Every kind of pixel as 8-bit B, G, R, A in memory: Cairo's ARGB32 word on a
    // little-endian machine.
    png_set_expand(read.png);
    png_set_strip_16(read.png);
    png_set_gray_to_rgb(read.png);
    png_set_filler(read.png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(read.png);
    png_read_update_info(read.png, read.info);
    if (png_get_rowbytes(read.png, read.info) != static_cast<std::size_t>(w) * 4) return nullptr;

    const long long step = reduction.stepFor(w, h);
    // Only the blocks' bitmap is made: it is what the bounds of a decode are for.
    if (!reduction.fits(static_cast<long long>(w) / step, static_cast<long long>(h) / step)) return nullptr;
    s = internal::newSurface(static_cast<int>(w / step), static_cast<int>(h / step));
    if (!s) return nullptr;
    cairo_surface_flush(s);
    row.resize(static_cast<std::size_t>(w) * 4);
    blocks = std::make_unique<BlockAverage>(s, step);
    // The rows past the last block are never read: the picture is all it needs.
    while (!blocks->full()) {
        png_read_row(read.png, row.data(), nullptr);
        blocks->addRow(row.data());
    }
    cairo_surface_mark_dirty(s);
    return s;
}

cairo_surface_t* decodePngFile(std::FILE* file, const Reduction& reduction, bool* interlaced) {
    return decodePngSampled([file](png_structp png) { png_init_io(png, file); }, reduction, interlaced);
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The file opened for reading when it is no larger than a picture file may be.
FileHandle openPictureFile(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return nullptr;
    return FileHandle(std::fopen(path.c_str(), "rb"));
}

enum class FileKind { Png, Jpeg, Other };

// What the file's first bytes say it is; the file is left at its start.
FileKind sniff(std::FILE* file) {
    unsigned char head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    std::rewind(file);
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (got == 8 && std::memcmp(head, pngSig, 8) == 0) return FileKind::Png;
    if (got >= 2 && head[0] == 0xff && head[1] == 0xd8) return FileKind::Jpeg;
    return FileKind::Other;
}

double scaleFromFileName(const std::filesystem::path& path) {
    std::string stem = path.stem().string();
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    if (stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    return 1;
}

}  // namespace

Image Image::fromData(const Bytes& data, double scale) {
    if (data.size() < 8) return {};
    cairo_surface_t* s = nullptr;
    ImageOrientation orientation = ImageOrientation::Up;
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (std::memcmp(data.data(), pngSig, 8) == 0) {
        s = decodePng(data);
    } else if (data[0] == 0xff && data[1] == 0xd8) {
        s = decodeJpeg(data, &orientation);
    }
    if (!s) return {};
    Image img = fromSurface(s, scale, orientation);
    cairo_surface_destroy(s);
    return img;
}

Image Image::fromDataReduced(const Bytes& data, int minWidth, int minHeight, long long maxPixels, Size* pictureSize) {
    if (pictureSize) *pictureSize = {};
    if (data.size() < 8) return {};
    const bool whole = minWidth <= 0 && minHeight <= 0;
    const Reduction reduction{whole ? 0 : std::max(minWidth, 1), whole ? 0 : std::max(minHeight, 1),
                              std::min(maxPixels, kMaxPixels), true};
    cairo_surface_t* s = nullptr;
    ImageOrientation orientation = ImageOrientation::Up;
    Size declared;
    static const unsigned char pngSig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (std::memcmp(data.data(), pngSig, 8) == 0) {
        bool interlaced = false;
        PngBytes bytes{&data};
        s = decodePngSampled([&bytes](png_structp png) { png_set_read_fn(png, &bytes, readPngBytes); }, reduction,
                             &interlaced, &declared);
        if (interlaced) {
            // Its passes need the whole picture: decoded whole only when the whole is within
            // what the picture may take, then reduced; refused otherwise.
            const auto w = static_cast<long long>(declared.width), h = static_cast<long long>(declared.height);
            if (!reduction.fits(w, h)) return {};
            const Image picture = fromData(data);
            if (picture.isNull()) return {};
            if (pictureSize) *pictureSize = declared;
            const long long step = reduction.stepFor(w, h);
            if (step == 1) return picture;
            return picture.resized({static_cast<double>(w / step), static_cast<double>(h / step)}, 1.0);
        }
    } else if (data[0] == 0xff && data[1] == 0xd8) {
        s = decodeJpeg(data, &orientation, &reduction, &declared);
    }
    if (!s) return {};
    if (pictureSize) *pictureSize = declared;
    Image img = fromSurface(s, 1.0, orientation);
    cairo_surface_destroy(s);
    return img;
}

Image Image::fromFile(const std::string& path) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxFileBytes) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    Bytes data(size);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(size));
    if (!in) return {};
    return fromData(data, scaleFromFileName(path));
}

Image Image::fromFileReduced(const std::string& path, int minWidth, int minHeight) {
    // At least a pixel a side: a smaller bound would take no block of the picture as enough.
    minWidth = std::max(minWidth, 1);
    minHeight = std::max(minHeight, 1);
    const Reduction reduction{minWidth, minHeight};
    const FileHandle file = openPictureFile(path);
    if (!file) return {};
    cairo_surface_t* s = nullptr;
    ImageOrientation orientation = ImageOrientation::Up;
    switch (sniff(file.get())) {
        case FileKind::Jpeg:
            s = decodeJpegFrom([&file](j_decompress_ptr cinfo) { jpeg_stdio_src(cinfo, file.get()); }, &orientation,
                               &reduction);
            break;
        case FileKind::Png: {
            bool interlaced = false;
            s = decodePngFile(file.get(), reduction, &interlaced);
            if (interlaced) {
                // Its passes need the whole picture: decoded whole, then let go for its reduction.
                const Image whole = fromFile(path);
                if (whole.isNull()) return {};
                const int w = whole.pixelWidth();
                const int h = whole.pixelHeight();
                const long long step = sampleStep(w, h, minWidth, minHeight);
                return whole.withScaleAndOrientation(1.0, ImageOrientation::Up)
                    .resized({static_cast<double>(w / step), static_cast<double>(h / step)}, 1.0);
            }
            break;
        }
        case FileKind::Other: break;
    }
    if (!s) return {};
    Image img = fromSurface(s, 1.0, orientation);
    cairo_surface_destroy(s);
    return img;
}

namespace {

// A JPEG file's declared size and the orientation its Exif block gives, from its header
// alone; false when libjpeg refuses the header.
bool readJpegHeader(std::FILE* file, long long* w, long long* h, ImageOrientation* orientation) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = quietJpegErrors(err);
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    if (orientation) jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(&cinfo, TRUE);
    *w = cinfo.image_width;
    *h = cinfo.image_height;
    if (orientation) {
        *orientation = ImageOrientation::Up;
        for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
            if (m->marker == JPEG_APP0 + 1) {
                *orientation = exifOrientation(m->data, m->data_length);
                break;
            }
        }
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

}  // namespace

std::optional<Size> Image::pixelSizeOfFile(const std::string& path) {
    const FileHandle file = openPictureFile(path);
    if (!file) return std::nullopt;
    long long w = 0;
    long long h = 0;
    switch (sniff(file.get())) {
        case FileKind::Png: {
            // The signature, then IHDR's length and name, then its width and height.
            unsigned char head[24] = {};
            if (std::fread(head, 1, sizeof head, file.get()) != sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0)
                return std::nullopt;
            const auto u32 = [&head](int at) {
                return (static_cast<long long>(head[at]) << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) |
                       head[at + 3];
            };
            w = u32(16);
            h = u32(20);
            break;
        }
        case FileKind::Jpeg:
            if (!readJpegHeader(file.get(), &w, &h, nullptr)) return std::nullopt;
            break;
        case FileKind::Other: return std::nullopt;
    }
    if (!withinReducedSourceLimits(w, h)) return std::nullopt;
    return Size{static_cast<double>(w), static_cast<double>(h)};
}

ImageOrientation Image::orientationOfFile(const std::string& path) {
    const FileHandle file = openPictureFile(path);
    if (!file || sniff(file.get()) != FileKind::Jpeg) return ImageOrientation::Up;
    long long w = 0;
    long long h = 0;
    ImageOrientation orientation = ImageOrientation::Up;
    return readJpegHeader(file.get(), &w, &h, &orientation) ? orientation : ImageOrientation::Up;
}

Image Image::named(std::string_view name) {
    if (name.empty()) return {};
    auto res = foundation::Bundle::imageResource(name, Screen::main().scale());
    if (!res) return {};
    // Icons stay decoded for good: they are small and shown over and over. A large picture
    // (a full-screen background or intro page, megabytes each) is kept only while something
    // holds it, so a screen that is gone does not pin its backdrop; shown again, it is read
    // again.
    struct Kept {
        Image image;                       // small pictures
        std::weak_ptr<Image::Data> large;  // large ones, with their scale
        double scale = 1.0;
    };
    static std::mutex mutex;
    static std::map<std::string, Kept> cache;
    std::string key = res->path.string();
    {
        std::lock_guard lock(mutex);
        auto it = cache.find(key);
        if (it != cache.end()) {
            if (it->second.image) return it->second.image;
            if (auto data = it->second.large.lock()) {
                Image img;
                img.data_ = std::move(data);
                img.scale_ = it->second.scale;
                return img;
            }
        }
    }
    Image img = fromFile(key);
    if (img.isNull()) return img;
    img.scale_ = res->scale > 0 ? res->scale : img.scale_;
    constexpr std::size_t kLargeBytes = 256 * 1024;
    const auto bytes = static_cast<std::size_t>(img.pixelWidth()) * static_cast<std::size_t>(img.pixelHeight()) * 4;
    std::lock_guard lock(mutex);
    Kept& kept = cache[key];
    if (bytes >= kLargeBytes) {
        // Two threads may have read it at once: the one kept first is the one shared.
        if (auto data = kept.large.lock()) {
            img.data_ = std::move(data);
            img.scale_ = kept.scale;
            return img;
        }
        kept = Kept{{}, img.data_, img.scale_};
    } else if (!kept.image) {
        kept.image = img;
    } else {
        return kept.image;
    }
    return img;
}

// --- Reading ---

int Image::pixelWidth() const { return data_ ? cairo_image_surface_get_width(data_->surface) : 0; }
int Image::pixelHeight() const { return data_ ? cairo_image_surface_get_height(data_->surface) : 0; }

Size Image::size() const {
    if (!data_) return {};
    double w = pixelWidth() / scale_, h = pixelHeight() / scale_;
    return swapsSides(orientation_) ? Size{h, w} : Size{w, h};
}

cairo_surface_t* Image::surface() const { return data_ ? data_->surface : nullptr; }

Color Image::pixelAt(int x, int y) const {
    if (!data_ || x < 0 || y < 0 || x >= pixelWidth() || y >= pixelHeight()) return Color::clear();
    cairo_surface_flush(data_->surface);
    const unsigned char* d = cairo_image_surface_get_data(data_->surface);
    int stride = cairo_image_surface_get_stride(data_->surface);
    std::uint32_t p = reinterpret_cast<const std::uint32_t*>(d + static_cast<std::size_t>(y) * stride)[x];
    double a = (p >> 24) & 0xff;
    if (a == 0) return Color::clear();
    return {((p >> 16) & 0xff) / a, ((p >> 8) & 0xff) / a, (p & 0xff) / a, a / 255.0};
}

bool Image::hasAlpha() const {
    if (!data_) return false;
    cairo_surface_flush(data_->surface);
    const unsigned char* d = cairo_image_surface_get_data(data_->surface);
    int stride = cairo_image_surface_get_stride(data_->surface);
    for (int y = 0; y < pixelHeight(); ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(d + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < pixelWidth(); ++x)
            if ((row[x] >> 24) != 0xff) return true;
    }
    return false;
}

// --- Operations ---

Image Image::upright() const {
    if (!data_) return {};
    if (orientation_ == ImageOrientation::Up) return *this;
    int W = pixelWidth(), H = pixelHeight();
    bool swap = swapsSides(orientation_);
    cairo_surface_t* s = internal::newSurface(swap ? H : W, swap ? W : H);
    if (!s) return {};
    cairo_t* cr = cairo_create(s);
    cairo_matrix_t m = orientationMatrix(orientation_, W, H);
    cairo_transform(cr, &m);
    cairo_set_source_surface(cr, data_->surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image img = fromSurface(s, scale_, ImageOrientation::Up);
    cairo_surface_destroy(s);
    img.capInsets_ = capInsets_;
    img.resizingMode_ = resizingMode_;
    img.resizable_ = resizable_;
    img.renderingMode_ = renderingMode_;
    return img;
}

Image Image::resized(Size size, double scale) const {
    if (!data_) return {};
    if (scale <= 0) scale = scale_;
    int w = static_cast<int>(std::lround(size.width * scale)), h = static_cast<int>(std::lround(size.height * scale));
    cairo_surface_t* s = internal::newSurface(w, h);
    if (!s) return {};
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    Image plain = *this;
    plain.resizable_ = false;
    internal::paintImage(cr, plain, {0, 0, size.width, size.height}, BlendMode::Copy, 1.0, CAIRO_FILTER_BEST);
    cairo_destroy(cr);
    Image img = fromSurface(s, scale, ImageOrientation::Up);
    cairo_surface_destroy(s);
    return img;
}

Image Image::cropped(const Rect& pixelRect) const {
    if (!data_) return {};
    Rect r = pixelRect.integral().intersection(Rect{0, 0, double(pixelWidth()), double(pixelHeight())});
    if (r.isNull() || r.isEmpty()) return {};
    cairo_surface_t* s = internal::newSurface(static_cast<int>(r.size.width), static_cast<int>(r.size.height));
    if (!s) return {};
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, data_->surface, -r.origin.x, -r.origin.y);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    Image img = fromSurface(s, 1.0, ImageOrientation::Up);
    cairo_surface_destroy(s);
    return img;
}

Image Image::resizable(const EdgeInsets& capInsets, ImageResizingMode mode) const {
    if (!data_) return {};
    Image img = *this;
    img.capInsets_ = capInsets;
    img.resizingMode_ = mode;
    img.resizable_ = true;
    return img;
}

Image Image::stretchable(double leftCapWidth, double topCapHeight) const {
    if (!data_) return {};
    Size s = size();
    // The middle is one point wide/high; zero caps leave that side unstretched by caps.
    double right = leftCapWidth > 0 ? std::max(0.0, s.width - leftCapWidth - 1) : 0;
    double bottom = topCapHeight > 0 ? std::max(0.0, s.height - topCapHeight - 1) : 0;
    return resizable({topCapHeight, leftCapWidth, bottom, right}, ImageResizingMode::Stretch);
}

Image Image::withRenderingMode(ImageRenderingMode mode) const {
    Image img = *this;
    img.renderingMode_ = mode;
    return img;
}

// --- Encoding ---

Image::Bytes Image::pngData() const {
    Image up = upright();
    if (up.isNull()) return {};
    int w = up.pixelWidth(), h = up.pixelHeight();
    std::vector<unsigned char> rgba(static_cast<std::size_t>(w) * h * 4);
    cairo_surface_flush(up.surface());
    const unsigned char* d = cairo_image_surface_get_data(up.surface());
    int stride = cairo_image_surface_get_stride(up.surface());
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const std::uint32_t*>(d + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            std::uint32_t p = row[x];
            unsigned a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            if (a > 0 && a < 255) {
                r = std::min(255u, (r * 255 + a / 2) / a);
                g = std::min(255u, (g * 255 + a / 2) / a);
                b = std::min(255u, (b * 255 + a / 2) / a);
            }
            unsigned char* o = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            o[0] = static_cast<unsigned char>(r);
            o[1] = static_cast<unsigned char>(g);
            o[2] = static_cast<unsigned char>(b);
            o[3] = static_cast<unsigned char>(a);
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

bool Image::writePng(const std::string& path) const {
    Bytes data = pngData();
    if (data.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

Image::Bytes Image::jpegData(double quality) const {
    Image up = upright();
    if (up.isNull()) return {};
    int w = up.pixelWidth(), h = up.pixelHeight();
    cairo_surface_flush(up.surface());
    const unsigned char* d = cairo_image_surface_get_data(up.surface());
    int stride = cairo_image_surface_get_stride(up.surface());

    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = quietJpegErrors(err);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    std::vector<unsigned char> row(static_cast<std::size_t>(w) * 3);
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(w);
    cinfo.image_height = static_cast<JDIMENSION>(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    jpeg_set_quality(&cinfo, std::max(q, 1), TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // Premultiplied pixels with the alpha dropped: transparent parts come out black.
        auto* src = reinterpret_cast<const std::uint32_t*>(d + static_cast<std::size_t>(cinfo.next_scanline) * stride);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<unsigned char>((src[x] >> 16) & 0xff);
            row[3 * x + 1] = static_cast<unsigned char>((src[x] >> 8) & 0xff);
            row[3 * x + 2] = static_cast<unsigned char>(src[x] & 0xff);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// --- Drawing ---

namespace internal {

namespace {

// A picture drawn smaller or larger than its pixels is filtered on every frame it shows,
// which costs far more than copying the pixels (a list's avatars dominate a scrolling frame
// that way). The last few sizes each small picture was drawn at are kept beside its pixels,
// so a picture drawn at one of them and on whole pixels again is only copied. One picture is
// often shown at several sizes on one screen (an author's avatar in a row and on a card).
// Drawers keep their drawings of a picture there too (a view's rounded rendering of it).
//
// All of them are counted together within a budget of their own, whatever picture they
// belong to: past it, the one drawn least recently goes first. Without it they would live as
// long as their pictures, and a long list leaves hundreds of decoded pictures kept behind it.
//
// A picture is drawn on any thread (an avatar made on the background queue while the main
// loop shows it), and Cairo's user data of a surface is one unguarded array: what this file
// keeps beside a picture's pixels is one note in one slot, made once and left in place until
// the surface goes, read and written only under the budget's one lock. A surface let go
// under that lock could run its own notes' release, which takes the lock: surfaces dropped
// under it are gathered and let go after it.
constexpr std::size_t kCopiesPerPicture = 4;
const cairo_user_data_key_t kNotesKey{};

struct Notes;

// A scaled copy (found by its size and filter) or a drawing (found by its drawer's key and
// the look of the image it was made from).
struct Kept {
    Notes* owner = nullptr;
    cairo_surface_t* surface = nullptr;
    std::size_t bytes = 0;
    bool drawing = false;
    int width = 0, height = 0;
    cairo_filter_t filter = CAIRO_FILTER_GOOD;
    DrawingKey key{};
    ImageLook look{};
};

using KeptList = std::list<Kept>;

// Every copy kept, most recently drawn first, and the lock over every picture's notes.
// Never destroyed: pictures held by statics let go of their copies after static destruction
// began.
struct KeptBudget {
    std::mutex mutex;
    KeptList order;
    std::size_t bytes = 0;
    std::uint64_t lastPixels = 0;  // the last version of pixels handed out
};

KeptBudget& keptBudget() {
    static auto* budget = new KeptBudget;
    return *budget;
}

enum class Opacity : unsigned char { Unknown, Opaque, SeeThrough };

// What is known of one picture's pixels: its copies, most recently drawn first, whether every
// pixel is opaque, and the version of its pixels these were made from. Work done outside the
// lock is kept only when the pixels are still of the version it started from.
struct Notes {
    std::vector<KeptList::iterator> entries;
    Opacity opacity = Opacity::Unknown;
    std::uint64_t pixels = 0;
};

// Surfaces detached under the budget's lock, let go once it is released: declared before the
// lock guard, so that it goes after it.
struct LetGoAfter {
    std::vector<cairo_surface_t*> surfaces;
    LetGoAfter() = default;
    LetGoAfter(const LetGoAfter&) = delete;
    LetGoAfter& operator=(const LetGoAfter&) = delete;
    ~LetGoAfter() {
        for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
    }
};

void dropLocked(KeptBudget& budget, KeptList::iterator it, LetGoAfter& after) {
    auto& entries = it->owner->entries;
    entries.erase(std::find(entries.begin(), entries.end(), it));
    budget.bytes -= it->bytes;
    after.surfaces.push_back(it->surface);
    budget.order.erase(it);
}

// Runs when the picture's surface goes: no thread holds the surface any more, but the
// budget still reaches the notes through their copies.
void releaseNotes(void* data) {
    auto* notes = static_cast<Notes*>(data);
    {
        LetGoAfter after;
        KeptBudget& budget = keptBudget();
        std::lock_guard lock(budget.mutex);
        while (!notes->entries.empty()) dropLocked(budget, notes->entries.back(), after);
    }
    delete notes;
}

// `source`'s notes, made when it has none and `make` is set; null when it has none (or they
// cannot be attached).
Notes* notesLocked(KeptBudget& budget, cairo_surface_t* source, bool make) {
    auto* notes = static_cast<Notes*>(cairo_surface_get_user_data(source, &kNotesKey));
    if (notes || !make) return notes;
    notes = new Notes;
    notes->pixels = ++budget.lastPixels;
    if (cairo_surface_set_user_data(source, &kNotesKey, notes, releaseNotes) != CAIRO_STATUS_SUCCESS) {
        delete notes;
        return nullptr;
    }
    return notes;
}

// A new reference to the first of `source`'s copies that `matches`, now the most recently
// drawn; null when none does. `pixels` is set to the version of the pixels a copy made now
// would come from (0 when nothing can be kept for this picture).
template <class Match>
cairo_surface_t* findLocked(KeptBudget& budget, cairo_surface_t* source, std::uint64_t& pixels, Match matches) {
    Notes* notes = notesLocked(budget, source, true);
    pixels = notes ? notes->pixels : 0;
    if (!notes) return nullptr;
    auto hit = std::find_if(notes->entries.begin(), notes->entries.end(),
                            [&](const KeptList::iterator& e) { return matches(*e); });
    if (hit == notes->entries.end()) return nullptr;
    const KeptList::iterator it = *hit;
    std::rotate(notes->entries.begin(), hit, hit + 1);
    budget.order.splice(budget.order.begin(), budget.order, it);
    return cairo_surface_reference(it->surface);
}

// Keeps `entry` (its surface referenced anew) beside `source`'s pixels when they are still
// of the version `pixels` it was made from; then the picture's oldest copy of the same kind
// beyond the few it keeps goes, and the least recently drawn of all until the rest fit the
// budget.
void keepLocked(KeptBudget& budget, cairo_surface_t* source, std::uint64_t pixels, Kept entry, LetGoAfter& after) {
    Notes* notes = notesLocked(budget, source, false);
    if (!notes || pixels == 0 || notes->pixels != pixels) return;
    const auto sameKind = [&](const KeptList::iterator& e) { return e->drawing == entry.drawing; };
    if (static_cast<std::size_t>(std::count_if(notes->entries.begin(), notes->entries.end(), sameKind)) >=
        kCopiesPerPicture) {
        auto oldest = std::find_if(notes->entries.rbegin(), notes->entries.rend(), sameKind);
        dropLocked(budget, *oldest, after);
    }
    entry.owner = notes;
    entry.surface = cairo_surface_reference(entry.surface);
    entry.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(entry.surface)) *
                  static_cast<std::size_t>(cairo_image_surface_get_height(entry.surface));
    budget.order.push_front(entry);
    budget.bytes += entry.bytes;
    notes->entries.insert(notes->entries.begin(), budget.order.begin());
    while (budget.bytes > kKeptCopiesBudgetBytes && !budget.order.empty())
        dropLocked(budget, std::prev(budget.order.end()), after);
}

// Besides its pixels, what of an image decides how it draws.
ImageLook lookOf(const Image& image) {
    const EdgeInsets& caps = image.capInsets();
    return {image.scale(),
            static_cast<double>(static_cast<int>(image.orientation())),
            caps.top,
            caps.left,
            caps.bottom,
            caps.right,
            image.isResizable() ? 1.0 : 0.0,
            static_cast<double>(static_cast<int>(image.resizingMode()))};
}

// The copy of `source` at `w` x `h` device pixels, as the filter would draw it; null when it
// cannot be made. The caller owns the returned reference.
cairo_surface_t* scaledCopy(cairo_surface_t* source, int w, int h, cairo_filter_t filter) {
    KeptBudget& budget = keptBudget();
    std::uint64_t pixels = 0;
    {
        std::lock_guard lock(budget.mutex);
        if (cairo_surface_t* hit = findLocked(budget, source, pixels, [&](const Kept& k) {
                return !k.drawing && k.width == w && k.height == h && k.filter == filter;
            }))
            return hit;
    }
    cairo_surface_t* scaled = newSurface(w, h);
    if (!scaled) return nullptr;
    cairo_t* c = cairo_create(scaled);
    cairo_scale(c, double(w) / cairo_image_surface_get_width(source),
                double(h) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(c, source, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(c), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(c), filter);
    cairo_set_operator(c, CAIRO_OPERATOR_SOURCE);
    cairo_paint(c);
    cairo_destroy(c);
    cairo_surface_flush(scaled);
    Kept entry;
    entry.surface = scaled;
    entry.width = w;
    entry.height = h;
    entry.filter = filter;
    LetGoAfter after;
    std::lock_guard lock(budget.mutex);
    keepLocked(budget, source, pixels, entry, after);
    return scaled;
}

// Draws `surface` (W x H pixels, upright) into the current clip as a plain copy of its
// scaled pixels when the context maps it onto whole device pixels with a scale alone.
bool paintScaledCopy(cairo_t* cr, cairo_surface_t* surface, int W, int H, cairo_filter_t filter) {
    if (filter == CAIRO_FILTER_FAST || filter == CAIRO_FILTER_NEAREST) return false;
    cairo_matrix_t m;
    PixelBox box;
    if (!scalesAndMovesOnly(cr, m) || !onWholePixels(m, {0, 0, double(W), double(H)}, box)) return false;
    const int w = box.width(), h = box.height();
    if ((w == W && h == H) || w <= 0 || h <= 0 || (long long)w * h > kMaxKeptDrawingPixels) return false;
    cairo_surface_t* scaled = scaledCopy(surface, w, h, filter);
    if (!scaled) return false;
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, scaled, box.x0, box.y0);
    cairo_paint(cr);
    cairo_surface_destroy(scaled);
    return true;
}

}  // namespace

bool scalesAndMovesOnly(cairo_t* cr, cairo_matrix_t& m) {
    double sx = 1, sy = 1;
    cairo_surface_get_device_scale(cairo_get_target(cr), &sx, &sy);
    if (sx != 1 || sy != 1) return false;
    cairo_get_matrix(cr, &m);
    return m.xy == 0 && m.yx == 0 && m.xx > 0 && m.yy > 0;
}

bool onWholePixels(const cairo_matrix_t& m, const Rect& rect, PixelBox& box) {
    const double edges[4] = {m.x0 + m.xx * rect.x(), m.y0 + m.yy * rect.y(), m.x0 + m.xx * (rect.x() + rect.width()),
                             m.y0 + m.yy * (rect.y() + rect.height())};
    for (double e : edges)
        if (std::abs(e - std::round(e)) >= 1e-3) return false;
    box = {int(std::lround(edges[0])), int(std::lround(edges[1])), int(std::lround(edges[2])),
           int(std::lround(edges[3]))};
    return true;
}

bool onWholeBitmapPixels(cairo_t* cr, const Rect& rect, cairo_matrix_t& m, PixelBox& box) {
    cairo_surface_t* target = cairo_get_target(cr);
    if (cairo_get_group_target(cr) != target || cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(target) != CAIRO_FORMAT_ARGB32)
        return false;
    double ox = 0, oy = 0;
    cairo_surface_get_device_offset(target, &ox, &oy);
    return ox == 0 && oy == 0 && scalesAndMovesOnly(cr, m) && onWholePixels(m, rect, box);
}

bool clippedBoxes(cairo_t* cr, const cairo_matrix_t& m, const PixelBox& box, std::vector<PixelBox>& boxes) {
    cairo_surface_t* target = cairo_get_target(cr);
    const int width = cairo_image_surface_get_width(target), height = cairo_image_surface_get_height(target);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    bool plain = clips->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; plain && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& c = clips->rectangles[i];
        PixelBox clip;
        plain = onWholePixels(m, {c.x, c.y, c.width, c.height}, clip);
        PixelBox b{std::max({box.x0, clip.x0, 0}), std::max({box.y0, clip.y0, 0}), std::min({box.x1, clip.x1, width}),
                   std::min({box.y1, clip.y1, height})};
        if (plain && b.x0 < b.x1 && b.y0 < b.y1) boxes.push_back(b);
    }
    cairo_rectangle_list_destroy(clips);
    return plain;
}

cairo_surface_t* keptDrawing(const Image& image, const DrawingKey& key, std::uint64_t* pixels) {
    cairo_surface_t* source = image.surface();
    if (pixels) *pixels = 0;
    if (!source) return nullptr;
    const ImageLook look = lookOf(image);
    KeptBudget& budget = keptBudget();
    std::uint64_t version = 0;
    std::lock_guard lock(budget.mutex);
    cairo_surface_t* found =
        findLocked(budget, source, version, [&](const Kept& k) { return k.drawing && k.key == key && k.look == look; });
    if (pixels) *pixels = version;
    return found;
}

void keepDrawing(const Image& image, const DrawingKey& key, cairo_surface_t* drawing, std::uint64_t pixels) {
    cairo_surface_t* source = image.surface();
    if (!source || !drawing) return;
    Kept entry;
    entry.surface = drawing;
    entry.drawing = true;
    entry.key = key;
    entry.look = lookOf(image);
    KeptBudget& budget = keptBudget();
    LetGoAfter after;
    std::lock_guard lock(budget.mutex);
    keepLocked(budget, source, pixels, entry, after);
}

namespace {

// Whether every pixel of a picture is opaque, found once and kept in its notes.
bool allOpaque(cairo_surface_t* surface) {
    KeptBudget& budget = keptBudget();
    std::uint64_t pixels = 0;
    {
        std::lock_guard lock(budget.mutex);
        Notes* notes = notesLocked(budget, surface, true);
        if (notes && notes->opacity != Opacity::Unknown) return notes->opacity == Opacity::Opaque;
        pixels = notes ? notes->pixels : 0;
    }
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    bool opaque = data != nullptr;
    for (int y = 0; opaque && y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        std::uint32_t all = 0xff000000u;
        for (int x = 0; x < w; ++x) all &= row[x];
        opaque = all == 0xff000000u;
    }
    std::lock_guard lock(budget.mutex);
    Notes* notes = notesLocked(budget, surface, false);
    if (notes && pixels != 0 && notes->pixels == pixels)
        notes->opacity = opaque ? Opacity::Opaque : Opacity::SeeThrough;
    return opaque;
}

// A picture drawn over at its own pixel size, on whole pixels, every pixel opaque, comes out
// as its pixels: they are copied straight into an ARGB32 bitmap under clips on whole pixels,
// without Cairo's setting up of a clip and a pattern. False (nothing drawn) otherwise.
bool copyOpaquePicture(cairo_t* cr, const Image& image, const Rect& rect) {
    cairo_surface_t* source = image.surface();
    if (!source || image.isResizable() || image.orientation() != ImageOrientation::Up) return false;
    cairo_matrix_t m;
    PixelBox box;
    if (!onWholeBitmapPixels(cr, rect, m, box) || box.width() != image.pixelWidth() ||
        box.height() != image.pixelHeight())
        return false;
    std::vector<PixelBox> boxes;
    if (!clippedBoxes(cr, m, box, boxes) || !allOpaque(source)) return false;
    cairo_surface_t* target = cairo_get_target(cr);
    cairo_surface_flush(target);
    unsigned char* to = cairo_image_surface_get_data(target);
    const unsigned char* from = cairo_image_surface_get_data(source);
    const int toStride = cairo_image_surface_get_stride(target), fromStride = cairo_image_surface_get_stride(source);
    for (const PixelBox& b : boxes) {
        for (int y = b.y0; y < b.y1; ++y)
            std::memcpy(to + static_cast<std::ptrdiff_t>(y) * toStride + static_cast<std::ptrdiff_t>(b.x0) * 4,
                        from + static_cast<std::ptrdiff_t>(y - box.y0) * fromStride +
                            static_cast<std::ptrdiff_t>(b.x0 - box.x0) * 4,
                        static_cast<std::size_t>(b.width()) * 4);
        cairo_surface_mark_dirty_rectangle(target, b.x0, b.y0, b.width(), b.height());
    }
    return true;
}

// A picture of one opaque pixel stretched over a rectangle (a bar's plain face) gives that
// pixel wherever it is drawn, whatever the filter, since each sample weighs that pixel alone:
// it is stored as a fill of it.
bool fillWithOnePixel(cairo_t* cr, const Image& image, const Rect& rect) {
    cairo_surface_t* source = image.surface();
    if (!source || image.isResizable() || image.pixelWidth() != 1 || image.pixelHeight() != 1 ||
        cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(source);
    const unsigned char* data = cairo_image_surface_get_data(source);
    if (!data) return false;
    std::uint32_t pixel;
    std::memcpy(&pixel, data, sizeof pixel);
    return storeOpaquePixel(cr, rect, pixel);
}

}  // namespace

bool paintsOpaquely(cairo_t* cr, const Image& image, const Rect& rect, const Rect& area) {
    cairo_surface_t* source = image.surface();
    cairo_matrix_t m;
    PixelBox drawn, covered;
    if (!source || image.isResizable() || cairo_surface_get_type(source) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(source) != CAIRO_FORMAT_ARGB32 || !scalesAndMovesOnly(cr, m) ||
        !onWholePixels(m, rect, drawn) || !onWholePixels(m, area, covered) || covered.width() < 1 ||
        covered.height() < 1 || covered.x0 < drawn.x0 || covered.y0 < drawn.y0 || covered.x1 > drawn.x1 ||
        covered.y1 > drawn.y1)
        return false;
    return allOpaque(source);
}

void forgetScaledCopy(cairo_surface_t* surface) {
    KeptBudget& budget = keptBudget();
    LetGoAfter after;
    std::lock_guard lock(budget.mutex);
    Notes* notes = notesLocked(budget, surface, false);
    if (!notes) return;
    while (!notes->entries.empty()) dropLocked(budget, notes->entries.back(), after);
    notes->opacity = Opacity::Unknown;
    // Copies being made from the old pixels are not kept when they are done.
    notes->pixels = ++budget.lastPixels;
}

std::size_t keptCopiesBytes() {
    KeptBudget& budget = keptBudget();
    std::lock_guard lock(budget.mutex);
    return budget.bytes;
}

namespace {

// Where the nine pieces of a picture with caps go: the caps at their size (shrunk together
// when the target is smaller than both), the middle stretched or tiled over the rest.
struct Stretch {
    double srcX[4], srcY[4], dstX[4], dstY[4];

    Stretch(const Image& up, const Rect& rect) {
        const Size size = up.size();
        const EdgeInsets c = up.capInsets();
        double l = std::clamp(c.left, 0.0, size.width), r = std::clamp(c.right, 0.0, size.width - l);
        double t = std::clamp(c.top, 0.0, size.height), b = std::clamp(c.bottom, 0.0, size.height - t);
        double fx = (l + r) > rect.size.width && (l + r) > 0 ? rect.size.width / (l + r) : 1.0;
        double fy = (t + b) > rect.size.height && (t + b) > 0 ? rect.size.height / (t + b) : 1.0;
        const double sx[4] = {0, l, size.width - r, size.width};
        const double sy[4] = {0, t, size.height - b, size.height};
        const double dx[4] = {rect.origin.x, rect.origin.x + l * fx, rect.origin.x + rect.size.width - r * fx,
                              rect.origin.x + rect.size.width};
        const double dy[4] = {rect.origin.y, rect.origin.y + t * fy, rect.origin.y + rect.size.height - b * fy,
                              rect.origin.y + rect.size.height};
        std::copy(sx, sx + 4, srcX);
        std::copy(sy, sy + 4, srcY);
        std::copy(dx, dx + 4, dstX);
        std::copy(dy, dy + 4, dstY);
    }
};

void paintStretched(cairo_t* cr, const Image& up, const Stretch& at, cairo_filter_t filter) {
    const double s = up.scale();
    const bool tile = up.resizingMode() == ImageResizingMode::Tile;
    for (int iy = 0; iy < 3; ++iy) {
        for (int ix = 0; ix < 3; ++ix) {
            const double sw = (at.srcX[ix + 1] - at.srcX[ix]) * s, sh = (at.srcY[iy + 1] - at.srcY[iy]) * s;
            const Rect dest{at.dstX[ix], at.dstY[iy], at.dstX[ix + 1] - at.dstX[ix], at.dstY[iy + 1] - at.dstY[iy]};
            const bool middle = ix == 1 || iy == 1;
            paintRegion(cr, up.surface(), at.srcX[ix] * s, at.srcY[iy] * s, sw, sh, dest, filter, tile && middle, s);
        }
    }
}

// A picture with caps (a button's background) is cut in nine and filtered into place on every
// frame. When each piece starts and ends on whole pixels, every pixel comes from one piece
// alone, so the nine drawn once into a bitmap of their own and copied from then on give the
// same pixels: the drawing is kept beside the picture, like a rounded avatar's, while it is
// drawn at that size and scale.
inline constexpr long long kMaxKeptStretchPixels = 640LL * 100;

bool onWholePixel(double device) { return std::abs(device - std::round(device)) < 1e-9; }

bool paintKeptStretch(cairo_t* cr, const Image& image, const Rect& rect, cairo_filter_t filter) {
    if (!image.surface() || image.orientation() != ImageOrientation::Up) return false;
    cairo_matrix_t m;
    if (!scalesAndMovesOnly(cr, m)) return false;
    const Stretch at(image, rect);
    for (int i = 0; i < 4; ++i)
        if (!onWholePixel(m.x0 + m.xx * at.dstX[i]) || !onWholePixel(m.y0 + m.yy * at.dstY[i])) return false;
    const int x0 = static_cast<int>(std::lround(m.x0 + m.xx * at.dstX[0]));
    const int y0 = static_cast<int>(std::lround(m.y0 + m.yy * at.dstY[0]));
    const int w = static_cast<int>(std::lround(m.x0 + m.xx * at.dstX[3])) - x0;
    const int h = static_cast<int>(std::lround(m.y0 + m.yy * at.dstY[3])) - y0;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxKeptStretchPixels) return false;
    // Apart from the look of the picture (its caps among it), its size in pixels and the
    // scale decide the drawing; -1 tells it from the drawings of views.
    const DrawingKey key{-1, m.xx, m.yy, rect.width(), rect.height(), static_cast<double>(filter)};
    std::uint64_t pixels = 0;
    cairo_surface_t* drawing = keptDrawing(image, key, &pixels);
    if (!drawing) {
        drawing = newSurface(w, h);
        if (!drawing) return false;
        cairo_t* off = cairo_create(drawing);
        cairo_matrix_t moved = m;
        moved.x0 -= x0;
        moved.y0 -= y0;
        cairo_set_matrix(off, &moved);
        paintStretched(off, image, at, filter);
        cairo_destroy(off);
        cairo_surface_flush(drawing);
        keepDrawing(image, key, drawing, pixels);
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr, drawing, x0, y0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(drawing);
    return true;
}

}  // namespace

PicturesDrawn*& picturesDrawnListener() {
    thread_local PicturesDrawn* listener = nullptr;
    return listener;
}

void notePictureDrawn(cairo_t* cr, const Image& image, const Rect& rect, bool grouped) {
    PicturesDrawn* listener = picturesDrawnListener();
    if (!listener) return;
    listener->grouped = listener->grouped || grouped;
    if (listener->resampled) return;
    cairo_matrix_t m;
    PixelBox box;
    const bool copied = !image.isResizable() && image.orientation() == ImageOrientation::Up &&
                        scalesAndMovesOnly(cr, m) && onWholePixels(m, rect, box) && box.width() == image.pixelWidth() &&
                        box.height() == image.pixelHeight();
    if (!copied) listener->resampled = true;
}

void paintImage(cairo_t* cr, const Image& image, const Rect& rect, BlendMode mode, double alpha,
                cairo_filter_t filter) {
    if (image.isNull() || rect.isNull() || rect.size.width <= 0 || rect.size.height <= 0 || alpha <= 0) return;
    if (mode == BlendMode::Normal && alpha >= 1 &&
        (copyOpaquePicture(cr, image, rect) || fillWithOnePixel(cr, image, rect)))
        return;
    if (mode == BlendMode::Normal && alpha >= 1 && image.isResizable() && paintKeptStretch(cr, image, rect, filter))
        return;
    bool needsGroup = alpha < 1.0;
    notePictureDrawn(cr, image, rect, needsGroup);
    cairo_save(cr);
    cairo_set_operator(cr, cairoOperator(mode));
    if (needsGroup) cairo_push_group(cr);
    if (!image.isResizable()) {
        int W = image.pixelWidth(), H = image.pixelHeight();
        bool swap = swapsSides(image.orientation());
        double UW = swap ? H : W, UH = swap ? W : H;
        cairo_save(cr);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
        cairo_translate(cr, rect.origin.x, rect.origin.y);
        cairo_scale(cr, rect.size.width / UW, rect.size.height / UH);
        const bool copied =
            image.orientation() == ImageOrientation::Up && paintScaledCopy(cr, image.surface(), W, H, filter);
        if (!copied) {
            cairo_matrix_t m = orientationMatrix(image.orientation(), W, H);
            cairo_transform(cr, &m);
            cairo_set_source_surface(cr, image.surface(), 0, 0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_pattern_set_filter(cairo_get_source(cr), filter);
            cairo_paint(cr);
        }
        cairo_restore(cr);
    } else {
        const Image up = image.upright();
        paintStretched(cr, up, Stretch(up, rect), filter);
    }
    if (needsGroup) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
}

}  // namespace internal

void Image::drawAtPoint(Point p) const {
    Size s = size();
    drawInRect({p.x, p.y, s.width, s.height});
}

void Image::drawInRect(const Rect& rect) const { drawInRect(rect, BlendMode::Normal, 1.0); }

void Image::drawInRect(const Rect& rect, BlendMode mode, double alpha) const {
    if (GraphicsContext* ctx = GraphicsContext::current()) ctx->drawImage(*this, rect, mode, alpha);
}

bool Image::operator==(const Image& o) const {
    return data_ == o.data_ && scale_ == o.scale_ && orientation_ == o.orientation_ && capInsets_ == o.capInsets_ &&
           resizable_ == o.resizable_ && resizingMode_ == o.resizingMode_ && renderingMode_ == o.renderingMode_;
}

}  // namespace ui
