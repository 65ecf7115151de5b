/*
 * Records an outline as a list of move, line, curve and close elements, and computes bounds,
 * transformed copies, hit tests and equality from that list. The shape methods are built on the
 * same few drawing calls, and circular arcs go through arcSegments, which turns them into cubic
 * curves. The current point and the subpath's start are kept beside the list: each new segment
 * joins on at the current point, and close() goes back to the start. Without a current point, a
 * drawing call first makes a move.
 */
#include "ui/Path.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Handle length, as a fraction of the radius, with which one cubic curve follows a quarter circle.
constexpr double kKappa = 0.5522847498307936;  // 4/3 (sqrt(2) - 1)

bool samePoint(Point a, Point b) { return a == b; }
}  // namespace

Path Path::withRect(const Rect& rect) {
    Path p;
    p.addRect(rect);
    return p;
}

Path Path::withOvalInRect(const Rect& rect) {
    Path p;
    p.addEllipse(rect);
    return p;
}

Path Path::withRoundedRect(const Rect& rect, double radius) {
    Path p;
    p.addRoundedRect(rect, radius);
    return p;
}

Path Path::withArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Path p;
    p.addBezierArc(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void Path::moveTo(Point p) {
    elements_.push_back({ElementType::MoveTo, {p, {}, {}}});
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void Path::addLineTo(Point p) {
    // With nothing to draw from, the first line only sets the starting point and adds no line
    // element.
    if (!hasCurrent_) {
        moveTo(p);
        return;
    }
    elements_.push_back({ElementType::LineTo, {p, {}, {}}});
    current_ = p;
}

void Path::addQuadCurveTo(Point c, Point e) {
    // A curve without a current point starts at its own first control point.
    if (!hasCurrent_) moveTo(c);
    elements_.push_back({ElementType::QuadCurveTo, {c, e, {}}});
    current_ = e;
}

void Path::addCurveTo(Point c1, Point c2, Point e) {
    if (!hasCurrent_) moveTo(c1);
    elements_.push_back({ElementType::CurveTo, {c1, c2, e}});
    current_ = e;
}

void Path::close() {
    if (!hasCurrent_) return;
    elements_.push_back({ElementType::Close, {}});
    // A segment added after the close continues from the subpath's start, not from the last point
    // drawn.
    current_ = subpathStart_;
}

void Path::arcSegments(Point c, double r, double start, double end, bool increasing) {
    // Normalise the sweep the way Cairo does for cairo_arc / cairo_arc_negative.
    if (increasing) {
        while (end < start) end += 2 * kPi;
    } else {
        while (end > start) end -= 2 * kPi;
    }
    Point first{c.x + r * std::cos(start), c.y + r * std::sin(start)};
    if (hasCurrent_) {
        // A path already under way is joined to the arc's start by a straight line, unless it is
        // there already.
        if (!samePoint(current_, first)) addLineTo(first);
    } else {
        moveTo(first);
    }
    double sweep = end - start;
    // Each curve covers a quarter turn at most, where a cubic stays very close to the circle. The
    // small subtraction stops rounding from adding a piece: 2.0000000001 quarters still give 2
    // segments. A zero sweep gives one.
    int segments = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (kPi / 2) - 1e-9)));
    double step = sweep / segments;
    // For a quarter turn this is 0.5523, the same as kKappa. A decreasing arc has a negative step
    // and so a negative k, which turns the handles round without separate formulas.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = start;
    for (int i = 0; i < segments; ++i) {
        double b = a + step;
        Point p0{c.x + r * std::cos(a), c.y + r * std::sin(a)};
        Point p3{c.x + r * std::cos(b), c.y + r * std::sin(b)};
        // The handles lie along the tangents at both ends. For a quarter turn from angle 0 with r
        // = 10, p0 is (10, 0) from the centre and c1 is (10, 5.52).
        Point c1{p0.x - k * r * std::sin(a), p0.y + k * r * std::cos(a)};
        Point c2{p3.x + k * r * std::sin(b), p3.y - k * r * std::cos(b)};
        elements_.push_back({ElementType::CurveTo, {c1, c2, p3}});
        current_ = p3;
        a = b;
    }
}

void Path::addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    // The flag is inverted here but not in addBezierArc, so the two go opposite ways for the same
    // arguments. From 0 to pi/2 with clockwise true, this one sweeps 270 degrees through
    // decreasing angles and addBezierArc sweeps 90 through increasing ones.
    arcSegments(center, radius, startAngle, endAngle, !clockwise);
}

