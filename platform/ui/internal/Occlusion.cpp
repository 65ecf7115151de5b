#include "ui/internal/Occlusion.h"

namespace ui::internal::frame {

namespace {

bool fillsFrame(const PixelMap& m, const Rect& r, int w, int h) {
    const double left = m.tx + m.sx * r.x(), right = m.tx + m.sx * (r.x() + r.width());
    const double top = m.ty + m.sy * r.y(), bottom = m.ty + m.sy * (r.y() + r.height());
    return left <= 0 && top <= 0 && right >= w && bottom >= h;
}

void findCover(const View& view, const PixelMap& m, int w, int h, std::vector<const View*>& path, Cover& found) {
    // A view drawn see-through (and all it holds) hides nothing completely.
    if (view.isHidden() || view.alpha() < 1) return;
    const Layer& layer = view.layer();
    const bool fills = fillsFrame(m, view.bounds(), w, h) && layer.cornerRadius() <= 0;
    const bool opaque = view.fillsBoundsOpaquely();
    if (fills && opaque) {
        found.view = &view;
        found.ancestors = path;
    }
    if (opaque) {
        const Rect r = view.bounds();
        cairo_rectangle_int_t inside;
        if (wholePixelsInside(m.tx + m.sx * r.x(), m.ty + m.sy * r.y(), m.tx + m.sx * (r.x() + r.width()),
                              m.ty + m.sy * (r.y() + r.height()), {0, 0, w, h}, inside))
            found.filled.push_back(inside);
    }
    // Past a clip smaller than the frame nothing fills it.
    if (layer.masksToBounds() && !fills) return;
    path.push_back(&view);
    for (const auto& sub : view.subviews()) {
        const AffineTransform t = toSuperview(*sub);
        if (t.b != 0 || t.c != 0 || t.a <= 0 || t.d <= 0) continue;
        findCover(*sub, {m.sx * t.a, m.sy * t.d, m.tx + m.sx * t.tx, m.ty + m.sy * t.ty}, w, h, path, found);
    }
    path.pop_back();
}

}  // namespace

Cover coverOf(View& view, double scale, int w, int h) {
    const Rect b = view.bounds();
    Cover cover;
    std::vector<const View*> path;
    findCover(view, {scale, scale, -b.x() * scale, -b.y() * scale}, w, h, path, cover);
    if (cover.view) {
        cover.wipeFirst = false;
    } else if (!cover.filled.empty()) {
        cairo_region_t* filled =
            cairo_region_create_rectangles(cover.filled.data(), static_cast<int>(cover.filled.size()));
        const cairo_rectangle_int_t frame{0, 0, w, h};
        cover.wipeFirst = cairo_region_contains_rectangle(filled, &frame) != CAIRO_REGION_OVERLAP_IN;
        cairo_region_destroy(filled);
    }
    return cover;
}

void findOccluders(const View& view, const cairo_matrix_t& m, cairo_rectangle_int_t clip, OcclusionSearch& search) {
    if (view.isHidden() || view.alpha() <= 0) return;
    bool drawsItself = true;
    if (!search.coverReached) {
        if (&view == search.cover.view) {
            search.coverReached = true;
        } else {
            const auto& ancestors = search.cover.ancestors;
            if (std::find(ancestors.begin(), ancestors.end(), &view) == ancestors.end()) return;
            drawsItself = false;
        }
    }
    // Drawn see-through, nothing in it hides what is under it.
    if (view.alpha() < 1) return;
    const Layer& layer = view.layer();
    const double radius = std::max(0.0, layer.cornerRadius());
    const double inset = std::ceil(radius * std::max(m.xx, m.yy));
    if (drawsItself && &view != search.cover.view) {
        const auto bg = layer.backgroundColor();
        // A rounded picture is drawn from a kept bitmap, its background with it.
        Rect at;
        const bool roundedPicture = radius > 0 && view.solePicture(at);
        cairo_rectangle_int_t box = clip;
        if (bg && bg->a >= 1 && !roundedPicture && narrowToWholePixels(m, view.bounds(), inset, box) &&
            search.hidesSomething(box)) {
            search.found.occluders.push_back({&view, box, false});
            for (const View* held : search.path)
                if (!search.found.holds(*held)) search.found.holders.push_back(held);
            if (!search.found.holds(view)) search.found.holders.push_back(&view);
        }
    }
    if (drawsItself) {
        const Rect r = view.bounds();
        const double left = m.x0 + m.xx * r.x(), right = m.x0 + m.xx * (r.x() + r.width());
        const double top = m.y0 + m.yy * r.y(), bottom = m.y0 + m.yy * (r.y() + r.height());
        if (std::isfinite(left) && std::isfinite(right) && std::isfinite(top) && std::isfinite(bottom)) {
            const double x0 = std::max<double>(clip.x, std::floor(left)),
                         x1 = std::min<double>(double(clip.x) + clip.width, std::ceil(right));
            const double y0 = std::max<double>(clip.y, std::floor(top)),
                         y1 = std::min<double>(double(clip.y) + clip.height, std::ceil(bottom));
            const auto bg = layer.backgroundColor();
            if (x1 > x0 && y1 > y0)
                search.drawn.push_back(
                    {&view,
                     {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)},
                     bg && bg->a > 0 && bg->a < 1});
        }
    }
    if (drawsItself && layer.masksToBounds() && !narrowToWholePixels(m, view.bounds(), inset, clip)) return;
    search.path.push_back(&view);
    for (const auto& sub : view.subviews()) {
        cairo_matrix_t own;
        if (subviewPixels(*sub, m, own)) findOccluders(*sub, own, clip, search);
    }
    search.path.pop_back();
}

}  // namespace ui::internal::frame
