// Table views: geometry and content size, lazy cells and reuse, updates and their
// consistency, selection through the delegate, sections and the index, scrolling to rows,
// editing, and a rendered table with a text field.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/ScreenFixture.h"
#include "ui/DisplayChanges.h"
#include "ui/GraphicsContext.h"
#include "ui/ImageView.h"
#include "ui/Label.h"
#include "ui/NibRegistry.h"
#include "ui/Rendering.h"
#include "ui/Screen.h"
#include "ui/TableView.h"
#include "ui/TableViewCell.h"
#include "ui/TableViewDataSource.h"
#include "ui/TableViewDelegate.h"
#include "ui/TableViewHeaderFooterView.h"
#include "ui/TableViewIndex.h"
#include "ui/TextField.h"
#include "ui/Window.h"
#include "ui/test/Driver.h"
#include "ui/test/InputDriver.h"

namespace {

using TableViewCalls = std::vector<std::string>;

// A cell that records its state calls.
class RecordingCell : public ui::TableViewCell {
  public:
    using ui::TableViewCell::TableViewCell;
    // Logs the call and then passes it on. Without the base call the cell would not take the
    // state, and checks such as isSelected() would fail.
    void setSelected(bool selected, bool animated) override {
        states.push_back(fmt::format("selected {} {}", selected, animated));
        ui::TableViewCell::setSelected(selected, animated);
    }
    void setHighlighted(bool highlighted, bool animated) override {
        states.push_back(fmt::format("highlighted {} {}", highlighted, animated));
        ui::TableViewCell::setHighlighted(highlighted, animated);
    }
    TableViewCalls states;
};

// Rows per section in `rows`; "s.r" as each cell's text.
class Source : public ui::TableViewDataSource, public ui::TableViewDelegate {
  public:
    int numberOfRowsInSection(ui::TableView&, int section) override {
        return rows.at(static_cast<std::size_t>(section));
    }
    std::optional<int> numberOfSectionsInTableView(ui::TableView&) override { return static_cast<int>(rows.size()); }
    // Notes each row it is asked for, so tests can count how many cells the table really needed.
    // The label is used without a null check, so "Cell" must be registered on any table that uses
    // this source.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        asked.push_back(ip);
        auto cell = table.dequeueReusableCellWithIdentifier("Cell", ip);
        cell->textLabel()->setText(fmt::format("{}.{}", ip.section, ip.row));
        return cell;
    }
    // titles may be shorter than rows: sections past its end have no title, and so no header in
    // the plain style.
    std::optional<std::string> titleForHeaderInSection(ui::TableView&, int section) override {
        if (section < static_cast<int>(titles.size())) return titles[static_cast<std::size_t>(section)];
        return std::nullopt;
    }
    std::optional<std::vector<std::string>> sectionIndexTitlesForTableView(ui::TableView&) override {
        if (indexTitles.empty()) return std::nullopt;
        return indexTitles;
    }
    // Finds the section by its title and ignores the position in the index. A title with no
    // section, such as "#", gives -1.
    std::optional<int> sectionForSectionIndexTitle(ui::TableView&, const std::string& title, int) override {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            if (titles[i] == title) return static_cast<int>(i);
        }
        return -1;
    }
    std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override { return ip.row != 0; }
    void commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) override {
        calls.push_back(fmt::format("commit {} {}", static_cast<int>(style), ip.description()));
    }

    // Rows without an entry answer nothing and get the table's own height, 44 in the sums of these
    // tests.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        auto it = heights.find(ip);
        if (it == heights.end()) return std::nullopt;
        return it->second;
    }
    void willDisplayCell(ui::TableView& table, ui::TableViewCell& cell, const ui::IndexPath& ip) override {
        displayed.push_back(ip);
        // Told before the cell is drawn in its row: a cell a reload left in the table is still
        // a subview, but the table does not show it in the row yet.
        EXPECT_NE(table.indexPathForCell(cell), std::optional<ui::IndexPath>(ip)) << "told before the cell shows";
    }
    // An unset redirect leaves the table's choice alone, a path selects that row instead, and
    // IndexPath::none() refuses the selection.
    std::optional<ui::IndexPath> willSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("willSelect " + ip.description());
        if (redirect) return *redirect;
        return std::nullopt;
    }
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("didSelect " + ip.description());
    }
    std::optional<ui::IndexPath> willDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("willDeselect " + ip.description());
        return std::nullopt;
    }
    void didDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("didDeselect " + ip.description());
    }
    // Gives no answer, so the table goes on with its default, which is to highlight.
    std::optional<bool> shouldHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("shouldHighlight " + ip.description());
        return std::nullopt;
    }
    void didHighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("didHighlight " + ip.description());
    }
    void didUnhighlightRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        calls.push_back("didUnhighlight " + ip.description());
    }

    std::vector<int> rows{100};
    std::vector<std::string> titles;
    std::vector<std::string> indexTitles;
    std::map<ui::IndexPath, double> heights;
    std::optional<ui::IndexPath> redirect;
    std::vector<ui::IndexPath> asked;
    std::vector<ui::IndexPath> displayed;
    TableViewCalls calls;
};

