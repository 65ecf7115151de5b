/*
 * Does the arithmetic of rectangles and of 2-D and 3-D transforms, returning new values and
 * changing none in place. Rectangles may hold negative sizes, so the edge readers and set
 * operations standardise first, while offsetBy, description and insetRect take the fields as they
 * stand. The null rectangle, known by its infinite origin, is tested before arithmetic that could
 * turn it into NaN. Both transforms treat points as row vectors, so in a product the left operand
 * acts first, and rotated, scaled and translated build on concat by putting the new operation on
 * the left.
 */
#include "ui/Geometry.h"

#include <fmt/format.h>

#include <algorithm>

namespace ui {

Rect Rect::infinite() {
    // The edges must stay finite, since isNull() takes an infinite origin for the null rectangle.
    // Starting at -big/2 puts the far edge at +big/2, with no overflow.
    const double big = 8.98846567431158e307;  // the platform's: half the largest double
    return {-big / 2, -big / 2, big, big};
}

double Rect::minX() const { return standardized().origin.x; }
double Rect::midX() const {
    Rect s = standardized();
    return s.origin.x + s.size.width / 2;
}
double Rect::maxX() const {
    Rect s = standardized();
    return s.origin.x + s.size.width;
}
double Rect::minY() const { return standardized().origin.y; }
double Rect::midY() const {
    Rect s = standardized();
    return s.origin.y + s.size.height / 2;
}
double Rect::maxY() const {
    Rect s = standardized();
    return s.origin.y + s.size.height;
}

// Only an exact zero counts: a negative width is not empty, as it stands for a real area once
// standardised.
bool Rect::isEmpty() const { return isNull() || size.width == 0 || size.height == 0; }

// Moves the origin to the true minimum corner: (10, 0, -4, 5) becomes (6, 0, 4, 5). Null passes
// through unchanged.
Rect Rect::standardized() const {
    if (isNull()) return *this;
    Rect r = *this;
    if (r.size.width < 0) {
        r.origin.x += r.size.width;
        r.size.width = -r.size.width;
    }
    if (r.size.height < 0) {
        r.origin.y += r.size.height;
        r.size.height = -r.size.height;
    }
    return r;
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return *this;
    Rect r = standardized();
    r.origin.x += dx;
    r.origin.y += dy;
    r.size.width -= 2 * dx;
    r.size.height -= 2 * dy;
    // Zero is still allowed: a 10 x 10 rectangle inset by 5 is an empty one at its centre, inset
    // by 6 it would be -2 wide and becomes null.
    if (r.size.width < 0 || r.size.height < 0) return null();
    return r;
}

// Keeps the sign of the size, unlike insetBy, which standardises.
Rect Rect::offsetBy(double dx, double dy) const {
    if (isNull()) return *this;
    return {origin.x + dx, origin.y + dy, size.width, size.height};
}

// Null is the neutral element, but an empty rectangle still counts by its position: (0, 0, 0, 0)
// with (5, 5, 1, 1) gives (0, 0, 6, 6).
Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other;
    if (other.isNull()) return *this;
    Rect a = standardized(), b = other.standardized();
    double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    double x1 = std::max(a.maxX(), b.maxX()), y1 = std::max(a.maxY(), b.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    Rect a = standardized(), b = other.standardized();
    double x0 = std::max(a.minX(), b.minX()), y0 = std::max(a.minY(), b.minY());
    double x1 = std::min(a.maxX(), b.maxX()), y1 = std::min(a.maxY(), b.maxY());
    // Strictly less, so rectangles that only touch give an empty strip, not null: (0, 0, 10, 10)
    // and (10, 0, 5, 5) give (10, 0, 0, 5).
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::intersects(const Rect& other) const {
    Rect r = intersection(other);
    // The empty strip of touching edges is ruled out here, so sharing an edge is not intersecting.
    return !r.isNull() && !r.isEmpty();
}

bool Rect::contains(Point p) const {
    if (isNull()) return false;
    Rect r = standardized();
    return p.x >= r.origin.x && p.x < r.origin.x + r.size.width && p.y >= r.origin.y &&
           p.y < r.origin.y + r.size.height;
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    // The other one lies inside when adding it does not grow this one. Shared edges are allowed,
    // unlike the max edges for a point.
    return unionWith(other) == standardized();
}

Rect Rect::integral() const {
    if (isNull()) return *this;
    Rect r = standardized();
    // Edges are rounded, not the size: x 0.5 with width 1 spans 0 to 2, so the width becomes 2.
    double x0 = std::floor(r.minX()), y0 = std::floor(r.minY());
    double x1 = std::ceil(r.maxX()), y1 = std::ceil(r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

std::string Rect::description() const {
    // Doubled braces print as single ones: {{0, 0}, {10, 5}}.
    return fmt::format("{{{{{}, {}}}, {{{}, {}}}}}", origin.x, origin.y, size.width, size.height);
}

// No check for null or for insets larger than the rectangle: width 10 with left and right 6 gives
// width -2, where insetBy would give null.
Rect insetRect(const Rect& rect, const EdgeInsets& i) {
    return {rect.origin.x + i.left, rect.origin.y + i.top, rect.size.width - i.left - i.right,
            rect.size.height - i.top - i.bottom};
}

// --- AffineTransform ---

AffineTransform AffineTransform::makeRotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    // A quarter turn takes (1, 0) to (0, 1), which is clockwise on screen because y points down.
    return {c, s, -s, c, 0, 0};
}
AffineTransform AffineTransform::makeScale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
AffineTransform AffineTransform::makeTranslation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

// This one's translation passes through the other's linear part before the other's own is added.
// Scale 2 then move 10 takes x = 3 to 16; the reverse order gives 26.
AffineTransform AffineTransform::concat(const AffineTransform& o) const {
    return {a * o.a + b * o.c, a * o.b + b * o.d,          c * o.a + d * o.c,
            c * o.b + d * o.d, tx * o.a + ty * o.c + o.tx, tx * o.b + ty * o.d + o.ty};
}

AffineTransform AffineTransform::rotated(double radians) const { return makeRotation(radians).concat(*this); }
AffineTransform AffineTransform::scaled(double sx, double sy) const { return makeScale(sx, sy).concat(*this); }
// The move happens in the coordinates before this transform: scale 2 translated by 5 has tx = 10.
AffineTransform AffineTransform::translated(double x, double y) const { return makeTranslation(x, y).concat(*this); }

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // Dividing by such a determinant would fill the result with infinities or NaN. The caller gets
    // the same transform back and no other sign of failure.
    if (det == 0 || !std::isfinite(det)) return *this;
    AffineTransform r;
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    // The translation is undone through the inverted linear part: scale 2 with tx 10 has det 4, so
    // tx becomes -20 / 4 = -5, and 16 maps back to 3.
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    return r;
}

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

Rect AffineTransform::apply(const Rect& r) const {
    if (r.isNull()) return r;
    Rect s = r.standardized();
    // All four corners are needed, as a rotation can make any of them the extreme one. A 10 x 10
    // square turned by 45 degrees gives a box about 14.14 wide.
    Point pts[4] = {apply(Point{s.minX(), s.minY()}), apply(Point{s.maxX(), s.minY()}),
                    apply(Point{s.minX(), s.maxY()}), apply(Point{s.maxX(), s.maxY()})};
    double x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (const auto& p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Ranges from -pi to pi, so a rotation made with 3 pi / 2 reads back as about -pi / 2.
double AffineTransform::angle() const { return std::atan2(b, a); }

// --- Transform3D ---

Transform3D Transform3D::makeRotation(double radians, double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction and cannot be normalised; the identity is returned.
    if (len == 0) return {};
    x /= len;
    y /= len;
    z /= len;
    double c = std::cos(radians), s = std::sin(radians), t = 1 - c;
    Transform3D m;
    // Row-vector form of the rotation about (x, y, z), as the platform builds it.
    m.m11 = t * x * x + c;
    // For the axis (0, 0, 1) the t terms vanish here, leaving m12 = s and m21 = -s, the same
    // layout as the 2-D rotation's b and c.
    m.m12 = t * x * y + s * z;
    m.m13 = t * x * z - s * y;
    m.m21 = t * x * y - s * z;
    m.m22 = t * y * y + c;
    m.m23 = t * y * z + s * x;
    m.m31 = t * x * z + s * y;
    m.m32 = t * y * z - s * x;
    m.m33 = t * z * z + c;
    return m;
}

Transform3D Transform3D::makeScale(double sx, double sy, double sz) {
    Transform3D m;
    m.m11 = sx;
    m.m22 = sy;
    m.m33 = sz;
    return m;
}

Transform3D Transform3D::makeTranslation(double tx, double ty, double tz) {
    Transform3D m;
    m.m41 = tx;
    m.m42 = ty;
    m.m43 = tz;
    return m;
}

// The translation goes to the fourth row, where row vectors need it; the z axis keeps its identity
// values.
Transform3D Transform3D::makeAffine(const AffineTransform& t) {
    Transform3D m;
    m.m11 = t.a;
    m.m12 = t.b;
    m.m21 = t.c;
    m.m22 = t.d;
    m.m41 = t.tx;
    m.m42 = t.ty;
    return m;
}

Transform3D Transform3D::concat(const Transform3D& o) const {
    const double A[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double B[4][4] = {{o.m11, o.m12, o.m13, o.m14},
                            {o.m21, o.m22, o.m23, o.m24},
                            {o.m31, o.m32, o.m33, o.m34},
                            {o.m41, o.m42, o.m43, o.m44}};
    double R[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            R[i][j] = 0;
            // Row i of this one times column j of the other, which is what makes this one act
            // first.
            for (int k = 0; k < 4; ++k) R[i][j] += A[i][k] * B[k][j];
        }
    Transform3D r;
    r.m11 = R[0][0], r.m12 = R[0][1], r.m13 = R[0][2], r.m14 = R[0][3];
    r.m21 = R[1][0], r.m22 = R[1][1], r.m23 = R[1][2], r.m24 = R[1][3];
    r.m31 = R[2][0], r.m32 = R[2][1], r.m33 = R[2][2], r.m34 = R[2][3];
    r.m41 = R[3][0], r.m42 = R[3][1], r.m43 = R[3][2], r.m44 = R[3][3];
    return r;
}

Transform3D Transform3D::rotated(double radians, double x, double y, double z) const {
    return makeRotation(radians, x, y, z).concat(*this);
}

// Compared exactly, with no tolerance. A tilt about the x axis fails through m23, which holds its
// sine.
bool Transform3D::isAffine() const {
    return m13 == 0 && m14 == 0 && m23 == 0 && m24 == 0 && m31 == 0 && m32 == 0 && m33 == 1 && m34 == 0 && m43 == 0 &&
           m44 == 1;
}

// Drops the other ten fields without checking isAffine().
AffineTransform Transform3D::affine() const { return {m11, m12, m21, m22, m41, m42}; }

// The tolerance is absolute and inclusive: 1000 and 1000.5 are equal at eps 0.5. NaN on either
// side gives false.
bool nearlyEqual(double a, double b, double eps) { return std::fabs(a - b) <= eps; }
bool nearlyEqual(const Rect& a, const Rect& b, double eps) {
    return nearlyEqual(a.origin.x, b.origin.x, eps) && nearlyEqual(a.origin.y, b.origin.y, eps) &&
           nearlyEqual(a.size.width, b.size.width, eps) && nearlyEqual(a.size.height, b.size.height, eps);
}

}  // namespace ui
