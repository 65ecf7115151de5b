#pragma once
// How GoogleTest prints the platform's geometry and colours in failure messages.

#include <ostream>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace ui {
inline void PrintTo(const Color& c, std::ostream* os) { *os << c.description(); }
inline void PrintTo(const Rect& r, std::ostream* os) { *os << r.description(); }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << " x " << s.height << ")"; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
}  // namespace ui
