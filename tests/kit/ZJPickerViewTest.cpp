// The wheel sheet of one or several wheels: what it hands back, its dim view and how the
// kind of its data decides its wheels.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "kit/ZJPickerItem.h"
#include "kit/ZJPickerView.h"
#include "tests/support/AppScreenFixture.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"

namespace {

using foundation::Array;
using foundation::Value;

// Every test gets its own items, its own picker and empty results, since gtest builds a new
// fixture for each test.
class ZJPickerViewTest : public tolvane::test::AppScreenTest {
  protected:
    std::shared_ptr<ui::View> host = addHostView();

    std::shared_ptr<ZJPickerItem> a = ZJPickerItem::itemWithTitle("一年级", 1);
    std::shared_ptr<ZJPickerItem> b = ZJPickerItem::itemWithTitle("二年级", 2);
    // Carries a string value where the other two carry numbers, so both kinds go through the
    // picker.
    std::shared_ptr<ZJPickerItem> c = ZJPickerItem::itemWithTitle("语文", "chinese");
    std::shared_ptr<ZJPickerView> picker = ZJPickerView::pickerView();
    // Empty until the confirm block runs, which keeps "not called" apart from "called with an
    // empty list". show() does not reset it.
    std::optional<Value> confirmed;
    int cancels = 0;

    // The blocks capture the fixture and not the picker, so they do not keep the sheet alive.
    // Needs `picker` to be set.
    void show() {
        picker->showWithComfirmBlock([this](const Value& items) { confirmed = items; }, [this] { ++cancels; });
    }
    // Searches only inside the sheet, so the same title elsewhere in the window is not found.
    std::shared_ptr<ui::View> button(const std::string& title) { return ui::test::findByText(title, picker); }
};

TEST_F(ZJPickerViewTest, SeveralWheelsHandBackTheListOfTheChosenItems) {
    // Elements that are themselves arrays give one wheel each, here with two rows and one row.
    picker->setDataArray(Array{Value(Array{a, b}), Value(Array{c})});
    show();
    auto wheel = picker->pickerWheel();
    ASSERT_TRUE(wheel);
    EXPECT_TRUE(picker->isMultiComponents());
    ASSERT_EQ(wheel->numberOfComponents(), 2);
    EXPECT_EQ(wheel->numberOfRowsInComponent(0), 2);
    EXPECT_EQ(wheel->numberOfRowsInComponent(1), 1);
    EXPECT_EQ(wheel->titleForRow(1, 0), "二年级");
    EXPECT_EQ(wheel->titleForRow(0, 1), "语文");

    // Picks row 1 of wheel 0. Wheel 1 is left alone, so its first row, `c`, counts as chosen.
    ASSERT_TRUE(ui::test::pickRow(*wheel, 1, 0));
    ASSERT_TRUE(ui::test::tapReaches(button("确定")));
    ASSERT_TRUE(confirmed);
    // The block receives an array of one element, and that element is the list with one item per
    // wheel.
    ASSERT_EQ(confirmed->count(), 1u);
    const Value& list = (*confirmed)[0];
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0].as<ZJPickerItem>(), b);
    EXPECT_EQ(list[1].as<ZJPickerItem>(), c);
    EXPECT_EQ(cancels, 0);

    // The sheet and its dim view are removed only after the hide animation, so the clock has to
    // move on before they are checked.
    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

TEST_F(ZJPickerViewTest, OneWheelHandsBackTheChosenItemAlone) {
    picker->setDataArray(Array{a, b, c});
    show();
    auto wheel = picker->pickerWheel();
    EXPECT_FALSE(picker->isMultiComponents());
    ASSERT_EQ(wheel->numberOfComponents(), 1);
    EXPECT_EQ(wheel->numberOfRowsInComponent(0), 3);

    ASSERT_TRUE(ui::test::pickRow(*wheel, 2));
    ASSERT_TRUE(ui::test::tapReaches(button("确定")));
    ASSERT_TRUE(confirmed);
    // The outer array of one is the same as with several wheels, but its element is the item
    // itself and not a list.
    ASSERT_EQ(confirmed->count(), 1u);
    auto item = (*confirmed)[0].as<ZJPickerItem>();
    ASSERT_EQ(item, c);
    EXPECT_EQ(item->itemTitle(), "语文");
    EXPECT_TRUE(item->itemValue().isEqualToString("chinese"));
}

