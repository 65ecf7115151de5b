/*
 * Computes the frames of headers, items and footers, and finds those that meet a rect.
 * prepareLayout() stacks the sections along the scroll direction into attributes_, and
 * indexAlong() then derives two arrays parallel to it that layoutAttributesForElementsInRect()
 * searches. The property setters only store a value and invalidate, so the old frames stay until
 * the next prepare.
 */
#include "ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <limits>

#include "ui/CollectionView.h"
#include "ui/CollectionViewDelegateFlowLayout.h"

namespace ui {

void CollectionViewFlowLayout::setItemSize(Size s) {
    itemSize_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumLineSpacing(double s) {
    minimumLineSpacing_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setMinimumInteritemSpacing(double s) {
    minimumInteritemSpacing_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setSectionInset(const EdgeInsets& i) {
    sectionInset_ = i;
    invalidateLayout();
}
void CollectionViewFlowLayout::setHeaderReferenceSize(Size s) {
    headerReferenceSize_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setFooterReferenceSize(Size s) {
    footerReferenceSize_ = s;
    invalidateLayout();
}
void CollectionViewFlowLayout::setScrollDirection(CollectionViewScrollDirection d) {
    scrollDirection_ = d;
    invalidateLayout();
}

void CollectionViewFlowLayout::prepareLayout() {
    auto cv = collectionView();
    if (!cv) {
        attributes_.clear();
        contentSize_ = {};
        return;
    }
    // Read first: it may load the data, which prepares this layout once itself.
    int sections = cv->numberOfSections();
    // Clearing has to follow that call: the nested prepare fills attributes_, and appending to its
    // result would list elements twice.
    attributes_.clear();
    contentSize_ = {};
    // Null when there is no delegate or it lacks the flow interface; the layout's own values then
    // apply throughout.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->delegate());
    bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    // The layout runs in "across" (a) and "along" (l) coordinates: x/y when scrolling
    // vertically, y/x when horizontally.
    auto across = [&](Size s) { return vertical ? s.width : s.height; };
    auto along = [&](Size s) { return vertical ? s.height : s.width; };
    // Takes w across and h along, whatever the direction: rectFor(10, 200, 50, 80) is {10, 200,
    // 50, 80} vertically and {200, 10, 80, 50} horizontally.
    auto rectFor = [&](double a, double l, double w, double h) {
        return vertical ? Rect{a, l, w, h} : Rect{l, a, h, w};
    };
    double extent = across(cv->bounds().size);
    double pos = 0;
    for (int s = 0; s < sections; ++s) {
        EdgeInsets inset = sectionInset_;
        double lineSpacing = minimumLineSpacing_;
        double interSpacing = minimumInteritemSpacing_;
        Size header = headerReferenceSize_;
        Size footer = footerReferenceSize_;
        if (flow) {
            inset = flow->insetForSectionAtIndex(*cv, *this, s).value_or(inset);
            lineSpacing = flow->minimumLineSpacingForSectionAtIndex(*cv, *this, s).value_or(lineSpacing);
            interSpacing = flow->minimumInteritemSpacingForSectionAtIndex(*cv, *this, s).value_or(interSpacing);
            header = flow->referenceSizeForHeaderInSection(*cv, *this, s).value_or(header);
            footer = flow->referenceSizeForFooterInSection(*cv, *this, s).value_or(footer);
        }
        double insetStart = vertical ? inset.top : inset.left;
        double insetEnd = vertical ? inset.bottom : inset.right;
        double insetLead = vertical ? inset.left : inset.top;
        double insetTrail = vertical ? inset.right : inset.bottom;

        // A header without length adds no element and takes no room. Otherwise it spans the whole
        // extent, as the section inset applies only after it.
        if (along(header) > 0) {
            CollectionViewLayoutAttributes a;
            a.indexPath = IndexPath{s, 0};
            a.category = CollectionElementCategory::SupplementaryView;
            a.elementKind = kCollectionElementKindSectionHeader;
            a.frame = rectFor(0, pos, extent, along(header));
            attributes_.push_back(a);
            pos += along(header);
        }
        pos += insetStart;

        int count = cv->numberOfItemsInSection(s);
        std::vector<Size> sizes;
        for (int i = 0; i < count; ++i) {
            Size size = itemSize_;
            if (flow) size = flow->sizeForItemAtIndexPath(*cv, *this, IndexPath{s, i}).value_or(size);
            sizes.push_back(size);
        }
        // Insets wider than the view leave zero room, not a negative width; each item with a
        // positive width then gets a line of its own.
        double available = std::max(0.0, extent - insetLead - insetTrail);
        // Break into lines.
        std::vector<std::pair<int, int>> lines;  // [first, last)
        int first = 0;
        double used = 0;
        for (int i = 0; i < count; ++i) {
            double w = across(sizes[static_cast<std::size_t>(i)]);
            // The test i > first gives every line at least one item, so an item wider than the
            // room takes its own line instead of leaving an empty one before it. With 320
            // available, items of 100 and spacing 10, the third makes 210 + 10 + 100 = 320 and
            // still fits; the fourth starts a new line.
            if (i > first && used + interSpacing + w > available) {
                lines.emplace_back(first, i);
                first = i;
                used = 0;
            }
            used += (i > first ? interSpacing : 0) + w;
        }
        // Closes the line still open after the loop; an empty section gets no lines and keeps only
        // its insets, header and footer.
        if (count > 0) lines.emplace_back(first, count);

        double previousSpacing = interSpacing;
        for (std::size_t li = 0; li < lines.size(); ++li) {
            auto [from, to] = lines[li];
            int k = to - from;
            double sum = 0;
            double lineHeight = 0;
            for (int i = from; i < to; ++i) {
                sum += across(sizes[static_cast<std::size_t>(i)]);
                lineHeight = std::max(lineHeight, along(sizes[static_cast<std::size_t>(i)]));
            }
            bool last = li + 1 == lines.size();
            double spacing = interSpacing;
            double start = insetLead;
            // Three cases: a lone item is centred unless it ends a section of several lines; a
            // line of several items is justified if it is not the last or is the only one; the
            // last of several lines starts at the leading inset with the spacing of the line
            // before. Five items of 90 in 320 with minimum spacing 10 break into three and two:
            // the first line gets (320 - 270) / 2 = 25 and places items at 0, 115 and 230, the
            // second at 0 and 115, so the columns match.
            if (k == 1 && (lines.size() == 1 || !last)) {
                start = insetLead + (available - sum) / 2;
            } else if (k > 1 && (!last || lines.size() == 1)) {
                spacing = (available - sum) / (k - 1);
            } else if (last) {
                spacing = previousSpacing;
            }
            // A centred lone item leaves spacing at the minimum, so a last line that follows it
            // uses the minimum too.
            previousSpacing = spacing;
            double a = start;
            for (int i = from; i < to; ++i) {
                Size size = sizes[static_cast<std::size_t>(i)];
                CollectionViewLayoutAttributes attr;
                attr.indexPath = IndexPath{s, i};
                // Centres each item within the line's height: one 40 long in a line of 60 starts
                // 10 further along.
                attr.frame = rectFor(a, pos + (lineHeight - along(size)) / 2, across(size), along(size));
                attributes_.push_back(attr);
                a += across(size) + spacing;
            }
            pos += lineHeight;
            // Line spacing goes only between lines; the end inset follows the last one directly.
            if (!last) pos += lineSpacing;
        }
        pos += insetEnd;
        if (along(footer) > 0) {
            CollectionViewLayoutAttributes a;
            a.indexPath = IndexPath{s, 0};
            a.category = CollectionElementCategory::SupplementaryView;
            a.elementKind = kCollectionElementKindSectionFooter;
            a.frame = rectFor(0, pos, extent, along(footer));
            attributes_.push_back(a);
            pos += along(footer);
        }
    }
    contentSize_ = vertical ? Size{extent, pos} : Size{pos, extent};
    indexAlong();
}

// Running maximum of the ends going forward, running minimum of the starts going backward. Neither
// frame edge is sorted by itself, since a short item centred beside a tall one starts later and
// ends sooner. Spans 0-50, 20-80 and 10-70 give reachBefore_ 50, 80, 80 and startAfter_ 0, 10, 10.
void CollectionViewFlowLayout::indexAlong() {
    const bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    const std::size_t n = attributes_.size();
    reachBefore_.resize(n);
    startAfter_.resize(n);
    double reach = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
        const Rect& f = attributes_[i].frame;
        reach = std::max(reach, vertical ? f.maxY() : f.maxX());
        reachBefore_[i] = reach;
    }
    double start = std::numeric_limits<double>::infinity();
    for (std::size_t i = n; i-- > 0;) {
        const Rect& f = attributes_[i].frame;
        start = std::min(start, vertical ? f.minY() : f.minX());
        startAfter_[i] = start;
    }
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    // Sizes can differ after a prepare without a collection view, which clears attributes_ but not
    // the arrays; the base scan needs no index.
    if (reachBefore_.size() != attributes_.size()) return CollectionViewLayout::layoutAttributesForElementsInRect(rect);
    const bool vertical = scrollDirection_ == CollectionViewScrollDirection::Vertical;
    const double from = vertical ? rect.minY() : rect.minX();
    const double to = vertical ? rect.maxY() : rect.maxX();
    // Elements before `first` all end at or before the rect; from the first whose nearest
    // following start is at or past its end, none can reach into it.
    auto first = std::upper_bound(reachBefore_.begin(), reachBefore_.end(), from);
    for (auto i = static_cast<std::size_t>(first - reachBefore_.begin()); i < attributes_.size(); ++i) {
        if (startAfter_[i] >= to) break;
        // The search only narrows the range: an element inside it may still miss the rect, for
        // instance when a taller neighbour alone raised reachBefore_.
        if (attributes_[i].frame.intersects(rect)) out.push_back(attributes_[i]);
    }
    return out;
}

}  // namespace ui
