#pragma once
// Colours: RGBA components in 0..1 (not premultiplied), a plain value.

#include <cstdint>
#include <string>

namespace ui {

struct Color {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;

    constexpr Color() = default;
    constexpr Color(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color&) const = default;

    // 0..255 components, as the kit's RGB constants are written.
    static constexpr Color rgb255(double r_, double g_, double b_, double a_ = 1.0) {
        return {r_ / 255.0, g_ / 255.0, b_ / 255.0, a_};
    }
    // The platform's colorWithWhite:alpha:.
    static constexpr Color withWhite(double w, double a_ = 1.0) { return {w, w, w, a_}; }
    // 0xRRGGBB.
    static constexpr Color hex(std::uint32_t rgb, double a_ = 1.0) {
        return rgb255((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff, a_);
    }

    // The platform's named colours.
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }
    static constexpr Color orange() { return {1, 0.5, 0, 1}; }
    static constexpr Color gray() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr Color darkGray() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr Color lightGray() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr Color darkText() { return {0, 0, 0, 1}; }
    static constexpr Color lightText() { return {1, 1, 1, 0.6}; }
    // The tint of system buttons and controls (0/122/255).
    static constexpr Color systemBlue() { return rgb255(0, 122, 255); }

    constexpr Color withAlpha(double alpha) const { return {r, g, b, alpha}; }
    bool isClear() const { return a <= 0; }
    // Component-wise equality within about half a step of 255.
    bool nearlyEquals(const Color& other, double eps = 0.5 / 255.0) const;
    // The contrast ratio of two opaque colours as the accessibility guidelines define it
    // (1 to 21), from their relative luminance; alpha is not looked at.
    double contrastWith(const Color& other) const;
    std::string description() const;
};

}  // namespace ui
