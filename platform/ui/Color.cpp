/*
 * Compares colours by tolerance and by contrast, and formats them as text.
 */
#include "ui/Color.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace ui {

bool Color::nearlyEquals(const Color& o, double eps) const {
    return std::fabs(r - o.r) <= eps && std::fabs(g - o.g) <= eps && std::fabs(b - o.b) <= eps &&
           std::fabs(a - o.a) <= eps;
}

namespace {
// Undoes the sRGB transfer curve per channel before weighting; the weights add up to 1, so white
// gives 1 and black 0.
double luminance(const Color& c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
}  // namespace

double Color::contrastWith(const Color& other) const {
    const double la = luminance(*this);
    const double lb = luminance(other);
    // Larger over smaller makes the order of the colours irrelevant; white against black is 1.05 /
    // 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string Color::description() const { return fmt::format("RGBA({:g} {:g} {:g} {:g})", r, g, b, a); }

}  // namespace ui
