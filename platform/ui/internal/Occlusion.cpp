#include "ui/internal/Occlusion.h"

#include <cstdint>

namespace ui::internal::frame {

namespace {

cairo_rectangle_int_t rectangleOf(const internal::PixelBox& b) { return {b.x0, b.y0, b.width(), b.height()}; }

bool overlap(const cairo_rectangle_int_t& a, const cairo_rectangle_int_t& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// A view drawn before a candidate occluder: the pixels of its bounds, and whether it fills
// them see-through (a dimming overlay), which drawn inside it still costs a blend under it.
struct DrawnBefore {
    const View* view;
    cairo_rectangle_int_t box;
    bool seeThroughFill;
};

// What is drawn before the candidates, found by where it lies: a screen of small views (a grid
// of tiles) would otherwise have each candidate look through all drawn before it. A coarse
// grid of the frame's pixels lists in each cell what touches it; what spans many cells (a
// screen's backgrounds) is listed once and looked through whole.
class DrawnBeforeIndex {
  public:
    DrawnBeforeIndex(int width, int height)
        : columns_(std::max(1, (width + kCell - 1) / kCell)),
          rows_(std::max(1, (height + kCell - 1) / kCell)),
          cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {}

    void add(const DrawnBefore& drawn) {
        const auto at = static_cast<std::uint32_t>(items_.size());
        items_.push_back(drawn);
        int x0, y0, x1, y1;
        if (!cellsOf(drawn.box, x0, y0, x1, y1)) return;
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            wide_.push_back(at);
            return;
        }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells_[static_cast<std::size_t>(y * columns_ + x)].push_back(at);
    }

    // Whether anything drawn before `box` lies under it, other than the opaque backgrounds of the
    // views it is drawn inside (`path`: a table under its cells), which are already drawn only
    // around their subviews: an occluder over nothing else only costs its clips.
    bool hidesSomething(const cairo_rectangle_int_t& box, const std::vector<const View*>& path) const {
        auto under = [&](std::uint32_t at) {
            const DrawnBefore& d = items_[at];
            return overlap(d.box, box) &&
                   (d.seeThroughFill || std::find(path.begin(), path.end(), d.view) == path.end());
        };
        if (std::any_of(wide_.begin(), wide_.end(), under)) return true;
        int x0, y0, x1, y1;
        if (!cellsOf(box, x0, y0, x1, y1)) return false;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const auto& cell = cells_[static_cast<std::size_t>(y * columns_ + x)];
                if (std::any_of(cell.begin(), cell.end(), under)) return true;
            }
        return false;
    }

  private:
    static constexpr int kCell = 64;
    static constexpr int kMostCells = 16;

    bool cellsOf(const cairo_rectangle_int_t& box, int& x0, int& y0, int& x1, int& y1) const {
        if (box.width <= 0 || box.height <= 0) return false;
        x0 = std::clamp(box.x / kCell, 0, columns_ - 1);
        y0 = std::clamp(box.y / kCell, 0, rows_ - 1);
        x1 = std::clamp((box.x + box.width - 1) / kCell, 0, columns_ - 1);
        y1 = std::clamp((box.y + box.height - 1) / kCell, 0, rows_ - 1);
        return box.x + box.width > 0 && box.y + box.height > 0 && box.x < columns_ * kCell && box.y < rows_ * kCell;
    }

    int columns_, rows_;
    std::vector<DrawnBefore> items_;
    std::vector<std::uint32_t> wide_;
    std::vector<std::vector<std::uint32_t>> cells_;
};

// The pixels an upright view's bounds touch, as far as the clips around it are known to let
// them.
bool boundsTouched(const Mark& mark, cairo_rectangle_int_t& out) {
    const Rect r = mark.view->bounds();
    const cairo_matrix_t& m = mark.at;
    const double left = m.x0 + m.xx * r.x(), right = m.x0 + m.xx * (r.x() + r.width());
    const double top = m.y0 + m.yy * r.y(), bottom = m.y0 + m.yy * (r.y() + r.height());
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom)) return false;
    const internal::PixelBox& in = mark.inside;
    const double x0 = std::max<double>(in.x0, std::floor(left)), x1 = std::min<double>(in.x1, std::ceil(right));
    const double y0 = std::max<double>(in.y0, std::floor(top)), y1 = std::min<double>(in.y1, std::ceil(bottom));
    if (!(x1 > x0 && y1 > y0)) return false;
    out = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
    return true;
}

}  // namespace

Cover coverOf(const std::vector<Mark>& marks, int w, int h) {
    Cover cover;
    const internal::PixelBox frame{0, 0, w, h};
    std::size_t at = SIZE_MAX;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const internal::PixelBox& fills = marks[i].fills;
        if (noPixels(fills)) continue;
        if (fills == frame) at = i;
        cover.filled.push_back(rectangleOf(fills));
    }
    if (at != SIZE_MAX) {
        cover.view = marks[at].view;
        // The views it is drawn inside: those whose marks run past its own.
        for (std::size_t i = 0; i < at;) {
            if (marks[i].end > at) {
                cover.ancestors.push_back(marks[i].view);
                ++i;
            } else {
                i = marks[i].end;
            }
        }
        cover.wipeFirst = false;
    } else if (!cover.filled.empty()) {
        cairo_region_t* filled =
            cairo_region_create_rectangles(cover.filled.data(), static_cast<int>(cover.filled.size()));
        const cairo_rectangle_int_t whole{0, 0, w, h};
        cover.wipeFirst = cairo_region_contains_rectangle(filled, &whole) != CAIRO_REGION_OVERLAP_IN;
        cairo_region_destroy(filled);
    }
    return cover;
}

void findOccluders(const std::vector<Mark>& marks, const Cover& cover, Occlusion& found) {
    DrawnBeforeIndex drawn(found.width, found.height);
    bool coverReached = cover.view == nullptr;
    // The views the one at hand is drawn inside, with where their marks end.
    std::vector<const View*> path;
    std::vector<std::size_t> pathEnds;
    for (std::size_t i = 0; i < marks.size();) {
        const Mark& mark = marks[i];
        while (!pathEnds.empty() && pathEnds.back() <= i) {
            path.pop_back();
            pathEnds.pop_back();
        }
        bool drawsItself = true;
        if (!coverReached) {
            if (mark.view == cover.view) {
                coverReached = true;
            } else if (std::find(cover.ancestors.begin(), cover.ancestors.end(), mark.view) == cover.ancestors.end()) {
                i = mark.end;
                continue;
            } else {
                drawsItself = false;
            }
        }
        // Drawn see-through, nothing in it hides what is under it; turned or mirrored, nothing
        // in it is known to set whole pixels.
        if (mark.seeThrough || !mark.upright) {
            i = mark.end;
            continue;
        }
        if (drawsItself && mark.view != cover.view && !noPixels(mark.backgroundSets)) {
            const cairo_rectangle_int_t box = rectangleOf(mark.backgroundSets);
            if (drawn.hidesSomething(box, path)) {
                found.occluders.push_back({mark.view, box, false});
                for (const View* held : path)
                    if (!found.holds(*held)) found.holders.push_back(held);
                if (!found.holds(*mark.view)) found.holders.push_back(mark.view);
            }
        }
        cairo_rectangle_int_t box;
        if (drawsItself && boundsTouched(mark, box)) {
            const auto bg = mark.view->layer().backgroundColor();
            drawn.add({mark.view, box, bg && bg->a > 0 && bg->a < 1});
        }
        path.push_back(mark.view);
        pathEnds.push_back(mark.end);
        ++i;
    }
}

}  // namespace ui::internal::frame
