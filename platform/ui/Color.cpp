#include "ui/Color.h"

#include <fmt/format.h>

#include <cmath>

namespace ui {

bool Color::nearlyEquals(const Color& o, double eps) const {
    return std::fabs(r - o.r) <= eps && std::fabs(g - o.g) <= eps && std::fabs(b - o.b) <= eps &&
           std::fabs(a - o.a) <= eps;
}

std::string Color::description() const { return fmt::format("RGBA({:g} {:g} {:g} {:g})", r, g, b, a); }

}  // namespace ui
