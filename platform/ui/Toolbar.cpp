/*
 * Places a row of bar button items and paints the bar behind them. items_, itemViews_ and frames_
 * run in parallel by index, with a null view for each space; setItems() rebuilds the first two and
 * layoutSubviews() the third. The look setters only ask for a redraw, which drawRect() answers
 * without touching the layout.
 */
#include "ui/Toolbar.h"

#include <algorithm>

#include "ui/BarButtonItem.h"
#include "ui/GraphicsContext.h"

namespace ui {

Toolbar::Toolbar() = default;
Toolbar::~Toolbar() = default;

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    for (auto& view : itemViews_) {
        // A view that has since moved to another parent is left there.
        if (view && view->superview().get() == this) view->removeFromSuperview();
    }
    items_ = std::move(items);
    // Nulls go before the views are collected, since the layout dereferences every item and the
    // indices must match.
    std::erase(items_, nullptr);
    itemViews_.clear();
    for (auto& item : items_) {
        auto view = item->isSpace() ? nullptr : item->itemView();
        itemViews_.push_back(view);
        if (view) addSubview(view);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

void Toolbar::setBarStyle(BarStyle style) {
    barStyle_ = style;
    setNeedsDisplay();
}

// The bar's own fill is see-through or not.
void Toolbar::setTranslucent(bool on) {
    translucent_ = on;
    setNeedsDisplay();
}

void Toolbar::setBarTintColor(std::optional<Color> c) {
    barTintColor_ = c;
    setNeedsDisplay();
}

void Toolbar::setBackgroundImage(Image image) {
    backgroundImage_ = std::move(image);
    setNeedsDisplay();
}

Rect Toolbar::frameForItem(const BarButtonItem& item) {
    // Runs any layout still due, so the frame returned is current.
    layoutIfNeeded();
    for (std::size_t i = 0; i < items_.size() && i < frames_.size(); ++i) {
        if (items_[i].get() == &item) return frames_[i];
    }
    return Rect::zero();
}

// First adds up the fixed widths, then places the items from the left. In a bar 320 wide with
// items of 50 and 70 around one flexible space, the room is 320 - 24 - 120 - 20 = 156, so the
// items start at 12 and 238 and the last ends at 308.
void Toolbar::layoutSubviews() {
    View::layoutSubviews();
    Rect b = bounds();
    std::vector<double> widths(items_.size(), 0);
    int flexible = 0;
    double used = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        auto system = item->systemItem();
        if (system && *system == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
            continue;
        }
        double w = item->width();
        // The item's own width wins, then the view's present width, then its fitting size.
        if (w <= 0 && itemViews_[i]) {
            w = itemViews_[i]->frame().width();
            if (w <= 0) w = itemViews_[i]->sizeThatFits(Size{0, 0}).width;
        }
        widths[i] = w;
        used += w;
    }
    std::size_t gaps = items_.empty() ? 0 : items_.size() - 1;
    // When the items do not fit, flexible spaces shrink to zero and the row runs past the right
    // margin.
    double room = std::max(0.0, b.width() - 2 * kMargin - used - kItemSpacing * static_cast<double>(gaps));
    double flex = flexible > 0 ? room / flexible : 0;
    frames_.assign(items_.size(), Rect::zero());
    double x = kMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto system = items_[i]->systemItem();
        bool isFlexible = system && *system == BarButtonSystemItem::FlexibleSpace;
        double w = isFlexible ? flex : widths[i];
        if (itemViews_[i]) {
            double h = itemViews_[i]->frame().height();
            // A view with no height, or taller than the bar, gets at most 30: in a bar 44 high it
            // sits at 7.
            if (h <= 0 || h > b.height()) h = std::min(b.height(), 30.0);
            frames_[i] = Rect{x, b.y() + (b.height() - h) / 2, w, h};
            itemViews_[i]->setFrame(frames_[i]);
        }
        x += w + kItemSpacing;
    }
}

void Toolbar::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    if (!backgroundImage_.isNull()) {
        ctx.drawImage(backgroundImage_, b);
        return;
    }
    Color fill =
        barTintColor_.value_or(barStyle_ == BarStyle::Default ? Color::rgb255(247, 247, 247) : Color::withWhite(0.1));
    // A tint colour keeps its own alpha.
    if (translucent_ && !barTintColor_) fill = fill.withAlpha(0.95);
    ctx.setFillColor(fill);
    ctx.fillRect(b);
    ctx.setFillColor(Color::withWhite(0.7));
    ctx.fillRect(Rect{b.x(), b.y(), b.width(), 0.5});
}

}  // namespace ui
