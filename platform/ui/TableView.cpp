/*
 * Shows sections of rows in a scroll view and holds cells just for the rows in view. Counts,
 * titles and heights are read from the data source and delegate into sections_, turned into y
 * positions, and compared with the bounds in updateVisibleViews, which fetches, reuses or drops
 * cells and section views. Setters often just mark the table, and ensureLoaded does the loading
 * later. Row and section changes gather in batch_ and are checked against freshly read counts
 * before cells and selection move to their new paths. Touches go through press_ to the user
 * methods, which consult the delegate.
 */
#include "ui/TableView.h"

#include <algorithm>
#include <cmath>

#include "ui/Device.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TableViewHeaderFooterView.h"
#include "ui/TableViewIndex.h"

namespace ui {

namespace {

// The header or footer view the table makes for a section title.
class SectionTitleView : public TableViewHeaderFooterView {
  public:
    using TableViewHeaderFooterView::TableViewHeaderFooterView;
};

bool tableViewContains(const std::vector<IndexPath>& v, const IndexPath& ip) {
    return std::find(v.begin(), v.end(), ip) != v.end();
}

// Where an old section lands after the batch's section deletions and insertions
// (-1: deleted).
int mapSection(int section, const std::set<int>& deleted, const std::set<int>& inserted) {
    // Deletions use the old numbering and insertions the new one, so deletions are taken off
    // first. Section 3 with {1} deleted and {0, 2} inserted becomes 2, then 3 for the insertion at
    // 0, then 4 for the one at 2.
    if (deleted.count(section)) return -1;
    int s =
        section - static_cast<int>(std::count_if(deleted.begin(), deleted.end(), [&](int d) { return d < section; }));
    // The set runs in ascending order, which this loop needs: each step compares with an index
    // already shifted by the smaller insertions.
    for (int ins : inserted) {
        if (ins <= s) ++s;
    }
    return s;
}

}  // namespace

bool TableView::Batch::empty() const {
    // applyBatch returns early on an empty batch, so a beginUpdates and endUpdates pair with no
    // changes between them does not read the data source again.
    return insertRows.empty() && deleteRows.empty() && reloadRows.empty() && insertSections.empty() &&
           deleteSections.empty() && reloadSections.empty();
}

// The style picks the default header and footer heights, 22 for a plain table and 10 otherwise.
// loadGeometry falls back on them where the delegate gives no height.
TableView::TableView(TableViewStyle style)
    : style_(style),
      sectionHeaderHeight_(style == TableViewStyle::Plain ? 22 : 10),
      sectionFooterHeight_(style == TableViewStyle::Plain ? 22 : 10) {
    setBackgroundColor(style == TableViewStyle::Plain ? Color::white() : Color::rgb255(239, 239, 244));
    setAlwaysBounceVertical(true);
}

TableView::~TableView() = default;

void TableView::setUp() {
    ScrollView::setUp();
    // From system version 7.0 on the separator gets an inset of 15; on earlier versions the member
    // keeps its initial value.
    if (Device::current().systemVersionAtLeast("7.0")) separatorInset_ = EdgeInsets{0, 15, 0, 0};
}

// --- Data source and delegate ---

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    // Nothing is read here. The table keeps showing the old rows until the next ensureLoaded, so
    // several setters in a row cost one load.
    dataSource_ = std::move(dataSource);
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    tableDelegate_ = delegate;
    // The scroll view gets its own weak reference to the same object, made by way of lock()
    // because the two delegate types differ. A delegate that has already expired gives the base an
    // empty one.
    ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(std::shared_ptr<ScrollViewDelegate>(delegate.lock())));
    needsReload_ = true;
    setNeedsLayout();
}

// --- Metrics and look ---

void TableView::setRowHeight(double h) {
    // Row heights are cached per row in sections_, so a new default takes effect through a reload
    // and not through layout alone.
    rowHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double h) {
    sectionHeaderHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double h) {
    sectionFooterHeight_ = h;
    needsReload_ = true;
    setNeedsLayout();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Only cells in view need telling now; configureCell hands the current style, color and inset
    // to a cell when its row comes into view.
    for (auto& [ip, cell] : visibleCells_) cell->applyTableSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setSeparatorColor(const Color& color) {
    separatorColor_ = color;
    for (auto& [ip, cell] : visibleCells_) cell->applyTableSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setSeparatorInset(const EdgeInsets& inset) {
    separatorInset_ = inset;
    for (auto& [ip, cell] : visibleCells_) cell->applyTableSeparator(separatorStyle_, separatorColor_, separatorInset_);
}

void TableView::setBackgroundView(std::shared_ptr<View> view) {
    // The old view is detached only if it is still in this table, as it may have been moved to
    // another parent in the meantime.
    if (backgroundView_ && backgroundView_->superview().get() == this) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        // Index 0 puts it behind the cells. updateVisibleViews later refits it to the bounds and
        // sends it to the back again.
        insertSubview(backgroundView_, 0);
        backgroundView_->setFrame(bounds());
    }
}

void TableView::setTableHeaderView(std::shared_ptr<View> view) {
    if (tableHeaderView_ && tableHeaderView_->superview().get() == this) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // The header's height shifts every section, so the positions are computed again, but the data
    // source is not asked. Before the first load this is skipped, because loadGeometry ends with
    // the same call.
    if (!needsReload_) positionGeometry();
    setNeedsLayout();
}

void TableView::setTableFooterView(std::shared_ptr<View> view) {
    if (tableFooterView_ && tableFooterView_->superview().get() == this) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    // The footer lies below the sections and moves none of them, but its height counts toward the
    // content size that positionGeometry sets.
    if (!needsReload_) positionGeometry();
    setNeedsLayout();
}

// --- Section index ---

void TableView::reloadSectionIndexTitles() {
    auto ds = dataSource();
    // Reads the index titles alone and leaves rows, cells and selection as they are. No data
    // source and no answer both give an empty list, which hides the index.
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this).value_or(std::vector<std::string>{})
                      : std::vector<std::string>{};
    setNeedsLayout();
}

std::shared_ptr<TableViewIndex> TableView::sectionIndexView() const {
    // index_ is kept after the index is taken off the table, so having the object is not enough:
    // it counts as shown while it is a subview here and not hidden.
    return (index_ && index_->superview().get() == this && !index_->isHidden()) ? index_ : nullptr;
}

