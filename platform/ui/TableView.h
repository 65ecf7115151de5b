#pragma once
// A scrolling list of rows in sections (the platform's table view).
//
// - Data comes from the data source and heights from the delegate (or rowHeight and the
//   section header/footer heights). The first layout pass loads it when reloadData was
//   never called; reloadData reloads the geometry at once (the content size, announced to
//   its observers, is the table header + every section's header, rows and footer + the
//   table footer) and remakes the visible cells on the next layout pass. The layout pass
//   (and visibleCells(), indexPathsForVisibleRows(), cellForRowAtIndexPath()) asks the
//   data source for the cells of the visible band only, as the platform does lazily, and
//   puts the cells that leave it into the reuse queue of their identifier.
// - reloadData, reloadRows..., reloadSections, insert/delete rows and sections and
//   begin/endUpdates are virtual so subclasses can override them and call the base. An
//   update whose counts do not add up with the data source's (where the platform would
//   stop the program) falls back to a full reload and is counted.
// - Selection by code (selectRowAtIndexPath) calls no delegate method; the user's touch
//   highlights on down (should-highlight, cell setHighlighted, did-highlight), and on up
//   unhighlights, then will-select, deselects the previous row (single selection) and
//   selects (cell setSelected, did-select).
// - Plain-style section headers float at the top of the visible area.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "ui/IndexPath.h"
#include "ui/ScrollView.h"
#include "ui/TableViewTypes.h"
#include "ui/internal/PressTracker.h"

namespace ui {

class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;
class TableViewHeaderFooterView;
class TableViewIndex;

class TableView : public ScrollView {
  public:
    using CellFactory = std::function<std::shared_ptr<TableViewCell>(const std::string& reuseIdentifier)>;
    using HeaderFooterFactory = std::function<std::shared_ptr<TableViewHeaderFooterView>(const std::string& id)>;

    explicit TableView(TableViewStyle style = TableViewStyle::Plain);
    ~TableView() override;
    void setUp() override;

    TableViewStyle style() const { return style_; }

    // --- Data source and delegate (weak) ---
    std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<TableViewDelegate> delegate);