void Path::addBezierArc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    arcSegments(center, radius, startAngle, endAngle, clockwise);
}

void Path::addArcToPoint(Point p1, Point p2, double radius) {
    if (!hasCurrent_) moveTo(p1);
    Point p0 = current_;
    double v1x = p0.x - p1.x, v1y = p0.y - p1.y, v2x = p2.x - p1.x, v2y = p2.y - p1.y;
    double l1 = std::hypot(v1x, v1y), l2 = std::hypot(v2x, v2y);
    double cross = v1x * v2y - v1y * v2x;
    // Without a radius, with p1 on top of a neighbour, or with all three points in line, there is
    // no corner to round, so the path runs straight to p1. This also keeps the divisions below
    // from dividing by zero.
    if (radius <= 0 || l1 == 0 || l2 == 0 || std::fabs(cross) < 1e-12) {
        addLineTo(p1);
        return;
    }
    v1x /= l1, v1y /= l1, v2x /= l2, v2y /= l2;
    // Rounding can push the product just past 1, where acos would give NaN.
    double cosTheta = std::clamp(v1x * v2x + v1y * v2y, -1.0, 1.0);
    double theta = std::acos(cosTheta);
    // Distance from the corner to the points where the arc touches the two lines. At a right angle
    // with radius 10 it is 10, and the centre lies 10 / sin(45 degrees) = 14.14 from the corner
    // along the bisector.
    double d = radius / std::tan(theta / 2);
    Point t1{p1.x + v1x * d, p1.y + v1y * d};
    Point t2{p1.x + v2x * d, p1.y + v2y * d};
    double bx = v1x + v2x, by = v1y + v2y, bl = std::hypot(bx, by);
    double h = radius / std::sin(theta / 2);
    Point c{p1.x + bx / bl * h, p1.y + by / bl * h};
    double a1 = std::atan2(t1.y - c.y, t1.x - c.x), a2 = std::atan2(t2.y - c.y, t2.x - c.x);
    // Brought into (-pi, pi] so the arc takes the short way round: from 170 to -170 degrees the
    // difference of -340 becomes 20.
    double delta = a2 - a1;
    while (delta > kPi) delta -= 2 * kPi;
    while (delta <= -kPi) delta += 2 * kPi;
    addLineTo(t1);
    arcSegments(c, radius, a1, a1 + delta, delta > 0);
}

void Path::addRect(const Rect& r0) {
    Rect r = r0.standardized();
    moveTo({r.minX(), r.minY()});
    addLineTo({r.maxX(), r.minY()});
    addLineTo({r.maxX(), r.maxY()});
    addLineTo({r.minX(), r.maxY()});
    close();
}

void Path::addEllipse(const Rect& r0) {
    Rect r = r0.standardized();
    double cx = r.midX(), cy = r.midY(), rx = r.size.width / 2, ry = r.size.height / 2;
    // Each handle is its half-axis times kKappa: an oval 100 by 50 has kx = 27.6 and ky = 13.8.
    // Four quarter curves then lead back to the starting point.
    double kx = rx * kKappa, ky = ry * kKappa;
    moveTo({cx + rx, cy});
    addCurveTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    addCurveTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    addCurveTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    addCurveTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    close();
}

void Path::addRoundedRect(const Rect& r0, double radius) {
    Rect r = r0.standardized();
    // Held to half the shorter side: a radius of 30 in a 100 by 40 rectangle becomes 20, which
    // makes both ends half circles.
    double rad = std::clamp(radius, 0.0, std::min(r.size.width, r.size.height) / 2);
    if (rad <= 0) {
        addRect(r);
        return;
    }
    double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    moveTo({x0 + rad, y0});
    addLineTo({x1 - rad, y0});
    // Each corner is a quarter turn of increasing angle that starts where the line before it ends.
    // The order matters, because arcSegments would bridge any gap with a straight line.
    arcSegments({x1 - rad, y0 + rad}, rad, -kPi / 2, 0, true);
    addLineTo({x1, y1 - rad});
    arcSegments({x1 - rad, y1 - rad}, rad, 0, kPi / 2, true);
    addLineTo({x0 + rad, y1});
    arcSegments({x0 + rad, y1 - rad}, rad, kPi / 2, kPi, true);
    addLineTo({x0, y0 + rad});
    arcSegments({x0 + rad, y0 + rad}, rad, kPi, 3 * kPi / 2, true);
    close();
}