void TableView::setSectionIndexColor(std::optional<Color> c) {
    sectionIndexColor_ = c;
    // Before the index exists the color is just stored; layoutSectionIndex applies the stored
    // colors when it creates the view.
    if (index_) index_->setColor(c);
}

void TableView::setSectionIndexBackgroundColor(std::optional<Color> c) {
    sectionIndexBackgroundColor_ = c;
    if (index_) index_->setBackgroundColor(c);
}

void TableView::setSectionIndexTrackingBackgroundColor(std::optional<Color> c) {
    sectionIndexTrackingColor_ = c;
    if (index_) index_->setTrackingBackgroundColor(c);
}

void TableView::setSectionIndexMinimumDisplayRowCount(int n) {
    sectionIndexMinimumDisplayRowCount_ = n;
    setNeedsLayout();
}

void TableView::selectSectionIndex(int index) {
    ensureLoaded();
    if (index < 0 || index >= static_cast<int>(indexTitles_.size())) return;
    int section = index;
    // Titles and sections need not match one to one, so the data source translates the title.
    // Without an answer the title's own position is taken as the section number.
    if (auto ds = dataSource())
        section = ds->sectionForSectionIndexTitle(*this, indexTitles_[index], index).value_or(index);
    if (section < 0 || section >= static_cast<int>(sections_.size())) return;
    // Taking off the top inset puts the section just below the inset area and not under it: a
    // section at 300 with a top inset of 64 scrolls to offset 236.
    scrollToContentY(sections_[section].top - contentInset().top, false);
}

void TableView::layoutSectionIndex() {
    int rows = 0;
    for (const Section& s : sections_) rows += s.rows;
    // The index appears when there are titles and the table holds at least the minimum number of
    // rows, counted over all sections.
    bool shown = !indexTitles_.empty() && rows >= sectionIndexMinimumDisplayRowCount_;
    if (!shown) {
        if (index_ && index_->superview().get() == this) index_->removeFromSuperview();
        return;
    }
    if (!index_) {
        index_ = std::make_shared<TableViewIndex>();
        index_->setColor(sectionIndexColor_);
        index_->setBackgroundColor(sectionIndexBackgroundColor_);
        index_->setTrackingBackgroundColor(sectionIndexTrackingColor_);
        // The index is owned by the table and holds this callback, so a strong reference would
        // form a cycle that keeps both alive. The weak one also turns a late tap into a no-op.
        std::weak_ptr<View> weak = self();
        index_->setOnSelect([weak](int i) {
            if (auto table = std::dynamic_pointer_cast<TableView>(weak.lock())) table->selectSectionIndex(i);
        });
    }
    index_->setTitles(indexTitles_);
    Rect b = bounds();
    EdgeInsets inset = contentInset();
    // The frame starts from the origin of the bounds, which moves with scrolling, so it is set
    // again on each pass to keep the index at the right edge of the visible area. Insets larger
    // than the height give height 0, not a negative one.
    index_->setFrame(Rect{b.maxX() - TableViewIndex::kWidth, b.minY() + inset.top, TableViewIndex::kWidth,
                          std::max(0.0, b.height() - inset.top - inset.bottom)});
    if (index_->superview().get() != this) addSubview(index_);
    // Cells and section views added during the same pass must not cover the index.
    bringSubviewToFront(index_.get());
}

// --- Data ---

void TableView::ensureLoaded() {
    // The qualified call runs this class's reloadData even where a subclass overrides it.
    if (needsReload_) TableView::reloadData();
}

// Reads the whole table from the data source and delegate. Everything goes into a local vector
// that replaces sections_ at the end, so callbacks that ask the table something meanwhile still
// see the previous, complete geometry.
void TableView::loadGeometry() {
    auto ds = dataSource();
    auto del = delegate();
    // A data source that does not answer means one section, a missing data source means none, and
    // a negative count is taken as 0.
    int count = ds ? std::max(0, ds->numberOfSectionsInTableView(*this).value_or(1)) : 0;
    std::vector<Section> sections(static_cast<std::size_t>(count));
    for (int s = 0; s < count; ++s) {
        Section& g = sections[static_cast<std::size_t>(s)];
        g.rows = std::max(0, ds->numberOfRowsInSection(*this, s));
        g.headerTitle = ds->titleForHeaderInSection(*this, s);
        g.footerTitle = ds->titleForFooterInSection(*this, s);
        std::optional<double> header = del ? del->heightForHeaderInSection(*this, s) : std::nullopt;
        std::optional<double> footer = del ? del->heightForFooterInSection(*this, s) : std::nullopt;
        bool grouped = style_ == TableViewStyle::Grouped;
        // The delegate's height comes first. Without one, a section gets the default height if it
        // has a title or the table is grouped, and otherwise 0, so an untitled section of a plain
        // table has no header space.
        g.headerHeight = std::max(0.0, header.value_or(g.headerTitle || grouped ? sectionHeaderHeight_ : 0));
        g.footerHeight = std::max(0.0, footer.value_or(g.footerTitle || grouped ? sectionFooterHeight_ : 0));
        g.rowHeights.resize(static_cast<std::size_t>(g.rows));
        for (int r = 0; r < g.rows; ++r) {
            std::optional<double> h = del ? del->heightForRowAtIndexPath(*this, IndexPath{s, r}) : std::nullopt;
            // Heights are clamped to 0 or more. The binary searches over row and section bottoms
            // depend on this, since a negative height would put the bottoms out of order.
            g.rowHeights[static_cast<std::size_t>(r)] = std::max(0.0, h.value_or(rowHeight_));
        }
    }
    sections_ = std::move(sections);
    indexTitles_ = ds ? ds->sectionIndexTitlesForTableView(*this).value_or(std::vector<std::string>{})
                      : std::vector<std::string>{};
    positionGeometry();
}

// Stacks the cached heights from the top without calling the data source. With a table header of
// 44, a section header of 22 and two rows of 44, the section starts at 44, its rows at 66 and 110,
// and it ends at 154 if it has no footer.
void TableView::positionGeometry() {
    double y = tableHeaderView_ ? tableHeaderView_->frame().height() : 0;
    for (Section& g : sections_) {
        g.top = y;
        y += g.headerHeight;
        g.rowTops.resize(g.rowHeights.size());
        for (std::size_t r = 0; r < g.rowHeights.size(); ++r) {
            g.rowTops[r] = y;
            y += g.rowHeights[r];
        }
        y += g.footerHeight;
        g.bottom = y;
    }
    if (tableFooterView_) y += tableFooterView_->frame().height();
    // Remembered so that updateVisibleViews can notice a new width and renew the content size.
    laidOutWidth_ = bounds().width();
    setContentSize(Size{bounds().width(), y});
}