// A chevron stroked in place, as a cell's disclosure mark is drawn.
class StrokedChevron : public ui::View {
  public:
    StrokedChevron() { setBackgroundColor(std::nullopt); }
    // In the 8 x 13 frame used below midY is 6.5, so the line runs (1, 1), (7, 6.5), (1, 12). With
    // width 2 and round ends it reaches one point further on each side and just fills the frame.
    void drawRect(ui::GraphicsContext& ctx, const ui::Rect&) override {
        const ui::Rect b = bounds();
        ctx.setLineWidth(2);
        ctx.setLineCap(ui::LineCap::Round);
        ctx.setLineJoin(ui::LineJoin::Round);
        ctx.setStrokeColor(ui::Color::rgb255(199, 199, 204));
        ctx.beginPath();
        ctx.moveTo(1, b.midY() - 5.5);
        ctx.addLineTo(7, b.midY());
        ctx.addLineTo(1, b.midY() + 5.5);
        ctx.strokePath();
    }
};

// Rows with a disclosure mark, or with the chevron stroked in place in its stead.
class ChevronRows : public ui::TableViewDataSource {
  public:
    explicit ChevronRows(bool inPlace) : inPlace_(inPlace) {}
    int numberOfRowsInSection(ui::TableView&, int) override { return 40; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        // Asked without an index path, the table may have no queued cell to give, so the null case
        // makes one.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "Row");
            // Set once, when the cell is made: a reused cell keeps its accessory, and only its
            // text changes from row to row.
            if (inPlace_) cell->setAccessoryView(ui::make<StrokedChevron>(ui::Rect{0, 0, 8, 13}));
            else cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        cell->textLabel()->setText(fmt::format("{}", ip.row));
        return cell;
    }

  private:
    bool inPlace_;
};

class TableViewTest : public tolvane::test::ScreenTest {
  protected:
    // The table is 200 high with rows of 44, so five rows show at offset 0, the fifth cut by the
    // edge. The cell class is registered before the source is set, as the source dequeues it by
    // name.
    TableViewTest() : ScreenTest({.frame = ui::Rect{0, 0, 320, 480}}) {
        table->registerClass<RecordingCell>("Cell");
        table->setDataSource(source);
        table->setDelegate(source);
        window->addSubview(table);
    }
    // Null when the row has no cell on screen or its cell is of another class, so rows that may
    // have scrolled away need a check.
    std::shared_ptr<RecordingCell> cellAt(const ui::IndexPath& ip) {
        return std::dynamic_pointer_cast<RecordingCell>(table->cellForRowAtIndexPath(ip));
    }
    // Keeps only the row numbers, so it tells rows apart only while one section is on screen.
    std::vector<int> visibleRows() {
        std::vector<int> out;
        for (auto& ip : table->indexPathsForVisibleRows()) out.push_back(ip.row);
        return out;
    }

    std::shared_ptr<ui::TableView> table = ui::make<ui::TableView>(ui::Rect{0, 0, 320, 200});
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

TEST_F(TableViewTest, ContentSizeIsTheSumOfHeadersRowsFootersAndTableViews) {
    source->rows = {3, 2};
    // Section 0 alone gets a title. Section 1 shows what a section without a header adds to the
    // height.
    source->titles = {"A"};
    source->heights[{1, 1}] = 100;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 50});
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 30});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    std::vector<ui::Size> observed;
    // The header and footer views are already set, so the count below covers the reload alone. The
    // token must stay alive for the observer to be called.
    auto token = table->observeContentSize([&](ui::ScrollView&, const ui::Size& s) { observed.push_back(s); });
    table->reloadData();
    // 50 + (22 title header + 3 x 44) + (44 + 100) + 30.
    EXPECT_EQ(table->contentSize(), (ui::Size{320, 50 + 22 + 132 + 144 + 30}));
    EXPECT_EQ(observed.size(), 1u);
    EXPECT_EQ(table->rectForRowAtIndexPath({1, 1}), (ui::Rect{0, 50 + 22 + 132 + 44, 320, 100}));
    EXPECT_EQ(table->rectForHeaderInSection(1).height(), 0) << "no title, no header in the plain style";
    // The sizes are known right after the reload, but the footer view is moved to its place by the
    // layout. Its 348 is the content height of 378 less its own 30.
    table->layoutIfNeeded();
    EXPECT_EQ(footer->frame().y(), 50 + 22 + 132 + 144);

    // A taller table header moves everything and is announced.
    header->setFrame({0, 0, 320, 80});
    table->setTableHeaderView(header);
    EXPECT_EQ(table->contentSize().height, 80 + 22 + 132 + 144 + 30);
    EXPECT_EQ(observed.size(), 2u);
}