    // --- Metrics ---
    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double h);
    double sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(double h);
    double sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(double h);

    // --- Look ---
    TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(TableViewCellSeparatorStyle style);
    Color separatorColor() const { return separatorColor_; }
    void setSeparatorColor(const Color& color);
    // Left 15 from system 7.0, zero before.
    EdgeInsets separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& inset);
    // Behind the rows, filling the visible area; replaceable.
    const std::shared_ptr<View>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> view);
    // Above the first section / below the last; their own height counts.
    const std::shared_ptr<View>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> view);
    const std::shared_ptr<View>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> view);

    // --- Section index ---
    // The titles last read from the data source (empty: no index).
    const std::vector<std::string>& sectionIndexTitles() const { return indexTitles_; }
    void reloadSectionIndexTitles();
    // The index view while shown, else nullptr.
    std::shared_ptr<TableViewIndex> sectionIndexView() const;
    std::optional<Color> sectionIndexColor() const { return sectionIndexColor_; }
    void setSectionIndexColor(std::optional<Color> c);
    std::optional<Color> sectionIndexBackgroundColor() const { return sectionIndexBackgroundColor_; }
    void setSectionIndexBackgroundColor(std::optional<Color> c);
    std::optional<Color> sectionIndexTrackingBackgroundColor() const { return sectionIndexTrackingColor_; }
    void setSectionIndexTrackingBackgroundColor(std::optional<Color> c);
    int sectionIndexMinimumDisplayRowCount() const { return sectionIndexMinimumDisplayRowCount_; }
    void setSectionIndexMinimumDisplayRowCount(int n);
    // What a touch on the index title at `index` does: the data source picks the section
    // (default: the same position) and the table scrolls its top to the top of the
    // visible area.
    void selectSectionIndex(int index);

    // --- Data ---
    virtual void reloadData();
    virtual void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    virtual void reloadSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    virtual void insertRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    virtual void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
    virtual void insertSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    virtual void deleteSections(const std::vector<int>& sections, TableViewRowAnimation animation);
    // Updates between these apply together at the outermost endUpdates: deletions and
    // reloads name the old positions, insertions the new ones.
    virtual void beginUpdates();
    virtual void endUpdates();
    // Updates that did not add up with the data source (each fell back to a full reload).
    int inconsistentUpdateCount() const { return inconsistentUpdates_; }

    int numberOfSections();
    int numberOfRowsInSection(int section);

    // --- Geometry (content coordinates; zero rect for a position that does not exist) ---
    Rect rectForSection(int section);
    Rect rectForRowAtIndexPath(const IndexPath& indexPath);
    Rect rectForHeaderInSection(int section);
    Rect rectForFooterInSection(int section);
    std::optional<IndexPath> indexPathForRowAtPoint(Point p);
    std::vector<IndexPath> indexPathsForRowsInRect(const Rect& rect);

    // --- Cells (these bring the visible cells up to date first) ---
    // The visible cell of a row, nullptr when the row is not visible.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& indexPath);
    std::vector<std::shared_ptr<TableViewCell>> visibleCells();
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::optional<IndexPath> indexPathForCell(const TableViewCell& cell);
    // The header/footer view shown for a section, nullptr when none is visible.
    std::shared_ptr<View> headerViewForSection(int section);
    std::shared_ptr<View> footerViewForSection(int section);

    // --- Reuse ---
    // A queued cell of that identifier (prepared for reuse), else a new one from the
    // registered class or nib, else nullptr.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // The same, sized for the row.
    std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier,
                                                                     const IndexPath& indexPath);
    void registerCellFactory(const std::string& identifier, CellFactory factory);
    // The platform's registerClass:forCellReuseIdentifier:. T(style, identifier) with the
    // default style.
    template <class T>
    requires std::is_base_of_v<TableViewCell, T>
    void registerClass(const std::string& identifier);
    // The platform's registerNib:forCellReuseIdentifier:: a nib builder that makes the cell
    // (the builder sets the identifier it names; the table sets `identifier` when unset).
    void registerNib(std::function<std::shared_ptr<TableViewCell>()> builder, const std::string& identifier);
    // The same with a nib of the NibRegistry: its first top-level cell.
    void registerNib(const std::string& nibName, const std::string& identifier);
    std::shared_ptr<TableViewHeaderFooterView> dequeueReusableHeaderFooterViewWithIdentifier(
        const std::string& identifier);
    void registerHeaderFooterFactory(const std::string& identifier, HeaderFooterFactory factory);
    template <class T>
    requires std::is_base_of_v<TableViewHeaderFooterView, T>
    void registerHeaderFooterClass(const std::string& identifier);

    // --- Selection ---
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool on) { allowsSelection_ = on; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool on) { allowsMultipleSelection_ = on; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool on) { allowsSelectionDuringEditing_ = on; }
    // The first selected row, in index order.
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const;
    // No delegate calls. nullopt deselects everything (single selection).
    virtual void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                      TableViewScrollPosition scrollPosition);
    virtual void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);

    // --- What a user's touch does (the touch handling and the test driver use these) ---
    // Touch down on a row: should-highlight, cell highlighted, did-highlight. False when
    // refused (or the row is not there).
    bool userHighlightRow(const IndexPath& indexPath);
    // Touch up: cell unhighlighted, did-unhighlight.
    void userUnhighlightRow(const IndexPath& indexPath);
    // The selection a tap makes: will-select (may redirect or refuse), deselect the
    // previous (single) or toggle (multiple), select, did-select. Returns the row
    // selected, if any.
    std::optional<IndexPath> userSelectRow(const IndexPath& indexPath);
    // A tap on a detail accessory button.
    void accessoryButtonTappedForCell(TableViewCell& cell);

    // --- Editing ---
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated = false);
    // The style a row shows while editing (delegate, else delete for editable rows).
    TableViewCellEditingStyle editingStyleForRow(const IndexPath& indexPath);
    // The user confirms the row's editing style (a delete): the data source's
    // commitEditingStyle. False when the row cannot be edited.
    bool userCommitEditingStyle(const IndexPath& indexPath);

    // --- Scrolling ---
    virtual void scrollToRowAtIndexPath(const IndexPath& indexPath, TableViewScrollPosition position, bool animated);
    void scrollToNearestSelectedRow(TableViewScrollPosition position, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // Brings the visible cells, section views and index up to date now.
    void updateVisibleViews();

  private:
    struct Section {
        int rows = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowHeights;
        std::vector<double> rowTops;
        double top = 0;
        double bottom = 0;
        std::optional<std::string> headerTitle;
        std::optional<std::string> footerTitle;
    };
    struct Batch {
        std::vector<IndexPath> insertRows, deleteRows, reloadRows;
        std::set<int> insertSections, deleteSections, reloadSections;
        bool empty() const;
    };

    void ensureLoaded();
    // The first section whose bottom is below y (sections_.size() when none).
    std::size_t firstSectionEndingAfter(double y) const;
    void loadGeometry();
    void positionGeometry();
    bool validIndexPath(const IndexPath& ip) const;
    // `park`: the cell stays where it is shown until the next pass of the cells, which either
    // hands it a row again or takes it away.
    void enqueueCell(const IndexPath& ip, const std::shared_ptr<TableViewCell>& cell, bool tellDelegate,
                     bool park = false);
    void enqueueSectionView(const std::shared_ptr<View>& view);
    void dropAllVisible(bool tellDelegate, bool park = false);
    std::shared_ptr<View> makeSectionView(int section, bool header);
    void configureCell(TableViewCell& cell, const IndexPath& ip);
    void applyBatch();
    std::size_t cellInsertIndex() const;
    std::size_t sectionViewInsertIndex() const;
    bool isManagedSectionView(const View* view) const;
    void layoutSectionIndex();
    std::optional<IndexPath> rowAtTouch(const TouchSet& touches);
    void scrollToContentY(double y, bool animated);

    TableViewStyle style_;
    std::weak_ptr<TableViewDataSource> dataSource_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    double rowHeight_ = 44;
    double sectionHeaderHeight_;
    double sectionFooterHeight_;
    TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
    Color separatorColor_ = Color::rgb255(200, 199, 204);
    EdgeInsets separatorInset_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<View> tableHeaderView_;
    std::shared_ptr<View> tableFooterView_;
    std::shared_ptr<TableViewIndex> index_;
    std::vector<std::string> indexTitles_;
    std::optional<Color> sectionIndexColor_;
    std::optional<Color> sectionIndexBackgroundColor_;
    std::optional<Color> sectionIndexTrackingColor_;
    int sectionIndexMinimumDisplayRowCount_ = 0;

    std::vector<Section> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visibleCells_;
    // Cells a reload queued for reuse that are still subviews: a cell a row takes again is
    // left in place (a reload of the same page moves, stamps and draws nothing anew).
    std::vector<std::weak_ptr<TableViewCell>> parkedCells_;
    std::map<int, std::shared_ptr<View>> visibleHeaders_;
    std::map<int, std::shared_ptr<View>> visibleFooters_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reuseQueue_;
    std::map<std::string, CellFactory> cellFactories_;
    std::map<std::string, std::vector<std::shared_ptr<TableViewHeaderFooterView>>> headerFooterQueue_;
    std::map<std::string, HeaderFooterFactory> headerFooterFactories_;
    std::set<IndexPath> selected_;
    internal::PressTracker press_;
    internal::PressTracker::Hooks pressHooks();
    Batch batch_;
    int updateDepth_ = 0;
    int inconsistentUpdates_ = 0;
    double laidOutWidth_ = -1;
    bool needsReload_ = true;
    bool updatingViews_ = false;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool editing_ = false;
};

template <class T>
requires std::is_base_of_v<TableViewCell, T>
void TableView::registerClass(const std::string& identifier) {
    registerCellFactory(identifier, [](const std::string& id) -> std::shared_ptr<TableViewCell> {
        return make<T>(Rect{0, 0, 320, 44}, TableViewCellStyle::Default, id);
    });
}

template <class T>
requires std::is_base_of_v<TableViewHeaderFooterView, T>
void TableView::registerHeaderFooterClass(const std::string& identifier) {
    registerHeaderFooterFactory(identifier, [](const std::string& id) -> std::shared_ptr<TableViewHeaderFooterView> {
        return make<T>(Rect{0, 0, 320, 22}, id);
    });
}

}  // namespace ui
