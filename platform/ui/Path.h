#pragma once
// A vector path (the platform's CGPath and bezier path): a list of elements in points,
// replayed into a GraphicsContext. A plain value.

#include <vector>

#include "ui/Geometry.h"

namespace ui {

class Path {
  public:
    enum class ElementType { MoveTo, LineTo, QuadCurveTo, CurveTo, Close };
    struct Element {
        ElementType type;
        Point points[3];
    };

    Path() = default;
    static Path withRect(const Rect& rect);
    static Path withOvalInRect(const Rect& rect);
    static Path withRoundedRect(const Rect& rect, double cornerRadius);
    // The platform's bezier-path arc: `clockwise` as seen on screen (y down), which is
    // increasing angle. Note this is the opposite of the context's addArc flag.
    static Path withArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);

    void moveTo(Point p);
    void addLineTo(Point p);
    void addQuadCurveTo(Point control, Point end);
    void addCurveTo(Point control1, Point control2, Point end);
    // The 2-D context's arc (CGPathAddArc / CGContextAddArc): `clockwise` true means
    // decreasing angle (Cairo's cairo_arc_negative). Starts with a line from the current
    // point, if any.
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    // The bezier path's arc: `clockwise` true means increasing angle (cairo_arc).
    void addBezierArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    // CGContextAddArcToPoint: a line towards p1, then an arc of `radius` tangent to p1->p2.
    void addArcToPoint(Point p1, Point p2, double radius);
    void addRect(const Rect& rect);
    void addEllipse(const Rect& rect);
    void addRoundedRect(const Rect& rect, double cornerRadius);
    void addPath(const Path& other);
    void close();

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<Element>& elements() const { return elements_; }
    bool hasCurrentPoint() const { return hasCurrent_; }
    Point currentPoint() const { return current_; }
    // Bounding box of all points, control points included (CGPathGetBoundingBox is the
    // tight box; this one is what CGContextGetPathBoundingBox gives). Null when empty.
    Rect boundingBox() const;
    Path transformed(const AffineTransform& t) const;
    // Even-odd or non-zero winding containment, by flattening the curves.
    bool contains(Point p, bool evenOdd = false) const;

    bool operator==(const Path&) const;

  private:
    void arcSegments(Point center, double radius, double start, double end, bool increasing);
    std::vector<Element> elements_;
    Point current_;
    Point subpathStart_;
    bool hasCurrent_ = false;
};

}  // namespace ui