void TableView::reloadData() {
    // The cells go back to the reuse queue but stay parked as subviews, so those handed out again
    // need not be removed and inserted. updateVisibleViews takes out the rest.
    dropAllVisible(true, true);
    selected_.clear();
    press_.reset();
    // Changes gathered so far are dropped, since the data is about to be read as it now stands;
    // applying them afterwards would count them twice.
    batch_ = Batch{};
    // Cleared before loadGeometry: a data source that calls numberOfSections while being read
    // would otherwise start another reload, without end.
    needsReload_ = false;
    loadGeometry();
    setNeedsLayout();
}

int TableView::numberOfSections() {
    ensureLoaded();
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return sections_[static_cast<std::size_t>(section)].rows;
}

// Checks against sections_ as it is and does not load, so callers that may run before the first
// load call ensureLoaded first.
bool TableView::validIndexPath(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<int>(sections_.size()) && ip.row >= 0 &&
           ip.row < sections_[static_cast<std::size_t>(ip.section)].rows;
}

// --- Updates ---

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    // Between beginUpdates and endUpdates the change just waits in batch_; outside them it is
    // applied at once. The other change methods work the same way.
    batch_.reloadRows.insert(batch_.reloadRows.end(), indexPaths.begin(), indexPaths.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::reloadSections(const std::vector<int>& sections, TableViewRowAnimation) {
    batch_.reloadSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    // Row paths are kept in a list, duplicates included, and counted as given. A row named twice
    // therefore fails the count check in applyBatch and leads to a full reload. Section numbers go
    // into sets, where a repeat has no effect.
    batch_.insertRows.insert(batch_.insertRows.end(), indexPaths.begin(), indexPaths.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation) {
    batch_.deleteRows.insert(batch_.deleteRows.end(), indexPaths.begin(), indexPaths.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::insertSections(const std::vector<int>& sections, TableViewRowAnimation) {
    batch_.insertSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::deleteSections(const std::vector<int>& sections, TableViewRowAnimation) {
    batch_.deleteSections.insert(sections.begin(), sections.end());
    if (updateDepth_ == 0) applyBatch();
}

void TableView::beginUpdates() { ++updateDepth_; }

void TableView::endUpdates() {
    // An endUpdates without a matching beginUpdates is ignored, so the depth cannot go below zero.
    // With nested pairs the outermost one applies the batch.
    if (updateDepth_ == 0) return;
    if (--updateDepth_ == 0) applyBatch();
}

// Turns the gathered changes into moves of the visible cells and the selection. The data source
// must already hold the new data when this runs, because the counts are read from it here.
void TableView::applyBatch() {
    // Taken out of the member before any callback runs, so a change requested by the data source
    // during loading starts a new batch and does not alter this one.
    Batch batch = std::move(batch_);
    batch_ = Batch{};
    if (batch.empty()) return;
    if (needsReload_) {
        // Never loaded: there is nothing to update, the data source is read as it is now.
        reloadData();
        return;
    }
    // loadGeometry replaces sections_, and the check below needs the old row counts too.
    std::vector<Section> old = sections_;
    int oldCount = static_cast<int>(old.size());
    loadGeometry();
    int newCount = static_cast<int>(sections_.size());

    // Do the counts add up?
    bool consistent = true;
    // Deleted and reloaded sections and deleted rows are numbered as before the batch, inserted
    // ones as after it. That is why deletions are held against the old count and insertions
    // against the new one.
    for (int s : batch.deleteSections) consistent = consistent && s >= 0 && s < oldCount;
    for (int s : batch.insertSections) consistent = consistent && s >= 0 && s < newCount;
    consistent = consistent && newCount == oldCount - static_cast<int>(batch.deleteSections.size()) +
                                               static_cast<int>(batch.insertSections.size());
    if (consistent) {
        for (int s = 0; s < oldCount && consistent; ++s) {
            int ns = mapSection(s, batch.deleteSections, batch.insertSections);
            if (ns < 0) continue;
            // A reloaded section is read afresh, so its row count may change without matching row
            // insertions or deletions.
            if (batch.reloadSections.count(s)) continue;
            int deleted = static_cast<int>(std::count_if(batch.deleteRows.begin(), batch.deleteRows.end(),
                                                         [&](const IndexPath& ip) { return ip.section == s; }));
            int inserted = static_cast<int>(std::count_if(batch.insertRows.begin(), batch.insertRows.end(),
                                                          [&](const IndexPath& ip) { return ip.section == ns; }));
            for (const IndexPath& ip : batch.deleteRows) {
                if (ip.section == s && (ip.row < 0 || ip.row >= old[static_cast<std::size_t>(s)].rows))
                    consistent = false;
            }
            // Each surviving section must add up: 5 old rows with 2 deleted and 1 inserted need 4
            // rows in the new data.
            if (sections_[static_cast<std::size_t>(ns)].rows !=
                old[static_cast<std::size_t>(s)].rows - deleted + inserted) {
                consistent = false;
            }
        }
        for (const IndexPath& ip : batch.insertRows) consistent = consistent && validIndexPath(ip);
    }
    // If the numbers disagree there is no reliable way to match old rows with new ones, so the
    // table starts afresh, which also clears the selection. inconsistentUpdates_ counts how often
    // this happens.
    if (!consistent) {
        ++inconsistentUpdates_;
        reloadData();
        return;
    }

    // Where an old row goes (nullopt: deleted or reloaded).
    auto mapRow = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        int ns = mapSection(ip.section, batch.deleteSections, batch.insertSections);
        if (ns < 0 || batch.reloadSections.count(ip.section)) return std::nullopt;
        if (tableViewContains(batch.deleteRows, ip) || tableViewContains(batch.reloadRows, ip)) return std::nullopt;
        // Same scheme as mapSection, for rows. Old row 5 with row 2 deleted and rows 0 and 4
        // inserted goes to 4, then 5, then 6.
        int r = ip.row - static_cast<int>(std::count_if(
                             batch.deleteRows.begin(), batch.deleteRows.end(),
                             [&](const IndexPath& d) { return d.section == ip.section && d.row < ip.row; }));
        std::vector<int> inserted;
        for (const IndexPath& i : batch.insertRows) {
            if (i.section == ns) inserted.push_back(i.row);
        }
        // The paths come in the order the caller gave them, and the shifting below is right only
        // for ascending rows.
        std::sort(inserted.begin(), inserted.end());
        for (int i : inserted) {
            if (i <= r) ++r;
        }
        return IndexPath{ns, r};
    };

    std::map<IndexPath, std::shared_ptr<TableViewCell>> kept;
    // Cells of surviving rows are kept and only change their key; updateVisibleViews gives them
    // their new frames. Deleted and reloaded rows give up their cell, and a reloaded one gets its
    // cell from the data source again if it is in view.
    for (auto& [ip, cell] : visibleCells_) {
        if (auto to = mapRow(ip)) {
            kept[*to] = cell;
        } else {
            enqueueCell(ip, cell, true);
        }
    }
    visibleCells_ = std::move(kept);
    std::set<IndexPath> selected;
    // The selection follows its rows to their new paths, and deleted or reloaded rows lose it.
    for (const IndexPath& ip : selected_) {
        if (auto to = mapRow(ip)) selected.insert(*to);
    }
    selected_ = std::move(selected);
    // A press under way refers to a row by its old path, which may now mean another row.
    press_.reset();
    // Section views are asked again.
    for (auto& [s, v] : visibleHeaders_) enqueueSectionView(v);
    for (auto& [s, v] : visibleFooters_) enqueueSectionView(v);
    visibleHeaders_.clear();
    visibleFooters_.clear();
    // Run directly and not left to the next layout, so the cells match the new data when the call
    // returns.
    updateVisibleViews();
}

// --- Geometry ---

Rect TableView::rectForSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect::zero();
    const Section& g = sections_[static_cast<std::size_t>(section)];
    // Covers the header, the rows and the footer. Paths and sections that do not exist give a zero
    // rect here and in the methods below.
    return Rect{0, g.top, bounds().width(), g.bottom - g.top};
}

Rect TableView::rectForRowAtIndexPath(const IndexPath& ip) {
    ensureLoaded();
    if (!validIndexPath(ip)) return Rect::zero();
    const Section& g = sections_[static_cast<std::size_t>(ip.section)];
    return Rect{0, g.rowTops[static_cast<std::size_t>(ip.row)], bounds().width(),
                g.rowHeights[static_cast<std::size_t>(ip.row)]};
}

Rect TableView::rectForHeaderInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect::zero();
    const Section& g = sections_[static_cast<std::size_t>(section)];
    // This is the header's resting place at the top of its section. The floating position in a
    // plain table is worked out in updateVisibleViews and does not show here.
    return Rect{0, g.top, bounds().width(), g.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) {
    ensureLoaded();
    if (section < 0 || section >= static_cast<int>(sections_.size())) return Rect::zero();
    const Section& g = sections_[static_cast<std::size_t>(section)];
    return Rect{0, g.bottom - g.footerHeight, bounds().width(), g.footerHeight};
}

// Returns the number of sections if none ends after y. A section that ends exactly at y is passed
// over: with bottoms 100, 250 and 400, y = 100 gives index 1 and y = 400 gives 3.
std::size_t TableView::firstSectionEndingAfter(double y) const {
    // Sections follow each other down the table, so their bottoms only grow.
    auto it = std::upper_bound(sections_.begin(), sections_.end(), y,
                               [](double v, const Section& g) { return v < g.bottom; });
    return static_cast<std::size_t>(it - sections_.begin());
}

namespace {
// The first row of `tops`/`heights` whose bottom is below y: rows follow each other, so their
// bottoms only grow and a binary search finds it at any number of rows.
std::size_t firstRowEndingAfter(const std::vector<double>& tops, const std::vector<double>& heights, double y) {
    std::size_t lo = 0, hi = tops.size();
    while (lo < hi) {
        std::size_t mid = lo + (hi - lo) / 2;
        if (tops[mid] + heights[mid] > y) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}
}  // namespace

// The point is in content coordinates. Headers, footers and the space outside the sections give
// nullopt.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) {
    ensureLoaded();
    if (p.x < 0 || p.x >= bounds().width()) return std::nullopt;
    for (std::size_t s = firstSectionEndingAfter(p.y); s < sections_.size(); ++s) {
        const Section& g = sections_[s];
        if (g.top > p.y) break;
        if (p.y < g.top || p.y >= g.bottom) continue;
        for (std::size_t r = firstRowEndingAfter(g.rowTops, g.rowHeights, p.y); r < g.rowTops.size(); ++r) {
            if (g.rowTops[r] > p.y) break;
            // Half-open ranges assign a point on a shared edge to the lower row alone, and a row
            // of height 0 never matches.
            if (p.y >= g.rowTops[r] && p.y < g.rowTops[r] + g.rowHeights[r]) {
                return IndexPath{static_cast<int>(s), static_cast<int>(r)};
            }
        }
    }
    return std::nullopt;
}

// Returns the paths in table order. Rows that merely touch the edge of the rect, and rows of
// height 0, are left out, so no cell is fetched for them.
std::vector<IndexPath> TableView::indexPathsForRowsInRect(const Rect& rect) {
    ensureLoaded();
    std::vector<IndexPath> out;
    for (std::size_t s = firstSectionEndingAfter(rect.minY()); s < sections_.size(); ++s) {
        const Section& g = sections_[s];
        if (g.top >= rect.maxY()) break;
        if (g.bottom <= rect.minY()) continue;
        for (std::size_t r = firstRowEndingAfter(g.rowTops, g.rowHeights, rect.minY()); r < g.rowTops.size(); ++r) {
            double top = g.rowTops[r];
            double h = g.rowHeights[r];
            if (top >= rect.maxY()) break;
            if (h > 0 && top + h > rect.minY()) {
                out.push_back(IndexPath{static_cast<int>(s), static_cast<int>(r)});
            }
        }
    }
    return out;
}

// --- Visible views ---

std::size_t TableView::cellInsertIndex() const {
    // Cells go above the background view and below everything else the table holds.
    const auto& subs = subviews();
    std::size_t index = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i] == backgroundView_ || dynamic_cast<TableViewCell*>(subs[i].get())) index = i + 1;
    }
    return index;
}