TEST_F(TableViewTest, PartsAddedBeforeTheFirstLayoutKeepTheirMargins) {
    auto cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "cell");
    // The content view has the cell's size before any layout. The part below takes its margins
    // from that width, and a content view still empty would give wrong ones.
    EXPECT_EQ(cell->contentView()->frame(), cell->bounds());
    auto part = ui::make<ui::View>(ui::Rect{10, 5, cell->bounds().width() - 20, 30});
    part->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    cell->contentView()->addSubview(part);
    // The cell changes size before its first layout. The flexible width has to take up the change
    // and leave 10 points free on either side.
    cell->setFrame({0, 0, 320, 60});
    cell->layoutIfNeeded();
    EXPECT_EQ(part->frame().x(), 10);
    EXPECT_EQ(part->frame().maxX(), cell->contentView()->bounds().width() - 10);
}

TEST_F(TableViewTest, CellsAreMadeForTheVisibleBandAndReused) {
    table->layoutIfNeeded();
    EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(source->asked.size(), 5u) << "only the visible rows are asked for";
    EXPECT_EQ(source->displayed.size(), 5u);
    auto first = cellAt({0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame(), (ui::Rect{0, 0, 320, 44}));
    EXPECT_EQ(first->superview(), table);

    // Clears what was logged while the cell was first shown, so only the calls made for reuse are
    // left.
    first->states.clear();
    // 220 is five rows of 44: rows 0 to 4 leave together and rows 5 to 9 come in, so no cell can
    // stay with its row.
    ASSERT_TRUE(ui::test::dragScroll(*table, {{0, 220}}));
    EXPECT_EQ(visibleRows(), (std::vector<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(source->asked.size(), 10u);
    bool reused = false;
    for (auto& cell : table->visibleCells()) reused = reused || cell == first;
    EXPECT_TRUE(reused) << "a dequeued cell is one that left the screen";
    EXPECT_EQ(first->states, (TableViewCalls{"selected false false", "highlighted false false"}))
        << "prepared for reuse";
    // A row off the screen has no cell. Its old one now shows another row.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableViewTest, AReloadHandsEachShownRowTheCellItShowedItIn) {
    // A pull that brings the same rows then finds each cell with what it already shows.
    table->layoutIfNeeded();
    std::vector<std::shared_ptr<ui::TableViewCell>> before;
    // The cells are held here, so the comparison after the reload is between the same objects and
    // not between cells that merely look alike.
    for (int row = 0; row < 5; ++row) before.push_back(cellAt({0, row}));
    table->reloadData();
    table->layoutIfNeeded();
    for (int row = 0; row < 5; ++row) EXPECT_EQ(cellAt({0, row}), before[static_cast<std::size_t>(row)]) << row;
}

TEST_F(TableViewTest, AReloadOfTheSameRowsLeavesItsCellsWhereTheyAreUnchanged) {
    table->layoutIfNeeded();
    (void)ui::renderView(*window, 2);
    // The frame just drawn is the one the later frame is compared with. The order of the subviews
    // is kept as well, since the check below compares the lists element by element.
    const auto before = table->subviews();
    const auto cells = table->visibleCells();
    // Gives a mark to compare with: a view whose stamp is still below it has not changed since
    // this line.
    const std::uint64_t marked = ui::markChangeStamps();
    table->reloadData();
    for (auto& cell : cells) EXPECT_EQ(cell->superview(), table) << "a reload leaves its cells in the table";
    // The reload has only noted that rows need cells. This layout hands them out, so both checks
    // on what changed come after it.
    table->layoutIfNeeded();
    EXPECT_EQ(table->subviews(), before) << "no cell taken out and put back";
    for (int row = 0; row < 5; ++row) {
        auto cell = cellAt({0, row});
        EXPECT_LT(cell->changeStamp(), marked) << "row " << row << " changed: its pixels would be drawn anew";
    }
    (void)ui::renderView(*window, 2);
    EXPECT_EQ(ui::pixelsDrawnInLastFrame(), 0u) << "the frame over the last one draws nothing of the same rows";

    // Cells no row takes after a reload leave the table, and wait to be reused.
    source->rows = {2};
    // Fetched before the reload, because row 2 no longer exists afterwards and could not be looked
    // up.
    auto third = cellAt({0, 2});
    table->reloadData();
    table->layoutIfNeeded();
    EXPECT_EQ(visibleRows(), (std::vector<int>{0, 1}));
    EXPECT_EQ(third->superview(), nullptr);
    int shown = 0;
    // Counts cells only, as a table can have other subviews too, such as a separator or a header.
    for (auto& sub : table->subviews()) shown += dynamic_cast<ui::TableViewCell*>(sub.get()) != nullptr;
    EXPECT_EQ(shown, 2);
}

// A reload that hands a row back its cell with other content (a picture that arrived, a longer
// count) has the cell's parts laid out for what it shows now.
TEST_F(TableViewTest, ACellHandedOutAgainLaysItsPartsOutForWhatItShowsNow) {
    // Sets all three parts on each request, the image included when it is null, so a reused cell
    // cannot keep the picture of another row.
    struct Counts : ui::TableViewDataSource {
        std::vector<std::pair<std::string, ui::Image>> rows;
        int numberOfRowsInSection(ui::TableView&, int) override { return static_cast<int>(rows.size()); }
        std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table,
                                                                 const ui::IndexPath& ip) override {
            auto cell = table.dequeueReusableCellWithIdentifier("count");
            if (!cell) cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Value1, "count");
            const auto& [count, picture] = rows.at(static_cast<std::size_t>(ip.row));
            cell->textLabel()->setText("Members");
            cell->detailTextLabel()->setText(count);
            cell->imageView()->setImage(picture);
            return cell;
        }
    };
    auto counts = std::make_shared<Counts>();
    const ui::Image face = ui::Image::filled({20, 20}, ui::Color::red());
    // Five rows fill the view, with short counts and no pictures, so the cells are first laid out
    // for little content.
    counts->rows.assign(5, {"1", ui::Image()});
    table->setDataSource(counts);
    table->reloadData();
    table->layoutIfNeeded();
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    // Only row 0 changes. It gains a picture and a longer text, both of which move or widen the
    // parts around them.
    counts->rows[0] = {"12345 members", face};
    table->reloadData();
    table->layoutIfNeeded();
    ASSERT_EQ(table->cellForRowAtIndexPath({0, 0}), first) << "the row gets its cell back";
    EXPECT_EQ(first->imageView()->frame().size, (ui::Size{20, 20}));
    EXPECT_GE(first->textLabel()->frame().x(), first->imageView()->frame().maxX());
    // The width must be that of the new text. The one measured for "1" would cut it off.
    EXPECT_EQ(first->detailTextLabel()->frame().width(), first->detailTextLabel()->sizeThatFits({0, 0}).width);

    // The same rows again change nothing shown, the cells' pictures unlit again included.
    table->layoutIfNeeded();
    // Marked after a layout, so changes still due from the reload before are not counted against
    // the next one.
    const std::uint64_t marked = ui::markChangeStamps();
    table->reloadData();
    table->layoutIfNeeded();
    for (auto& cell : table->visibleCells()) EXPECT_LT(cell->changeStamp(), marked) << "its pixels would be drawn anew";
}

TEST_F(TableViewTest, UpdatesKeepCellsWithTheirRowsAndCheckTheCounts) {
    // Five rows of 44 make 220 points, so all of them start inside the 200-point view and have
    // cells to follow.
    source->rows = {5};
    table->reloadData();
    auto second = cellAt({0, 1});
    auto third = cellAt({0, 2});
    source->asked.clear();

    // The source is changed before the table is told: the table compares the new count with the
    // old one plus the rows announced.
    source->rows = {6};
    table->insertRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Fade);
    EXPECT_EQ(cellAt({0, 2}), second) << "the old row 1 is now row 2";
    // Only the inserted row is asked for. The others keep the cells they have and move down.
    EXPECT_EQ(source->asked, (std::vector<ui::IndexPath>{{0, 0}}));

    source->rows = {4};
    table->beginUpdates();
    // The six rows are the new one, then old rows 0 to 4. Taking out rows 2 and 0 removes old row
    // 1 and the new row, which leaves old row 2, the third cell, at row 1.
    table->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Right);
    table->deleteRowsAtIndexPaths({{0, 0}}, ui::TableViewRowAnimation::Automatic);
    table->endUpdates();
    EXPECT_EQ(cellAt({0, 1}), third);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4);
    EXPECT_EQ(table->contentSize().height, 4 * 44);
    // 6 - 2 = 4 matches the source once both deletions are counted together. Inside the update
    // block neither is checked alone.
    EXPECT_EQ(table->inconsistentUpdateCount(), 0);

    // A data source that did not change while an insertion is announced.
    table->insertRowsAtIndexPaths({{0, 4}}, ui::TableViewRowAnimation::Bottom);
    // Four rows and one insertion make five, but the source still says four. The mismatch is
    // counted and the source's number wins.
    EXPECT_EQ(table->inconsistentUpdateCount(), 1);
    EXPECT_EQ(table->numberOfRowsInSection(0), 4) << "the table follows the data source";

    source->rows = {4, 2};
    table->insertSections({1}, ui::TableViewRowAnimation::Fade);
    source->rows = {2};
    table->deleteSections({0}, ui::TableViewRowAnimation::Fade);
    // Still the one from before: both section changes agreed with the source, which went from one
    // section to two and back to one.
    EXPECT_EQ(table->inconsistentUpdateCount(), 1);
    EXPECT_EQ(table->numberOfSections(), 1);
}

