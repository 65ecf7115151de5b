#include "ui/internal/FrameDamage.h"

#include <algorithm>

#include "ui/View.h"

namespace ui::internal::frame {

LastFrame& lastFrame() {
    thread_local LastFrame last;
    return last;
}

long long pixelsIn(const cairo_region_t* region) {
    long long area = 0;
    for (int i = 0, n = cairo_region_num_rectangles(region); i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        area += static_cast<long long>(r.width) * r.height;
    }
    return area;
}

cairo_region_t* damageSince(const LastFrame& last, std::vector<Mark>& marks, int w, int h) {
    cairo_region_t* damage = cairo_region_create();
    const internal::PixelBox frame{0, 0, w, h};
    // Past half the frame, the clips and the walk cost more than they leave out.
    const long long most = static_cast<long long>(w) * h / 2;
    bool whole = false;
    auto add = [&](const internal::PixelBox& box) {
        const internal::PixelBox in = commonPixels(box, frame);
        if (noPixels(in)) return;
        const cairo_rectangle_int_t r{0, in.y0, w, in.height()};  // whole rows
        if (cairo_region_contains_rectangle(damage, &r) == CAIRO_REGION_OVERLAP_IN) return;
        cairo_region_union_rectangle(damage, &r);
        // Whole rows merge into few bands: counting them after each change that adds some stops
        // the count as soon as the frame is to be drawn whole (a scroll moves every row).
        if (pixelsIn(damage) > most) whole = true;
    };
    std::vector<bool> seen(last.marks.size(), false);
    std::size_t reorderedUntil = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        Mark& mark = marks[i];
        if (mark.view->orderStamp() > last.since) reorderedUntil = std::max(reorderedUntil, mark.end);
        const Mark* old = nullptr;
        // Another view made where a gone one was is not that one.
        if (const std::size_t at = last.index.find(mark.view); at != SIZE_MAX && !last.marks[at].ref.expired()) {
            old = &last.marks[at];
            seen[at] = true;
            // What it drew last time it draws again unless it changed, and then all of it is
            // damage anyway.
            mark.resampled = mark.turned || old->resampled;
            mark.groupedPicture = old->groupedPicture;
        }
        if (old && i >= reorderedUntil && mark.view->lookStamp() <= last.since && mark.drawnAlike(*old)) continue;
        add(mark.reach);
        if (old) add(old->reach);
        if (whole) break;
    }
    for (std::size_t i = 0; i < last.marks.size() && !whole; ++i)
        if (!seen[i]) add(last.marks[i].reach);
    // A resampled picture or a turned edge drawn in part gets other levels here and there than
    // drawn whole (Pixman takes another way through a part of it), and glyphs Cairo blends
    // itself lose, under a clip that cuts them, what they draw past Cairo's measure of them: the
    // damage takes all the rows of one it cuts. What is drawn into a group is resampled from
    // the group's origin: the damage takes all the rows of a see-through view and all it holds
    // when it cuts them (its group is made there), and all the rows of the clips around a
    // picture drawn through a group of its own (made the size they leave). Until it cuts none:
    // the rows taken may cut another.
    auto rowsOf = [&](const internal::PixelBox& box, cairo_rectangle_int_t& rows) {
        const internal::PixelBox in = commonPixels(box, frame);
        if (noPixels(in)) return false;
        rows = {0, in.y0, w, in.height()};
        return true;
    };
    for (bool grew = true; grew && !whole;) {
        grew = false;
        for (const Mark& mark : marks) {
            cairo_rectangle_int_t cut, rows;
            if (!(mark.resampled || mark.seeThrough || mark.groupedPicture) ||
                !rowsOf(mark.seeThrough ? mark.tree : mark.reach, cut) ||
                cairo_region_contains_rectangle(damage, &cut) == CAIRO_REGION_OVERLAP_OUT)
                continue;
            const internal::PixelBox& entire = mark.groupedPicture ? mark.clip
                                               : mark.seeThrough   ? mark.tree
                                                                   : mark.reach;
            if (!rowsOf(entire, rows) || cairo_region_contains_rectangle(damage, &rows) == CAIRO_REGION_OVERLAP_IN)
                continue;
            add(entire);
            grew = true;
            if (whole) break;
        }
    }
    if (whole || pixelsIn(damage) > most) {
        cairo_region_destroy(damage);
        return nullptr;
    }
    return damage;
}

}  // namespace ui::internal::frame
