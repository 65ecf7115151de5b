/*
 * Shows just the items and supplementary views that the layout places inside the current bounds,
 * and recycles the rest through queues keyed by reuse identifier. Item counts are read from the
 * data source lazily into counts_, which decides whether an index path is valid.
 * updateVisibleViews() is the centre: it loads data and layout if needed, queues views that left
 * the bounds, then fetches and places those that entered. Scrolling, reloads and layout changes
 * lead back to it. Selection lives in selected_ as index paths, apart from the cells, so it
 * survives recycling. Touches go through press_ to the user... methods.
 */
#include "ui/CollectionView.h"

#include <algorithm>

#include "ui/Animation.h"
#include "ui/CollectionViewCell.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegate.h"
#include "ui/CollectionViewLayout.h"

namespace ui {

// The layout is only stored here. Its link back to this view waits for setUp(), because self()
// hands out a shared pointer and no shared pointer owns the object yet during construction.
CollectionView::CollectionView(std::shared_ptr<CollectionViewLayout> layout) : layout_(std::move(layout)) {
    setBackgroundColor(Color::black());
}

CollectionView::~CollectionView() = default;

void CollectionView::setUp() {
    ScrollView::setUp();
    if (layout_) {
        layout_->setCollectionView(std::static_pointer_cast<CollectionView>(self()));
        layout_->invalidateLayout();
    }
}

// The old layout is detached unless the same object is being set again. A null layout leaves the
// view without one, and updateVisibleViews() then returns at once.
void CollectionView::setCollectionViewLayout(std::shared_ptr<CollectionViewLayout> layout, bool animated) {
    if (layout_ && layout_ != layout) layout_->setCollectionView({});
    layout_ = std::move(layout);
    if (!layout_) return;
    layout_->setCollectionView(std::static_pointer_cast<CollectionView>(self()));
    auto apply = [this] {
        layout_->invalidateLayout();
        // With a reload still pending there are no valid counts to lay out, so the content size is
        // left to the reload that updateVisibleViews() triggers.
        if (!needsReload_) {
            layout_->prepareIfNeeded();
            setContentSize(layout_->collectionViewContentSize());
        }
        // Cells that both layouts show stay in visibleCells_ and merely receive new frames, so
        // inside animate() they move instead of being remade.
        updateVisibleViews();
    };
    if (animated) {
        animate(0.3, apply);
    } else {
        apply();
    }
}

// Only marks the data as stale. The new source is first asked for counts when ensureLoaded() next
// runs, from a layout pass or from a query such as numberOfSections().
void CollectionView::setDataSource(std::weak_ptr<CollectionViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void CollectionView::setDelegate(std::weak_ptr<CollectionViewDelegate> delegate) {
    collectionDelegate_ = delegate;
    // The scroll view keeps its own weak reference to the same object, seen as its base type. An
    // empty or expired delegate locks to null and so clears that reference too.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(std::shared_ptr<ScrollViewDelegate>(delegate.lock())));
    if (layout_) layout_->invalidateLayout();
}

void CollectionView::setBackgroundView(std::shared_ptr<View> view) {
    // The old background is removed only while it is still a child of this view; if it has since
    // been moved to another parent it stays there.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

// --- Reuse ---

void CollectionView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    // An empty factory removes the registration. Cells already queued under the identifier are
    // still handed out, because dequeuing looks at the queue before the factories.
    if (factory) {
        cellFactories_[identifier] = std::move(factory);
    } else {
        cellFactories_.erase(identifier);
    }
}

void CollectionView::registerSupplementaryFactory(const std::string& kind, const std::string& identifier,
                                                  SupplementaryFactory factory) {
    if (factory) {
        supplementaryFactories_[{kind, identifier}] = std::move(factory);
    } else {
        supplementaryFactories_.erase({kind, identifier});
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCellWithReuseIdentifier(
    const std::string& identifier, const IndexPath&) {
    auto queued = cellQueue_.find(identifier);
    if (queued != cellQueue_.end() && !queued->second.empty()) {
        // The cell queued last is reused first. prepareForReuse() runs for queued cells only, not
        // for ones fresh from a factory.
        auto cell = queued->second.back();
        queued->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    auto factory = cellFactories_.find(identifier);
    if (factory == cellFactories_.end()) return nullptr;
    auto cell = factory->second();
    // The identifier has to be stamped on the new cell, since enqueueCell() uses it to choose the
    // queue and drops cells that have none.
    if (cell) cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<CollectionReusableView> CollectionView::dequeueReusableSupplementaryViewOfKind(
    const std::string& kind, const std::string& identifier, const IndexPath&) {
    // Queues are keyed by kind and identifier together, so a header and a footer sharing one
    // identifier never swap views.
    auto queued = supplementaryQueue_.find({kind, identifier});
    if (queued != supplementaryQueue_.end() && !queued->second.empty()) {
        auto view = queued->second.back();
        queued->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = supplementaryFactories_.find({kind, identifier});
    if (factory == supplementaryFactories_.end()) return nullptr;
    auto view = factory->second();
    if (view) view->setReuseIdentifier(identifier);
    return view;
}

// --- Data ---

void CollectionView::loadCounts() {
    auto ds = dataSource();
    counts_.clear();
    if (!ds) return;
    int sections = std::max(0, ds->numberOfSectionsInCollectionView(*this).value_or(1));
    for (int s = 0; s < sections; ++s) counts_.push_back(std::max(0, ds->numberOfItemsInSection(*this, s)));
}

void CollectionView::ensureLoaded() {
    // The qualified call runs this class's reload and bypasses a subclass's override of the
    // virtual reloadData(), so a lazy load does not set off the override.
    if (needsReload_) CollectionView::reloadData();
}

void CollectionView::reloadData() {
    dropAllVisible();
    // Cleared before loadCounts(), because a data source that calls back into numberOfSections()
    // while being asked would otherwise start the reload again through ensureLoaded().
    needsReload_ = false;
    loadCounts();
    // Selections past the new data are dropped.
    std::erase_if(selected_, [this](const IndexPath& ip) { return !validIndexPath(ip); });
    // A press in progress refers to an item of the old data, so it is forgotten.
    press_.reset();
    if (layout_) {
        layout_->invalidateLayout();
        layout_->prepareIfNeeded();
        setContentSize(layout_->collectionViewContentSize());
    }
    // No cells are made here; they are requested in the coming layout pass, or earlier if a query
    // calls updateVisibleViews().
    setNeedsLayout();
}

// Only cells of the listed sections are given up and requested again. Counts are re-read for all
// sections, and cells elsewhere stay and are just placed anew. Selected index paths are kept as
// long as they still exist in the new counts.
void CollectionView::reloadSections(const std::vector<int>& sections) {
    ensureLoaded();
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (std::find(sections.begin(), sections.end(), it->first.section) != sections.end()) {
            auto cell = it->second;
            IndexPath ip = it->first;
            // The index path is copied first because erasing destroys the key, and the entry is
            // gone from the map before enqueueCell() calls out to the delegate.
            it = visibleCells_.erase(it);
            enqueueCell(ip, cell);
        } else {
            ++it;
        }
    }
    loadCounts();
    std::erase_if(selected_, [this](const IndexPath& ip) { return !validIndexPath(ip); });
    if (layout_) {
        layout_->invalidateLayout();
        layout_->prepareIfNeeded();
        setContentSize(layout_->collectionViewContentSize());
    }
    updateVisibleViews();
}

// Counts and layout are left as they are, so this suits changed content, not added or removed
// items. Items that are not visible are skipped, as they will be requested when they scroll in. A
// reloaded cell gets its selected state back from selected_.
void CollectionView::reloadItemsAtIndexPaths(const std::vector<IndexPath>& indexPaths) {
    ensureLoaded();
    for (const IndexPath& ip : indexPaths) {
        auto it = visibleCells_.find(ip);
        if (it == visibleCells_.end()) continue;
        auto cell = it->second;
        visibleCells_.erase(it);
        enqueueCell(ip, cell);
    }
    updateVisibleViews();
}

int CollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(counts_.size())) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// The section is checked before it is used as an index into counts_. With counts {3, 0}, rows 0 to
// 2 of section 0 are valid, section 1 has no valid row, and section 2 is rejected without reading
// counts_.
bool CollectionView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<int>(counts_.size()) && ip.row >= 0 &&
           ip.row < counts_[static_cast<std::size_t>(ip.section)];
}

// --- Visible views ---

void CollectionView::enqueueCell(const IndexPath& ip, const std::shared_ptr<CollectionViewCell>& cell) {
    if (!cell) return;
    if (cell->superview().get() == this) cell->removeFromSuperview();
    if (!cell->reuseIdentifier().empty()) cellQueue_[cell->reuseIdentifier()].push_back(cell);
    if (auto del = delegate()) del->didEndDisplayingCell(*this, *cell, ip);
}

void CollectionView::enqueueSupplementary(const std::shared_ptr<CollectionReusableView>& view,
                                          const std::string& kind) {
    if (!view) return;
    if (view->superview().get() == this) view->removeFromSuperview();
    if (!view->reuseIdentifier().empty()) supplementaryQueue_[{kind, view->reuseIdentifier()}].push_back(view);
}

void CollectionView::dropAllVisible() {
    // The maps are emptied into locals before the loops, so a delegate that calls back into this
    // view cannot disturb the iteration. The clear() is needed because a moved-from map has no
    // guaranteed content.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    for (auto& [ip, cell] : cells) enqueueCell(ip, cell);
    auto views = std::move(visibleSupplementary_);
    visibleSupplementary_.clear();
    for (auto& [key, view] : views) enqueueSupplementary(view, key.first);
}

// Finds the slot just above the topmost background, cell or supplementary view, so new content
// goes over its siblings but below other subviews stacked higher. For background, cell, cell,
// other the result is 3; with no content views it is 0.
std::size_t CollectionView::insertIndex() const {
    const auto& subs = subviews();
    std::size_t index = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i] == backgroundView_ || dynamic_cast<CollectionReusableView*>(subs[i].get())) index = i + 1;
    }
    return index;
}

void CollectionView::updateVisibleViews() {
    // Loading, sizing and the data source calls below can lead back here. The flag makes such a
    // nested call return at once, so the maps are not changed under the loops.
    if (updatingViews_ || !layout_) return;
    updatingViews_ = true;
    ensureLoaded();
    if (!layout_->isValid()) {
        layout_->prepareIfNeeded();
        setContentSize(layout_->collectionViewContentSize());
    }
    Rect visible = bounds();
    auto ds = dataSource();
    std::vector<CollectionViewLayoutAttributes> wanted = layout_->layoutAttributesForElementsInRect(visible);

    // Both maps hold pointers into wanted, which must therefore stay unchanged until the end of
    // the method.
    std::map<IndexPath, const CollectionViewLayoutAttributes*> cells;
    std::map<SupplementaryKey, const CollectionViewLayoutAttributes*> supplementary;
    for (const auto& a : wanted) {
        if (a.category == CollectionElementCategory::Cell) {
            if (validIndexPath(a.indexPath)) cells[a.indexPath] = &a;
        } else {
            supplementary[{a.elementKind, a.indexPath}] = &a;
        }
    }
    // Views that left are queued before new ones are requested, so the data source can dequeue
    // them again within the same pass.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!cells.count(it->first)) {
            auto cell = it->second;
            IndexPath ip = it->first;
            it = visibleCells_.erase(it);
            enqueueCell(ip, cell);
        } else {
            ++it;
        }
    }
    for (auto it = visibleSupplementary_.begin(); it != visibleSupplementary_.end();) {
        if (!supplementary.count(it->first)) {
            auto view = it->second;
            std::string kind = it->first.first;
            it = visibleSupplementary_.erase(it);
            enqueueSupplementary(view, kind);
        } else {
            ++it;
        }
    }
    for (auto& [ip, attributes] : cells) {
        auto found = visibleCells_.find(ip);
        std::shared_ptr<CollectionViewCell> cell;
        if (found != visibleCells_.end()) {
            cell = found->second;
        } else {
            if (!ds) break;
            cell = ds->cellForItemAtIndexPath(*this, ip);
            // The index path is checked again because the data source may have reloaded with fewer
            // items during the call.
            if (!cell || !validIndexPath(ip)) continue;
            // A recycled cell may carry the selected state of its previous item, so it is matched
            // to selected_ here. Items selected while off screen also get their state at this
            // point.
            bool selected = std::find(selected_.begin(), selected_.end(), ip) != selected_.end();
            if (cell->isSelected() != selected) cell->setSelected(selected);
            visibleCells_[ip] = cell;
        }
        cell->setFrame(attributes->frame);
        cell->setHidden(attributes->hidden);
        cell->applyLayoutAttributes(*attributes);
        if (cell->superview().get() != this) insertSubview(cell, insertIndex());
    }
    for (auto& [key, attributes] : supplementary) {
        auto found = visibleSupplementary_.find(key);
        std::shared_ptr<CollectionReusableView> view;
        if (found != visibleSupplementary_.end()) {
            view = found->second;
        } else {
            if (!ds) break;
            view = ds->viewForSupplementaryElementOfKind(*this, key.first, key.second);
            if (!view) continue;
            visibleSupplementary_[key] = view;
        }
        view->setFrame(attributes->frame);
        view->applyLayoutAttributes(*attributes);
        if (view->superview().get() != this) insertSubview(view, insertIndex());
    }
    if (backgroundView_) {
        // The background takes the current bounds, origin included, so it stays put on screen
        // while the content scrolls over it.
        backgroundView_->setFrame(visible);
        sendSubviewToBack(backgroundView_.get());
    }
    updatingViews_ = false;
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleViews();
}