TEST_F(TableViewTest, ReloadIsOverridableAndRowReloadsRemakeTheirCells) {
    class CountingTable : public ui::TableView {
      public:
        void reloadData() override {
            ++reloads;
            ui::TableView::reloadData();
        }
        void reloadRowsAtIndexPaths(const std::vector<ui::IndexPath>& ips, ui::TableViewRowAnimation a) override {
            ++rowReloads;
            ui::TableView::reloadRowsAtIndexPaths(ips, a);
        }
        int reloads = 0;
        int rowReloads = 0;
    };
    // A table of its own, since the fixture's is a plain one. It needs the cell class registered
    // again, as registrations belong to a table.
    auto counting = ui::make<CountingTable>(ui::Rect{0, 0, 320, 200});
    counting->registerClass<RecordingCell>("Cell");
    counting->setDataSource(source);
    window->addSubview(counting);
    counting->reloadData();
    auto row1 = counting->cellForRowAtIndexPath({0, 1});
    source->asked.clear();
    counting->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
    // One reload, the explicit one above: reloading a row does not go through reloadData.
    EXPECT_EQ(counting->reloads, 1);
    EXPECT_EQ(counting->rowReloads, 1);
    EXPECT_EQ(source->asked, (std::vector<ui::IndexPath>{{0, 1}}));
    // The row's cell was put in the reuse queue before the source was asked, so the source got the
    // same one back to fill again.
    EXPECT_EQ(counting->cellForRowAtIndexPath({0, 1}), row1) << "the reloaded row took the queued cell";
}

