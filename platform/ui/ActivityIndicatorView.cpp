/*
 * Draws a spinner as one still frame of twelve spokes and keeps its running state in a flag.
 * Starting and stopping only change that flag and the visibility; style and colour changes ask for
 * a redraw, and drawRect() takes its colour from effectiveColor().
 */
#include "ui/ActivityIndicatorView.h"

#include <cmath>

#include "ui/GraphicsContext.h"

namespace ui {

namespace {
double sideFor(ActivityIndicatorStyle s) { return s == ActivityIndicatorStyle::WhiteLarge ? 37 : 20; }
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    setUserInteractionEnabled(false);
    setOpaque(false);
    double side = sideFor(style);
    setFrame({0, 0, side, side});
    setHidden(true);
}

// Leaves the frame alone: after a change to or from the large style only sizeThatFits() gives the
// new side.
void ActivityIndicatorView::setStyle(ActivityIndicatorStyle s) {
    style_ = s;
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(std::optional<Color> c) {
    color_ = c;
    setNeedsDisplay();
}

Color ActivityIndicatorView::effectiveColor() const {
    if (color_) return *color_;
    return style_ == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool on) {
    hidesWhenStopped_ = on;
    // A running spinner stays visible; the setting then takes effect in stopAnimating().
    if (!animating_) setHidden(on);
}

Size ActivityIndicatorView::sizeThatFits(const Size&) const {
    double side = sideFor(style_);
    return {side, side};
}

void ActivityIndicatorView::drawRect(GraphicsContext& ctx, const Rect&) {
    // Twelve spokes fading round the circle (a still frame of the spinner).
    Rect b = bounds();
    // The shorter side sets the radius, so the circle fits a frame that is not square.
    double r = std::min(b.size.width, b.size.height) / 2;
    Point c{b.midX(), b.midY()};
    Color color = effectiveColor();
    ctx.saveGState();
    ctx.setLineWidth(std::max(1.0, r / 5));
    ctx.setLineCap(LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        double a = i * 3.14159265358979323846 / 6;
        // Alpha rises evenly from 0.25 of the colour's own at spoke 0 to all of it at spoke 11,
        // with spokes 30 degrees apart.
        ctx.setStrokeColor(color.withAlpha(color.a * (0.25 + 0.75 * i / 11.0)));
        ctx.strokeLineSegments({{c.x + std::cos(a) * r * 0.5, c.y + std::sin(a) * r * 0.5},
                                {c.x + std::cos(a) * r * 0.9, c.y + std::sin(a) * r * 0.9}});
    }
    ctx.restoreGState();
}

}  // namespace ui