// Compares by identity because a delegate may supply a plain View as header or footer, which its
// type would not tell apart from other subviews.
bool TableView::isManagedSectionView(const View* view) const {
    for (auto& [s, v] : visibleHeaders_) {
        if (v.get() == view) return true;
    }
    for (auto& [s, v] : visibleFooters_) {
        if (v.get() == view) return true;
    }
    return false;
}

// Headers and footers go above the cells, so a floating header covers the rows passing under it,
// and below subviews added in front of them.
std::size_t TableView::sectionViewInsertIndex() const {
    const auto& subs = subviews();
    std::size_t index = cellInsertIndex();
    for (std::size_t i = index; i < subs.size(); ++i) {
        if (isManagedSectionView(subs[i].get())) index = i + 1;
    }
    return index;
}

// Brings a cell from the data source in line with the table. A reused cell can still carry the
// selection or editing state of its former row, so both are compared and set again here.
void TableView::configureCell(TableViewCell& cell, const IndexPath& ip) {
    cell.setTableView(std::static_pointer_cast<TableView>(self()));
    cell.applyTableSeparator(separatorStyle_, separatorColor_, separatorInset_);
    cell.setEditingStyle(editing_ ? editingStyleForRow(ip) : TableViewCellEditingStyle::None);
    if (cell.isEditing() != editing_) cell.setEditing(editing_, false);
    bool selected = selected_.count(ip) > 0;
    if (cell.isSelected() != selected) cell.setSelected(selected, false);
}

