// Collection views with the flow layout: item frames, headers and footers, content size,
// reuse of cells, and the selection rules (vetoes, selection order, deselection).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "tests/support/TestFixture.h"
#include "ui/CollectionReusableView.h"
#include "ui/CollectionView.h"
#include "ui/CollectionViewCell.h"
#include "ui/CollectionViewDataSource.h"
#include "ui/CollectionViewDelegateFlowLayout.h"
#include "ui/CollectionViewFlowLayout.h"
#include "ui/test/InputDriver.h"

namespace {

using CollectionViewCalls = std::vector<std::string>;

class Footer : public ui::CollectionReusableView {};

// Data source and delegate in one object, so a test can set the data, limit the selection and read
// back what the collection view asked or reported. Tests derive from it to supply sizes per item
// or header.
class Grid : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
  public:
    // at() throws for a section outside items, so a wrong section number fails the test instead of
    // reading past the end.
    int numberOfItemsInSection(ui::CollectionView&, int section) override {
        return items.at(static_cast<std::size_t>(section));
    }
    std::optional<int> numberOfSectionsInCollectionView(ui::CollectionView&) override {
        return static_cast<int>(items.size());
    }
    std::shared_ptr<ui::CollectionViewCell> cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                   const ui::IndexPath& ip) override {
        // Noted before dequeuing, so asked counts requests for cells whether the view handed back
        // is new or reused.
        asked.push_back(ip);
        return cv.dequeueReusableCellWithReuseIdentifier("Cell", ip);
    }
    std::shared_ptr<ui::CollectionReusableView> viewForSupplementaryElementOfKind(ui::CollectionView& cv,
                                                                                  const std::string& kind,
                                                                                  const ui::IndexPath& ip) override {
        return cv.dequeueReusableSupplementaryViewOfKind(kind, "Footer", ip);
    }
    // The count is read before the new item joins the selection, so a limit of 4 lets the fourth
    // item in and refuses the fifth.
    std::optional<bool> shouldSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override {
        calls.push_back("shouldSelect " + ip.description());
        return cv.indexPathsForSelectedItems().size() < limit;
    }
    // The callbacks append to one shared list, so tests can compare the order across different
    // kinds of call, not just their number.
    void didSelectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override {
        calls.push_back("didSelect " + ip.description());
    }
    void didDeselectItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override {
        calls.push_back("didDeselect " + ip.description());
    }
    void didHighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override {
        calls.push_back("didHighlight " + ip.description());
    }
    void didUnhighlightItemAtIndexPath(ui::CollectionView&, const ui::IndexPath& ip) override {
        calls.push_back("didUnhighlight " + ip.description());
    }

    // One entry per section, holding its item count: a single section of ten by default. After a
    // change, reloadData makes the collection view take up the new counts.
    std::vector<int> items{10};
    // Above any item count used here, so nothing is vetoed until a test lowers it.
    std::size_t limit = 100;
    std::vector<ui::IndexPath> asked;
    CollectionViewCalls calls;
};

class CollectionViewTest : public tolvane::test::TolvaneTest {
  protected:
    // Runs after the members below have been initialised, so layout, collection and grid all
    // exist. The identifiers registered here have to match the ones Grid dequeues by.
    CollectionViewTest() {
        layout->setItemSize({78, 78});
        layout->setMinimumInteritemSpacing(2);
        layout->setMinimumLineSpacing(2);
        layout->setSectionInset({9, 0, 0, 0});
        layout->setFooterReferenceSize({0, 50});
        collection->registerClass<ui::CollectionViewCell>("Cell");
        collection->registerSupplementaryClass<Footer>(ui::kCollectionElementKindSectionFooter, "Footer");
        collection->setDataSource(grid);
        collection->setDelegate(grid);
    }
    // Takes the item first, while IndexPath takes the section first. An item without attributes
    // gives the null rect, so a comparison fails instead of dereferencing nothing.
    ui::Rect frameOf(int item, int section = 0) {
        auto a = collection->layoutAttributesForItemAtIndexPath({section, item});
        return a ? a->frame : ui::Rect::null();
    }

    // Has to stay declared before collection, whose initialiser uses it: members are initialised
    // in declaration order.
    std::shared_ptr<ui::CollectionViewFlowLayout> layout = std::make_shared<ui::CollectionViewFlowLayout>();
    std::shared_ptr<ui::CollectionView> collection = ui::make<ui::CollectionView>(
        ui::Rect{0, 0, 320, 200}, std::static_pointer_cast<ui::CollectionViewLayout>(layout));
    std::shared_ptr<Grid> grid = std::make_shared<Grid>();
};