TEST_F(TableViewTest, UserSelectionCallsTheDelegateInThePlatformsOrder) {
    table->layoutIfNeeded();
    ASSERT_TRUE(ui::test::selectRow(*table, {0, 1}));
    // The highlight is gone before the selection is decided, so the cell is briefly neither
    // highlighted nor selected.
    EXPECT_EQ(source->calls, (TableViewCalls{"shouldHighlight [0, 1]", "didHighlight [0, 1]", "didUnhighlight [0, 1]",
                                             "willSelect [0, 1]", "didSelect [0, 1]"}));
    EXPECT_EQ(cellAt({0, 1})->states,
              (TableViewCalls{"highlighted true false", "highlighted false false", "selected true false"}));
    source->calls.clear();

    ASSERT_TRUE(ui::test::selectRow(*table, {0, 3}));
    // The old row is given up only after willSelect has accepted the new one, and didSelect comes
    // last, when the new row alone is selected.
    EXPECT_EQ(source->calls,
              (TableViewCalls{"shouldHighlight [0, 3]", "didHighlight [0, 3]", "didUnhighlight [0, 3]",
                              "willSelect [0, 3]", "willDeselect [0, 1]", "didDeselect [0, 1]", "didSelect [0, 3]"}));
    EXPECT_EQ(table->indexPathsForSelectedRows(), (std::vector<ui::IndexPath>{{0, 3}}));
    source->calls.clear();

    // willSelect redirects or refuses.
    source->redirect = ui::IndexPath{0, 4};
    // Touching row 2 selects row 4. The helper reports success because a selection took place,
    // though not of the row it was given.
    ASSERT_TRUE(ui::test::selectRow(*table, {0, 2}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 4}));
    source->redirect = ui::IndexPath::none();
    // A refusal leaves the earlier selection as it was: row 4 is not deselected first.
    EXPECT_FALSE(ui::test::selectRow(*table, {0, 0}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 4}));
}

TEST_F(TableViewTest, SelectionByCodeCallsNoDelegateAndFollowsCellsOnScreen) {
    // Row 30 is far below the visible band and has no cell. The table remembers the selection by
    // its path, and the cell gets it when it is made.
    table->selectRowAtIndexPath(ui::IndexPath{0, 30}, false, ui::TableViewScrollPosition::None);
    EXPECT_TRUE(source->calls.empty());
    EXPECT_EQ(table->contentOffset().y, 0) << "no scrolling with position none";
    table->scrollToRowAtIndexPath({0, 30}, ui::TableViewScrollPosition::Top, false);
    auto cell = cellAt({0, 30});
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->isSelected()) << "a cell made for a selected row shows it";
    table->deselectRowAtIndexPath({0, 30}, true);
    // The animated flag given to the table reaches the cell unchanged.
    EXPECT_EQ(cell->states.back(), "selected false true");
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_TRUE(source->calls.empty());

    // A reload clears the selection.
    table->selectRowAtIndexPath(ui::IndexPath{0, 31}, false, ui::TableViewScrollPosition::None);
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
}

TEST_F(TableViewTest, ATouchOnACellHighlightsThenSelectsThroughTheResponderChain) {
    // The cells are made by the layout, and the touch needs one in place to land on.
    window->layoutIfNeeded();
    auto cell = cellAt({0, 2});
    ASSERT_NE(cell, nullptr);
    auto hit = ui::test::tap(cell);
    ASSERT_NE(hit, nullptr);
    // The touch lands on the innermost view, which may be a part of the cell. The selection still
    // works because the touch goes up the responder chain to the table.
    EXPECT_TRUE(hit->isDescendantOf(cell.get()));
    EXPECT_EQ(table->indexPathForSelectedRow(), (ui::IndexPath{0, 2}));
    EXPECT_EQ(source->calls.back(), "didSelect [0, 2]");
}

