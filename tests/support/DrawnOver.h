#pragma once
// What a frame drawn over the last one shows after a change, held against the same tree
// drawn afresh: a setter that changes what a view draws but asks for no redraw leaves the
// view's old pixels in the frame.

#include <functional>

#include "ui/GraphicsContext.h"
#include "ui/Image.h"
#include "ui/Rendering.h"
#include "ui/View.h"

namespace tolvane::test {

struct DrawnOver {
    // Pixels the change altered, drawn afresh: none means the case shows nothing.
    int changed = 0;
    // Pixels of the frame drawn over the last one that differ from the fresh drawing.
    int stale = 0;
};

inline int pixelsApart(const ui::Image& a, const ui::Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight()) return a.pixelWidth() * a.pixelHeight();
    int n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x)
            if (!(a.pixelAt(x, y) == b.pixelAt(x, y))) ++n;
    return n;
}

inline ui::Image drawnAfresh(ui::View& root, double scale) {
    auto fresh = ui::GraphicsContext::bitmap(root.bounds().size, scale, false);
    ui::renderViewInContext(root, *fresh);
    return fresh->image();
}

// A picture with detail everywhere, rows of a gradient and a light stripe down it, `side`
// pixels square: drawn at another size it gets levels of its own on every pixel.
inline ui::Image stripedPicture(int side) {
    const double s = side;
    ui::ImageContext ctx({s, s}, false, 1);
    for (int y = 0; y < side; ++y) {
        ctx.context().setFillColor(ui::Color{y / s, 0.4, 1 - y / s, 1});
        ctx.context().fillRect({0, static_cast<double>(y), s, 1});
    }
    ctx.context().setFillColor(ui::Color{0.8, 0.9, 0.9, 1});
    ctx.context().fillRect({s / 3, 0, s / 7, s});
    return ctx.image();
}

// `root` must be opaque over all its bounds, so that each frame of it is drawn over the one
// before. It is drawn twice, the pictures dropped (the kept bitmap then holds its frame);
// `change` runs; the next frame is drawn over the last one.
inline DrawnOver drawOverAfter(ui::View& root, const std::function<void()>& change, double scale = 2) {
    for (int frame = 0; frame < 2; ++frame) (void)ui::renderView(root, scale);
    const ui::Image before = drawnAfresh(root, scale);
    change();
    const ui::Image over = ui::renderView(root, scale);
    const ui::Image after = drawnAfresh(root, scale);
    return {pixelsApart(before, after), pixelsApart(over, after)};
}

}  // namespace tolvane::test