TEST_F(CollectionViewTest, FlowLayoutFillsLinesAndSpreadsTheirRoom) {
    // Four 78-point items fit in 320 with 2 points between them; the spare 2 points are
    // spread over the gaps, and the last line keeps that spacing.
    double gap = (320 - 4 * 78) / 3.0;
    EXPECT_EQ(frameOf(0), (ui::Rect{0, 9, 78, 78}));
    // The gap is (320 - 312) / 3 = 2.67, so item 1 starts at 80.67 and item 3 at 242, ending flush
    // with the right edge. The division is inexact, hence nearlyEqual.
    EXPECT_TRUE(ui::nearlyEqual(frameOf(1), ui::Rect{78 + gap, 9, 78, 78}));
    EXPECT_TRUE(ui::nearlyEqual(frameOf(3), ui::Rect{320 - 78, 9, 78, 78}));
    EXPECT_EQ(frameOf(4).y(), 9 + 78 + 2);
    // Item 9 is second on the third line, after items 0 to 3 and 4 to 7. Lines are 78 + 2 = 80
    // apart, which puts it at y 169.
    EXPECT_TRUE(ui::nearlyEqual(frameOf(9), ui::Rect{78 + gap, 9 + 2 * 80, 78, 78}));
    // Rows: 9 + 3 lines (78 x 3 + 2 x 2) + the 50-point footer.
    EXPECT_EQ(collection->contentSize(), (ui::Size{320, 9 + 238 + 50}));
    auto footer = layout->layoutAttributesForSupplementaryViewOfKind(ui::kCollectionElementKindSectionFooter, {0, 0});
    ASSERT_TRUE(footer);
    // The reference size gave a width of 0, yet the footer spans all 320 points: in a vertical
    // flow only the height is taken from it.
    EXPECT_EQ(footer->frame, (ui::Rect{0, 9 + 238, 320, 50}));

    // Landscape numbers of the photo grid: 7 items in 568 with insets 2 and spacing 3.
    collection->setFrame({0, 0, 568, 200});
    // Seven items need 7 x 78 + 6 x 2 = 558 of the 568 points, so item 6 still fits on the first
    // line.
    EXPECT_EQ(frameOf(6).y(), 9) << "a wider view takes more items per line";
    layout->setSectionInset({9, 2, 0, 2});
    layout->setMinimumInteritemSpacing(3);
    // The insets leave 564 points and seven items take 546. The spare 18 over six gaps is exactly
    // 3, so items start every 81 points. The new layout settings show without a reload.
    EXPECT_EQ(frameOf(6), (ui::Rect{2 + 6 * 81, 9, 78, 78}));
    EXPECT_EQ(frameOf(7).x(), 2);

    // One item alone in its section is centred.
    grid->items = {1};
    collection->reloadData();
    EXPECT_EQ(frameOf(0).x(), (568 - 78) / 2.0);
}

TEST_F(CollectionViewTest, DelegateSizesAndSectionsAreAsked) {
    class Sized : public Grid {
      public:
        std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                       const ui::IndexPath& ip) override {
            // Item 0 of each section gets its own size; nullopt leaves the others at the layout's
            // 78 by 78.
            return ip.item() == 0 ? std::optional<ui::Size>(ui::Size{320, 40}) : std::nullopt;
        }
        std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                int) override {
            return ui::Size{0, 30};
        }
    };
    auto sized = std::make_shared<Sized>();
    sized->items = {2, 1};
    // Both roles move to the new object: the counts come through the data source, the sizes
    // through the delegate.
    collection->setDataSource(sized);
    collection->setDelegate(sized);
    layout->setFooterReferenceSize({0, 0});
    collection->reloadData();
    // The header lies above the section inset, so the first item starts at 30 + 9 = 39. It fills
    // the whole width, which pushes item 1 to a new line at 39 + 40 + 2 = 81.
    EXPECT_EQ(frameOf(0), (ui::Rect{0, 30 + 9, 320, 40}));
    EXPECT_EQ(frameOf(1).y(), 30 + 9 + 40 + 2);
    // Where the first section ends: 159, with no footer or bottom inset to add. The second section
    // repeats header and inset, so its item starts at 198.
    double section1 = 30 + 9 + 40 + 2 + 78;
    EXPECT_EQ(frameOf(0, 1).y(), section1 + 30 + 9);
}