// Takes a cell out of service. With park set it stays a subview for now and is noted in
// parkedCells_, which updateVisibleViews clears up.
void TableView::enqueueCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell, bool tellDelegate,
                            bool park) {
    if (!cell) return;
    if (cell->superview().get() == this) {
        if (park) {
            parkedCells_.push_back(cell);
        } else {
            cell->removeFromSuperview();
        }
    }
    // A cell without an identifier could not be asked for again, so it is not queued.
    if (!cell->reuseIdentifier().empty()) reuseQueue_[cell->reuseIdentifier()].push_back(cell);
    if (tellDelegate) {
        if (auto del = delegate()) del->didEndDisplayingCell(*this, *cell, ip);
    }
}

void TableView::enqueueSectionView(const std::shared_ptr<View>& view) {
    if (!view) return;
    if (view->superview().get() == this) view->removeFromSuperview();
    auto hf = std::dynamic_pointer_cast<TableViewHeaderFooterView>(view);
    // Title views the table made itself are left out, so a caller that dequeues a header or footer
    // never receives one.
    if (hf && !hf->reuseIdentifier().empty() && !dynamic_cast<SectionTitleView*>(hf.get())) {
        headerFooterQueue_[hf->reuseIdentifier()].push_back(hf);
    }
}

void TableView::dropAllVisible(bool tellDelegate, bool park) {
    // The loop works on a local map, so a delegate call made from enqueueCell cannot change the
    // container it walks through.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    // Last in, first out: queued from the bottom row up, the rows asked for again from the top
    // get back the cells they were shown in, which already hold what a same page shows.
    for (auto it = cells.rbegin(); it != cells.rend(); ++it) enqueueCell(it->first, it->second, tellDelegate, park);
    for (auto& [s, v] : visibleHeaders_) enqueueSectionView(v);
    for (auto& [s, v] : visibleFooters_) enqueueSectionView(v);
    visibleHeaders_.clear();
    visibleFooters_.clear();
}

// The delegate's view wins over a title. With neither, nullptr is returned and the section's
// header or footer space stays blank, even if it has a height.
std::shared_ptr<View> TableView::makeSectionView(int section, bool header) {
    const Section& g = sections_[static_cast<std::size_t>(section)];
    auto del = delegate();
    std::shared_ptr<View> view;
    if (del) view = header ? del->viewForHeaderInSection(*this, section) : del->viewForFooterInSection(*this, section);
    if (view) return view;
    const std::optional<std::string>& title = header ? g.headerTitle : g.footerTitle;
    if (!title) return nullptr;
    auto titleView = make<SectionTitleView>(Rect{0, 0, bounds().width(), header ? g.headerHeight : g.footerHeight});
    if (style_ == TableViewStyle::Plain) {
        titleView->setBackgroundColor(Color::rgb255(247, 247, 247));
    } else {
        titleView->setBackgroundColor(std::nullopt);
        titleView->textLabel()->setFont(Font::systemFont(14));
        titleView->textLabel()->setTextColor(Color::rgb255(109, 109, 114));
    }
    titleView->textLabel()->setText(*title);
    return titleView;
}