void CollectionView::setFrame(const Rect& f) {
    Size old = bounds().size;
    ScrollView::setFrame(f);
    // Moving the view without resizing it keeps the layout valid.
    if (layout_ && bounds().size != old) layout_->invalidateLayout();
}

void CollectionView::setBounds(const Rect& b) {
    // The layout is asked before the change is applied, while bounds() still returns the old value
    // for it to compare with. Invalidation follows once the new bounds are in place.
    bool invalidate = layout_ && layout_->shouldInvalidateLayoutForBoundsChange(b);
    ScrollView::setBounds(b);
    if (invalidate) layout_->invalidateLayout();
}

// Returns null for an item outside the visible area, even when the index path is valid.
std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& ip) {
    updateVisibleViews();
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() {
    updateVisibleViews();
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (auto& [ip, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() {
    updateVisibleViews();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visibleCells_) out.push_back(ip);
    return out;
}

// Compares by address with the cells held now and, unlike the neighbouring queries, does not
// update the visible views first.
std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell& cell) {
    for (auto& [ip, c] : visibleCells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(Point p) {
    ensureLoaded();
    if (!layout_) return std::nullopt;
    layout_->prepareIfNeeded();
    // The layout is asked about a 1 by 1 area, which can also touch a neighbour, so each frame is
    // tested against the exact point. At x = 99.5 the area reaches 100.5, and a cell starting at
    // 100 may be returned but does not contain the point.
    for (const auto& a : layout_->layoutAttributesForElementsInRect(Rect{p.x, p.y, 1, 1})) {
        if (a.category == CollectionElementCategory::Cell && a.frame.contains(p) && validIndexPath(a.indexPath)) {
            return a.indexPath;
        }
    }
    return std::nullopt;
}

// Works for items outside the visible area as well, which scrollToItemAtIndexPath() relies on.
std::optional<CollectionViewLayoutAttributes> CollectionView::layoutAttributesForItemAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (!layout_ || !validIndexPath(ip)) return std::nullopt;
    layout_->prepareIfNeeded();
    return layout_->layoutAttributesForItemAtIndexPath(ip);
}

std::shared_ptr<CollectionReusableView> CollectionView::supplementaryViewForElementKind(const std::string& kind,
                                                                                        const IndexPath& ip) {
    updateVisibleViews();
    auto it = visibleSupplementary_.find({kind, ip});
    return it == visibleSupplementary_.end() ? nullptr : it->second;
}

// --- Selection ---

void CollectionView::selectItemAtIndexPath(std::optional<IndexPath> indexPath, bool animated, unsigned scrollPosition) {
    ensureLoaded();
    if (!indexPath || !allowsMultipleSelection_) {
        // Passing nullopt clears the whole selection. The loop runs over a copy because
        // deselectItemAtIndexPath() erases from selected_.
        for (const IndexPath& ip : std::vector<IndexPath>(selected_)) {
            if (!indexPath || ip != *indexPath) deselectItemAtIndexPath(ip, animated);
        }
    }
    if (!indexPath || !validIndexPath(*indexPath)) return;
    if (std::find(selected_.begin(), selected_.end(), *indexPath) == selected_.end()) selected_.push_back(*indexPath);
    auto it = visibleCells_.find(*indexPath);
    // Only a visible cell can be updated directly; for other items updateVisibleViews() applies
    // the state when the cell is made.
    if (it != visibleCells_.end()) it->second->setSelected(true);
    if (scrollPosition != CollectionViewScrollPosition::None)
        scrollToItemAtIndexPath(*indexPath, scrollPosition, animated);
}

// Harmless for an item that is not selected: nothing is erased, and a visible cell is merely set
// to unselected.
void CollectionView::deselectItemAtIndexPath(const IndexPath& indexPath, bool) {
    std::erase(selected_, indexPath);
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->setSelected(false);
}

// Only an item with a visible cell can be highlighted. With no delegate, or one that gives no
// answer, highlighting is allowed.
bool CollectionView::userHighlightItem(const IndexPath& indexPath) {
    auto cell = cellForItemAtIndexPath(indexPath);
    if (!cell) return false;
    auto del = delegate();
    if (del && !del->shouldHighlightItemAtIndexPath(*this, indexPath).value_or(true)) return false;
    cell->setHighlighted(true);
    if (del) del->didHighlightItemAtIndexPath(*this, indexPath);
    return true;
}

void CollectionView::userUnhighlightItem(const IndexPath& indexPath) {
    auto it = visibleCells_.find(indexPath);
    // The highlighted check keeps the delegate from hearing of an unhighlight that had no matching
    // highlight, for example after a veto.
    if (it == visibleCells_.end() || !it->second->isHighlighted()) return;
    it->second->setHighlighted(false);
    if (auto del = delegate()) del->didUnhighlightItemAtIndexPath(*this, indexPath);
}

bool CollectionView::userSelectItem(const IndexPath& indexPath) {
    ensureLoaded();
    if (!allowsSelection_ || !validIndexPath(indexPath)) return false;
    // Holds the view alive to the end of the method, since a delegate callback may release its
    // last other owner.
    auto keep = self();
    auto del = delegate();
    bool isSelected = std::find(selected_.begin(), selected_.end(), indexPath) != selected_.end();
    if (isSelected && allowsMultipleSelection_) {
        if (del && !del->shouldDeselectItemAtIndexPath(*this, indexPath).value_or(true)) return false;
        deselectItemAtIndexPath(indexPath, false);
        if (del) del->didDeselectItemAtIndexPath(*this, indexPath);
        return true;
    }
    // The veto is asked before anything is deselected, so a refusal leaves the previous selection
    // intact. In single selection, tapping the selected item again still reaches didSelect but
    // adds no second entry.
    if (del && !del->shouldSelectItemAtIndexPath(*this, indexPath).value_or(true)) return false;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& ip : std::vector<IndexPath>(selected_)) {
            if (ip == indexPath) continue;
            deselectItemAtIndexPath(ip, false);
            if (del) del->didDeselectItemAtIndexPath(*this, ip);
        }
    }
    if (!isSelected) selected_.push_back(indexPath);
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->setSelected(true);
    if (del) del->didSelectItemAtIndexPath(*this, indexPath);
    return true;
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& indexPath, unsigned position, bool animated) {
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) return;
    Rect item = attributes->frame;
    Rect b = bounds();
    EdgeInsets inset = contentInset();
    // Starting from the current origin leaves an axis without a position flag where it is. If
    // several flags name the same axis, the later test wins, so Bottom overrides Top.
    Point offset = b.origin;
    if (position & CollectionViewScrollPosition::Top) offset.y = item.minY() - inset.top;
    if (position & CollectionViewScrollPosition::CenteredVertically) {
        // Centres the item in the area left between the insets. With midY 500, height 400, top
        // inset 20 and bottom inset 0 the offset is 500 - 20 - 190 = 290; the free area then runs
        // from 310 to 690, with 500 in its middle.
        offset.y = item.midY() - inset.top - (b.height() - inset.top - inset.bottom) / 2;
    }
    if (position & CollectionViewScrollPosition::Bottom) offset.y = item.maxY() - b.height() + inset.bottom;
    if (position & CollectionViewScrollPosition::Left) offset.x = item.minX() - inset.left;
    if (position & CollectionViewScrollPosition::CenteredHorizontally) {
        offset.x = item.midX() - inset.left - (b.width() - inset.left - inset.right) / 2;
    }
    if (position & CollectionViewScrollPosition::Right) offset.x = item.maxX() - b.width() + inset.right;
    if (position == CollectionViewScrollPosition::None) {
        scrollRectToVisible(item, animated);
        return;
    }
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    // Items near an edge cannot always reach the requested position, so the offset is held within
    // the scrollable range.
    offset.x = std::clamp(offset.x, min.x, max.x);
    offset.y = std::clamp(offset.y, min.y, max.y);
    setContentOffset(offset, animated);
}