TEST_F(CollectionViewTest, OnlyVisibleItemsAreMadeAndCellsAreReused) {
    grid->items = {40};
    auto visible = collection->indexPathsForVisibleItems();
    // Lines at 9, 89, 169 intersect the 200-point band: 12 items.
    EXPECT_EQ(visible.size(), 12u);
    // Equal to the visible count, so no cell is asked for twice or ahead of time.
    EXPECT_EQ(grid->asked.size(), 12u);
    auto first = collection->cellForItemAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->frame(), (ui::Rect{0, 9, 78, 78}));
    collection->scrollToItemAtIndexPath({0, 39}, ui::CollectionViewScrollPosition::Bottom, false);
    bool reused = false;
    // Compares object identity. The test still holds first, so a new cell cannot turn up at the
    // same address and pass for it.
    for (auto& cell : collection->visibleCells()) reused = reused || cell == first;
    EXPECT_TRUE(reused);
    EXPECT_EQ(collection->cellForItemAtIndexPath({0, 0}), nullptr);
    // Forty items make ten lines, which end at 9 + 780 + 18 = 807; less the 200-point view that is
    // 607. The footer begins exactly at 807, just below the visible band, so it has no view yet.
    EXPECT_EQ(collection->contentOffset().y, 9 + 10 * 78 + 9 * 2 - 200) << "the last line at the bottom";
    EXPECT_EQ(collection->supplementaryViewForElementKind(ui::kCollectionElementKindSectionFooter, {0, 0}), nullptr);
    // The content is 807 + 50 = 857 high, so the largest offset is 657 and the footer comes into
    // view.
    collection->setContentOffset(collection->maximumContentOffset());
    auto footer = collection->supplementaryViewForElementKind(ui::kCollectionElementKindSectionFooter, {0, 0});
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->frame().y(), 9 + 10 * 78 + 9 * 2);
}

TEST_F(CollectionViewTest, SelectionKeepsTickOrderAndAsksBeforeEachTick) {
    collection->setAllowsMultipleSelection(true);
    // Preselected positions first, in their order; a position past the data is skipped.
    collection->selectItemAtIndexPath(ui::IndexPath{0, 7}, false, ui::CollectionViewScrollPosition::None);
    collection->selectItemAtIndexPath(ui::IndexPath{0, 2}, false, ui::CollectionViewScrollPosition::None);
    collection->selectItemAtIndexPath(ui::IndexPath{0, 70}, false, ui::CollectionViewScrollPosition::None);
    // Selecting from code neither asks the delegate nor tells it; only the selections driven as
    // input below do.
    EXPECT_TRUE(grid->calls.empty());
    ASSERT_TRUE(ui::test::selectItem(*collection, {0, 5}));
    ASSERT_TRUE(ui::test::selectItem(*collection, {0, 0}));
    // The order is that of selection, not of index, so callers can number the ticks from it.
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 7}, {0, 2}, {0, 5}, {0, 0}}));
    EXPECT_TRUE(collection->cellForItemAtIndexPath({0, 5})->isSelected());

    // A veto keeps things as they are; unticking is not asked.
    grid->limit = 4;
    grid->calls.clear();
    // Four items are selected and 4 < 4 is false, so the fifth is refused. The highlight still
    // comes and goes before the question is asked.
    EXPECT_FALSE(ui::test::selectItem(*collection, {0, 1}));
    EXPECT_EQ(grid->calls,
              (CollectionViewCalls{"didHighlight [0, 1]", "didUnhighlight [0, 1]", "shouldSelect [0, 1]"}));
    grid->calls.clear();
    // Selecting a selected item again unticks it. That works at the limit because shouldSelect is
    // not called, and the remaining items keep their order.
    ASSERT_TRUE(ui::test::selectItem(*collection, {0, 2}));
    EXPECT_EQ(grid->calls, (CollectionViewCalls{"didHighlight [0, 2]", "didUnhighlight [0, 2]", "didDeselect [0, 2]"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 7}, {0, 5}, {0, 0}}));

    // A reload drops positions the data no longer has.
    grid->items = {6};
    // Items 0 to 5 remain, so 7 is dropped while 5 and 0 stay selected in the order they were
    // picked.
    collection->reloadData();
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 5}, {0, 0}}));
}