TEST_F(ZJPickerViewTest, SlidesUpFromTheWindowBottomOverItsDimView) {
    picker->setDataArray(Array{a, b});
    // Read before showing, because the sheet keeps its height and only its place changes: in the
    // 568 high window its top ends at 568 - height.
    const double height = picker->frame().height();
    show();
    auto dim = window->viewWithTag(ZJPickerView::kDimViewTag);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.4);
    // The last subview is drawn on top, so the sheet lies over its dim view.
    EXPECT_EQ(window->subviews().back(), picker);
    EXPECT_EQ(picker->frame(), ui::Rect(0, 568 - height, 320, height));
    snapshot("kit_picker_sheet");
}

TEST_F(ZJPickerViewTest, TheDimmedAreaHidesWithoutEitherBlockAndCancelRunsOnlyCancel) {
    picker->setDataArray(Array{a, b});
    show();
    // This point is above the sheet, so the tap lands on the dim view.
    ui::test::tapAt({160, 100});
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(cancels, 0);
    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());

    // The same sheet is shown a second time, which also checks that hiding leaves it usable.
    show();
    ASSERT_TRUE(ui::test::tapReaches(button("取消")));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(confirmed);
    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

TEST_F(ZJPickerViewTest, EmptyDataGivesNoWheelsAndConfirmFollowsTheKindOfData) {
    show();
    auto wheel = picker->pickerWheel();
    EXPECT_EQ(wheel->numberOfComponents(), 0);
    // Called directly, without a tap on the button, to test the confirm step alone.
    picker->didClickComfirmAction();
    EXPECT_FALSE(confirmed) << "one wheel with nothing chosen: the block is not called";

    // An empty array has no first element to tell the kind from, so the flag set by hand stays in
    // force.
    picker->setIsMultiComponents(true);
    picker->setDataArray(Array{});
    show();
    picker->didClickComfirmAction();
    ASSERT_TRUE(confirmed) << "several wheels: called with an empty list";
    ASSERT_EQ(confirmed->count(), 1u);
    EXPECT_TRUE((*confirmed)[0].isArray());
    EXPECT_EQ((*confirmed)[0].count(), 0u);
}

TEST_F(ZJPickerViewTest, TheFirstElementDecidesTheKindAndMismatchedTitlesReadError) {
    // The picker's own wheel is passed back to it below, as the wheel would do when asking for its
    // rows and titles.
    auto& wheel = *picker->pickerWheel();
    picker->setDataArray(Array{Value(Array{a}), Value(Array{b, c})});
    EXPECT_TRUE(picker->isMultiComponents());
    // The flag was true from the line before and stays true, although the second element is an
    // item: only the first one is looked at.
    picker->setDataArray(Array{Value("text"), a});
    EXPECT_TRUE(picker->isMultiComponents()) << "neither an item nor an array: kept";
    picker->setDataArray(Array{a});
    EXPECT_FALSE(picker->isMultiComponents());

    struct Case {
        int row;
        int component;
        const char* title;
    };
    picker->setDataArray(Array{Value(Array{a}), Value("not a wheel")});
    // In order: a valid row, a row past the end of a one-item wheel, a component that is text and
    // not an array, and a component past the last one.
    for (const Case& k : {Case{0, 0, "一年级"}, Case{1, 0, ">>ERROR"}, Case{0, 1, ">>ERROR"}, Case{0, 2, ">>ERROR"}}) {
        // Gives each case its own number in a failure message: row 1 of component 0 reads 1, row 0
        // of component 2 reads 20.
        SCOPED_TRACE(k.component * 10 + k.row);
        EXPECT_EQ(picker->titleForRow(wheel, k.row, k.component), std::optional<std::string>(k.title));
    }
    EXPECT_EQ(picker->numberOfRowsInComponent(wheel, 1), 0);
    EXPECT_EQ(picker->numberOfRowsInComponent(wheel, 5), 0);
    // With no data at all the answers are still defined: the error title and zero wheels.
    picker->setDataArray(Value());
    EXPECT_EQ(picker->titleForRow(wheel, 0, 0), std::optional<std::string>(">>ERROR"));
    EXPECT_EQ(picker->numberOfComponentsInPickerView(wheel), 0);
}

TEST_F(ZJPickerViewTest, TheSheetKeepsItsBlocksUntilNewOnesComeButNotItsOpener) {
    std::weak_ptr<ZJPickerView> watch = picker;
    picker->setDataArray(Array{a});
    show();
    // Drops the test's own reference, so from here on only the window can keep the sheet alive.
    // show() and button() use `picker` and must not be called after this.
    picker.reset();
    ASSERT_FALSE(watch.expired()) << "the window holds the sheet while it shows";
    ui::test::tapAt({160, 100});
    advance(ZJPickerView::kHideDuration);
    EXPECT_TRUE(watch.expired()) << "gone once hidden: its dim view's tap block holds it weakly";
}

}  // namespace