void Path::addPath(const Path& other) {
    for (const auto& e : other.elements_) elements_.push_back(e);
    // The copied elements bring their own opening move, so no line joins the two paths. Later
    // segments continue from where the other path stopped; an empty one leaves the current point
    // alone.
    if (other.hasCurrent_) {
        current_ = other.current_;
        subpathStart_ = other.subpathStart_;
        hasCurrent_ = true;
    }
}

Rect Path::boundingBox() const {
    if (elements_.empty()) return Rect::null();
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](Point p) {
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    };
    for (const auto& e : elements_) {
        // Control points count too, so the box can be larger than the curve: a quadratic from (0,
        // 0) by (5, 10) to (10, 0) rises only to 5, yet the box is 10 high.
        int n = e.type == ElementType::CurveTo       ? 3
                : e.type == ElementType::QuadCurveTo ? 2
                : e.type == ElementType::Close       ? 0
                                                     : 1;
        for (int i = 0; i < n; ++i) add(e.points[i]);
    }
    if (!any) return Rect::null();
    return {x0, y0, x1 - x0, y1 - y0};
}

Path Path::transformed(const AffineTransform& t) const {
    Path p = *this;
    for (auto& e : p.elements_)
        for (auto& pt : e.points) pt = t.apply(pt);
    // The current point moves along with the elements, so segments added to the copy join on in
    // the right place.
    p.current_ = t.apply(current_);
    p.subpathStart_ = t.apply(subpathStart_);
    return p;
}

bool Path::contains(Point p, bool evenOdd) const {
    // Flatten into closed polygons, then count crossings / winding.
    std::vector<std::vector<Point>> polys;
    Point cur, start;
    for (const auto& e : elements_) {
        switch (e.type) {
            case ElementType::MoveTo:
                polys.push_back({e.points[0]});
                cur = start = e.points[0];
                break;
            case ElementType::LineTo:
                if (polys.empty()) polys.push_back({cur});
                polys.back().push_back(e.points[0]);
                cur = e.points[0];
                break;
            case ElementType::QuadCurveTo:
            case ElementType::CurveTo: {
                if (polys.empty()) polys.push_back({cur});
                Point c1 = e.points[0], c2 = e.type == ElementType::CurveTo ? e.points[1] : e.points[0];
                Point end = e.type == ElementType::CurveTo ? e.points[2] : e.points[1];
                if (e.type == ElementType::QuadCurveTo) {
                    // A quadratic is rewritten as the cubic of the same shape, with handles two
                    // thirds of the way from each end to its control point, so one loop flattens
                    // both kinds.
                    c1 = {cur.x + 2.0 / 3 * (e.points[0].x - cur.x), cur.y + 2.0 / 3 * (e.points[0].y - cur.y)};
                    c2 = {end.x + 2.0 / 3 * (e.points[0].x - end.x), end.y + 2.0 / 3 * (e.points[0].y - end.y)};
                }
                // Starts at 1 because the curve's start is already in the polygon. The test
                // follows these 16 chords, not the exact curve.
                for (int i = 1; i <= 16; ++i) {
                    double t = i / 16.0, u = 1 - t;
                    polys.back().push_back(
                        {u * u * u * cur.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                         u * u * u * cur.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
                }
                cur = end;
                break;
            }
            case ElementType::Close: cur = start; break;
        }
    }
    int winding = 0, crossings = 0;
    for (const auto& poly : polys) {
        for (std::size_t i = 0; i < poly.size(); ++i) {
            // The modulo joins the last point to the first, so an open subpath is tested as if it
            // were closed.
            Point a = poly[i], b = poly[(i + 1) % poly.size()];
            // Counts edges that cross the horizontal line through p, to its right. With <= on both
            // ends, a corner exactly at p.y between edges 0 to 5 and 5 to 10 counts once. Level
            // edges are skipped, so the division below never has a zero divisor.
            if ((a.y <= p.y) != (b.y <= p.y)) {
                double x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
                if (x > p.x) {
                    ++crossings;
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    // The rules differ where outlines overlap: inside two nested squares drawn the same way,
    // winding is 2 or -2 and the point is in, but 2 crossings are even and it is out.
    return evenOdd ? (crossings % 2 == 1) : (winding != 0);
}

// Compares the recorded elements in order, not the shape they draw: the same rectangle begun at
// another corner is not equal.
bool Path::operator==(const Path& o) const {
    if (elements_.size() != o.elements_.size()) return false;
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const auto &a = elements_[i], &b = o.elements_[i];
        if (a.type != b.type) return false;
        for (int k = 0; k < 3; ++k)
            if (!(a.points[k] == b.points[k])) return false;
    }
    return true;
}

}  // namespace ui
