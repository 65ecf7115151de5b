/*
 * Shows columns of rows and turns them like wheels, keeping row counts and selections in step with
 * the data source. The accessors load the counts on demand. Layout and drawing both place rows by
 * position(), a fractional row taken from the column's wheel or, before one is made, from the
 * selection. Touches and mouse notches go to the wheel, whose callbacks ask for layout and drawing
 * and, once it rests, record the row and tell the delegate. Layout fills rowViews_ with the
 * delegate's views, and drawing then writes titles for the rows without one, so it relies on
 * layout having run.
 */
#include "ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RunLoop.h"
#include "ui/GraphicsContext.h"
#include "ui/PickerViewDataSource.h"
#include "ui/PickerViewDelegate.h"
#include "ui/Touch.h"
#include "ui/internal/WheelMotion.h"

namespace ui {

namespace {
// Points kept free to the left and right of the columns.
constexpr double kSideMargin = 8;
}

PickerView::PickerView() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

// Defined here because the header only declares WheelMotion, and destroying the unique_ptrs in
// wheels_ needs the complete type.
PickerView::~PickerView() = default;

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Only marked here: the new source is first asked in ensureLoaded, and until then counts_
    // still describes the old one.
    needsReload_ = true;
    setNeedsLayout();
    // The wheels drawn next are read from it.
    setNeedsDisplay();
}

void PickerView::setDelegate(std::weak_ptr<PickerViewDelegate> delegate) {
    // No reload: the counts come from the data source alone, and titles, widths and heights are
    // asked for afresh at each use.
    delegate_ = std::move(delegate);
    setNeedsLayout();
    setNeedsDisplay();
}

// Asks the source for the rows of each component and brings counts_, selected_ and wheels_ to the
// same length, so one index is good for all three. No source, or a negative answer, counts as
// zero.
void PickerView::loadCounts() {
    auto ds = dataSource();
    int components = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    counts_.assign(static_cast<std::size_t>(components), 0);
    // Unlike counts_, this is not cleared: earlier selections survive the reload and added
    // components start at row 0. The clamp below then fits them to the new rows, so a selection of
    // 7 with 5 rows left becomes 4.
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (int c = 0; c < components; ++c) {
        int rows = std::max(0, ds->numberOfRowsInComponent(*this, c));
        counts_[static_cast<std::size_t>(c)] = rows;
        int& sel = selected_[static_cast<std::size_t>(c)];
        sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
    }
    needsReload_ = false;
    // Surplus wheels are destroyed, and new places stay null until wheel() fills them.
    wheels_.resize(counts_.size());
    for (int c = 0; c < components; ++c) {
        if (auto& w = wheels_[static_cast<std::size_t>(c)]) {
            w->setRange(0, std::max(0, counts_[static_cast<std::size_t>(c)] - 1));
            w->jumpTo(selected_[static_cast<std::size_t>(c)]);
        }
    }
}

void PickerView::ensureLoaded() {
    if (needsReload_) loadCounts();
}

// Drops the row views as well as the counts, so the delegate is offered no old view to reuse at
// the next layout.
void PickerView::reloadAllComponents() {
    loadCounts();
    for (auto& [key, view] : rowViews_) {
        if (view->superview().get() == this) view->removeFromSuperview();
    }
    rowViews_.clear();
    setNeedsLayout();
    setNeedsDisplay();
}

void PickerView::reloadComponent(int component) {
    // If a load is still due, this reads every component first and gives the arrays below their
    // right length.
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || component < 0 || component >= static_cast<int>(counts_.size())) return;
    int rows = std::max(0, ds->numberOfRowsInComponent(*this, component));
    counts_[static_cast<std::size_t>(component)] = rows;
    int& sel = selected_[static_cast<std::size_t>(component)];
    sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
    if (auto& w = wheels_[static_cast<std::size_t>(component)]) {
        w->setRange(0, std::max(0, rows - 1));
        w->jumpTo(sel);
    }
    for (auto it = rowViews_.begin(); it != rowViews_.end();) {
        if (it->first.first == component) {
            if (it->second->superview().get() == this) it->second->removeFromSuperview();
            // erase returns the next valid iterator; advancing the erased one would be undefined.
            it = rowViews_.erase(it);
        } else {
            ++it;
        }
    }
    setNeedsLayout();
    setNeedsDisplay();
}

