/*
 * Drives sheets that slide over the main window and a date sheet shown inside a host view,
 * checking where they lie, what they hand back and when they leave. The test driver picks rows and
 * taps buttons or bare coordinates, and the blocks passed to the sheets record their results in
 * fixture members. Hiding takes place on the manual clock: a block has run as soon as the tap
 * returns, but a view leaves its parent only after the clock is advanced by the hide or dismiss
 * time. Tests that look for removal must therefore step the clock first.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/GGDatePicker.h"
#include "kit/GGPickerBaseView.h"
#include "kit/ZJPickerItem.h"
#include "kit/ZJPickerView.h"
#include "foundation/Calendar.h"
#include "ui/AnimationLog.h"
#include "ui/BarButtonItem.h"
#include "ui/Label.h"
#include "ui/test/Driver.h"
#include "ui/test/Finders.h"
#include "ui/test/InputDriver.h"
#include "tests/kit/KitViewsFixture.h"

namespace kitviews {
namespace {

using foundation::Array;
using foundation::Value;

// A sheet as the profile screens build one: content of its own, shown from code.
class SubjectSheet : public GGPickerBaseView {
  public:
    // The base set-up runs first, so the white background and the title are applied over whatever
    // it does.
    void setUp() override {
        GGPickerBaseView::setUp();
        setBackgroundColor(ui::Color::white());
        auto title = ui::make<ui::Label>(ui::Rect(0, 10, 320, 30));
        title->setText("选择科目");
        title->setTextAlignment(ui::TextAlignment::Center);
        addSubview(title);
    }
    // Counts before handing on to the base, so a second call would show up in the count even if
    // the base did nothing with it. The real slide-out still runs.
    void dismissWithAnimation() override {
        ++dismissals;
        GGPickerBaseView::dismissWithAnimation();
    }
    int dismissals = 0;
};

class PickerViewsTest : public KitViewsTest {
  protected:
    // Searches the window by tag, so the result is null once the dim view has been removed. Tests
    // use it for both presence and absence.
    std::shared_ptr<ui::View> dimView(int tag) { return window->viewWithTag(tag); }
};

// --- GGPickerBaseView ---

TEST_F(PickerViewsTest, BaseSheetSlidesUpOverADimmedWindow) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    // The log is shared, so it is emptied first; last() below can then only be an animation
    // started by this show.
    ui::AnimationLog::shared().clear();
    sheet->showWithAnimation();
    sheet.reset();  // the window holds it while it shows

    auto dim = dimView(GGPickerBaseView::kDimViewTag);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->frame(), window->bounds());
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.4);
    const auto& subviews = window->subviews();
    ASSERT_GE(subviews.size(), 2u);
    EXPECT_EQ(subviews[subviews.size() - 2], dim);
    auto shown = std::dynamic_pointer_cast<SubjectSheet>(subviews.back());
    ASSERT_TRUE(shown) << "the sheet lies above the dim view";
    // The clock has not been advanced since the show, yet the frame is already the end position,
    // with its top at 568 - 260 = 308. Frames read during a slide are targets, not what is on
    // screen at that moment.
    EXPECT_EQ(shown->frame(), ui::Rect(0, 568 - 260, 320, 260));
    ASSERT_TRUE(ui::AnimationLog::shared().last());
    EXPECT_DOUBLE_EQ(ui::AnimationLog::shared().last()->duration, 0.3);
    EXPECT_TRUE(ui::test::isTextShown("选择科目"));
}

TEST_F(PickerViewsTest, TappingTheDimmedAreaDismissesOnceAndRemovesBothAfterTheSlide) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    // Keeps the dim view alive past its removal, so its recognizers and parent can still be
    // examined when the tag lookup finds nothing.
    auto dim = dimView(GGPickerBaseView::kDimViewTag);

    // The sheet's top edge is at 308, so a tap at y 100 lands on the dim view.
    ui::test::tapAt({160, 100});
    EXPECT_EQ(sheet->dismissals, 1);
    EXPECT_TRUE(dim->gestureRecognizers().empty()) << "further taps find nothing to run";
    // 568 is the window's height: the sheet's target is already just below the bottom edge,
    // although it stays in the window until the slide is over.
    EXPECT_DOUBLE_EQ(sheet->frame().y(), 568);

    advance(0.1);
    ui::test::tapAt({160, 100});  // during the 0.25 s slide-out
    EXPECT_EQ(sheet->dismissals, 1);
    EXPECT_TRUE(sheet->superview()) << "still sliding";

    // Together with the 0.1 s above this makes the full 0.25 s, at which point both views must be
    // gone.
    advance(0.15);
    EXPECT_FALSE(sheet->superview());
    EXPECT_FALSE(dim->superview());
    EXPECT_FALSE(dimView(GGPickerBaseView::kDimViewTag));
}

TEST_F(PickerViewsTest, ATapOnTheSheetItselfDoesNotDismissIt) {
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    // y 500 lies inside the sheet, which covers 308 to 568. The dim view fills the whole window
    // behind it, so the tap must not fall through to it.
    ui::test::tapAt({160, 500});
    EXPECT_EQ(sheet->dismissals, 0);
}

TEST_F(PickerViewsTest, WithoutAMainWindowTheSheetsShowNothing) {
    // Only the delegate's reference is cleared. The fixture's window is still key and visible,
    // which shows that the sheets go by the delegate's window and do not fall back to the key one.
    GGAppDelegate::sharedDelegate()->setWindow(nullptr);
    auto sheet = ui::make<SubjectSheet>(ui::Rect(0, 0, 320, 260));
    sheet->showWithAnimation();
    EXPECT_FALSE(sheet->superview());
    auto picker = ZJPickerView::pickerView();
    picker->showWithComfirmBlock(nullptr, nullptr);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

// --- ZJPickerView ---

class ZJPickerViewTest : public PickerViewsTest {
  protected:
    std::shared_ptr<ZJPickerItem> a = ZJPickerItem::itemWithTitle("一年级", 1);
    std::shared_ptr<ZJPickerItem> b = ZJPickerItem::itemWithTitle("二年级", 2);
    // Its value is a string while the two above carry numbers, so the items exercise both kinds.
    std::shared_ptr<ZJPickerItem> c = ZJPickerItem::itemWithTitle("语文", "chinese");
    std::shared_ptr<ZJPickerView> picker = ZJPickerView::pickerView();
    // Optional, to tell a confirm block that never ran from one that ran with an empty list.
    std::optional<Value> confirmed;
    int cancels = 0;

    void show() {
        picker->showWithComfirmBlock([this](const Value& items) { confirmed = items; },
                                     [this] { ++cancels; });
    }
    std::shared_ptr<ui::View> button(const std::string& title) {
        return ui::test::findByText(title, picker);
    }
};

TEST_F(ZJPickerViewTest, SeveralWheelsHandBackTheListOfTheChosenItems) {
    // Nested arrays make one wheel each: the first gets the two rows a and b, the second the
    // single row c.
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

    // The row comes first and the component second, as in titleForRow. Only the first wheel is
    // moved; the second is left alone and must still contribute its row 0, which is c.
    ASSERT_TRUE(ui::test::pickRow(*wheel, 1, 0));
    ASSERT_TRUE(ui::test::tapReaches(button("确定")));
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->count(), 1u);
    // The block receives an array with one element, and with several wheels that element is itself
    // the list, one chosen item per wheel. With a single wheel the same position holds the item
    // directly.
    const Value& list = (*confirmed)[0];
    ASSERT_EQ(list.count(), 2u);
    EXPECT_EQ(list[0].as<ZJPickerItem>(), b);
    EXPECT_EQ(list[1].as<ZJPickerItem>(), c);
    EXPECT_EQ(cancels, 0);

    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

TEST_F(ZJPickerViewTest, OneWheelHandsBackTheChosenItemAlone) {
    // A flat array of items makes a single wheel with one row for each of them.
    picker->setDataArray(Array{a, b, c});
    show();
    auto wheel = picker->pickerWheel();
    EXPECT_FALSE(picker->isMultiComponents());
    ASSERT_EQ(wheel->numberOfComponents(), 1);
    EXPECT_EQ(wheel->numberOfRowsInComponent(0), 3);

    ASSERT_TRUE(ui::test::pickRow(*wheel, 2));
    ASSERT_TRUE(ui::test::tapReaches(button("确定")));
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(confirmed->count(), 1u);
    auto item = (*confirmed)[0].as<ZJPickerItem>();
    ASSERT_EQ(item, c);
    EXPECT_EQ(item->itemTitle(), "语文");
    EXPECT_TRUE(item->itemValue().isEqualToString("chinese"));
}

TEST_F(ZJPickerViewTest, SlidesUpFromTheWindowBottomOverItsDimView) {
    picker->setDataArray(Array{a, b});
    // Read before showing, because the show moves the frame. The expected top edge is worked out
    // from this height rather than from a fixed number.
    const double height = picker->frame().height();
    show();
    auto dim = window->viewWithTag(ZJPickerView::kDimViewTag);
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->frame(), ui::Rect(0, 0, 320, 568));
    EXPECT_DOUBLE_EQ(dim->alpha(), 0.4);
    EXPECT_EQ(window->subviews().back(), picker);
    EXPECT_EQ(picker->frame(), ui::Rect(0, 568 - height, 320, height));
    snapshot("kit_picker_sheet");
}

TEST_F(ZJPickerViewTest, TheDimmedAreaHidesWithoutEitherBlockAndCancelRunsOnlyCancel) {
    picker->setDataArray(Array{a, b});
    show();
    ui::test::tapAt({160, 100});
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(cancels, 0);
    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());

    // The same picker is shown again after hiding, without setting its data anew, so a hidden
    // picker must be reusable.
    show();
    ASSERT_TRUE(ui::test::tapReaches(button("取消")));
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(confirmed);
    advance(ZJPickerView::kHideDuration);
    EXPECT_FALSE(picker->superview());
    EXPECT_FALSE(window->viewWithTag(ZJPickerView::kDimViewTag));
}

TEST_F(ZJPickerViewTest, EmptyDataGivesNoWheelsAndConfirmFollowsTheKindOfData) {
    // No data has been set at this point, so the wheel has no components and nothing can be
    // chosen.
    show();
    auto wheel = picker->pickerWheel();
    EXPECT_EQ(wheel->numberOfComponents(), 0);
    picker->didClickComfirmAction();
    EXPECT_FALSE(confirmed) << "one wheel with nothing chosen: the block is not called";

    // The flag is set by hand because an empty array has no first element from which the kind
    // could be worked out. The assertions below depend on it surviving setDataArray.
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
    auto& wheel = *picker->pickerWheel();
    picker->setDataArray(Array{Value(Array{a}), Value(Array{b, c})});
    EXPECT_TRUE(picker->isMultiComponents());
    // The order matters: the flag is true from the step before, so true here means it was kept.
    // The item in second place would make it false if it were consulted, but only the first
    // element counts.
    picker->setDataArray(Array{Value("text"), a});
    EXPECT_TRUE(picker->isMultiComponents()) << "neither an item nor an array: kept";
    picker->setDataArray(Array{a});
    EXPECT_FALSE(picker->isMultiComponents());

    struct Case {
        int row;
        int component;
        const char* title;
    };
    // Component 0 holds one item, so its row 1 is past the end. Component 1 is a string and has no
    // rows at all, and component 2 does not exist. All three read the error title instead of
    // failing.
    picker->setDataArray(Array{Value(Array{a}), Value("not a wheel")});
    for (const Case& k : {Case{0, 0, "一年级"}, Case{1, 0, ">>ERROR"}, Case{0, 1, ">>ERROR"},
                          Case{0, 2, ">>ERROR"}}) {
        SCOPED_TRACE(k.component * 10 + k.row);
        EXPECT_EQ(picker->titleForRow(wheel, k.row, k.component),
                  std::optional<std::string>(k.title));
    }
    EXPECT_EQ(picker->numberOfRowsInComponent(wheel, 1), 0);
    EXPECT_EQ(picker->numberOfRowsInComponent(wheel, 5), 0);
    // A null value in place of an array counts as no wheels, and a title asked for anyway still
    // gets the error text.
    picker->setDataArray(Value());
    EXPECT_EQ(picker->titleForRow(wheel, 0, 0), std::optional<std::string>(">>ERROR"));
    EXPECT_EQ(picker->numberOfComponentsInPickerView(wheel), 0);
}

TEST_F(ZJPickerViewTest, TheSheetKeepsItsBlocksUntilNewOnesComeButNotItsOpener) {
    // Expiry needs every strong reference to go: the fixture's is dropped by reset() and the
    // window's when the sheet is removed. The blocks passed by show() capture the fixture, not a
    // shared pointer to the picker, so they do not hold it.
    std::weak_ptr<ZJPickerView> watch = picker;
    picker->setDataArray(Array{a});
    show();
    picker.reset();
    ASSERT_FALSE(watch.expired()) << "the window holds the sheet while it shows";
    ui::test::tapAt({160, 100});
    advance(ZJPickerView::kHideDuration);
    EXPECT_TRUE(watch.expired()) << "gone once hidden: its dim view's tap block holds it weakly";
}

// --- GGDatePicker ---

class DatePickerTest : public PickerViewsTest {
  protected:
    // Collects every date handed back, so tests can check how often the block ran as well as with
    // what.
    std::vector<foundation::Date> chosen;
    std::shared_ptr<GGDatePicker> make(std::optional<foundation::Date> defaultDate) {
        return GGDatePicker::initWithCompletionBlock(
            [this](foundation::Date d) { chosen.push_back(d); }, defaultDate);
    }
    // Titles are optional; an item without one never equals the string and is passed over. Returns
    // null when no title matches.
    static std::shared_ptr<ui::BarButtonItem> item(GGDatePicker& picker, const std::string& title) {
        for (const auto& i : picker.toolbar()->items())
            if (i->title() == title) return i;
        return nullptr;
    }
};

TEST_F(DatePickerTest, BuildsAToolbarOverADateWheel) {
    auto picker = make(std::nullopt);
    ASSERT_TRUE(picker->dateDickerView());
    EXPECT_EQ(picker->toolbar()->frame(), GGDatePicker::kToolbarFrame);
    EXPECT_EQ(picker->dateDickerView()->frame(), GGDatePicker::kWheelFrame);
    EXPECT_EQ(picker->dateDickerView()->datePickerMode(), ui::DatePickerMode::Date);
    EXPECT_EQ(picker->dateDickerView()->date(), foundation::Calendar::now()) << "no default: now";
    ASSERT_EQ(picker->toolbar()->items().size(), 3u);
    EXPECT_EQ(picker->toolbar()->items()[0]->title(), std::optional<std::string>("取消"));
    EXPECT_TRUE(picker->toolbar()->items()[1]->isSpace());
    EXPECT_EQ(picker->toolbar()->items()[2]->title(), std::optional<std::string>("完成"));
    EXPECT_EQ(picker->toolbar()->barStyle(), ui::BarStyle::Black);

    picker->showInView(host);
    EXPECT_EQ(picker->bounds().size, ui::Size(320, 500));
    EXPECT_TRUE(picker->isVisible());
    snapshot("kit_date_picker");
}

TEST_F(DatePickerTest, DoneHandsTheWheelsDateAndCancelHandsNothing) {
    // 400 days back, so a wheel that ignored the default and stood at the present would be
    // noticed.
    const foundation::Date start{foundation::Calendar::now().secondsSince1970 - 86400 * 400};
    auto picker = make(start);
    EXPECT_EQ(picker->dateDickerView()->date(), start);
    picker->showInView(host);
    // Three days after the default, and so different from both the default and the present: only
    // the wheel's own position can produce it.
    const foundation::Date picked{start.secondsSince1970 + 86400 * 3};
    ui::test::pickDate(*picker->dateDickerView(), picked);
    ui::test::tapBarButtonItem(item(*picker, "完成"));
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], picked);
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(picker->superview());

    // Reports into the same vector as the first picker, so a size still at 1 afterwards means
    // cancel added nothing.
    auto other = make(std::nullopt);
    other->showInView(host);
    ui::test::tapBarButtonItem(item(*other, "取消"));
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_FALSE(other->isVisible());
}

TEST_F(DatePickerTest, TheWheelsLimitsBoundTheDateHandedBack) {
    auto picker = make(std::nullopt);
    const double now = foundation::Calendar::now().secondsSince1970;
    const foundation::Date min{now - 86400 * 30};
    const foundation::Date max{now + 86400 * 30};
    // The limits are set on the wheel itself and the picker is told nothing. They take effect
    // because the date handed back is the one the wheel holds.
    picker->dateDickerView()->setMinimumDate(min);
    picker->dateDickerView()->setMaximumDate(max);
    picker->showInView(host);

    struct Case {
        double asked;
        foundation::Date expected;
    };
    // A date 90 days back is held at the minimum, 30 days back, and one 90 days ahead at the
    // maximum. One day ahead lies within the limits and comes back unchanged.
    for (const Case& k : {Case{now - 86400 * 90, min}, Case{now + 86400 * 90, max},
                          Case{now + 86400, foundation::Date{now + 86400}}}) {
        ui::test::pickDate(*picker->dateDickerView(), foundation::Date{k.asked});
        picker->disMiss();
        // Guards back() on the first pass. On later passes the vector is already filled, and a
        // missing call would show because each case expects a different date.
        ASSERT_FALSE(chosen.empty());
        EXPECT_EQ(chosen.back(), k.expected);
        // Lets the sheet finish leaving before it is shown again for the next case.
        advance(ui::ActionSheet::kDismissDuration);
        picker->showInView(host);
    }
}

TEST_F(DatePickerTest, APlainSheetHasNoWheelAndDoneWithoutABlockOnlyDismisses) {
    // Made from a frame alone instead of through initWithCompletionBlock, which is what supplies
    // the toolbar and the wheel.
    auto plain = ui::make<GGDatePicker>(ui::Rect(0, 0, 320, 200));
    EXPECT_FALSE(plain->dateDickerView());
    EXPECT_FALSE(plain->toolbar());

    auto picker = make(std::nullopt);
    // Replaces the block given by make(), so the vector staying empty shows that the old one is no
    // longer held for use.
    picker->setDateBlock(nullptr);
    picker->showInView(host);
    picker->disMiss();
    advance(ui::ActionSheet::kDismissDuration);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(chosen.empty());
}

}  // namespace
}  // namespace kitviews
