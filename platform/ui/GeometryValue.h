#pragma once
// Geometry boxed as a foundation::Value (the platform's NSValue), for notification
// user-info dictionaries such as the keyboard's end frame. Reading a value that holds no
// boxed geometry gives zero, as the platform's accessors on nil do.

#include <variant>

#include "foundation/ValueDecl.h"
#include "ui/Geometry.h"

namespace ui {

class GeometryValue : public foundation::Object {
  public:
    using Stored = std::variant<Rect, Point, Size, EdgeInsets>;
    explicit GeometryValue(Stored stored) : stored_(stored) {}

    static foundation::Value withRect(const Rect& r);
    static foundation::Value withPoint(Point p);
    static foundation::Value withSize(Size s);
    static foundation::Value withEdgeInsets(const EdgeInsets& i);

    // Rect::zero() (Point/Size/EdgeInsets zero) unless the value boxes that kind.
    static Rect rectValue(const foundation::Value& v);
    static Point pointValue(const foundation::Value& v);
    static Size sizeValue(const foundation::Value& v);
    static EdgeInsets edgeInsetsValue(const foundation::Value& v);

    const Stored& stored() const { return stored_; }
    std::string description() const override;

  private:
    Stored stored_;
};

}  // namespace ui