// Makes the subviews match the bounds: rows that left are dropped, new ones fetched, then section
// views, table header and footer, background and index are placed.
void TableView::updateVisibleViews() {
    // The data source and delegate calls below may ask for a cell or a header, which leads back
    // here. The nested call returns at once and works with what is in place so far.
    if (updatingViews_) return;
    updatingViews_ = true;
    ensureLoaded();
    // A changed width needs a new content size, but the row heights are kept and the delegate is
    // not asked for them again.
    if (bounds().width() != laidOutWidth_) positionGeometry();
    Rect visible = bounds();
    double width = visible.width();
    auto del = delegate();
    auto ds = dataSource();

    // Cells.
    std::vector<IndexPath> wanted = indexPathsForRowsInRect(visible);
    // Leaving rows give up their cells before new rows are asked for, so a cell that scrolls off
    // one end can be reused at the other end in the same pass.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (!tableViewContains(wanted, it->first)) {
            // Copied out first, because erase destroys the map entry that both values live in.
            auto cell = it->second;
            IndexPath ip = it->first;
            it = visibleCells_.erase(it);
            enqueueCell(ip, cell, true);
        } else {
            ++it;
        }
    }
    for (const IndexPath& ip : wanted) {
        // A data source may reload the table from inside cellForRowAtIndexPath.
        if (!validIndexPath(ip)) continue;
        Rect frame{0, sections_[static_cast<std::size_t>(ip.section)].rowTops[static_cast<std::size_t>(ip.row)], width,
                   sections_[static_cast<std::size_t>(ip.section)].rowHeights[static_cast<std::size_t>(ip.row)]};
        auto found = visibleCells_.find(ip);
        // A row that already has a cell gets a new frame and nothing more; neither the data source
        // nor willDisplayCell is called for it.
        if (found != visibleCells_.end()) {
            found->second->setFrame(frame);
            if (found->second->superview().get() != this) insertSubview(found->second, cellInsertIndex());
            continue;
        }
        // The data source is held weakly and can be gone while sections_ still lists its rows.
        if (!ds) break;
        auto cell = ds->cellForRowAtIndexPath(*this, ip);
        // The data source may have reloaded the table meanwhile.
        if (!cell || !validIndexPath(ip)) continue;
        cell->setFrame(frame);
        configureCell(*cell, ip);
        // Called after configureCell, so the delegate has the last word on the cell's look. The
        // cell is not in visibleCells_ yet, so indexPathForCell does not find it during this call.
        if (del) del->willDisplayCell(*this, *cell, ip);
        // A parked cell handed out again is already where cells are.
        if (cell->superview().get() != this) insertSubview(cell, cellInsertIndex());
        cell->layoutIfPartsChanged();
        cell->layoutIfNeeded();
        visibleCells_[ip] = cell;
    }
    // Parked cells no row took leave; they wait in the reuse queue.
    if (!parkedCells_.empty()) {
        auto parked = std::move(parkedCells_);
        parkedCells_.clear();
        for (auto& weak : parked) {
            auto cell = weak.lock();
            if (!cell || cell->superview().get() != this) continue;
            // A parked cell handed out again is in visibleCells_ by now and must stay; the others
            // leave the view.
            const bool shown = std::any_of(visibleCells_.begin(), visibleCells_.end(),
                                           [&](const auto& entry) { return entry.second == cell; });
            if (!shown) cell->removeFromSuperview();
        }
    }

    // Section headers and footers.
    double floatTop = visible.minY() + contentInset().top;
    // The first pass handles the headers and the second the footers.
    for (int pass = 0; pass < 2; ++pass) {
        bool header = pass == 0;
        auto& shown = header ? visibleHeaders_ : visibleFooters_;
        std::set<int> keep;
        // A header or footer stays inside its section, floating or not, so only the
        // sections that meet the visible area can show one.
        for (std::size_t s = firstSectionEndingAfter(visible.minY()); s < sections_.size(); ++s) {
            const Section& g = sections_[s];
            if (g.top >= visible.maxY()) break;
            double h = header ? g.headerHeight : g.footerHeight;
            if (h <= 0) continue;
            double y = header ? g.top : g.bottom - g.footerHeight;
            if (header && style_ == TableViewStyle::Plain) {
                // Keeps a floating header within its section. For a section from 100 to 500
                // without a footer and a header of 22, a floatTop of 50 gives 100, 300 gives 300,
                // and 490 gives 478, so the section's end pushes the header up.
                y = std::max(g.top, std::min(floatTop, g.bottom - g.footerHeight - h));
            }
            Rect frame{0, y, width, h};
            if (!frame.intersects(visible)) continue;
            int section = static_cast<int>(s);
            auto it = shown.find(section);
            std::shared_ptr<View> view;
            if (it != shown.end()) {
                view = it->second;
            } else {
                view = makeSectionView(section, header);
                // A section without a view is not added to shown, so it is asked again on the next
                // pass.
                if (!view) continue;
                shown[section] = view;
                if (del) {
                    if (header) {
                        del->willDisplayHeaderView(*this, *view, section);
                    } else {
                        del->willDisplayFooterView(*this, *view, section);
                    }
                }
            }
            keep.insert(section);
            view->setFrame(frame);
            if (view->superview().get() != this) insertSubview(view, sectionViewInsertIndex());
        }
        // Views not kept in this pass are queued after the new ones were made, so one that leaves
        // now can serve a later request but not this pass's own.
        for (auto it = shown.begin(); it != shown.end();) {
            if (!keep.count(it->first)) {
                enqueueSectionView(it->second);
                it = shown.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Table header and footer, background, index.
    if (tableHeaderView_) {
        tableHeaderView_->setFrame(Rect{0, 0, width, tableHeaderView_->frame().height()});
    }
    if (tableFooterView_) {
        // The footer follows the last section, or the table header if there are no sections, which
        // matches the sum in positionGeometry.
        double h = tableFooterView_->frame().height();
        double y =
            sections_.empty() ? (tableHeaderView_ ? tableHeaderView_->frame().height() : 0) : sections_.back().bottom;
        tableFooterView_->setFrame(Rect{0, y, width, h});
    }
    if (backgroundView_) {
        // The visible bounds move with the scroll offset, so this makes the background stand still
        // behind the moving rows.
        backgroundView_->setFrame(visible);
        sendSubviewToBack(backgroundView_.get());
    }
    layoutSectionIndex();
    updatingViews_ = false;
}

void TableView::layoutSubviews() {
    ScrollView::layoutSubviews();
    updateVisibleViews();
}

// Brings the views up to date first, so the answer fits the current offset and data. A row outside
// the visible area gives nullptr.
std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& ip) {
    updateVisibleViews();
    auto it = visibleCells_.find(ip);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
    updateVisibleViews();
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (auto& [ip, cell] : visibleCells_) out.push_back(cell);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
    updateVisibleViews();
    std::vector<IndexPath> out;
    for (auto& [ip, cell] : visibleCells_) out.push_back(ip);
    return out;
}

// Searches the visible cells as they stand, without an update, so a cell waiting in the reuse
// queue gives nullopt.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) {
    for (auto& [ip, c] : visibleCells_) {
        if (c.get() == &cell) return ip;
    }
    return std::nullopt;
}

std::shared_ptr<View> TableView::headerViewForSection(int section) {
    updateVisibleViews();
    auto it = visibleHeaders_.find(section);
    return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) {
    updateVisibleViews();
    auto it = visibleFooters_.find(section);
    return it == visibleFooters_.end() ? nullptr : it->second;
}

