#pragma once
// Bitmap images backed by a Cairo ARGB32 surface. A cheap value that shares its pixels:
// a default-constructed Image is the missing image (nil): size zero, draws nothing.
// Operations return new images; equality is identity of the shared bitmap and of the
// image's own settings (scale, orientation, caps).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"

typedef struct _cairo_surface cairo_surface_t;

namespace ui {

class GraphicsContext;

// The platform's 8 orientations with their raw values: how the stored pixels must be
// turned to show upright.
enum class ImageOrientation {
    Up = 0,
    Down = 1,           // 180 degrees
    Left = 2,           // 90 degrees counter-clockwise
    Right = 3,          // 90 degrees clockwise
    UpMirrored = 4,     // flipped horizontally
    DownMirrored = 5,   // flipped vertically
    LeftMirrored = 6,   // flipped horizontally, then 90 counter-clockwise
    RightMirrored = 7,  // flipped horizontally, then 90 clockwise
};

enum class ImageResizingMode { Tile = 0, Stretch = 1 };
enum class ImageRenderingMode { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

enum class BlendMode {
    Normal = 0,
    Multiply,
    Screen,
    Overlay,
    Darken,
    Lighten,
    Clear,
    Copy,
    SourceIn,
    SourceOut,
    SourceAtop,
    DestinationOver,
    DestinationIn,
    DestinationOut,
    DestinationAtop,
    Xor,
};

class Image {
  public:
    using Bytes = std::vector<std::uint8_t>;

    Image() = default;

    // --- Making images ---
    // Bundle image by name, with or without ".png"; "@2x" files give scale 2 (preferred
    // when the screen scale is 2). Missing: a null image.
    static Image named(std::string_view name);
    // PNG or JPEG file; "@2x" in the file name gives scale 2.
    static Image fromFile(const std::string& path);
    // A PNG or JPEG file's picture decoded at a reduced size, for a picture shown small:
    // the smallest its decoder reaches cheaply whose stored pixels are still at least
    // `minWidth` x `minHeight` (the whole picture when it is not larger). A JPEG goes through
    // its own scaled decoding (a half, a quarter or an eighth), a PNG is sampled by averaging
    // square blocks of its rows as they are read, so no full-size bitmap is made (but for an
    // interlaced PNG, whose passes need it). Scale 1, the file's orientation; null for a bad
    // file. The bounds of fromData hold for the bitmap made, not for the picture: a picture
    // over them is read when its reduction is within them (a 48-megapixel photo's
    // thumbnail), up to 65535 pixels a side and 320 million pixels, and refused otherwise.
    static Image fromFileReduced(const std::string& path, int minWidth, int minHeight);
    // The stored pixel size a PNG or JPEG file declares, from its header alone; nullopt for
    // no picture or one too large for even fromFileReduced.
    static std::optional<Size> pixelSizeOfFile(const std::string& path);
    // How a PNG or JPEG file's stored pixels are shown, from its header alone (a JPEG's Exif
    // orientation); Up when it says nothing or is no picture.
    static ImageOrientation orientationOfFile(const std::string& path);
    // PNG or JPEG bytes (sniffed). Bad or hostile data: a null image. A picture larger than
    // 16384 pixels a side or 40 million pixels is refused from its header, before anything
    // the size of the picture is allocated.
    static Image fromData(const Bytes& data, double scale = 1.0);
    // PNG or JPEG bytes from outside decoded for a view that draws `minWidth` x `minHeight`
    // pixels: as fromFileReduced reduces a file (a PNG's rows averaged in blocks as they are
    // read, a JPEG through its scaled decoding and then the same), and then further, until
    // the bitmap has at most `maxPixels` pixels and is within the bounds of fromData. Without
    // a size (0 x 0) the whole picture, reduced only as far as those bounds ask. An
    // interlaced PNG, whose passes need the whole picture, is read only when the whole is
    // within them; refused (null) otherwise. Scale 1, the picture's own orientation.
    // `pictureSize`, when given, gets the stored size the picture declares (zero for none).
    static Image fromDataReduced(const Bytes& data, int minWidth, int minHeight, long long maxPixels,
                                 Size* pictureSize = nullptr);
    // A blank (transparent) or filled image of `size` points at `scale`.
    static Image blank(Size size, double scale = 1.0);
    static Image filled(Size size, const Color& color, double scale = 1.0);
    // Takes a reference to an ARGB32 surface (premultiplied, as Cairo stores it).
    static Image fromSurface(cairo_surface_t* surface, double scale = 1.0,
                             ImageOrientation orientation = ImageOrientation::Up);
    // The same pixels with another scale and orientation (imageWithCGImage:scale:orientation:).
    Image withScaleAndOrientation(double scale, ImageOrientation orientation) const;

    bool isNull() const { return !data_; }
    explicit operator bool() const { return !isNull(); }

    // --- Reading ---
    // In points, upright: pixel size / scale, with width and height swapped for the
    // Left/Right orientations.
    Size size() const;
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    // The stored bitmap's pixel size (before orientation).
    int pixelWidth() const;
    int pixelHeight() const;
    // Colour of a stored pixel (not premultiplied); clear outside the bitmap.
    Color pixelAt(int x, int y) const;
    bool hasAlpha() const;
    cairo_surface_t* surface() const;  // the shared surface, or nullptr

    // --- Encoding ---
    // JPEG at quality 0..1 (the platform's UIImageJPEGRepresentation); drawn upright.
    Bytes jpegData(double quality) const;
    // PNG of the upright image.
    Bytes pngData() const;
    bool writePng(const std::string& path) const;

    // --- Operations (each returns a new image; a null image gives a null image) ---
    // The pixels turned upright, orientation Up, same scale.
    Image upright() const;
    // Drawn upright into `size` points at `scale` (0: this image's scale).
    Image resized(Size size, double scale = 0) const;
    // A rectangle of the stored bitmap in pixels (CGImageCreateWithImageInRect): clipped
    // to the bitmap, null when empty. Scale and orientation are not kept.
    Image cropped(const Rect& pixelRect) const;
    // Cap insets in points: the caps are drawn unscaled and the middle stretched (or tiled).
    Image resizable(const EdgeInsets& capInsets, ImageResizingMode mode = ImageResizingMode::Tile) const;
    // The older stretchableImageWithLeftCapWidth:topCapHeight: (middle is one point).
    Image stretchable(double leftCapWidth, double topCapHeight) const;
    const EdgeInsets& capInsets() const { return capInsets_; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    bool isResizable() const { return resizable_; }
    Image withRenderingMode(ImageRenderingMode mode) const;
    ImageRenderingMode renderingMode() const { return renderingMode_; }

    // --- Drawing into the current context (GraphicsContext::current()); no context: nothing ---
    void drawAtPoint(Point p) const;
    void drawInRect(const Rect& rect) const;
    void drawInRect(const Rect& rect, BlendMode mode, double alpha) const;

    bool operator==(const Image& other) const;

  private:
    struct Data;
    std::shared_ptr<Data> data_;
    double scale_ = 1.0;
    ImageOrientation orientation_ = ImageOrientation::Up;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::Tile;
    bool resizable_ = false;
    ImageRenderingMode renderingMode_ = ImageRenderingMode::Automatic;
};

}  // namespace ui
