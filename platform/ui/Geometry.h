#pragma once
// Geometry in points: plain values, as the platform's C structs are, with the helpers the
// screens use. The coordinate system is top-left, y down (as the platform's views and Cairo).

#include <cmath>
#include <limits>
#include <string>

namespace ui {

struct Point {
    double x = 0;
    double y = 0;
    constexpr Point() = default;
    constexpr Point(double x_, double y_) : x(x_), y(y_) {}
    bool operator==(const Point&) const = default;
    static constexpr Point zero() { return {}; }
};

struct Size {
    double width = 0;
    double height = 0;
    constexpr Size() = default;
    constexpr Size(double w, double h) : width(w), height(h) {}
    bool operator==(const Size&) const = default;
    static constexpr Size zero() { return {}; }
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    constexpr EdgeInsets() = default;
    constexpr EdgeInsets(double t, double l, double b, double r) : top(t), left(l), bottom(b), right(r) {}
    bool operator==(const EdgeInsets&) const = default;
    static constexpr EdgeInsets zero() { return {}; }
};

struct Rect {
    Point origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(Point o, Size s) : origin(o), size(s) {}
    constexpr Rect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}
    bool operator==(const Rect&) const = default;

    static constexpr Rect zero() { return {}; }
    // The null rectangle (the platform's CGRectNull): what an empty intersection gives.
    static Rect null() {
        const double inf = std::numeric_limits<double>::infinity();
        return {inf, inf, 0, 0};
    }
    static Rect infinite();

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    // The min/mid/max readers work on the standardised rectangle, as the platform's do.
    double minX() const;
    double midX() const;
    double maxX() const;
    double minY() const;
    double midY() const;
    double maxY() const;
    Point center() const { return {midX(), midY()}; }

    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    // Null, or zero width or height.
    bool isEmpty() const;
    // Positive width and height.
    Rect standardized() const;
    // Moves each side in by dx/dy (negative grows); null when the result has a negative size.
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    // Null when the rectangles do not overlap.
    Rect intersection(const Rect& other) const;
    bool intersects(const Rect& other) const;
    // Half-open: the max edges are outside (the platform's CGRectContainsPoint).
    bool contains(Point p) const;
    bool contains(const Rect& other) const;
    // Smallest rectangle on whole points that contains this one (outward).
    Rect integral() const;
    std::string description() const;
};

// The platform's UIEdgeInsetsInsetRect.
Rect insetRect(const Rect& rect, const EdgeInsets& insets);

// 2-D affine transform with the platform's layout: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    constexpr AffineTransform() = default;
    constexpr AffineTransform(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}
    bool operator==(const AffineTransform&) const = default;

    static constexpr AffineTransform identity() { return {}; }
    static AffineTransform makeRotation(double radians);
    static AffineTransform makeScale(double sx, double sy);
    static AffineTransform makeTranslation(double tx, double ty);

    bool isIdentity() const { return *this == AffineTransform{}; }
    // The platform's CGAffineTransformRotate/Scale/Translate: the new operation is applied
    // first, then this transform (t' = op * t).
    AffineTransform rotated(double radians) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform translated(double tx, double ty) const;
    // CGAffineTransformConcat(this, other): this first, then other.
    AffineTransform concat(const AffineTransform& other) const;
    // This transform when it is not invertible.
    AffineTransform inverted() const;
    Point apply(Point p) const;
    // Linear part only (no translation).
    Size apply(Size s) const;
    // The bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;
    // The rotation angle (atan2(b, a)).
    double angle() const;
};

// Enough of the layer's 3-D transform for the z-rotation tilts and the affine bridge. Row
// vector convention and field names as the platform's: p' = p * M.
struct Transform3D {
    double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    double m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const Transform3D&) const = default;

    static Transform3D identity() { return {}; }
    // Rotation about the axis (x, y, z); the z axis is what the screens use.
    static Transform3D makeRotation(double radians, double x, double y, double z);
    static Transform3D makeScale(double sx, double sy, double sz);
    static Transform3D makeTranslation(double tx, double ty, double tz);
    static Transform3D makeAffine(const AffineTransform& t);

    bool isIdentity() const { return *this == Transform3D{}; }
    // this first, then other.
    Transform3D concat(const Transform3D& other) const;
    Transform3D rotated(double radians, double x, double y, double z) const;
    bool isAffine() const;
    // The 2-D part (meaningful when isAffine()).
    AffineTransform affine() const;
};

// Approximate equality for tests and layout checks on computed values.
bool nearlyEqual(double a, double b, double eps = 1e-9);
bool nearlyEqual(const Rect& a, const Rect& b, double eps = 1e-9);

}  // namespace ui