// --- Reuse ---

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    auto it = reuseQueue_.find(identifier);
    if (it != reuseQueue_.end() && !it->second.empty()) {
        // The cell queued last is handed out first; dropAllVisible relies on this when it queues
        // from the bottom row up. prepareForReuse runs on reused cells, not on new ones from a
        // factory.
        auto cell = it->second.back();
        it->second.pop_back();
        cell->prepareForReuse();
        return cell;
    }
    // With a registration the platform makes a new cell for the older call too.
    auto factory = cellFactories_.find(identifier);
    // Neither a queued cell nor a registration: the caller gets nullptr and has to make the cell
    // itself.
    if (factory == cellFactories_.end()) return nullptr;
    auto cell = factory->second(identifier);
    // Without an identifier enqueueCell would not queue the cell, and a new one would be built
    // each time.
    if (cell && cell->reuseIdentifier().empty()) cell->setReuseIdentifier(identifier);
    return cell;
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                            const IndexPath& indexPath) {
    auto cell = dequeueReusableCellWithIdentifier(identifier);
    // The cell gets its row's frame ahead of time, so the data source can already work with the
    // final size. A path that does not exist leaves the frame alone.
    if (cell && validIndexPath(indexPath)) cell->setFrame(rectForRowAtIndexPath(indexPath));
    return cell;
}

// A later registration for the same identifier replaces the earlier one, and an empty factory
// removes it. Cells already queued stay available either way.
void TableView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    if (factory) {
        cellFactories_[identifier] = std::move(factory);
    } else {
        cellFactories_.erase(identifier);
    }
}

void TableView::registerNib(std::function<std::shared_ptr<TableViewCell>()> builder, const std::string& identifier) {
    if (!builder) {
        cellFactories_.erase(identifier);
        return;
    }
    // An empty builder is turned away above because the lambda around it would count as a valid
    // factory and then fail when called.
    registerCellFactory(identifier, [builder = std::move(builder)](const std::string&) { return builder(); });
}

void TableView::registerNib(const std::string& nibName, const std::string& identifier) {
    registerCellFactory(identifier, [nibName](const std::string&) -> std::shared_ptr<TableViewCell> {
        // The nib is loaded anew for each cell the queue cannot supply, and its first table view
        // cell is used. A nib without one gives nullptr.
        for (auto& object : NibRegistry::load(nibName)) {
            if (auto cell = std::dynamic_pointer_cast<TableViewCell>(object)) return cell;
        }
        return nullptr;
    });
}

std::shared_ptr<TableViewHeaderFooterView> TableView::dequeueReusableHeaderFooterViewWithIdentifier(
    const std::string& identifier) {
    auto it = headerFooterQueue_.find(identifier);
    if (it != headerFooterQueue_.end() && !it->second.empty()) {
        auto view = it->second.back();
        it->second.pop_back();
        view->prepareForReuse();
        return view;
    }
    auto factory = headerFooterFactories_.find(identifier);
    if (factory == headerFooterFactories_.end()) return nullptr;
    // The view is returned as the factory made it. enqueueSectionView queues views that carry an
    // identifier, so reuse depends on the factory setting one.
    return factory->second(identifier);
}

void TableView::registerHeaderFooterFactory(const std::string& identifier, HeaderFooterFactory factory) {
    if (factory) {
        headerFooterFactories_[identifier] = std::move(factory);
    } else {
        headerFooterFactories_.erase(identifier);
    }
}

// --- Selection ---

std::optional<IndexPath> TableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // The set is ordered, so with several rows selected this is the one nearest the top.
    return *selected_.begin();
}

std::vector<IndexPath> TableView::indexPathsForSelectedRows() const {
    return std::vector<IndexPath>(selected_.begin(), selected_.end());
}

// Selection by the program: the delegate's will and did selection methods are not called. nullopt
// clears the selection. In single selection the other rows are deselected before the path is
// checked, so a path that does not exist leaves nothing selected.
void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition scrollPosition) {
    ensureLoaded();
    if (!allowsMultipleSelection_ || !indexPath) {
        // Runs over a copy because deselectRowAtIndexPath erases from selected_ during the loop.
        for (const IndexPath& ip : std::set<IndexPath>(selected_)) {
            if (indexPath && ip == *indexPath) continue;
            deselectRowAtIndexPath(ip, animated);
        }
    }
    if (!indexPath || !validIndexPath(*indexPath)) return;
    selected_.insert(*indexPath);
    auto it = visibleCells_.find(*indexPath);
    if (it != visibleCells_.end()) it->second->setSelected(true, animated);
    if (scrollPosition != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, scrollPosition, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    selected_.erase(indexPath);
    // A row out of view needs no more than the change in selected_; configureCell reads it when
    // the row is shown again.
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->setSelected(false, animated);
}

bool TableView::userHighlightRow(const IndexPath& indexPath) {
    // This updates the visible views first and gives no cell for a row out of view, so such a row
    // cannot be highlighted.
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) return false;
    auto del = delegate();
    // A delegate without an opinion allows the highlight.
    if (del && !del->shouldHighlightRowAtIndexPath(*this, indexPath).value_or(true)) return false;
    cell->setHighlighted(true, false);
    if (del) del->didHighlightRowAtIndexPath(*this, indexPath);
    return true;
}

void TableView::userUnhighlightRow(const IndexPath& indexPath) {
    auto it = visibleCells_.find(indexPath);
    // Only a highlighted cell goes on, so the delegate does not hear of an end to a highlight that
    // was refused or already over.
    if (it == visibleCells_.end() || !it->second->isHighlighted()) return;
    it->second->setHighlighted(false, false);
    if (auto del = delegate()) del->didUnhighlightRowAtIndexPath(*this, indexPath);
}