int PickerView::numberOfComponents() {
    ensureLoaded();
    return static_cast<int>(counts_.size());
}

int PickerView::numberOfRowsInComponent(int component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(component)];
}

int PickerView::selectedRowInComponent(int component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(counts_.size())) return -1;
    // selected_ holds 0 for an empty component too, so the count has to tell "no row" apart from
    // row 0.
    if (counts_[static_cast<std::size_t>(component)] == 0) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(counts_.size())) return;
    int rows = counts_[static_cast<std::size_t>(component)];
    if (rows == 0) return;
    selected_[static_cast<std::size_t>(component)] = std::clamp(row, 0, rows - 1);
    if (auto& w = wheels_[static_cast<std::size_t>(component)])
        w->jumpTo(selected_[static_cast<std::size_t>(component)]);
    setNeedsLayout();
    setNeedsDisplay();
}

// Refuses a row out of range, where selectRow would clamp it. The delegate is told even if the row
// was already selected, unlike in settled().
bool PickerView::userSelectRow(int row, int component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(counts_.size())) return false;
    if (row < 0 || row >= counts_[static_cast<std::size_t>(component)]) return false;
    selectRow(row, component, true);
    // Holds the picker through the callback, in which the delegate may let go of it.
    auto keep = self();
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
    return true;
}

Size PickerView::rowSizeForComponent(int component) {
    Rect column = columnRect(component);
    double height = kDefaultRowHeight;
    if (auto d = delegate()) height = d->rowHeightForComponent(*this, component).value_or(height);
    return Size{column.width(), height};
}

// A plain title wins over an attributed one, even when it is an empty string; the attributed title
// is asked for only after std::nullopt.
std::string PickerView::titleForRow(int row, int component) {
    auto d = delegate();
    if (!d) return {};
    if (auto title = d->titleForRow(*this, row, component)) return *title;
    if (auto attributed = d->attributedTitleForRow(*this, row, component)) return attributed->string();
    return {};
}

// Refreshes the views around the current position first, so the answer fits where the wheel stands
// now. With a delegate set, that asks it again about each row in sight.
std::shared_ptr<View> PickerView::viewForRow(int row, int component) {
    ensureLoaded();
    updateRowViews();
    auto it = rowViews_.find({component, row});
    return it == rowViews_.end() ? nullptr : it->second;
}

// Columns share the inner width equally unless the delegate gives a width, and the group is
// centred in what is left over. In bounds 320 wide, inner is 304; two columns of 100 leave 104, so
// the first starts at 8 + 52 = 60 and the second at 160. Columns wider than inner in total start
// at the margin and run on to the right.
Rect PickerView::columnRect(int component) {
    ensureLoaded();
    Rect b = bounds();
    int n = static_cast<int>(counts_.size());
    // This also keeps n above zero for the division below.
    if (component < 0 || component >= n) return Rect::zero();
    double inner = std::max(0.0, b.width() - 2 * kSideMargin);
    auto d = delegate();
    std::vector<double> widths(static_cast<std::size_t>(n), inner / n);
    if (d) {
        for (int c = 0; c < n; ++c) {
            if (auto w = d->widthForComponent(*this, c)) widths[static_cast<std::size_t>(c)] = *w;
        }
    }
    double total = 0;
    for (double w : widths) total += w;
    double x = kSideMargin + std::max(0.0, (inner - total) / 2);
    for (int c = 0; c < component; ++c) x += widths[static_cast<std::size_t>(c)];
    return Rect{x, b.y(), widths[static_cast<std::size_t>(component)], b.height()};
}

// Places a row by its distance from the wheel's position, which sits in the middle of the column.
// With a column 216 high from y 0 and rows of 32, the middle row's top is 92; at position 3.5, row
// 4 lies half a row lower, at 108.
Rect PickerView::rowRect(int row, int component) {
    Rect column = columnRect(component);
    double h = rowSizeForComponent(component).height;
    double centreTop = column.y() + (column.height() - h) / 2;
    return Rect{column.x(), centreTop + (row - position(component)) * h, column.width(), h};
}