// --- Touches ---

std::optional<IndexPath> CollectionView::itemAtTouch(const TouchSet& touches) {
    if (touches.empty() || !touches.front()) return std::nullopt;
    return indexPathForItemAtPoint(touches.front()->locationInView(this));
}

// Connects the press tracker to the user... methods, so a real touch runs the same delegate
// questions as a direct call. The hooks capture this and are built anew for each touch event; they
// must not outlive the view.
internal::PressTracker::Hooks CollectionView::pressHooks() {
    return {
        [this](const TouchSet& t) { return itemAtTouch(t); },
        [this](const IndexPath& ip) { userHighlightItem(ip); },
        [this](const IndexPath& ip) { userUnhighlightItem(ip); },
        [this](const IndexPath& ip) { userSelectItem(ip); },
    };
}

void CollectionView::touchesBegan(const TouchSet& touches, const Event*) { press_.began(touches, pressHooks()); }

void CollectionView::touchesMoved(const TouchSet& touches, const Event*) { press_.moved(touches, pressHooks()); }

void CollectionView::touchesEnded(const TouchSet& touches, const Event*) { press_.ended(touches, pressHooks()); }

void CollectionView::touchesCancelled(const TouchSet&, const Event*) { press_.cancelled(pressHooks()); }

}  // namespace ui