TEST_F(CollectionViewTest, SingleSelectionMovesAndTellsTheDelegate) {
    ASSERT_TRUE(ui::test::selectItem(*collection, {0, 1}));
    grid->calls.clear();
    ASSERT_TRUE(ui::test::selectItem(*collection, {0, 3}));
    // The new item is approved before the old one is let go, and the old one is reported as
    // deselected before the new one is reported as selected.
    EXPECT_EQ(grid->calls, (CollectionViewCalls{"didHighlight [0, 3]", "didUnhighlight [0, 3]", "shouldSelect [0, 3]",
                                                "didDeselect [0, 1]", "didSelect [0, 3]"}));
    EXPECT_EQ(collection->indexPathsForSelectedItems(), (std::vector<ui::IndexPath>{{0, 3}}));
    EXPECT_FALSE(collection->cellForItemAtIndexPath({0, 1})->isSelected());
}

}  // namespace

TEST_F(CollectionViewTest, ElementsInARectAreThoseWhoseFramesMeetItInAnyFlow) {
    // The flow layout finds elements by a search along the scroll direction; it must give
    // exactly what a look at every element gives, in the same order, with uneven items,
    // headers, footers, empty sections and spacing that makes lines overlap.
    class Uneven : public Grid {
      public:
        std::optional<ui::Size> sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                       const ui::IndexPath& ip) override {
            // Spreads sizes over 30 to 119 by 20 to 89, repeatably and always within the 320 by
            // 200 view. Item 3, for example, is 30 + 21 = 51 wide and 20 + 19 = 39 high.
            return ui::Size{30.0 + (ip.item() * 37) % 90, 20.0 + (ip.item() * 53) % 70};
        }
        std::optional<ui::Size> referenceSizeForHeaderInSection(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                int section) override {
            // Sections 1 and 3 get 25-point headers, 0 and 2 get none. Both dimensions are set so
            // that the header has a length in either scroll direction.
            return ui::Size{25.0 * (section % 2), 25.0 * (section % 2)};
        }
    };
    auto uneven = std::make_shared<Uneven>();
    // The second section has no items but still has its header and the fixture's footer, so the
    // search has to cope with elements that belong to no line of items.
    uneven->items = {17, 0, 40, 3};
    collection->setDataSource(uneven);
    collection->setDelegate(uneven);
    struct Flow {
        const char* name;
        ui::CollectionViewScrollDirection direction;
        double lineSpacing;
    };
    // With -15 a line can start before the one above it has ended, so a search may not take a
    // line's end as proof that the next begins after it.
    const Flow flows[] = {{"vertical", ui::CollectionViewScrollDirection::Vertical, 2},
                          {"horizontal", ui::CollectionViewScrollDirection::Horizontal, 6},
                          {"overlapping lines", ui::CollectionViewScrollDirection::Vertical, -15}};
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.name);
        layout->setScrollDirection(flow.direction);
        layout->setMinimumLineSpacing(flow.lineSpacing);
        collection->reloadData();
        collection->layoutIfNeeded();
        // Read after the layout pass, since direction and spacing change the length that the loop
        // below walks along.
        const ui::Size content = collection->contentSize();
        const double length =
            flow.direction == ui::CollectionViewScrollDirection::Vertical ? content.height : content.width;
        // Starts before the content and runs past its end, so rects partly or wholly outside are
        // covered as well. The 1-point span can fall between lines, while 200 takes in several.
        for (double at = -30; at < length + 30; at += 7) {
            for (double span : {1.0, 60.0, 200.0}) {
                const ui::Rect rect = flow.direction == ui::CollectionViewScrollDirection::Vertical
                                          ? ui::Rect{0, at, 320, span}
                                          : ui::Rect{at, 0, span, 200};
                const auto found = layout->layoutAttributesForElementsInRect(rect);
                // The qualified name bypasses the override and runs the base class's version on
                // the same layout object, so both answers come from the same computed elements.
                const auto every = layout->CollectionViewLayout::layoutAttributesForElementsInRect(rect);
                // Has to be an ASSERT: the loop below indexes both lists by the size of the first,
                // so unequal sizes must stop the test here.
                ASSERT_EQ(found.size(), every.size()) << "at " << at << " over " << span;
                for (std::size_t i = 0; i < found.size(); ++i) {
                    EXPECT_EQ(found[i].indexPath, every[i].indexPath);
                    EXPECT_EQ(found[i].elementKind, every[i].elementKind);
                    EXPECT_EQ(found[i].frame, every[i].frame);
                }
            }
        }
    }
}