TEST_F(TableViewTest, ScrollToRowPlacesTheRowAndStaysInRange) {
    table->setContentInset({20, 0, 10, 0});
    struct Case {
        ui::IndexPath ip;
        ui::TableViewScrollPosition position;
        double offset;
    };
    // Row 10 spans 440 to 484. The insets of 20 and 10 leave 170 of the 200 points clear, so the
    // middle of that area lies 20 + 85 below the table's top, and 462 - 105 = 357. Row 99 at the
    // top would need 4356 - 20 = 4336, but the range ends at 4210.
    const Case cases[] = {
        {{0, 10}, ui::TableViewScrollPosition::Top, 440 - 20},
        {{0, 10}, ui::TableViewScrollPosition::Middle, 440 + 22 - 20 - 85},
        {{0, 10}, ui::TableViewScrollPosition::Bottom, 484 - 200 + 10},
        {{0, 0}, ui::TableViewScrollPosition::Top, -20},
        {{0, 99}, ui::TableViewScrollPosition::Top, 4400 + 10 - 200},
    };
    for (const Case& c : cases) {
        // Starts each case from the same offset, so the result depends on the row and the position
        // alone.
        table->setContentOffset({0, 0});
        table->scrollToRowAtIndexPath(c.ip, c.position, false);
        EXPECT_DOUBLE_EQ(table->contentOffset().y, c.offset) << c.ip.description();
    }
    // None: only as far as needed, and not at all for a visible row.
    table->setContentOffset({0, 0});
    table->scrollToRowAtIndexPath({0, 2}, ui::TableViewScrollPosition::None, false);
    EXPECT_EQ(table->contentOffset().y, 0);
    // Row 10 lies below the visible band, so the smallest move puts it at the bottom edge: the 294
    // of the bottom case above.
    table->scrollToRowAtIndexPath({0, 10}, ui::TableViewScrollPosition::None, false);
    EXPECT_DOUBLE_EQ(table->contentOffset().y, 484 - 200 + 10);
}

