/*
 * Lays out three groups of views across a bar by giving the bar and its items rules that compute
 * frames from the superview's bounds. Items are first collected into one vector per group;
 * prepared() then settles the insets and proportions, pins the bar and runs layOutGroup for each
 * group. layOutGroup freezes the group's numbers in a shared GroupGeometry, and itemFrame works
 * from that copy whenever a rule is applied. Changing the insets, proportions or item lists
 * afterwards therefore leaves existing rules as they were.
 */
#include "kit/QVHeaderView.h"

#include <algorithm>

#include "ui/Device.h"

namespace {

// What one group's rules need, fixed when the bar is prepared.
struct GroupGeometry {
    int position = QVHeaderView::kPositionLeft;
    ui::EdgeInsets insets;
    double share = 0;         // the group's part of the inner width
    double leftFraction = 0;  // where the middle group starts, as a part of the inner width
    double gap = 0;
    std::vector<double> ownWidths;  // each item's bounds width when prepared
};

// An item's width in a bar of this width. A left or middle item is capped by its share of
// the inner width; a right item keeps its own width (its equality outranks the cap there).
double itemWidth(const GroupGeometry& g, std::size_t k, double barWidth) {
    const double inner = barWidth - g.insets.left - g.insets.right;
    const double each = g.share / static_cast<double>(g.ownWidths.size());
    // In a bar 320 wide with side insets of 5, inner is 310. For proportions 1, 1, 3, a left group
    // of two items and a gap of 10, each is 0.1 and the cap is 31 - 10 = 21: an item of 30 shrinks
    // to 21, one of 15 stays. A gap larger than the slot gives 0, not a negative width.
    const double cap = std::max(inner * each - g.gap, 0.0);
    const double own = g.ownWidths[k];
    // Tested before the position, so an item without a width takes its share in the right group
    // too.
    if (own <= 0) return cap;
    if (g.position == QVHeaderView::kPositionRight) return own;
    return std::min(own, cap);
}

ui::Rect itemFrame(const GroupGeometry& g, std::size_t k, const ui::Rect& bar) {
    const double w = bar.width();
    const double inner = w - g.insets.left - g.insets.right;
    const double top = g.insets.top;
    const double height = std::max(bar.height() - g.insets.bottom - top, 0.0);
    const double width = itemWidth(g, k, w);
    if (g.position == QVHeaderView::kPositionRight) {
        // Chained from the right edge inwards.
        double right = w - g.insets.right - g.gap / 2;
        // Item 0 is the outermost. With a bar of 320, a right inset of 5, a gap of 10 and items 30
        // wide, item 0 ends at 310 and item 1 at 270.
        for (std::size_t j = 0; j < k; ++j) right -= itemWidth(g, j, w) + g.gap;
        return ui::Rect(right - width, top, width, height);
    }
    // Half a gap at each end plus whole gaps between items makes a group of capped items fill its
    // share exactly.
    double left = g.insets.left + g.gap / 2;
    if (g.position == QVHeaderView::kPositionMiddle) left += inner * g.leftFraction;
    for (std::size_t j = 0; j < k; ++j) left += itemWidth(g, j, w) + g.gap;
    return ui::Rect(left, top, width, height);
}

}  // namespace

QVHeaderView::~QVHeaderView() = default;

void QVHeaderView::initParams() {
    QVBaseView::initParams();
    expectHeight_ = kDefaultHeight;
    edgeInsets_ = ui::EdgeInsets(5, 5, 5, 5);
    leftItems_.clear();
    rightItems_.clear();
    midItems_.clear();
    autoFixIOSVersion_ = true;
}

void QVHeaderView::prepared() {
    QVBaseView::prepared();
    // The base step goes first because the groups read the insets and proportions that
    // paramsPrepared adjusts. The bar's own frame comes before the items, whose rules are computed
    // from the bar's bounds.
    preparedSelfLayout();
    preparedLeftItems();
    preparedRightItems();
    preparedMidItems();
}