// Selection by a tap, with the delegate consulted. Returns the row that ended up selected, or
// nullopt if the tap was refused or deselected a row.
std::optional<IndexPath> TableView::userSelectRow(const IndexPath& indexPath) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) return std::nullopt;
    // Together the two checks let allowsSelection_ decide outside editing and
    // allowsSelectionDuringEditing_ alone decide during it.
    if (!allowsSelection_ && !(editing_ && allowsSelectionDuringEditing_)) return std::nullopt;
    if (editing_ && !allowsSelectionDuringEditing_) return std::nullopt;
    // Holds the table until the method returns, since a delegate call below may release the last
    // other reference to it.
    auto keep = self();
    auto del = delegate();

    auto deselect = [&](const IndexPath& ip) {
        IndexPath target = ip;
        if (del) {
            // No answer keeps the row, another path redirects to that row, and a none path refuses
            // the change. willSelectRowAtIndexPath is read the same way further down.
            if (auto redirected = del->willDeselectRowAtIndexPath(*this, ip)) target = *redirected;
        }
        if (target.isNone() || !selected_.count(target)) return;
        deselectRowAtIndexPath(target, false);
        if (del) del->didDeselectRowAtIndexPath(*this, target);
    };

    // In multiple selection a tap on a selected row takes it out of the selection.
    if (allowsMultipleSelection_ && selected_.count(indexPath)) {
        deselect(indexPath);
        return std::nullopt;
    }
    IndexPath target = indexPath;
    if (del) {
        if (auto redirected = del->willSelectRowAtIndexPath(*this, indexPath)) target = *redirected;
    }
    // Checked again because the delegate may have named any path or reloaded the table in the
    // meantime.
    if (target.isNone() || !validIndexPath(target)) return std::nullopt;
    if (!allowsMultipleSelection_) {
        for (const IndexPath& ip : std::set<IndexPath>(selected_)) {
            // A target that is already selected is left alone here, yet didSelectRowAtIndexPath is
            // still called for it below.
            if (ip != target) deselect(ip);
        }
    }
    selected_.insert(target);
    // Looked up after the delegate calls above, as they can change which cells are visible.
    auto it = visibleCells_.find(target);
    if (it != visibleCells_.end()) it->second->setSelected(true, false);
    if (del) del->didSelectRowAtIndexPath(*this, target);
    return target;
}

void TableView::accessoryButtonTappedForCell(TableViewCell& cell) {
    auto ip = indexPathForCell(cell);
    if (!ip) return;
    if (auto del = delegate()) del->accessoryButtonTappedForRowWithIndexPath(*this, *ip);
}

// --- Editing ---

void TableView::setEditing(bool editing, bool animated) {
    editing_ = editing;
    // Rows that come into view later get the mode from configureCell. The style is set before the
    // mode in both places.
    for (auto& [ip, cell] : visibleCells_) {
        cell->setEditingStyle(editing ? editingStyleForRow(ip) : TableViewCellEditingStyle::None);
        cell->setEditing(editing, animated);
    }
}

// The data source can rule out editing a row altogether; after that the delegate picks the style,
// and with no answer from either the row offers Delete.
TableViewCellEditingStyle TableView::editingStyleForRow(const IndexPath& ip) {
    auto ds = dataSource();
    if (ds && !ds->canEditRowAtIndexPath(*this, ip).value_or(true)) return TableViewCellEditingStyle::None;
    if (auto del = delegate()) {
        if (auto style = del->editingStyleForRowAtIndexPath(*this, ip)) return *style;
    }
    return TableViewCellEditingStyle::Delete;
}

bool TableView::userCommitEditingStyle(const IndexPath& ip) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || !validIndexPath(ip)) return false;
    TableViewCellEditingStyle style = editingStyleForRow(ip);
    if (style == TableViewCellEditingStyle::None) return false;
    // The table changes nothing itself. The data source alters its data and then reports the
    // change through calls such as deleteRowsAtIndexPaths. True means it was asked, whatever it
    // did.
    ds->commitEditingStyle(*this, style, ip);
    return true;
}

// --- Scrolling ---

void TableView::scrollToContentY(double y, bool animated) {
    Point min = minimumContentOffset();
    Point max = maximumContentOffset();
    // With limits of -64 and 500 a target of 600 ends at 500, so rows near the end may not reach
    // the requested position. The horizontal offset stays as it is.
    setContentOffset(Point{contentOffset().x, std::clamp(y, min.y, max.y)}, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!validIndexPath(ip)) return;
    Rect row = rectForRowAtIndexPath(ip);
    Rect b = bounds();
    EdgeInsets inset = contentInset();
    double visibleTop = b.minY() + inset.top;
    double visibleBottom = b.maxY() - inset.bottom;
    // None means the least movement: a row cut off at the top goes to the top, one cut off at the
    // bottom to the bottom, and a fully visible one stays put. A row overlapping both edges counts
    // as cut off at the top.
    if (position == TableViewScrollPosition::None) {
        if (row.minY() < visibleTop) {
            position = TableViewScrollPosition::Top;
        } else if (row.maxY() > visibleBottom) {
            position = TableViewScrollPosition::Bottom;
        } else {
            return;
        }
    }
    double y = b.minY();
    // For a row from 1000 to 1044, a height of 480 and a top inset of 64, Top gives 936, Middle
    // gives 1022 - 64 - 208 = 750 and Bottom gives 564.
    switch (position) {
        case TableViewScrollPosition::Top: y = row.minY() - inset.top; break;
        case TableViewScrollPosition::Middle:
            y = row.midY() - inset.top - (b.height() - inset.top - inset.bottom) / 2;
            break;
        case TableViewScrollPosition::Bottom: y = row.maxY() - b.height() + inset.bottom; break;
        case TableViewScrollPosition::None: break;
    }
    scrollToContentY(y, animated);
}

void TableView::scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated) {
    if (auto ip = indexPathForSelectedRow()) scrollToRowAtIndexPath(*ip, position, animated);
}

// --- Touches ---

std::optional<IndexPath> TableView::rowAtTouch(const TouchSet& touches) {
    // The first touch alone decides the row; further fingers are ignored.
    if (touches.empty() || !touches.front()) return std::nullopt;
    return indexPathForRowAtPoint(touches.front()->locationInView(this));
}

// Connects the press tracker to the table. The hooks hold a plain pointer to the table, so they
// must not be called after it is gone, and the results of highlighting and selecting are dropped.
internal::PressTracker::Hooks TableView::pressHooks() {
    return {
        [this](const TouchSet& t) { return rowAtTouch(t); },
        [this](const IndexPath& ip) { userHighlightRow(ip); },
        [this](const IndexPath& ip) { userUnhighlightRow(ip); },
        [this](const IndexPath& ip) { userSelectRow(ip); },
    };
}

// The handlers leave it to press_ to decide when a touch highlights or selects a row, and they do
// not call the scroll view's own versions.
void TableView::touchesBegan(const TouchSet& touches, const Event*) { press_.began(touches, pressHooks()); }

void TableView::touchesMoved(const TouchSet& touches, const Event*) { press_.moved(touches, pressHooks()); }

void TableView::touchesEnded(const TouchSet& touches, const Event*) { press_.ended(touches, pressHooks()); }

void TableView::touchesCancelled(const TouchSet&, const Event*) { press_.cancelled(pressHooks()); }

}  // namespace ui