TEST_F(TableViewTest, SectionTitlesGiveFloatingHeadersAndTheIndexJumps) {
    source->rows = {5, 5, 5};
    source->titles = {"A", "B", "C"};
    source->indexTitles = {"A", "B", "C", "#"};
    table->reloadData();
    auto header = std::dynamic_pointer_cast<ui::TableViewHeaderFooterView>(table->headerViewForSection(0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textLabel()->text(), "A");
    ASSERT_NE(table->sectionIndexView(), nullptr);
    EXPECT_EQ(table->sectionIndexView()->frame().x(), 320 - ui::TableViewIndex::kWidth);

    ASSERT_TRUE(ui::test::tapSectionIndex(*table, "C"));
    // Each section is 22 + 5 * 44 = 242 high, so C starts at 484. The content is 726 high and
    // allows offsets up to 526, so C can reach the top.
    double sectionC = 2 * (22 + 5 * 44);
    EXPECT_EQ(table->contentOffset().y, sectionC);
    // The tap is accepted although the source answers -1 for this title. Only the scrolling is
    // left out.
    EXPECT_TRUE(ui::test::tapSectionIndex(*table, "#"));
    EXPECT_EQ(table->contentOffset().y, sectionC) << "a title without a section leaves the list where it is";

    // Scrolled into section B, its header stays at the top of the visible area.
    table->setContentOffset({0, 300});
    auto headerB = table->headerViewForSection(1);
    ASSERT_NE(headerB, nullptr);
    // Section B runs from 242 to 484 and its header belongs at 242. It is moved down to the offset
    // to stay visible.
    EXPECT_EQ(headerB->frame().y(), 300);
    EXPECT_EQ(table->sectionIndexView()->frame().y(), 300) << "the index stays in view";
}

TEST_F(TableViewTest, EditingStylesAndCommittingADelete) {
    source->rows = {3};
    table->reloadData();
    EXPECT_FALSE(ui::test::commitDelete(*table, {0, 0})) << "row 0 cannot be edited";
    EXPECT_TRUE(ui::test::commitDelete(*table, {0, 2}));
    // One call only: the attempt on row 0 was refused before it reached the data source.
    EXPECT_EQ(source->calls, (TableViewCalls{"commit 1 [0, 2]"}));
    table->setEditing(true);
    // The styles follow canEditRowAtIndexPath: row 2 offers a delete, while row 0 answers false
    // and gets none.
    EXPECT_EQ(cellAt({0, 2})->editingStyle(), ui::TableViewCellEditingStyle::Delete);
    EXPECT_EQ(cellAt({0, 0})->editingStyle(), ui::TableViewCellEditingStyle::None);
    EXPECT_TRUE(cellAt({0, 2})->isEditing());
    EXPECT_FALSE(ui::test::selectRow(*table, {0, 1})) << "no selection while editing by default";
}

TEST_F(TableViewTest, NibCellsAndReusableHeaderFooterViews) {
    int built = 0;
    // The builder counts in a local variable held by reference, so it may run only while this test
    // does.
    ui::NibRegistry::registerNib("TestMenuCell", [&](ui::NibContext& nib) {
        ++built;
        auto cell = ui::make<ui::TableViewCell>(ui::TableViewCell::kDefaultFrame, ui::TableViewCellStyle::Default, "");
        nib.addTopLevel(cell);
    });
    table->registerNib("TestMenuCell", "MenuCell");
    // Nothing is queued yet, so the table builds the cell from the nib on request.
    auto cell = table->dequeueReusableCellWithIdentifier("MenuCell", {0, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(built, 1);
    // The builder does not mention this identifier. The table gives it to the cell from the
    // registration.
    EXPECT_EQ(cell->reuseIdentifier(), "MenuCell");
    EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Nothing", {0, 0}), nullptr);

    table->registerHeaderFooterClass<ui::TableViewHeaderFooterView>("Header");
    auto h = table->dequeueReusableHeaderFooterViewWithIdentifier("Header");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->reuseIdentifier(), "Header");
}

TEST_F(TableViewTest, CellPartsFollowStyleAccessoryAndSeparator) {
    auto cell = ui::TableViewCell::withStyle(ui::TableViewCellStyle::Value1, "x");
    cell->textLabel()->setText("名字");
    cell->detailTextLabel()->setText("值");
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    // Sets the separator directly, as this cell is in no table that would do it.
    cell->applyTableSeparator(ui::TableViewCellSeparatorStyle::SingleLine, ui::Color::red(), {0, 15, 0, 0});
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->contentView()->frame().width(), 287);
    // The separator takes one hairline from the row, so the content view ends just above it.
    EXPECT_EQ(cell->contentView()->frame().height(), 44 - ui::Screen::main().hairline());
    EXPECT_LT(cell->textLabel()->frame().maxX(), cell->detailTextLabel()->frame().minX());
    // The accessory narrows the content view to 287, and the detail text keeps 15 points from its
    // right edge: 272.
    EXPECT_EQ(cell->detailTextLabel()->frame().maxX(), 287 - 15) << "the detail is right-aligned";
    EXPECT_EQ(cell->separatorView()->frame().x(), 15);
    EXPECT_FALSE(cell->separatorView()->isHidden());
    EXPECT_EQ(ui::TableViewCell::withStyle(ui::TableViewCellStyle::Default, "")->detailTextLabel(), nullptr);

    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // The table passes its style on to its cells, so the line is hidden in them too.
    EXPECT_TRUE(cellAt({0, 0})->separatorView()->isHidden());
    EXPECT_EQ(table->separatorInset(), (ui::EdgeInsets{0, 15, 0, 0}));
}

TEST_F(TableViewTest, RendersCellsAndAFieldPlaceholder) {
    source->rows = {3};
    table->setFrame({0, 0, 320, 200});
    table->setSeparatorColor(ui::Color::rgb255(200, 0, 0));
    table->reloadData();
    // Starts at 210, below the table's end at 200, so neither covers the other in the picture.
    auto field = ui::make<ui::TextField>(ui::Rect{10, 210, 300, 40});
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setPlaceholder("请输入手机号");
    field->setFont(ui::Font::systemFont(20));
    window->addSubview(field);
    window->setBackgroundColor(ui::Color::rgb255(0, 0, 200));
    snapshot("TableWithTextField");

    // At scale 2 the half-point separator covers one whole pixel row.
    ui::Image image = ui::renderView(*window, 2);
    ASSERT_EQ(image.pixelWidth(), 640);
    // Takes points and reads the pixel at twice their value: (200, 43.5) is pixel (400, 87), the
    // last pixel row of the first 44-point row.
    auto at = [&](double x, double y) { return image.pixelAt(static_cast<int>(x * 2), static_cast<int>(y * 2)); };
    EXPECT_TRUE(at(200, 20).nearlyEquals(ui::Color::white(), 0.05)) << "a cell's white background";
    EXPECT_TRUE(at(200, 43.5).nearlyEquals(ui::Color::rgb255(200, 0, 0), 0.05)) << "the separator line";
    // Same height as the line, but left of its 15-point inset, so the white of the cell shows.
    EXPECT_TRUE(at(5, 43.5).nearlyEquals(ui::Color::white(), 0.05)) << "inset 15 on the left";
    EXPECT_TRUE(at(200, 300).nearlyEquals(ui::Color::rgb255(0, 0, 200), 0.05)) << "the window below";
    // The placeholder is drawn in grey inside the field's white box.
    bool grey = false;
    for (int x = 20; x < 140 && !grey; ++x) {
        for (int y = 215; y < 245 && !grey; ++y) {
            ui::Color c = at(x, y);
            // Darker than the white box, with red and blue nearly equal, which rules out the blue
            // window behind. Any one such pixel will do, so the check does not depend on the
            // shapes of the letters.
            grey = c.r < 0.85 && std::abs(c.r - c.b) < 0.05 && c.a > 0.9;
        }
    }
    EXPECT_TRUE(grey);
    EXPECT_TRUE(at(290, 230).nearlyEquals(ui::Color::white(), 0.05)) << "the field's white box";
}

}  // namespace