void QVHeaderView::preparedSelfLayout() {
    // The rule keeps this copy, so a later setExpectHeight has no effect on it.
    const double height = expectHeight_;
    makeLayoutRule(
        [height](const ui::Rect& superviewBounds) { return ui::Rect(0, 0, superviewBounds.width(), height); });
    applyLayoutRule();
}

void QVHeaderView::paramsPrepared() {
    QVBaseView::paramsPrepared();
    if (autoFixIOSVersion_ && ui::Device::current().systemVersionAtLeast("7.0")) {
        // Added to the current inset, so a default top of 5 becomes 25, and items in a bar 60 high
        // get 60 - 25 - 5 = 30. A further call would add the amount again.
        edgeInsets_.top += kStatusBarInset;
    }
    QVHeaderStruct& s = headerStruct_;
    if (s.leftProportion + s.rightProportion + s.midProportion <= 0) {
        s.leftProportion = 1;
        s.rightProportion = 1;
        s.midProportion = 1;
    }
}

void QVHeaderView::preparedLeftItems() { layOutGroup(kPositionLeft); }

void QVHeaderView::preparedRightItems() { layOutGroup(kPositionRight); }

void QVHeaderView::preparedMidItems() { layOutGroup(kPositionMiddle); }

void QVHeaderView::layOutGroup(int position) {
    const auto* items = group(position);
    if (!items || items->empty()) return;
    const QVHeaderStruct& s = headerStruct_;
    const double total = s.leftProportion + s.rightProportion + s.midProportion;
    if (total == 0) return;
    GroupGeometry g;
    g.position = position;
    g.insets = edgeInsets_;
    g.leftFraction = s.leftProportion / total;
    switch (position) {
        case kPositionLeft:
            g.share = s.leftProportion / total;
            g.gap = s.leftHorizontalGap;
            break;
        case kPositionRight:
            g.share = s.rightProportion / total;
            g.gap = s.rightHorizontalGap;
            break;
        default:
            g.share = s.midProportion / total;
            g.gap = s.midHorizontalGap;
            break;
    }
    // A group with no share is not even added to the bar. With proportions 0, 0, 3 the fallback
    // does not apply, so left and right items stay out.
    if (!(g.share > 0)) return;
    // Widths are read before any rule runs, since applying a rule changes the bounds. Reading them
    // live would keep a shrunken item small after the bar grows again.
    for (const auto& item : *items) g.ownWidths.push_back(item ? item->bounds().width() : 0);
    auto geometry = std::make_shared<const GroupGeometry>(std::move(g));
    for (std::size_t k = 0; k < items->size(); ++k) {
        const auto& item = (*items)[k];
        if (!item) continue;
        addSubview(item);
        item->makeLayoutRule([geometry, k](const ui::Rect& barBounds) { return itemFrame(*geometry, k, barBounds); });
        item->applyLayoutRule();
    }
}

std::vector<std::shared_ptr<ui::View>>* QVHeaderView::group(int position) {
    switch (position) {
        case kPositionLeft: return &leftItems_;
        case kPositionMiddle: return &midItems_;
        case kPositionRight: return &rightItems_;
        default: return nullptr;
    }
}

void QVHeaderView::addItemToHeader(const std::shared_ptr<ui::View>& item, int position) {
    auto* items = group(position);
    if (items && item) items->push_back(item);
}

// The width goes into the item's bounds, where layOutGroup later reads it; 0 makes the item take
// its share.
void QVHeaderView::addItemToHeader(const std::shared_ptr<ui::View>& item, double expectWidth, int position) {
    if (item) {
        ui::Rect b = item->bounds();
        b.size.width = expectWidth;
        item->setBounds(b);
    }
    addItemToHeader(item, position);
}

void QVHeaderView::addItemsToHeader(const std::vector<std::shared_ptr<ui::View>>& items, int position) {
    auto* target = group(position);
    if (!target || items.empty()) return;
    for (const auto& item : items) {
        if (item) target->push_back(item);
    }
}