// Works without a wheel, so a picker nobody has turned can be laid out and drawn from its
// selection alone. It does not load the counts; an unknown component gives 0.
double PickerView::position(int component) const {
    const auto c = static_cast<std::size_t>(component);
    if (c < wheels_.size() && wheels_[c]) return wheels_[c]->position();
    return c < selected_.size() ? selected_[c] : 0;
}

internal::WheelMotion* PickerView::wheel(int component) {
    ensureLoaded();
    if (component < 0 || component >= static_cast<int>(counts_.size())) return nullptr;
    wheels_.resize(counts_.size());
    auto& w = wheels_[static_cast<std::size_t>(component)];
    if (!w) {
        w = std::make_unique<internal::WheelMotion>();
        w->setRange(0, std::max(0, counts_[static_cast<std::size_t>(component)] - 1));
        w->jumpTo(selected_[static_cast<std::size_t>(component)]);
        // The callbacks are set after the jump, so placing a new wheel on its selected row cannot
        // call them.
        w->onChange = [this] {
            setNeedsLayout();
            setNeedsDisplay();
        };
        w->onSettle = [this, component](int row) { settled(component, row); };
    }
    // Renewed on each call, since the delegate may answer with another height later.
    w->setRowHeight(rowSizeForComponent(component).height);
    return w.get();
}

// Gives -1 for a point outside the columns, such as one in a side margin; wheel() turns that into
// nullptr.
int PickerView::componentAt(Point point) {
    ensureLoaded();
    for (int c = 0; c < static_cast<int>(counts_.size()); ++c) {
        if (columnRect(c).contains(point)) return c;
    }
    return -1;
}

// Records the row before telling the delegate, so reading the selection back in the callback gives
// the new row. A turn that ends on the row already selected is not reported.
void PickerView::settled(int component, int row) {
    if (component >= static_cast<int>(counts_.size()) || counts_[static_cast<std::size_t>(component)] == 0) return;
    int& sel = selected_[static_cast<std::size_t>(component)];
    if (sel == row) return;
    sel = row;
    auto keep = self();
    if (auto d = delegate()) d->didSelectRow(*this, row, component);
}

// Components never touched have a null wheel and count as still.
bool PickerView::isTurning() const {
    return std::any_of(wheels_.begin(), wheels_.end(), [](const auto& w) { return w && w->isMoving(); });
}

void PickerView::touchesBegan(const TouchSet& touches, const Event* event) {
    if (touches.empty()) return;
    const Point p = touches.front()->locationInView(this);
    const int c = componentAt(p);
    auto* w = wheel(c);
    // c may be -1 here; wheel() then returned nullptr, and the short circuit keeps it from being
    // used as an index.
    if (!w || counts_[static_cast<std::size_t>(c)] == 0) {
        View::touchesBegan(touches, event);
        return;
    }
    // Later moves go to this wheel by index, so a finger that slides over another column keeps
    // turning the first one.
    touchedComponent_ = c;
    w->beginDrag(p.y, touches.front()->timestamp());
}

void PickerView::touchesMoved(const TouchSet& touches, const Event* event) {
    auto* w = touches.empty() ? nullptr : wheel(touchedComponent_);
    if (!w) {
        View::touchesMoved(touches, event);
        return;
    }
    w->dragTo(touches.front()->locationInView(this).y, touches.front()->timestamp());
}

void PickerView::touchesEnded(const TouchSet& touches, const Event* event) {
    auto* w = touches.empty() ? nullptr : wheel(touchedComponent_);
    // Copied before the reset, because the column's middle is still needed for the lift.
    const int c = touchedComponent_;
    touchedComponent_ = -1;
    if (!w) {
        View::touchesEnded(touches, event);
        return;
    }
    const Point p = touches.front()->locationInView(this);
    const Rect column = columnRect(c);
    // A touch keeps the time of its last move; the finger lifts now.
    w->lift(p.y, column.y() + column.height() / 2, foundation::RunLoop::main().now());
}

void PickerView::touchesCancelled(const TouchSet& touches, const Event* event) {
    // No touch position is needed here, so an empty set still ends the drag.
    auto* w = wheel(touchedComponent_);
    touchedComponent_ = -1;
    if (!w) {
        View::touchesCancelled(touches, event);
        return;
    }
    w->cancelDrag();
}

