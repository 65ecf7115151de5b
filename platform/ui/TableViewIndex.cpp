/*
 * Draws a column of section titles and turns touches on it into title positions, passed to
 * onSelect_. Drawing and hit testing both take their geometry from rowHeight() and firstY(), so
 * the title under the finger is the one reported. lastIndex_ holds the last reported position
 * during a touch and goes back to -1 when the touch ends or is cancelled.
 */
#include "ui/TableViewIndex.h"

#include <algorithm>
#include <cmath>

#include "ui/GraphicsContext.h"

namespace ui {

namespace {
constexpr double kTitleHeight = 14;
const Font& indexFont() {
    static const Font font = Font::boldSystemFont(11);
    return font;
}
}  // namespace

TableViewIndex::TableViewIndex() {
    setBackgroundColor(std::nullopt);
    setOpaque(false);
}

void TableViewIndex::setTitles(std::vector<std::string> titles) {
    titles_ = std::move(titles);
    setNeedsDisplay();
}

void TableViewIndex::setColor(std::optional<Color> c) {
    color_ = c;
    setNeedsDisplay();
}

// Shown at once when a finger is on the index.
void TableViewIndex::setTrackingBackgroundColor(std::optional<Color> c) {
    trackingBackgroundColor_ = c;
    setNeedsDisplay();
}

double TableViewIndex::rowHeight() const {
    if (titles_.empty()) return 0;
    // Rows shrink once the titles no longer fit: in a height of 480, 10 titles get 14 each, but 50
    // titles get 9.6.
    return std::min(kTitleHeight, bounds().height() / static_cast<double>(titles_.size()));
}

// Centres the block of rows: 10 titles in a height of 480 start at 170.
double TableViewIndex::firstY() const {
    return (bounds().height() - rowHeight() * static_cast<double>(titles_.size())) / 2;
}

// Touches above or below the rows clamp to the first or last title; -1 means there are no rows to
// hit. With 10 titles in a height of 480, y = 200 gives floor(30 / 14) = 2.
int TableViewIndex::indexAtPoint(Point p) const {
    double h = rowHeight();
    if (h <= 0) return -1;
    double y = p.y - firstY();
    if (y < 0) return 0;
    int index = static_cast<int>(std::floor(y / h));
    return std::min(index, static_cast<int>(titles_.size()) - 1);
}

void TableViewIndex::selectIndex(int index) {
    // Also drops the -1 that indexAtPoint() returns when there are no rows.
    if (index < 0 || index >= static_cast<int>(titles_.size())) return;
    lastIndex_ = index;
    if (onSelect_) onSelect_(index);
}

void TableViewIndex::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    if (tracking_ && trackingBackgroundColor_) {
        ctx.setFillColor(*trackingBackgroundColor_);
        ctx.fillRect(b);
    }
    TextStyle style;
    style.font = indexFont();
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    style.lineBreakMode = LineBreakMode::Clip;
    double h = rowHeight();
    double y = firstY();
    Color color = color_.value_or(tintColor());
    for (const std::string& title : titles_) {
        ctx.drawText(title, Rect{0, y, b.width(), h}, style, color);
        y += h;
    }
}

void TableViewIndex::touchesBegan(const TouchSet& touches, const Event*) {
    tracking_ = true;
    setNeedsDisplay();
    if (!touches.empty() && touches.front()) selectIndex(indexAtPoint(touches.front()->locationInView(this)));
}

void TableViewIndex::touchesMoved(const TouchSet& touches, const Event*) {
    if (touches.empty() || !touches.front()) return;
    int index = indexAtPoint(touches.front()->locationInView(this));
    // Reports only when the finger reaches another title, so moving within one row does not call
    // onSelect_ again.
    if (index != lastIndex_) selectIndex(index);
}

void TableViewIndex::touchesEnded(const TouchSet&, const Event*) {
    tracking_ = false;
    lastIndex_ = -1;
    setNeedsDisplay();
}

void TableViewIndex::touchesCancelled(const TouchSet&, const Event*) {
    tracking_ = false;
    lastIndex_ = -1;
    setNeedsDisplay();
}

}  // namespace ui
