#pragma once
// The 2-D drawing context over Cairo (the platform's CGContext with the UIKit helpers).
// Coordinates are points, top-left origin, y down; a bitmap context of scale s maps one
// point to s pixels. Contexts form a per-thread stack: the top one is "current" (what
// drawRect, Image::drawInRect and the string drawing use).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/AttributedString.h"
#include "ui/Color.h"
#include "ui/Font.h"
#include "ui/Geometry.h"
#include "ui/Image.h"
#include "ui/Path.h"
#include "ui/TextLayout.h"

typedef struct _cairo cairo_t;

namespace ui {

namespace internal {
struct LaidOutText;
}

enum class LineCap { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin { Miter = 0, Round = 1, Bevel = 2 };
enum class PathDrawingMode { Fill = 0, EOFill = 1, Stroke = 2, FillStroke = 3, EOFillStroke = 4 };
enum class InterpolationQuality { Default = 0, None = 1, Low = 2, Medium = 4, High = 3 };

// Colour stops of a gradient (the platform's CGGradient). Empty locations: evenly spread.
struct Gradient {
    std::vector<Color> colors;
    std::vector<double> locations;
};

namespace GradientDrawing {
enum : unsigned { None = 0, DrawsBeforeStartLocation = 1 << 0, DrawsAfterEndLocation = 1 << 1 };
}

class GraphicsContext {
  public:
    // Wraps a Cairo context (a reference is taken). `size` is the drawable area in points.
    GraphicsContext(cairo_t* cr, Size size, double scale);
    // A new ARGB32 bitmap context of `size` points at `scale` (0: the main screen's scale).
    // Opaque contexts start black, others clear.
    static std::unique_ptr<GraphicsContext> bitmap(Size size, double scale = 0, bool opaque = false);
    ~GraphicsContext();
    GraphicsContext(const GraphicsContext&) = delete;
    GraphicsContext& operator=(const GraphicsContext&) = delete;

    // --- The current-context stack ---
    static GraphicsContext* current();
    static void push(GraphicsContext* context);
    static void pop();

    Size size() const { return size_; }
    double scale() const { return scale_; }
    cairo_t* cairo() const { return cr_; }
    // The bitmap drawn so far (bitmap contexts; others: null image).
    Image image() const;

    // --- Graphics state ---
    void saveGState();
    void restoreGState();
    void translate(double tx, double ty);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform ctm() const;  // in points, relative to the context's base

    void setFillColor(const Color& c);
    void setStrokeColor(const Color& c);
    Color fillColor() const;
    Color strokeColor() const;
    void setLineWidth(double w);
    double lineWidth() const;
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(double phase, const std::vector<double>& lengths);
    void setAlpha(double alpha);
    void setBlendMode(BlendMode mode);
    // An approximate shadow: shapes filled or stroked while it is set are first painted in
    // `color` at `offset`, blurred by about `blur` points.
    void setShadow(Size offset, double blur, const Color& color);
    void setShadow(Size offset, double blur);  // black at 1/3 alpha, as the platform
    void clearShadow();
    // Paints only the blurred shadow that `shape` would cast (for layer shadows).
    void drawShadow(const Path& shape, Size offset, double blur, const Color& color);
    void setInterpolationQuality(InterpolationQuality q);
    void setShouldAntialias(bool on);

    // --- Path ---
    void beginPath();
    void moveTo(double x, double y);
    void addLineTo(double x, double y);
    void addCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void addQuadCurveTo(double cx, double cy, double x, double y);
    // `clockwise` as the 2-D context's flag in the flipped (y-down) system: true means
    // decreasing angle, i.e. cairo_arc_negative.
    void addArc(double cx, double cy, double radius, double startAngle, double endAngle, bool clockwise);
    void addArcToPoint(double x1, double y1, double x2, double y2, double radius);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipseInRect(const Rect& r);
    void addPath(const Path& path);
    void closePath();
    bool isPathEmpty() const;
    Point currentPoint() const;
    Rect pathBoundingBox() const;

    // --- Painting ---
    void fillPath();
    void eoFillPath();
    void strokePath();
    void drawPath(PathDrawingMode mode);
    void fillRect(const Rect& r);
    void strokeRect(const Rect& r);
    void strokeRect(const Rect& r, double width);
    void clearRect(const Rect& r);
    void fillEllipseInRect(const Rect& r);
    void strokeEllipseInRect(const Rect& r);
    // Pairs of points, each pair one segment.
    void strokeLineSegments(const std::vector<Point>& points);
    void fillPath(const Path& path, const Color& color);
    // The same as fillPath(Path::withRect(rect), color).
    void fillRect(const Rect& rect, const Color& color);
    void strokePath(const Path& path, const Color& color, double width);

    // --- Clipping ---
    void clip();
    void eoClip();
    void clipToRect(const Rect& r);
    Rect clipBoundingBox() const;

    // --- Gradients (in the current clip) ---
    void drawLinearGradient(const Gradient& g, Point start, Point end, unsigned options = GradientDrawing::None);
    void drawRadialGradient(const Gradient& g, Point startCenter, double startRadius, Point endCenter, double endRadius,
                            unsigned options = GradientDrawing::None);