bool PickerView::turnByNotches(Point point, double notches) {
    const int c = componentAt(point);
    auto* w = wheel(c);
    if (!w || counts_[static_cast<std::size_t>(c)] == 0) return false;
    return w->turnByNotches(notches);
}

// Asks the delegate for a view for each row near the middle, then swaps the new set in for
// rowViews_. Callers load the counts first. Without a delegate the new set is empty, so the old
// views all go.
void PickerView::updateRowViews() {
    auto d = delegate();
    std::map<std::pair<int, int>, std::shared_ptr<View>> shown;
    std::vector<std::shared_ptr<View>> spare;
    if (d) {
        for (int c = 0; c < static_cast<int>(counts_.size()); ++c) {
            const double at = position(c);
            // floor and ceil widen the window while a wheel is between rows: at 5 it covers rows 3
            // to 7, at 5.4 rows 3 to 8. The ends are cut to the rows that exist.
            for (int r = std::max(0, static_cast<int>(std::floor(at)) - kVisibleRowsAround);
                 r < std::min(counts_[static_cast<std::size_t>(c)],
                              static_cast<int>(std::ceil(at)) + kVisibleRowsAround + 1);
                 ++r) {
                auto old = rowViews_.find({c, r});
                std::shared_ptr<View> reusing = old == rowViews_.end() ? nullptr : old->second;
                auto view = d->viewForRow(*this, r, c, reusing);
                // A row without a view stays out of the map, which is how drawRect knows to write
                // its title.
                if (!view) continue;
                view->setFrame(rowRect(r, c));
                shown[{c, r}] = view;
            }
        }
    }
    for (auto& entry : rowViews_) {
        const std::shared_ptr<View>& view = entry.second;
        // Compared by view and not by row, so a view the delegate has moved to another row stays
        // in place. One that has since gone to another superview is left alone.
        bool kept = std::any_of(shown.begin(), shown.end(), [&](const auto& e) { return e.second == view; });
        if (!kept && view->superview().get() == this) view->removeFromSuperview();
    }
    for (auto& [key, view] : shown) {
        if (view->superview().get() != this) addSubview(view);
    }
    rowViews_ = std::move(shown);
}

void PickerView::layoutSubviews() {
    View::layoutSubviews();
    ensureLoaded();
    updateRowViews();
}

void PickerView::drawRect(GraphicsContext& ctx, const Rect&) {
    ensureLoaded();
    Rect b = bounds();
    double h = kDefaultRowHeight;
    // The selection band.
    ctx.setStrokeColor(Color::withWhite(0.8));
    ctx.setLineWidth(1);
    double bandTop = b.y() + (b.height() - h) / 2;
    ctx.strokeLineSegments({{b.x(), bandTop}, {b.maxX(), bandTop}, {b.x(), bandTop + h}, {b.maxX(), bandTop + h}});
    TextStyle style;
    style.font = Font::systemFont(21);
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::TruncateTail;
    ctx.saveGState();
    ctx.clipToRect(b);
    for (int c = 0; c < static_cast<int>(counts_.size()); ++c) {
        const double at = position(c);
        // The nearest row is drawn black while the wheel turns; at 3.5 lround gives 4.
        const long selected = std::lround(at);
        for (int r = std::max(0, static_cast<int>(std::floor(at)) - kVisibleRowsAround);
             r <
             std::min(counts_[static_cast<std::size_t>(c)], static_cast<int>(std::ceil(at)) + kVisibleRowsAround + 1);
             ++r) {
            // This row's view is a subview and shows itself; a title here would be drawn as well.
            if (rowViews_.count({c, r})) continue;
            Rect row = rowRect(r, c);
            double lineHeight = std::ceil(style.font.lineHeight());
            Rect line{row.x(), row.y() + (row.height() - lineHeight) / 2, row.width(), lineHeight};
            Color color = r == selected ? Color::black() : Color::withWhite(0.6);
            ctx.drawText(titleForRow(r, c), line, style, color);
        }
    }
    ctx.restoreGState();
}

}  // namespace ui
