/*
 * Boxes a rectangle, point, size or set of edge insets into a foundation::Value and reads it back.
 * The with-functions put their argument in the variant of a shared GeometryValue. The readers go
 * through unbox, which falls back to a default-made result, so a caller cannot tell a missing box
 * from a stored zero.
 */
#include "ui/GeometryValue.h"

#include <fmt/format.h>

namespace ui {

namespace {

template <class T>
T unbox(const foundation::Value& v) {
    auto boxed = v.as<GeometryValue>();
    if (!boxed) return T{};
    // The kind must match exactly: sizeValue on a boxed Rect gives Size{}, not the rect's size.
    if (const T* p = std::get_if<T>(&boxed->stored())) return *p;
    return T{};
}

}  // namespace

foundation::Value GeometryValue::withRect(const Rect& r) {
    return foundation::Value(std::make_shared<GeometryValue>(r));
}
foundation::Value GeometryValue::withPoint(Point p) { return foundation::Value(std::make_shared<GeometryValue>(p)); }
foundation::Value GeometryValue::withSize(Size s) { return foundation::Value(std::make_shared<GeometryValue>(s)); }
foundation::Value GeometryValue::withEdgeInsets(const EdgeInsets& i) {
    return foundation::Value(std::make_shared<GeometryValue>(i));
}

Rect GeometryValue::rectValue(const foundation::Value& v) { return unbox<Rect>(v); }
Point GeometryValue::pointValue(const foundation::Value& v) { return unbox<Point>(v); }
Size GeometryValue::sizeValue(const foundation::Value& v) { return unbox<Size>(v); }
EdgeInsets GeometryValue::edgeInsetsValue(const foundation::Value& v) { return unbox<EdgeInsets>(v); }

std::string GeometryValue::description() const {
    struct Visitor {
        std::string operator()(const Rect& r) const {
            // fmt prints a doubled brace as one, giving NSRect: {{1.5, 2.5}, {3.5, 4.5}}.
            return fmt::format("NSRect: {{{{{}, {}}}, {{{}, {}}}}}", r.x(), r.y(), r.width(), r.height());
        }
        std::string operator()(Point p) const { return fmt::format("NSPoint: {{{}, {}}}", p.x, p.y); }
        std::string operator()(Size s) const { return fmt::format("NSSize: {{{}, {}}}", s.width, s.height); }
        std::string operator()(const EdgeInsets& i) const {
            return fmt::format("UIEdgeInsets: {{{}, {}, {}, {}}}", i.top, i.left, i.bottom, i.right);
        }
    };
    return std::visit(Visitor{}, stored_);
}

}  // namespace ui