// Compares the table's search by position with a plain walk over the rectangles of all rows. The
// walk is slow but simple, so a difference points at the search.
TEST_F(TableViewTest, RowsFoundByPositionAgreeWithTheirRectsAcrossSectionsAndEmptyRows) {
    // Sections with headers, an empty section, rows of many heights and rows of none.
    source->rows = {3, 0, 6, 2};
    source->titles = {"A", "B", "C", "D"};
    source->heights = {{{0, 1}, 0}, {{2, 0}, 10}, {{2, 2}, 0}, {{2, 3}, 0}, {{2, 4}, 90}, {{3, 1}, 17.5}};
    table->reloadData();
    // Filled in table order, the order in which the table must return its rows.
    std::vector<ui::IndexPath> all;
    for (int s = 0; s < 4; ++s)
        for (int r = 0; r < source->rows[static_cast<std::size_t>(s)]; ++r) all.push_back({s, r});
    const double bottom = table->contentSize().height;
    // Starts above the content and ends below it. Steps of 2.5 also land exactly on edges: section
    // A ends at 22 + 44 + 0 + 44 = 110, which is one of the positions tried.
    for (double top = -5; top <= bottom + 5; top += 2.5) {
        for (double height : {0.5, 10.0, 44.0, 130.0}) {
            const ui::Rect rect{0, top, 320, height};
            std::vector<ui::IndexPath> expected;
            for (const auto& ip : all) {
                const ui::Rect row = table->rectForRowAtIndexPath(ip);
                // Strict comparisons: a row that only touches the rectangle is not in it, and a
                // row without height is in none. With top at 110, the row ending at 110 is left
                // out.
                if (row.height() > 0 && row.minY() < rect.maxY() && row.maxY() > rect.minY()) expected.push_back(ip);
            }
            ASSERT_EQ(table->indexPathsForRowsInRect(rect), expected) << "rect at " << top << " of " << height;
        }
        // Stays empty over a header or outside the content, and the table must then give no row
        // either. The first match is kept.
        std::optional<ui::IndexPath> under;
        for (const auto& ip : all)
            if (!under && table->rectForRowAtIndexPath(ip).contains({100, top})) under = ip;
        ASSERT_EQ(table->indexPathForRowAtPoint({100, top}), under) << "point at " << top;
    }
}

TEST_F(TableViewTest, AHundredThousandRowsShowTheRowsAtTheOffset) {
    source->rows = {100000};
    table->reloadData();
    // 20 points into row 73210, of which 24 are left. Four more rows make 24 + 176 = 200, so the
    // view ends exactly where row 73214 does and row 73215 must not appear.
    table->setContentOffset({0, 73210 * 44.0 + 20});
    window->layoutIfNeeded();
    EXPECT_EQ(visibleRows(), (std::vector<int>{73210, 73211, 73212, 73213, 73214}));
    // One point into the last row: positions this far down must still find the right row.
    EXPECT_EQ(table->indexPathForRowAtPoint({10, 99999 * 44.0 + 1}), (ui::IndexPath{0, 99999}));
}

// A table's disclosure marks are blended from a shape kept once, where that gives the pixels
// stroking them gives. Every row, as the table scrolls by whole and half points and between
// pixels, and the rows the table's edge cuts, must look as the chevron stroked in place.
TEST_F(TableViewTest, DisclosureMarksLookAsTheChevronStrokedInPlaceInEveryRowAsTheTableScrolls) {
    // Builds a new view tree for each picture, so nothing drawn for one can be carried into the
    // other. The table lies 10 points inside the root at the top and bottom, which puts the rows
    // cut by its edges in the picture.
    auto frameOf = [&](bool inPlace, double offset) {
        auto root = ui::make<ui::View>(ui::Rect{0, 0, 320, 330});
        root->setBackgroundColor(ui::Color::rgb255(230, 240, 250));
        auto rows = std::make_shared<ChevronRows>(inPlace);
        auto list = ui::make<ui::TableView>(ui::Rect{0, 10, 320, 310});
        list->setDataSource(rows);
        root->addSubview(list);
        list->reloadData();
        list->setContentOffset({0, offset});
        return ui::renderView(*root, 2);
    };
    // At scale 2 the offset 60.5 is 121 whole pixels, while 3.25 is 6.5 and puts the marks between
    // pixels. 40 rows make 1760 points, so all five offsets are within the range.
    for (double offset : {0.0, 7.0, 60.5, 3.25, 333.0}) {
        SCOPED_TRACE(offset);
        const ui::Image stroked = frameOf(true, offset);
        const ui::Image kept = frameOf(false, offset);
        // The widths must match before comparing pixel by pixel says anything about the marks.
        ASSERT_EQ(kept.pixelWidth(), stroked.pixelWidth());
        EXPECT_TRUE(tolvane::test::samePixels(kept, stroked));
    }
}