    // --- Images (drawn upright; resizable images draw their caps unscaled) ---
    void drawImage(const Image& image, const Rect& rect, BlendMode mode = BlendMode::Normal, double alpha = 1.0);
    void drawImage(const Image& image, Point at);
    // Tiles the image from the origin over `rect`.
    void drawTiledImage(const Image& image, const Rect& rect);
    // Tiles the image over `rect` as one repeating pattern: a tile at `tile` (the image
    // stretched to its size), and its copies side by side in every direction. A tile drawn
    // far smaller than the image is filtered down once to the pixels it covers before it
    // repeats, so that the pattern costs what its area does.
    void drawTiledImage(const Image& image, const Rect& rect, const Rect& tile);
    // `image` as `size` points show it here: where that is far fewer pixels than it has (a
    // plain scaling matrix), a copy filtered down once to about the pixels it covers, which
    // drawn at `size` looks the same and costs what its area does; else the image itself.
    // A caller drawing the same picture small again and again keeps the copy.
    Image imageForDrawing(const Image& image, Size size) const;

    // --- Kept drawings ---
    // What `draw` paints in `box` (give or take a point at its edges) in the one opaque
    // colour it is handed, for shapes drawn alike again and again (a cell's chevron on every
    // row): its coverage is drawn once per `key` and scale, kept on this thread, and blended
    // in `color` from then on where that gives the very pixels drawing it in place would (the
    // box on whole pixels, wholly inside the clip, a plain state); elsewhere it is drawn in
    // place. `draw` sets every state it uses and paints each pixel once (one stroke or fill,
    // or several apart), and `key` names the shapes. True when it was blended from the kept
    // coverage, false when drawn in place.
    bool drawKept(std::string_view key, const Rect& box, const Color& color,
                  const std::function<void(GraphicsContext&, const Color&)>& draw);

    // --- Round corners ---
    // Clips to `rect` with corners of `radius`, as adding that path and clipping to it does.
    void clipToRoundedRect(const Rect& rect, double radius);
    // Fills `rect` with corners of `radius` in `color`, as filling that path does. Inside a
    // clip to the very same shape (a small label's background in its own round corners, on
    // every row of a list) it is blended from a coverage kept as drawKept keeps one, where
    // the clip around that shape cuts nothing else. True when it was blended so.
    bool fillRoundedRect(const Rect& rect, double radius, const Color& color);

    // --- Text (Pango) ---
    // One line (the platform's drawAtPoint:withFont:); returns the size drawn.
    Size drawText(const std::string& text, Point at, const Font& font, const Color& color);
    // Laid out in the rect (top aligned, as the string drawing is), wrapped and truncated
    // by the style. Returns the size drawn.
    Size drawText(const std::string& text, const Rect& rect, const TextStyle& style, const Color& color);
    Size drawText(const AttributedString& text, const Rect& rect, const TextStyle& base, const Color& baseColor);
    // Text laid out before (by a view that keeps its layout between frames), its first line's
    // top at `origin`.
    Size drawText(const internal::LaidOutText& text, Point origin, const Color& color);

    // No shadow, full alpha, a normal blend: an opaque fill hides what is under it.
    bool paintsPlainly() const;

  private:
    void paintWithShadow(bool fill, bool stroke, bool evenOdd);
    // Whether `box` lies, with room for smoothing, where a clip to round corners that
    // clipToRoundedRect set here lets every pixel through whole, inside clips that cut
    // nothing around that shape.
    bool wellInsideRoundClip(const Rect& box) const;
    bool fillRoundedRectCrossInPlace(const Rect& rect, double radius, const Color& color);
    struct RoundClip;
    // The round corners clipToRoundedRect clipped to last in this state, when the matrix is
    // still the one it clipped at; else nullptr.
    const RoundClip* roundClipHere() const;
    // drawKept; `uncutByClip`: the caller knows that the clip leaves the box and the room
    // around it uncut, which Cairo cannot tell of a clip with round corners.
    bool drawKept(std::string_view key, const Rect& box, const Color& color,
                  const std::function<void(GraphicsContext&, const Color&)>& draw, bool uncutByClip);
    struct State;
    cairo_t* cr_ = nullptr;
    Size size_;
    double scale_ = 1;
    std::vector<State> states_;
    cairo_surface_t* ownSurface_ = nullptr;
};

// --- The platform's image-context helpers (UIGraphicsBeginImageContextWithOptions ...) ---
// Pushes a new bitmap context that becomes current; scale 0 is the main screen's scale.
void beginImageContext(Size size, bool opaque = false, double scale = 0);
// The current image context's bitmap, or a null image when the current context is not one.
Image imageFromCurrentImageContext();
// Pops the image context pushed by beginImageContext (nothing when there is none).
void endImageContext();
// The current context or nullptr.
GraphicsContext* currentContext();

// RAII form: pushes a context for its lifetime.
class ImageContext {
  public:
    explicit ImageContext(Size size, bool opaque = false, double scale = 0);
    ~ImageContext();
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;
    GraphicsContext& context() { return *context_; }
    Image image() const { return context_->image(); }

  private:
    std::unique_ptr<GraphicsContext> context_;
};

}  // namespace ui
